// The run as far as it is decided before anything is started. Given the
// command line, what the walk over the package gave, the width of Windows and
// what the registry holds, the plan has the run's values, the installer's
// file, parameters and working folder, and the message boxes and exit code
// of a run that starts nothing. The stub carries a plan out and adds what
// only the machine can give: the launch, the wait and the installer's exit
// code. stubra-pack explain prints the plan.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "package/language_option.hpp"
#include "package/message_box.hpp"
#include "package/package_walk.hpp"
#include "package/value_map.hpp"
#include "package/work_folder.hpp"

namespace stubra {

// A file of the package that could not be written into the work folder.
struct file_failure {
    std::string path;  // the work folder and the file's name
    std::uint32_t error = ERROR_SUCCESS;
};

// The message boxes the extraction shows for how its walk ended, in order:
// one naming package_path when the package file cannot be opened or holds no
// marker, one for the file the walk stopped at when it could not be written
// (failed_file), and none when the walk ended in any other way.
std::vector<message> extraction_messages(const std::string& package_path, const walk_result& walk,
                                         const std::optional<file_failure>& failed_file);

// What the walk over the package gave the run.
struct package_outcome {
    // The values of its records (package_values.hpp), whether it loaded or
    // not.
    value_map values;
    // Whether it loaded (walk_result::valid).
    bool loaded = false;
};

// The width of the Windows the stub runs on. The 32-bit stub runs under WoW64
// on 64-bit Windows, and starts the installer for that width there.
enum class windows_width { bits_32, bits_64 };

struct run_request {
    // The command-line tail the stub was started with.
    std::string command_line;
    work_folder folder;
    windows_width width = windows_width::bits_32;
    // Where the language rules find what a product recorded.
    registry_lookup look_up;
};

// The installer's start, as the run writes it into its log and hands it to
// the system.
struct installer_start {
    // Empty when the package names no executable for the width.
    std::string file;
    std::string parameters;
    std::string working_folder;
};

struct run_plan {
    // The run's seeds, "source" and "commandline", and the package's values,
    // as they stand once the package is read. A package value never replaces
    // a seed.
    value_map values;
    // The MSI log file, when the package asks for it: the installer is told
    // to write it, and a copy of an earlier run is made writable first.
    std::optional<std::string> msi_log;
    // What the language rules put in front of the parameters, if anything.
    std::optional<std::string> language_option;
    // The installer's start, once the package loaded.
    std::optional<installer_start> installer;
    // The message boxes the run shows after the extraction's and before any
    // launch, in order.
    std::vector<message> message_boxes;
    // The run's exit code when it starts nothing; nothing when the exit code
    // is the installer's.
    std::optional<std::uint32_t> exit_code;

    // Whether the run starts the installer: a package that loaded, naming an
    // executable for the width.
    bool starts_installer() const { return !exit_code; }
};

// The plan of a run in request.folder. The parameters are built whether or
// not the package loaded; the language rules are asked, and the installer is
// chosen, only when it loaded. Every step absorbs its failures as the run
// does; running out of memory throws std::bad_alloc.
run_plan plan_run(const run_request& request, const package_outcome& package);

}  // namespace stubra
