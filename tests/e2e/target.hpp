// Where a scenario runs: the native stub directly, or stubra.exe under Wine.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/scenario.hpp"

namespace e2e {

// The run's log, in the temporary folder; the fake installer, started there,
// takes a snapshot of it.
inline const std::string run_log_name = "Stubra.log.txt";

struct run_request {
    std::string packed_stub;   // host path
    std::string command_line;  // the tail the stub is started with
    std::string temp_folder;   // host path of the folder the stub must use as %TEMP%
    std::string start_folder;  // host path of the folder the stub is started in
    std::string report_file;   // host path the fake installer reports to
    std::uint32_t installer_exit_code = 0;
    machine on = machine::windows_32;
    // Host path of a folder for the run's own registry, on a target that can
    // give each run its own.
    std::string registry_folder;
    // Host path of a folder for the named kernel objects of the run, on a
    // target that can give runs their own (the native one). Runs given the
    // same folder share their objects, as the runs of one Wine prefix do.
    std::string named_objects_folder;
    // Host path of a file the installer waits for before it reports and
    // ends; empty: it does not wait (tests/fake_installer).
    std::string installer_signal;
    // Calls that the POSIX layer makes fail for the stub (WIN32_POSIX_FAIL),
    // on the native target only: Wine has no such switch.
    std::string failing_calls;
    // The ANSI code page (WIN32_POSIX_ACP) and the 8.3 names of the volume
    // (WIN32_POSIX_SHORT_NAMES) that the POSIX layer plays, on the native
    // target only; empty: the layer's own.
    std::string ansi_code_page;
    std::string short_names;
};

struct run_outcome {
    std::uint32_t exit_code = 0;
    std::vector<message_box> message_boxes;
    std::string output;  // everything the run printed, for failure reports
};

class target {
  public:
    virtual ~target() = default;

    virtual std::string name() const = 0;
    // True when the stub under test runs over the POSIX layer (the native
    // build): the layer's WIN32_POSIX_* switches reach it, and it is no
    // Windows executable, run by no Windows shell that could show boxes of
    // its own.
    virtual bool runs_over_posix_layer() const = 0;
    // True when the stub under test is a 64-bit program: no WoW64 process,
    // so it takes executable32 on 64-bit Windows too. The native stub plays a
    // 32-bit one.
    virtual bool stub_is_64_bit() const = 0;
    virtual std::string stub() const = 0;       // host path of the unpacked stub
    virtual std::string installer() const = 0;  // host path of the fake installer
    // Host path of the helper that holds a named event (tests/event_holder).
    virtual std::string event_holder() const = 0;
    // Host path of the helper that holds an extracted file (tests/file_holder).
    virtual std::string file_holder() const = 0;
    // The path as the stub sees it (Windows syntax).
    virtual std::string windows_path(const std::string& host_path) const = 0;
    // The command that runs the packer of the target's build, and a host path
    // as that packer takes it.
    virtual std::vector<std::string> packer() const = 0;
    virtual std::string packer_path(const std::string& host_path) const = 0;
    virtual run_outcome run(const run_request& request) const = 0;
    // Runs a test program of the target's build (host path) with the given
    // arguments (paths in them in the target's syntax) to its end, on the
    // machine of request: among the named objects of request's runs.
    virtual run_outcome run_program(const run_request& request, const std::string& program,
                                    const std::vector<std::string>& arguments) const = 0;

    // The current user's registry that the run of request reads: cleared of
    // the keys named (paths under HKEY_CURRENT_USER, with everything below
    // them), then given the values. Throws std::runtime_error when it cannot.
    virtual void seed_registry(const run_request& request, const std::vector<std::string>& cleared,
                               const std::vector<registry_value>& values) const = 0;
    virtual void clear_registry(const run_request& request,
                                const std::vector<std::string>& cleared) const = 0;
};

// The target named by STUBRA_E2E_TARGET ("native" when unset), configured
// from the environment CTest gives the test.
std::unique_ptr<target> target_from_environment();

// A required environment variable; throws std::runtime_error naming it when unset.
std::string required_environment(const char* name);

std::unique_ptr<target> make_native_target();
std::unique_ptr<target> make_wine_target();

}  // namespace e2e
