#include "tools/pack/explain_command.hpp"

#include <algorithm>
#include <utility>

#include "package/file_name_check.hpp"
#include "package/language_option.hpp"
#include "package/message_box.hpp"
#include "package/package_values.hpp"
#include "package/run_plan.hpp"
#include "package/value_map.hpp"
#include "package/work_folder.hpp"
#include "platform/win32.hpp"
#include "tools/pack/json_writer.hpp"
#include "tools/pack/package_records.hpp"
#include "tools/pack/parameters_warning.hpp"
#include "tools/pack/quoted_text.hpp"
#include "varnel/unicode/unicode.hpp"

namespace stubra {

namespace {

// Stand for what only the user's machine knows: the work folder (without its
// trailing backslash) when no start time is given, and the stub's own path.
constexpr const char* work_placeholder = "{work}";
constexpr const char* stub_placeholder = "{stub}";

constexpr std::int64_t placeholder_start_time = 0;

// One question of the language rules to the registry, and its answer.
struct lookup_asked {
    std::string key;
    std::string name;
    std::optional<std::string> data;
};

// What the stub does on one width of Windows, as its plan has it.
struct width_run {
    int width = 32;
    run_plan plan;
    // The extraction's message boxes, then the plan's.
    std::vector<message> message_boxes;
};

struct explanation {
    package_reading reading;
    std::vector<std::string> warnings;
    // The language rules' questions, the same on every width.
    std::vector<lookup_asked> lookups;
    // One for each width asked about, in that order; never none.
    std::vector<width_run> runs;

    // The values after the walk and the language option, the same on every
    // width.
    const value_map& values() const { return runs.front().plan.values; }
    const std::optional<std::string>& language_option() const {
        return runs.front().plan.language_option;
    }
};

bool equal_ignoring_ascii_case(const std::wstring& a, const std::wstring& b) {
    const auto lower = [](wchar_t c) { return c >= L'A' && c <= L'Z' ? c - L'A' + L'a' : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [&](wchar_t x, wchar_t y) { return lower(x) == lower(y); });
}

// The registry as the request gives it: key paths and value names match
// whatever the case of their ASCII letters, as the registry's do, and of two
// values given for one name the later one counts.
class given_registry {
  public:
    explicit given_registry(const std::vector<registry_text>& given) {
        for (const registry_text& text : given) {
            values_.push_back({wide(text.key), wide(text.name), text.data});
        }
    }

    std::optional<std::string> read(const std::wstring& key, const std::wstring& name) const {
        const auto found =
            std::find_if(values_.rbegin(), values_.rend(), [&](const wide_value& value) {
                return equal_ignoring_ascii_case(value.key, key) &&
                       equal_ignoring_ascii_case(value.name, name);
            });
        return found == values_.rend() ? std::nullopt : std::optional<std::string>(found->data);
    }

  private:
    struct wide_value {
        std::wstring key;
        std::wstring name;
        std::string data;
    };

    // Read as the language rules read the brand names they put into keys.
    static std::wstring wide(const std::string& text) {
        return varnel::unicode::to_wide(text, CP_ACP);
    }

    std::vector<wide_value> values_;
};

std::string narrow(const std::wstring& text) {
    return varnel::unicode::to_narrow(text, CP_ACP, false);
}

// What the stub's walk gives the run: the values of the package's records,
// in the order the stub reads them, and whether the package loads.
package_outcome outcome_of(const package_reading& reading) {
    package_outcome package;
    for (const package_record& record : reading.records) {
        if (record.type == package_record::kind::value) {
            take_value_record(package.values, record.key, record.text);
        } else if (record.type == package_record::kind::file) {
            take_file_record(package.values, record.key, record.text);
        }
    }
    package.loaded = reading.walk.valid;
    return package;
}

// The error the stub's extraction meets for a name that it could not
// extract: the refused names' own, or, for a folder part, a folder that the
// new work folder does not hold.
std::uint32_t extraction_error(const std::string& name) {
    return file_name_refusal(name).empty() ? ERROR_PATH_NOT_FOUND : refused_name_error;
}

// The file the stub's extraction could not write, when the walk stopped at
// one: the last record read.
std::optional<file_failure> failed_file(const package_reading& reading, const work_folder& folder) {
    if (reading.walk.end != walk_end::stopped) {
        return std::nullopt;
    }
    const std::string& name = reading.records.back().text;
    return file_failure{folder.path() + name, extraction_error(name)};
}

windows_width windows_of_width(int width) {
    return width == 64 ? windows_width::bits_64 : windows_width::bits_32;
}

std::vector<std::string> warnings_of(const value_map& values, const package_reading& reading) {
    std::vector<std::string> warnings;
    if (const std::string* parameters = values.find("parameters")) {
        if (std::optional<std::string> warning = parameters_warning(*parameters)) {
            warnings.push_back(std::move(*warning));
        }
    }
    if (reading.utf8_warning) {
        warnings.push_back(*reading.utf8_warning);
    }
    return warnings;
}

explanation explain(const explain_request& request, const work_folder& folder) {
    explanation result;
    result.reading = read_package(request.packed);
    const package_outcome package = outcome_of(result.reading);
    const std::vector<message> extraction = extraction_messages(
        stub_placeholder, result.reading.walk, failed_file(result.reading, folder));
    const given_registry registry(request.registry);
    const registry_lookup look_up = [&](const std::wstring& key, const std::wstring& name) {
        std::optional<std::string> data = registry.read(key, name);
        result.lookups.push_back({narrow(key), narrow(name), data});
        return data;
    };
    for (const int width : request.widths) {
        // The language rules read the parameters alone, which are the same on
        // every width, and so are their questions: those of the last width
        // are kept.
        result.lookups.clear();
        width_run run{
            width,
            plan_run({request.command_line, folder, windows_of_width(width), look_up}, package),
            extraction};
        run.message_boxes.insert(run.message_boxes.end(), run.plan.message_boxes.begin(),
                                 run.plan.message_boxes.end());
        result.runs.push_back(std::move(run));
    }
    result.warnings = warnings_of(result.values(), result.reading);
    return result;
}

// Texts as the explanation shows them: the work folder as its placeholder
// when the start time is not known.
class shown_texts {
  public:
    shown_texts(const work_folder& folder, bool placeholder)
        : work_folder_(folder.without_separator()), placeholder_(placeholder) {}

