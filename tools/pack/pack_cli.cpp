#include "tools/pack/pack_cli.hpp"

#include <algorithm>
#include <cctype>
#include <exception>
#include <stdexcept>
#include <string>

#include "tools/pack/build_command.hpp"
#include "tools/pack/explain_command.hpp"
#include "tools/pack/list_command.hpp"
#include "tools/pack/pack_error.hpp"

namespace stubra {

namespace {

constexpr const char* help_text =
    R"(Usage: stubra-pack build --stub STUB --output OUT [--value KEY=VALUE | --file KEY NAME SOURCE]...
       stubra-pack list PACKED [--json]
       stubra-pack explain PACKED [--temp DIR] [--time SECONDS] [--width 32|64]
                          [--lang-value KEY\NAME=DATA]... [--json]
                          [-- COMMAND LINE...]
       stubra-pack --help

Appends an installation package to a copy of the stub executable, lists the
package of a packed executable as the stub reads it, or explains what the
stub would do with it.

build
  --stub STUB             the stub executable the package is appended to
  --output OUT            the packed executable to write, with the stub's
                          permissions; it is written as OUT.tmp-XXXXXX beside
                          OUT and renamed when complete
  --value KEY=VALUE       a value record: KEY is the text up to the first '=',
                          VALUE the rest; either may be empty
  --file KEY NAME SOURCE  a file record: the content of the file SOURCE,
                          extracted as NAME into the stub's work folder; KEY
                          names the file among the values (empty: not named)

  A "parameters" value that holds no /V and does not end in a space gets a
  warning on standard error: the stub appends its /V option right behind it
  (/S becomes /S/V""). So do keys, values and file names that are not valid
  UTF-8: the stub reads the package's texts as UTF-8. The package is built
  all the same.

  Records are stored in the order given. The stub reads them last to first
  and keeps the first value it reads for a key, so of two records with the
  same KEY the one given later wins ("source" and "commandline" are the
  stub's own and never replaced); of two files with the same NAME the one
  given earlier is extracted last and ends up on disk.
  NAME has to stay inside the work folder: not empty, not rooted, no drive,
  no ':', no ".." component, no device name such as CON or NUL. It has no
  folder part either (data\setup.exe), as the stub creates no folders; a
  leading .\ is fine.
  Each payload holds at most 2147483644 bytes; the packed file stays below
  4 GiB.

  Example:
    stubra-pack build --stub stubra.exe --output setup.exe \
      --file executable32 installer.exe build/installer.exe \
      --value parameters=/quiet

list
  Prints one line per record in the order the stub reads them, nearest the
  end of the file first, a warning naming the keys, values and file names
  that are not valid UTF-8 (a package of an earlier packer, to be packed
  again), then "valid" or "invalid: REASON". Texts in UTF-8 show as text,
  other bytes as \xNN.

explain
  Tells, with the stub's own rules and without running anything, what the
  stub would do with PACKED: whether it accepts the package, the files it
  writes, its values after reading the package, the language lookups, and on
  32-bit and on 64-bit Windows the file it starts with its parameters and
  working folder, the message boxes the user sees and the exit code. What
  only the user's machine knows is an option, printed with its value:
  --temp DIR                the temporary folder, as GetTempPath gives it
                            (default C:\Users\user\AppData\Local\Temp\)
  --time SECONDS            the start time (seconds since 1970), which names
                            the work folder; without it {work} stands for the
                            work folder
  --width 32|64             explain one width of Windows only
  --lang-value KEY\NAME=DATA
                            a text value of the user's registry under
                            HKEY_CURRENT_USER, for the language option, e.g.
                            'SOFTWARE\Kelvane\Plenta\Misc\Lang=DE'; DATA is
                            the text after the last '='. The machine's own
                            registry is never read.
  -- COMMAND LINE...        the stub's command line: the arguments after --
                            joined by single spaces, as typed

--json
  list and explain print one JSON document instead, for scripts; the README
  gives its fields. Texts are bytes: each byte is the code point of its
  value (\u00e4 for the byte 0xE4). Each text "x" also comes as "x_text",
  its characters read as UTF-8 (\u00e9 for the bytes C3 A9), or null when
  it is not valid UTF-8.

Exit status: 0 success (list, explain: a package the stub accepts), 1
failure, 2 wrong usage.
)";

// A command line that stubra-pack does not understand.
class usage_error : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Hands out the arguments one by one.
class argument_reader {
  public:
    explicit argument_reader(const std::vector<std::string>& arguments) : arguments_(arguments) {}

