// The installer's command line: its parameters, built from the package's
// "parameters" value and the user's command line, and the executable to start.
#pragma once

#include <string>

#include "package/value_map.hpp"
#include "package/work_folder.hpp"

namespace stubra {

// The run's seeds, set before the package is read so that no package value
// replaces them: "source", the work folder without its trailing backslash,
// and "commandline", the user's command line without its /V option
// (split_command_line). Returns the /V option's value, the forwarded text.
std::string seed_values(value_map& values, const work_folder& folder,
                        const std::string& command_line);

// Puts the forwarded text into the /V option of "parameters" and the rest of
// the user's command line ("commandline") in front of it, separated by a
// space that is there even when "commandline" is empty. Only the exact bytes
// "/V" count as the option:
// - none:        /V"<forwarded>" is appended, without a space in front;
// - /V"...:      "<forwarded> " goes right behind the first /V";
// - only /V...:  "\"<forwarded>\"" goes in at index 2, which is right behind
//                /V only when the text begins with it.
// "parameters" stays as it was when anything fails. Never throws.
void merge_forwarded_text(value_map& values, const std::string& forwarded) noexcept;

// Whether the package asks for the MSI log: "msilog" is exactly "ON".
bool asks_for_msi_log(value_map& values);

// When the package asks for the MSI log, puts the option /l*v \"<path>\"
// (the work folder's msi_log_path) into the /V option of "parameters" as merge_forwarded_text
// puts the forwarded text there. "parameters" stays as it was when anything
// fails. Never throws.
void add_msi_log_option(value_map& values, const work_folder& folder) noexcept;

// The parameters after the package was read: the forwarded text, without
// its partner identity unless the package is marked VIRGIN=1
// (strip_partner_identity), and the rest of the user's command line merged
// into "parameters" (merge_forwarded_text), then the MSI log option added
// (add_msi_log_option).
void merge_into_parameters(value_map& values, std::string forwarded, const work_folder& folder);

// The installer parameters: "parameters", expanded.
std::string installer_parameters(value_map& values);

// The installer executable, relative to the work folder: "executable64" on
// 64-bit Windows (wow64), otherwise "executable32", expanded.
std::string executable_value(value_map& values, bool wow64);

// The file to start: the executable value behind the work folder. Empty
// without an executable value: the file would be the bare work folder, and
// starting a folder opens it in the shell, elevated, so there is no file to
// start then.
std::string installer_file(value_map& values, const work_folder& folder, bool wow64);

}  // namespace stubra