    std::string operator()(const std::string& text) const {
        if (!placeholder_) {
            return text;
        }
        std::string shown = text;
        for (std::size_t at = shown.find(work_folder_); at != std::string::npos;
             at = shown.find(work_folder_, at + std::string(work_placeholder).size())) {
            shown.replace(at, work_folder_.size(), work_placeholder);
        }
        return shown;
    }

    std::string quoted_text(const std::string& text) const { return quoted((*this)(text)); }

  private:
    std::string work_folder_;
    bool placeholder_;
};

const char* windows_of(int width) {
    return width == 64 ? "on 64-bit Windows (the 32-bit stub under WoW64)" : "on 32-bit Windows";
}

void write_assumptions(const explain_request& request, const work_folder& folder,
                       std::ostream& out) {
    out << "packed file: " << quoted(request.packed) << '\n';
    out << "command line: " << quoted(request.command_line) << '\n';
    out << "temporary folder: " << quoted(request.temp_folder)
        << (request.temp_folder_given ? "\n" : " (the default; --temp gives the user's)\n");
    if (request.start_time) {
        out << "work folder: " << quoted(folder.without_separator()) << " (start time "
            << *request.start_time << ")\n";
    } else {
        out << "work folder: " << work_placeholder << ", the temporary folder, \"ORVNT\" and the "
            << "start time (--time gives it)\n";
    }
    out << "the stub's own path: " << stub_placeholder << '\n';
}

void write_package(const explanation& result, const shown_texts& shown, std::ostream& out) {
    const package_reading& reading = result.reading;
    out << "package: "
        << (reading.refusal.empty() ? std::string("accepted") : "refused: " + reading.refusal)
        << '\n';
    out << "files written into the work folder, in this order:";
    bool any = false;
    for (const package_record& record : reading.records) {
        if (record.type != package_record::kind::file) {
            continue;
        }
        out << "\n  " << quoted(record.text) << ", " << record.size << " bytes";
        if (!record.key.empty()) {
            out << ", key " << quoted(record.key);
        }
        any = true;
    }
    if (reading.walk.end == walk_end::stopped) {
        out << ", not written: the stub stops there";
    }
    out << (any ? "\n" : " none\n");
    out << "values after the walk:\n";
    for (const auto& [key, value] : result.values()) {
        out << "  " << quoted(key) << " = " << shown.quoted_text(value) << '\n';
    }
    for (const std::string& warning : result.warnings) {
        out << "warning: " << shown(warning) << '\n';
    }
}

void write_language(const explanation& result, const shown_texts& shown, std::ostream& out) {
    out << "language lookups:" << (result.lookups.empty() ? " none\n" : "\n");
    for (const lookup_asked& lookup : result.lookups) {
        out << "  key " << shown.quoted_text("HKEY_CURRENT_USER\\" + lookup.key) << ", value "
            << quoted(lookup.name) << ": " << (lookup.data ? quoted(*lookup.data) : "none") << '\n';
    }
    out << "language option: "
        << (result.language_option() ? quoted(*result.language_option()) : "none") << '\n';
}

void write_run(const width_run& run, const shown_texts& shown, std::ostream& out) {
    out << windows_of(run.width) << ":\n";
    if (run.plan.starts_installer()) {
        const installer_start& installer = *run.plan.installer;
        out << "  starts: " << shown.quoted_text(installer.file) << '\n';
        out << "  parameters: " << shown.quoted_text(installer.parameters) << '\n';
        out << "  in folder: " << shown.quoted_text(installer.working_folder) << '\n';
    } else {
        out << "  starts nothing\n";
    }
    out << "  message boxes:" << (run.message_boxes.empty() ? " none\n" : "\n");
    for (const message& box : run.message_boxes) {
        out << "    " << shown.quoted_text(box.caption) << ": " << shown.quoted_text(box.text)
            << '\n';
    }
    out << "  exit code: "
        << (run.plan.exit_code ? std::to_string(*run.plan.exit_code)
                               : std::string("the installer's"))
        << '\n';
}

void write_text(const explain_request& request, const work_folder& folder,
                const explanation& result, const shown_texts& shown, std::ostream& out) {
    write_assumptions(request, folder, out);
    write_package(result, shown, out);
    write_language(result, shown, out);
    for (const width_run& run : result.runs) {
        write_run(run, shown, out);
    }
}

void write_json_files(const package_reading& reading, json_writer& json) {
    json.key("files");
    json.begin_array();
    for (const package_record& record : reading.records) {
        if (record.type != package_record::kind::file) {
            continue;
        }
        const bool refused =
            reading.walk.end == walk_end::stopped && &record == &reading.records.back();
        json.begin_object();
        json.text_member("name", record.text);
        json.key("size");
        json.number(record.size);
        json.text_member("key", record.key);
        json.key("written");
        json.boolean(!refused);
        json.end_object();
    }
    json.end_array();
}

void write_json_language(const explanation& result, const shown_texts& shown, json_writer& json) {
    json.key("language");
    json.begin_object();
    json.key("lookups");
    json.begin_array();
    for (const lookup_asked& lookup : result.lookups) {
        json.begin_object();
        json.text_member("key", shown(lookup.key));
        json.text_member("name", lookup.name);
        json.text_member("data", lookup.data);
        json.end_object();
    }
    json.end_array();
    json.text_member("option", result.language_option());
    json.end_object();
}

void write_json_run(const width_run& run, const shown_texts& shown, json_writer& json) {
    json.begin_object();
    json.key("width");
    json.number(std::int64_t{run.width});
    // The file, its parameters and its folder, when it starts the installer.
    const bool starts = run.plan.starts_installer();
    const auto shown_if = [&](std::string installer_start::*text) {
        return starts ? std::optional<std::string>(shown((*run.plan.installer).*text))
                      : std::nullopt;
    };
    json.text_member("installer", shown_if(&installer_start::file));
    json.text_member("parameters", shown_if(&installer_start::parameters));
    json.text_member("working_folder", shown_if(&installer_start::working_folder));
    json.key("message_boxes");
    json.begin_array();
    for (const message& box : run.message_boxes) {
        json.begin_object();
        json.text_member("caption", shown(box.caption));
        json.text_member("text", shown(box.text));
        json.end_object();
    }
    json.end_array();
    json.key("exit_code");
    if (run.plan.exit_code) {
        json.number(std::uint64_t{*run.plan.exit_code});
    } else {
        json.string("installer");
    }
    json.end_object();
}

void write_json(const explain_request& request, const work_folder& folder,
                const explanation& result, const shown_texts& shown, std::ostream& out) {
    json_writer json(out);
    json.begin_object();
    json.text_member("file", request.packed);
    json.text_member("command_line", request.command_line);
    json.text_member("temporary_folder", request.temp_folder);
    json.key("temporary_folder_given");
    json.boolean(request.temp_folder_given);
    json.key("start_time");
    if (request.start_time) {
        json.number(*request.start_time);
    } else {
        json.null();
    }
    json.text_member("work_folder", shown(folder.without_separator()));
    json.text_member("stub_path", std::string(stub_placeholder));
    json.key("package");
    json.begin_object();
    json.key("accepted");
    json.boolean(result.reading.refusal.empty());
    json.text_member("reason", result.reading.refusal.empty()
                                   ? std::nullopt
                                   : std::optional<std::string>(result.reading.refusal));
    json.end_object();
    write_json_files(result.reading, json);
    std::vector<std::pair<std::string, std::string>> values;
    for (const auto& [key, value] : result.values()) {
        values.emplace_back(key, shown(value));
    }
    json.text_object("values", values);
    std::vector<std::string> warnings;
    for (const std::string& warning : result.warnings) {
        warnings.push_back(shown(warning));
    }
    json.text_array("warnings", warnings);
    write_json_language(result, shown, json);
    json.key("runs");
    json.begin_array();
    for (const width_run& run : result.runs) {
        write_json_run(run, shown, json);
    }
    json.end_array();
    json.end_object();
}

}  // namespace

bool explain_package(const explain_request& request, std::ostream& out) {
    const work_folder folder = work_folder::for_run(
        request.temp_folder, request.start_time.value_or(placeholder_start_time));
    const explanation result = explain(request, folder);
    const shown_texts shown(folder, !request.start_time);
    if (request.json) {
        write_json(request, folder, result, shown, out);
    } else {
        write_text(request, folder, result, shown, out);
    }
    return result.reading.refusal.empty();
}

}  // namespace stubra