    bool done() const { return next_ == arguments_.size(); }

    std::string take() { return arguments_.at(next_++); }

    // The argument after option; a usage error when there is none.
    std::string take_for(const std::string& option, const char* what) {
        if (done()) {
            throw usage_error(option + " needs " + what);
        }
        return take();
    }

  private:
    const std::vector<std::string>& arguments_;
    std::size_t next_ = 0;
};

record_request value_record(const std::string& argument) {
    const std::size_t equals = argument.find('=');
    if (equals == std::string::npos) {
        throw usage_error("--value needs KEY=VALUE, not '" + argument + "'");
    }
    return {
        record_request::kind::value, argument.substr(0, equals), argument.substr(equals + 1), {}};
}

// Takes the option's value, which must not be empty, once.
void set_once(std::string& option_value, bool& given, const std::string& option,
              argument_reader& reader, const char* what) {
    if (given) {
        throw usage_error(option + " given twice");
    }
    option_value = reader.take_for(option, what);
    if (option_value.empty()) {
        throw usage_error(option + " needs a non-empty " + what);
    }
    given = true;
}

// The same for an option that only a non-empty value can have given.
void set_once(std::string& option_value, const std::string& option, argument_reader& reader,
              const char* what) {
    bool given = !option_value.empty();
    set_once(option_value, given, option, reader, what);
}

build_request parse_build(argument_reader& reader) {
    build_request request;
    while (!reader.done()) {
        const std::string option = reader.take();
        if (option == "--stub") {
            set_once(request.stub, option, reader, "STUB");
        } else if (option == "--output") {
            set_once(request.output, option, reader, "OUT");
        } else if (option == "--value") {
            request.records.push_back(value_record(reader.take_for(option, "KEY=VALUE")));
        } else if (option == "--file") {
            record_request file{record_request::kind::file, {}, {}, {}};
            file.key = reader.take_for(option, "KEY NAME SOURCE");
            file.text = reader.take_for(option, "KEY NAME SOURCE");
            file.source = reader.take_for(option, "KEY NAME SOURCE");
            request.records.push_back(file);
        } else {
            throw usage_error("build: unknown argument '" + option + "'");
        }
    }
    if (request.stub.empty()) {
        throw usage_error("build needs --stub STUB");
    }
    if (request.output.empty()) {
        throw usage_error("build needs --output OUT");
    }
    return request;
}

struct list_request {
    std::string path;
    bool json = false;
};

list_request parse_list(argument_reader& reader) {
    list_request request;
    while (!reader.done()) {
        const std::string argument = reader.take();
        if (argument == "--json") {
            request.json = true;
        } else if (!request.path.empty()) {
            throw usage_error("list takes one file, not also '" + argument + "'");
        } else {
            request.path = argument;
        }
    }
    if (request.path.empty()) {
        throw usage_error("list needs the packed file");
    }
    return request;
}

// GetTempPath always ends the folder with a backslash; a folder given
// without one gets it.
void set_temp_folder(explain_request& request, argument_reader& reader) {
    set_once(request.temp_folder, request.temp_folder_given, "--temp", reader, "DIR");
    if (request.temp_folder.back() != '\\') {
        request.temp_folder += '\\';
    }
}

std::int64_t start_time(const std::string& argument) {
    std::size_t used = 0;
    try {
        const long long seconds = std::stoll(argument, &used, 10);
        if (used == argument.size() && !std::isspace(static_cast<unsigned char>(argument[0]))) {
            return seconds;
        }
    } catch (const std::logic_error&) {
        // Not a number, or out of range: the usage error below names it.
    }
    throw usage_error("--time needs SECONDS, a whole number, not '" + argument + "'");
}

std::vector<int> width(const std::string& argument) {
    if (argument == "32" || argument == "64") {
        return {std::stoi(argument)};
    }
    throw usage_error("--width needs 32 or 64, not '" + argument + "'");
}

bool starts_with_ignoring_case(const std::string& text, const std::string& prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return std::toupper(static_cast<unsigned char>(a)) ==
                      std::toupper(static_cast<unsigned char>(b));
           });
}

