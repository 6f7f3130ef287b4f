#include "package/installer_parameters.hpp"

#include <exception>
#include <utility>

#include "package/command_line.hpp"
#include "package/expand_values.hpp"

namespace stubra {

namespace {

// Puts option_text into the /V option of parameters, making one when there is
// none.
void put_into_v_option(std::string& parameters, const std::string& option_text) {
    if (parameters.find("/V") == std::string::npos) {
        parameters += "/V\"" + option_text + "\"";
        return;
    }
    const std::size_t quoted = parameters.find("/V\"");
    if (quoted != std::string::npos) {
        parameters.insert(quoted + 3, option_text + " ");
    } else {
        // Index 2 is inside the text, since the text holds "/V".
        parameters.insert(2, "\"" + option_text + "\"");
    }
}

}  // namespace

std::string seed_values(value_map& values, const work_folder& folder,
                        const std::string& command_line) {
    values.subscript("source") = folder.without_separator();
    return split_command_line(command_line, values);
}

void merge_forwarded_text(value_map& values, const std::string& forwarded) noexcept {
    try {
        std::string& stored = values.subscript("parameters");
        std::string parameters = stored;
        put_into_v_option(parameters, forwarded);
        stored = values.subscript("commandline") + " " + parameters;
    } catch (const std::exception&) {
        // Out of memory: "parameters" keeps the package's value, as nothing
        // was stored yet.
    }
}

bool asks_for_msi_log(value_map& values) {
    return values.subscript("msilog") == "ON";
}

void add_msi_log_option(value_map& values, const work_folder& folder) noexcept {
    try {
        if (!asks_for_msi_log(values)) {
            return;
        }
        std::string& stored = values.subscript("parameters");
        std::string parameters = stored;
        put_into_v_option(parameters, "/l*v \\\"" + folder.msi_log_path() + "\\\"");
        stored = std::move(parameters);
    } catch (const std::exception&) {
        // Out of memory: "parameters" stays as it was, as nothing was stored
        // yet.
    }
}

void merge_into_parameters(value_map& values, std::string forwarded, const work_folder& folder) {
    forwarded = strip_partner_identity(std::move(forwarded), values.subscript("parameters"));
    merge_forwarded_text(values, forwarded);
    add_msi_log_option(values, folder);
}

std::string installer_parameters(value_map& values) {
    return expand_values(values.subscript("parameters"), values);
}

std::string executable_value(value_map& values, bool wow64) {
    return expand_values(values.subscript(wow64 ? "executable64" : "executable32"), values);
}

std::string installer_file(value_map& values, const work_folder& folder, bool wow64) {
    const std::string executable = executable_value(values, wow64);
    return executable.empty() ? std::string() : folder.path() + executable;
}

}  // namespace stubra
