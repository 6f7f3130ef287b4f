#include "package/run_plan.hpp"

#include <utility>

#include "package/exit_code.hpp"
#include "package/installer_parameters.hpp"

namespace stubra {

namespace {

// Behind the seeds, which the package's values never replace.
void take_package_values(value_map& values, const package_outcome& package) {
    for (const auto& [key, value] : package.values) {
        values.insert_if_absent(key, value);
    }
}

void end_without_launch(run_plan& plan, message shown) {
    plan.message_boxes.push_back(std::move(shown));
    plan.exit_code = failure_exit_code;
}

// The parameters, expanded, with the language option in front where one
// applies.
std::string parameters_with_language(value_map& values, const registry_lookup& look_up,
                                     run_plan& plan) {
    const std::string expanded = installer_parameters(values);
    std::string parameters = add_language_option(expanded, look_up);
    if (parameters != expanded) {
        plan.language_option = parameters.substr(0, parameters.size() - expanded.size());
    }
    return parameters;
}

}  // namespace

std::vector<message> extraction_messages(const std::string& package_path, const walk_result& walk,
                                         const std::optional<file_failure>& failed_file) {
    std::vector<message> messages;
    if (walk.end == walk_end::cannot_open) {
        messages.push_back(archive_open_failure(package_path, walk.error));
    } else if (walk.end == walk_end::no_marker) {
        messages.push_back(archive_scan_failure(package_path, walk.error));
    }
    if (failed_file) {
        messages.push_back(file_extraction_failure(failed_file->path, failed_file->error));
    }
    return messages;
}

run_plan plan_run(const run_request& request, const package_outcome& package) {
    run_plan plan;
    value_map values;
    std::string forwarded = seed_values(values, request.folder, request.command_line);
    take_package_values(values, package);
    plan.values = values;
    merge_into_parameters(values, std::move(forwarded), request.folder);
    if (asks_for_msi_log(values)) {
        plan.msi_log = request.folder.msi_log_path();
    }
    if (!package.loaded) {
        end_without_launch(plan, invalid_archive_message());
        return plan;
    }
    installer_start installer;
    installer.parameters = parameters_with_language(values, request.look_up, plan);
    installer.file =
        installer_file(values, request.folder, request.width == windows_width::bits_64);
    installer.working_folder = request.folder.parent();
    plan.installer = std::move(installer);
    // No executable, no file to start (installer_file).
    if (plan.installer->file.empty()) {
        end_without_launch(plan, spawn_failure_message());
    }
    return plan;
}

}  // namespace stubra
