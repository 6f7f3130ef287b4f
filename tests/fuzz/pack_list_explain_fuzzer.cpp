// The packer's list and explain against any file, as text and as JSON,
// through the packer's command line (stubra::pack_main). Each input is stored
// as a packed file and first extracted with the stub's own extraction
// (package_scratch.hpp), which decides whether the package is valid.
//
// Checks, each failing by abort:
// - no crash, and no failure message: every run answers;
// - list's verdict, its "valid", explain's "package: accepted" and its
//   "package.accepted" are what the extraction decided, and each run exits
//   with 0 exactly then, else with 1;
// - each JSON document is ASCII and parses back; each text in it comes back
//   as its bytes, and its "_text" twin as the characters of those bytes read
//   as UTF-8, or null when they are not UTF-8;
// - list's JSON holds the records its text shows, byte for byte, and both
//   name the file as given, explain's JSON the command line as given.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "package/utf8_text.hpp"
#include "tests/fuzz/fuzz_support.hpp"
#include "tests/fuzz/package_scratch.hpp"
#include "tools/pack/json_value.hpp"
#include "tools/pack/pack_cli.hpp"
#include "tools/pack/quoted_text.hpp"

namespace {

using stubra::json_value;
using stubra::quoted;

// The user's command line and registry that explain assumes: a /V option, a
// partner identity and a recorded language, so that every rule has its say.
const std::string command_line = "/S /V\"A=1 USER_PARTNER_IDENTITY=x\" /qn";
const std::string language_value = "SOFTWARE\\Kelvane\\Plenta\\Misc\\Lang=DE";

struct pack_run {
    std::string command;
    int status = 0;
    std::string out;
};

// The command and its --json, for the reports.
std::string command_of(const std::vector<std::string>& arguments) {
    const bool json = std::find(arguments.begin(), arguments.end(), "--json") != arguments.end();
    return arguments.front() + (json ? " --json" : "");
}

pack_run run_pack(const std::vector<std::string>& arguments) {
    std::ostringstream out;
    std::ostringstream err;
    pack_run run{command_of(arguments), stubra::pack_main(arguments, out, err), out.str()};
    if (!err.str().empty()) {
        fuzz::fail("stubra-pack " + run.command + " failed: " + err.str());
    }
    return run;
}

void check_status(const pack_run& run, bool accepted) {
    if (run.status != (accepted ? stubra::pack_success : stubra::pack_failure)) {
        fuzz::fail("stubra-pack " + run.command + " exited with " + std::to_string(run.status) +
                   " for a package the extraction " + (accepted ? "accepted" : "refused"));
    }
}

void check_verdict(const pack_run& run, bool found, bool accepted, const std::string& verdict) {
    if (found != accepted) {
        fuzz::fail("stubra-pack " + run.command + " says " + verdict + " " + (found ? "" : "not ") +
                   "for a package the extraction " + (accepted ? "accepted" : "refused"));
    }
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

bool ends_with(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The characters of the bytes read as UTF-8; nothing when they are not UTF-8.
std::optional<std::u32string> utf8_characters(const std::string& bytes) {
    std::u32string characters;
    std::string_view rest = bytes;
    while (!rest.empty()) {
        const std::optional<stubra::utf8_character> next = stubra::first_utf8_character(rest);
        if (!next) {
            return std::nullopt;
        }
        characters += next->code_point;
        rest.remove_prefix(next->length);
    }
    return characters;
}

void check_twins(const json_value& bytes, const json_value& characters, const std::string& name);

// Each member x with a member x_text beside it, and within every value.
void check_texts(const json_value& value) {
    if (value.type() == json_value::kind::array) {
        for (std::size_t i = 0; i < value.size(); ++i) {
            check_texts(value[i]);
        }
    }
    if (value.type() != json_value::kind::object) {
        return;
    }
    const std::vector<std::string>& names = value.member_names();
    for (const std::string& name : names) {
        check_texts(value[name]);
        if (std::find(names.begin(), names.end(), name + "_text") != names.end()) {
            check_twins(value[name], value[name + "_text"], name);
        } else if (ends_with(name, "_text") &&
                   std::find(names.begin(), names.end(), name.substr(0, name.size() - 5)) ==
                       names.end()) {
            fuzz::fail("the JSON member " + name + " stands without its bytes");
        }
    }
}

// A text's bytes and its characters, or two arrays or objects of them.
void check_twins(const json_value& bytes, const json_value& characters, const std::string& name) {
    const auto mismatch = [&name] {
        fuzz::fail("the JSON texts " + name + " and its twin differ");
    };
    if (bytes.is_null() || bytes.is_string()) {
        const std::optional<std::u32string> utf8 =
            bytes.is_string() ? utf8_characters(bytes.text()) : std::nullopt;
        if (utf8 ? !characters.is_string() || characters.characters() != *utf8
                 : !characters.is_null()) {
            mismatch();
        }
    } else if (bytes.type() == json_value::kind::array) {
        if (characters.type() != json_value::kind::array || characters.size() != bytes.size()) {
            mismatch();
        }
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            check_twins(bytes[i], characters[i], name);
        }
    } else if (bytes.type() == json_value::kind::object) {
        if (characters.type() != json_value::kind::object ||
            characters.member_names() != bytes.member_names()) {
            mismatch();
        }
        for (const std::string& member : bytes.member_names()) {
            check_twins(bytes[member], characters[member], name);
        }
    } else {
        mismatch();
    }
}

// The document, whose texts check_texts has checked.
json_value parsed(const pack_run& run) {
    const std::string& text = run.out;
    if (std::any_of(text.begin(), text.end(),
                    [](char c) { return static_cast<unsigned char>(c) > 0x7F; })) {
        fuzz::fail("stubra-pack " + run.command + " wrote JSON that is not ASCII");
    }
    json_value document = json_value::parse(text);
    check_texts(document);
    return document;
}

// The texts of a record that its line in list's text form shows.
std::vector<std::string> shown_texts(const json_value& record) {
    std::vector<std::string> texts;
    for (const char* name : {"key", "value", "name"}) {
        const std::vector<std::string>& names = record.member_names();
        if (std::find(names.begin(), names.end(), name) != names.end()) {
            texts.push_back(record[name].text());
        }
    }
    return texts;
}

void check_list(const std::string& packed, bool accepted) {
    const pack_run text = run_pack({"list", packed});
    const pack_run json = run_pack({"list", packed, "--json"});
    check_status(text, accepted);
    check_status(json, accepted);
    const std::vector<std::string> lines = lines_of(text.out);
    check_verdict(text, !lines.empty() && lines.back() == "valid", accepted, "valid");
    const json_value document = parsed(json);
    check_verdict(json, document["valid"].boolean(), accepted, "\"valid\": true");
    if (document["file"].text() != packed) {
        fuzz::fail("list --json names the file " + quoted(document["file"].text()));
    }
    const json_value& records = document["records"];
    if (lines.size() < records.size()) {
        fuzz::fail("list shows fewer lines than its JSON has records");
    }
    for (std::size_t i = 0; i < records.size(); ++i) {
        for (const std::string& shown : shown_texts(records[i])) {
            if (lines[i].find(quoted(shown)) == std::string::npos) {
                fuzz::fail("list's line " + quoted(lines[i]) + " does not show " + quoted(shown) +
                           " of its JSON record");
            }
        }
    }
}

void check_explain(const std::string& packed, bool accepted) {
    const std::vector<std::string> options = {"--lang-value", language_value, "--", command_line};
    std::vector<std::string> text_arguments = {"explain", packed};
    text_arguments.insert(text_arguments.end(), options.begin(), options.end());
    std::vector<std::string> json_arguments = {"explain", packed, "--json"};
    json_arguments.insert(json_arguments.end(), options.begin(), options.end());
    const pack_run text = run_pack(text_arguments);
    const pack_run json = run_pack(json_arguments);
    check_status(text, accepted);
    check_status(json, accepted);
    const std::vector<std::string> lines = lines_of(text.out);
    check_verdict(text, std::find(lines.begin(), lines.end(), "package: accepted") != lines.end(),
                  accepted, "\"package: accepted\"");
    const json_value document = parsed(json);
    check_verdict(json, document["package"]["accepted"].boolean(), accepted,
                  "\"package.accepted\": true");
    if (document["file"].text() != packed || document["command_line"].text() != command_line) {
        fuzz::fail("explain --json names the file " + quoted(document["file"].text()) +
                   " and the command line " + quoted(document["command_line"].text()));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fuzz::package_scratch scratch;
    const bool accepted = scratch.extract(fuzz::bytes_of(data, size));
    try {
        check_list(scratch.packed_file(), accepted);
        check_explain(scratch.packed_file(), accepted);
    } catch (const std::exception& error) {
        // The reader's, for a document that does not read back or lacks a
        // member the checks read.
        fuzz::fail(std::string("the JSON of stubra-pack: ") + error.what());
    }
    return 0;
}
