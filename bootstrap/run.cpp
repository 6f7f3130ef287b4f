// The run, in the order of its steps:
//   0. load safety: DLLs from the system folder only, and no run beside a
//      "<own file>.local" that would redirect them
//   1. log set-up: "Stubra.log.txt" in the temporary folder, if it can be had
//   2. single instance: the machine-wide guard taken, or the run refused
//   3. work folder: created fresh under the temporary folder, held and entered
//   4. seeds: "source" and "commandline" go into the value map
//   5. package: its files into the work folder, its values into the map
//   6. forwarded text: the partner identity taken out unless the package is
//      marked VIRGIN=1
//   7. parameters: the forwarded text and the rest of the command line merged
//      in, the MSI log of an earlier run made writable, the MSI log option
//      added
//   8. a package that did not load: a message box, and the failure exit code
//      after the clean-up
//   9. installer parameters: "parameters", expanded, with the language option
//      of a product recorded in the registry in front
//  10. executable: the one for the machine's width, behind the work folder
//  11. the run's log lines
//  12. launch: the installer started and waited for; its exit code is the run's
//  13. clean-up: back to the parent folder, the work folder removed, then the
//      guard's handle closed (never released)
//  14. log shut down, then the log retention
// Once the package is read, steps 4 and 6 to 10 are decided in one run plan
// (package/run_plan.hpp), which stubra-pack explain prints as well; the run
// carries it out. The seeds go into the plan's values before the package's,
// which never replace them.
// One handler around steps 2 to 13 turns whatever escapes them into a message
// box and the failure exit code; the run then goes on with step 14.
#include "bootstrap/run.hpp"

#include <exception>
#include <optional>

#include "bootstrap/clean_up.hpp"
#include "bootstrap/launch.hpp"
#include "bootstrap/load_safety.hpp"
#include "bootstrap/msi_log.hpp"
#include "bootstrap/registry_text.hpp"
#include "bootstrap/run_log.hpp"
#include "bootstrap/work_folder.hpp"
#include "bootstrap/wow64.hpp"
#include "package/exit_code.hpp"
#include "package/extract_package.hpp"
#include "package/message_box.hpp"
#include "package/run_plan.hpp"
#include "package/work_folder.hpp"
#include "platform/win32.hpp"
#include "varnel/fs/ansi_path.hpp"
#include "varnel/fs/lock_retry.hpp"
#include "varnel/mutex.hpp"

namespace stubra {

namespace {

// The kernel name "Global\\Orvanta.Installation" on every system of the last
// twenty years: one installation at a time for all users of the machine.
constexpr const char* single_instance_name = "Orvanta.Installation";

// What the run's steps hand on from its start to its end.
struct run_context {
    // The command-line tail the stub was started with.
    const std::string& command_line;
    const std::string& own_file;
    const run_log& log;
    // What the clean-up and the log retention may still wait, together.
    varnel::fs::wait_budget& clean_up_waits;
};

// A path that the ANSI code page cannot spell comes in its short form, where
// the volume keeps one (varnel/fs/ansi_path.hpp).
std::string own_file_path() {
    char path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    wchar_t wide_path[MAX_PATH] = {};
    const DWORD wide_length = GetModuleFileNameW(nullptr, wide_path, MAX_PATH);
    // A wide path cut to the buffer names no file.
    return varnel::fs::ansi_path(
        std::string(path, length),
        wide_length < MAX_PATH ? std::wstring(wide_path, wide_length) : std::wstring());
}

windows_width machine_width() {
    return is_wow64() ? windows_width::bits_64 : windows_width::bits_32;
}

// Steps 7 (the MSI log made writable), 8, 11 and 12 as the plan has them.
std::uint32_t carry_out(const run_plan& plan, const run_log& log) {
    make_msi_log_writable(plan);
    if (plan.installer) {
        log.write_launch(plan.installer->file, plan.installer->parameters);
    }
    for (const message& shown : plan.message_boxes) {
        show_message(shown);
    }
    if (!plan.starts_installer()) {
        return *plan.exit_code;
    }
    return launch_installer(*plan.installer);
}

// Steps 4 to 12, inside the current work folder.
std::uint32_t install(const run_context& run, const work_folder& folder) {
    // 5. Package.
    package_outcome package;
    package.loaded = extract_package(run.own_file, folder.path(), package.values);
    // 4, 6, 7, 9 and 10: the plan.
    const run_plan plan =
        plan_run({run.command_line, folder, machine_width(), current_user_text}, package);
    return carry_out(plan, run.log);
}

// Nothing when the work folder could not be entered: the run ends there.
std::optional<std::uint32_t> run_in_work_folder(const run_context& run) {
    // 3. Work folder.
    const work_folder folder = choose_work_folder();
    // Held from here to the clean-up.
    std::optional<varnel::fs::held_entry> held = enter_fresh_work_folder(folder);
    if (!held) {
        show_message(work_folder_failure_message());
        return std::nullopt;
    }
    // 4 to 12.
    const std::uint32_t result = install(run, folder);
    // 13. Clean-up.
    clean_up_run(folder, *held, run.clean_up_waits);
    return result;
}

// Steps 2 to 13. Nothing when the run ends early: refused by the guard, or
// without a work folder.
std::optional<std::uint32_t> run_alone(const run_context& run) {
    // 2. Single instance. The guard stays owned until its handle is closed
    // on the way out, after the clean-up.
    varnel::real_mutex guard(single_instance_name);
    if (!guard.wait(0)) {
        show_message(already_running_message());
        return std::nullopt;
    }
    return run_in_work_folder(run);
}

}  // namespace

std::uint32_t run_stub(const std::string& command_line) {
    // 0. Load safety.
    restrict_dll_search();
    const std::string own_file = own_file_path();
    if (refuse_dll_redirection(own_file)) {
        return failure_exit_code;
    }
    // 1. Log set-up.
    const run_log log;
    std::optional<std::uint32_t> result = failure_exit_code;
    // Steps 13 and 14 wait for files that others hold for a moment no longer
    // than this, together.
    varnel::fs::wait_budget clean_up_waits(clean_up_wait_limit);
    // The top-level handler: whatever escapes the run becomes a message box
    // and the failure exit code. The work folder, and the current folder,
    // stay where the failure left them.
    try {
        result = run_alone({command_line, own_file, log, clean_up_waits});
    } catch (const std::exception& error) {
        show_message(error.what(), unhandled_exception_text);
    } catch (...) {
        show_message(unknown_exception_caption, unhandled_exception_text);
    }
    // A run refused by the guard, or that could not enter its work folder,
    // leaves the logs alone.
    if (!result) {
        return failure_exit_code;
    }
    // 14. Log shut down, then the retention.
    log.shut_down();
    apply_log_retention(clean_up_waits);
    return *result;
}

}  // namespace stubra
