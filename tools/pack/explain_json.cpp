#include "tools/pack/explain_json.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tools/pack/json_writer.hpp"

namespace stubra {

namespace {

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

// The file, its parameters and its folder, when the run starts the
// installer.
void write_json_installer(const run_plan& plan, const shown_texts& shown, json_writer& json) {
    if (!plan.starts_installer()) {
        for (const char* name : {"installer", "parameters", "working_folder"}) {
            json.text_member(name, std::nullopt);
        }
        return;
    }
    json.text_member("installer", shown(plan.installer->file));
    json.text_member("parameters", shown(plan.installer->parameters));
    json.text_member("working_folder", shown(plan.installer->working_folder));
}

void write_json_run(const width_run& run, const shown_texts& shown, json_writer& json) {
    json.begin_object();
    json.key("width");
    json.number(std::int64_t{run.width});
    write_json_installer(run.plan, shown, json);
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

void write_json_assumptions(const explain_request& request, const work_folder& folder,
                            const shown_texts& shown, json_writer& json) {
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
}

void write_json_package(const explanation& result, const shown_texts& shown, json_writer& json) {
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
}

}  // namespace

void write_explanation_json(const explain_request& request, const work_folder& folder,
                            const explanation& result, const shown_texts& shown,
                            std::ostream& out) {
    json_writer json(out);
    json.begin_object();
    write_json_assumptions(request, folder, shown, json);
    write_json_package(result, shown, json);
    write_json_language(result, shown, json);
    json.key("runs");
    json.begin_array();
    for (const width_run& run : result.runs) {
        write_json_run(run, shown, json);
    }
    json.end_array();
    json.end_object();
}

}  // namespace stubra