// KEY\NAME=DATA, KEY perhaps behind "HKCU\" or "HKEY_CURRENT_USER\".
registry_text registry_value(const std::string& argument) {
    const std::size_t equals = argument.rfind('=');
    std::string path = argument.substr(0, equals);
    for (const std::string root : {"HKCU\\", "HKEY_CURRENT_USER\\"}) {
        if (starts_with_ignoring_case(path, root)) {
            path.erase(0, root.size());
        }
    }
    const std::size_t backslash = path.rfind('\\');
    if (equals == std::string::npos || backslash == std::string::npos || backslash == 0 ||
        backslash + 1 == path.size()) {
        throw usage_error("--lang-value needs KEY\\NAME=DATA, not '" + argument + "'");
    }
    return {path.substr(0, backslash), path.substr(backslash + 1), argument.substr(equals + 1)};
}

// The arguments left, joined by single spaces.
std::string rest_joined(argument_reader& reader) {
    std::string joined;
    while (!reader.done()) {
        joined += (joined.empty() ? "" : " ") + reader.take();
    }
    return joined;
}

explain_request parse_explain(argument_reader& reader) {
    explain_request request;
    bool time_given = false;
    bool width_given = false;
    while (!reader.done()) {
        const std::string option = reader.take();
        if (option == "--") {
            request.command_line = rest_joined(reader);
        } else if (option == "--temp") {
            set_temp_folder(request, reader);
        } else if (option == "--time") {
            std::string seconds;
            set_once(seconds, time_given, option, reader, "SECONDS");
            request.start_time = start_time(seconds);
        } else if (option == "--width") {
            std::string bits;
            set_once(bits, width_given, option, reader, "32 or 64");
            request.widths = width(bits);
        } else if (option == "--json") {
            request.json = true;
        } else if (option == "--lang-value") {
            request.registry.push_back(registry_value(reader.take_for(option, "KEY\\NAME=DATA")));
        } else if (option.rfind("--", 0) == 0 || !request.packed.empty()) {
            throw usage_error("explain: unknown argument '" + option + "'");
        } else {
            request.packed = option;
        }
    }
    if (request.packed.empty()) {
        throw usage_error("explain needs the packed file");
    }
    return request;
}

bool is_help(const std::string& argument) {
    return argument == "--help" || argument == "-h";
}

// "--help" alone or right after the command.
bool wants_help(const std::vector<std::string>& arguments) {
    return (!arguments.empty() && is_help(arguments[0])) ||
           (arguments.size() > 1 && is_help(arguments[1]));
}

int run(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
    argument_reader reader(arguments);
    if (reader.done()) {
        throw usage_error("missing command: build, list or explain");
    }
    const std::string command = reader.take();
    if (command == "build") {
        const build_request request = parse_build(reader);
        build_package(request);
        for (const std::string& warning : build_warnings(request)) {
            err << "stubra-pack: warning: " << warning << '\n';
        }
        return pack_success;
    }
    if (command == "list") {
        const list_request request = parse_list(reader);
        return list_package(request.path, request.json, out) ? pack_success : pack_failure;
    }
    if (command == "explain") {
        return explain_package(parse_explain(reader), out) ? pack_success : pack_failure;
    }
    throw usage_error("unknown command '" + command + "'");
}

}  // namespace

int pack_main(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
    if (wants_help(arguments)) {
        out << help_text;
        return pack_success;
    }
    try {
        return run(arguments, out, err);
    } catch (const usage_error& error) {
        err << "stubra-pack: " << error.what() << "\nTry 'stubra-pack --help'.\n";
        return pack_usage_error;
    } catch (const std::exception& error) {
        err << "stubra-pack: " << error.what() << '\n';
        return pack_failure;
    }
}

}  // namespace stubra
