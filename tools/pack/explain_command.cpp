#include "tools/pack/explain_command.hpp"

#include <algorithm>
#include <utility>

#include "package/exit_code.hpp"
#include "package/file_name_check.hpp"
#include "package/installer_parameters.hpp"
#include "package/language_option.hpp"
#include "package/message_box.hpp"
#include "package/package_values.hpp"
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

// What the stub does on one width of Windows.
struct width_run {
    int width = 32;
    // The file it starts, with its parameters and working folder; nothing
    // when it starts none.
    std::optional<std::string> installer;
    std::string parameters;
    std::string working_folder;
    std::vector<message> message_boxes;
    // The stub's own exit code; nothing when it is the installer's.
    std::optional<std::uint32_t> exit_code;
};

// One question of the language rules to the registry, and its answer.
struct lookup_asked {
    std::string key;
    std::string name;
    std::optional<std::string> data;
};

struct explanation {
    package_reading reading;
    value_map values;  // after the walk
    std::vector<std::string> warnings;
    std::vector<lookup_asked> lookups;
    std::optional<std::string> language_option;
    std::vector<width_run> runs;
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

// The values the package's records give, in the order the stub reads them.
void take_records(value_map& values, const std::vector<package_record>& records) {
    for (const package_record& record : records) {
        if (record.type == package_record::kind::value) {
            take_value_record(values, record.key, record.text);
        } else if (record.type == package_record::kind::file) {
            take_file_record(values, record.key, record.text);
        }
    }
}

// The error the stub's extraction meets for a name that it could not
// extract: the refused names' own, or, for a folder part, a folder that the
// new work folder does not hold.
std::uint32_t extraction_error(const std::string& name) {
    return file_name_refusal(name).empty() ? ERROR_PATH_NOT_FOUND : refused_name_error;
}

// The message boxes of a package that does not load, in order.
std::vector<message> refusal_messages(const package_reading& reading, const work_folder& folder) {
    std::vector<message> messages;
    if (reading.walk.end == walk_end::no_marker) {
        messages.push_back(archive_scan_failure(stub_placeholder, reading.walk.error));
    } else if (reading.walk.end == walk_end::stopped) {
        const std::string& name = reading.records.back().text;
        messages.push_back(file_extraction_failure(folder.path() + name, extraction_error(name)));
    }
    messages.push_back(invalid_archive_message());
    return messages;
}

// Steps 9 and 10 of the run on each width, after a package that loaded.
void explain_launch(const explain_request& request, const work_folder& folder, value_map& values,
                    explanation& result) {
    const given_registry registry(request.registry);
    const registry_lookup look_up = [&](const std::wstring& key, const std::wstring& name) {
        std::optional<std::string> data = registry.read(key, name);
        result.lookups.push_back({narrow(key), narrow(name), data});
        return data;
    };
    const std::string expanded = installer_parameters(values);
    const std::string parameters = add_language_option(expanded, look_up);
    if (parameters != expanded) {
        result.language_option = parameters.substr(0, parameters.size() - expanded.size());
    }
    for (const int width : request.widths) {
        // Each width on the values as the run has them then: choosing one
        // executable value adds it to the map when missing.
        value_map run_values = values;
        width_run run;
        run.width = width;
        const std::string file = installer_file(run_values, folder, width == 64);
        if (file.empty()) {
            run.message_boxes.push_back(spawn_failure_message());
            run.exit_code = failure_exit_code;
        } else {
            run.installer = file;
            run.parameters = parameters;
            run.working_folder = folder.parent();
        }
        result.runs.push_back(run);
    }
}

explanation explain(const explain_request& request, const work_folder& folder) {
    explanation result;
    result.reading = read_package(request.packed);
    value_map values;
    std::string forwarded = seed_values(values, folder, request.command_line);
    take_records(values, result.reading.records);
    result.values = values;
    if (const std::string* parameters = values.find("parameters")) {
        if (std::optional<std::string> warning = parameters_warning(*parameters)) {
            result.warnings.push_back(std::move(*warning));
        }
    }
    if (result.reading.utf8_warning) {
        result.warnings.push_back(*result.reading.utf8_warning);
    }
    merge_into_parameters(values, std::move(forwarded), folder);
    if (!result.reading.refusal.empty()) {
        for (const int width : request.widths) {
            width_run run;
            run.width = width;
            run.message_boxes = refusal_messages(result.reading, folder);
            run.exit_code = failure_exit_code;
            result.runs.push_back(run);
        }
        return result;
    }
    explain_launch(request, folder, values, result);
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
    for (const auto& [key, value] : result.values) {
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
        << (result.language_option ? quoted(*result.language_option) : "none") << '\n';
}

void write_run(const width_run& run, const shown_texts& shown, std::ostream& out) {
    out << windows_of(run.width) << ":\n";
    if (run.installer) {
        out << "  starts: " << shown.quoted_text(*run.installer) << '\n';
        out << "  parameters: " << shown.quoted_text(run.parameters) << '\n';
        out << "  in folder: " << shown.quoted_text(run.working_folder) << '\n';
    } else {
        out << "  starts nothing\n";
    }
    out << "  message boxes:" << (run.message_boxes.empty() ? " none\n" : "\n");
    for (const message& box : run.message_boxes) {
        out << "    " << shown.quoted_text(box.caption) << ": " << shown.quoted_text(box.text)
            << '\n';
    }
    out << "  exit code: "
        << (run.exit_code ? std::to_string(*run.exit_code) : std::string("the installer's"))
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
    json.text_member("option", result.language_option);
    json.end_object();
}

void write_json_run(const width_run& run, const shown_texts& shown, json_writer& json) {
    json.begin_object();
    json.key("width");
    json.number(std::int64_t{run.width});
    // The file, its parameters and its folder, when there is a file.
    const auto shown_if = [&](const std::string& text) {
        return run.installer ? std::optional<std::string>(shown(text)) : std::nullopt;
    };
    json.text_member("installer", shown_if(run.installer.value_or(std::string())));
    json.text_member("parameters", shown_if(run.parameters));
    json.text_member("working_folder", shown_if(run.working_folder));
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
    if (run.exit_code) {
        json.number(std::uint64_t{*run.exit_code});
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
    for (const auto& [key, value] : result.values) {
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
