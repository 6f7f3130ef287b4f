// A packed stub run once with the fake installer, for the tests beside the
// scenario table, and what they expect of such a run.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "tests/e2e/installer_report.hpp"
#include "tests/e2e/target.hpp"

namespace e2e {

struct installer_run {
    run_request request;
    run_outcome outcome;
    std::optional<installer_report> report;
};

// Runs packed_stub on the target as a user starts it, without a command line,
// with folders of its own in root (temp, start, registry and objects, made
// here) and the installer reporting to root/report.txt and ending with 3.
installer_run run_with_the_installer(const target& on, const std::string& packed_stub,
                                     const std::filesystem::path& root);

// The installer ran with command_line in the temporary folder, no message
// box was shown, and the stub ended with the installer's 3.
void expect_the_installer_ran(const target& on, const installer_run& run,
                              const std::string& command_line);

}  // namespace e2e
