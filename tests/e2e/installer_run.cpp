#include "tests/e2e/installer_run.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace e2e {

namespace stdfs = std::filesystem;

installer_run run_with_the_installer(const target& on, const std::string& packed_stub,
                                     const stdfs::path& root) {
    for (const char* folder : {"temp", "start", "registry", "objects"}) {
        stdfs::create_directories(root / folder);
    }
    installer_run run;
    run.request.packed_stub = packed_stub;
    run.request.temp_folder = (root / "temp").string();
    run.request.start_folder = (root / "start").string();
    run.request.report_file = (root / "report.txt").string();
    run.request.registry_folder = (root / "registry").string();
    run.request.named_objects_folder = (root / "objects").string();
    run.request.installer_exit_code = 3;
    run.outcome = on.run(run.request);
    run.report = read_installer_report(run.request.report_file);
    return run;
}

void expect_the_installer_ran(const target& on, const installer_run& run,
                              const std::string& command_line) {
    SCOPED_TRACE("the run printed:\n" + run.outcome.output);
    EXPECT_EQ(run.outcome.exit_code, 3u);
    EXPECT_EQ(run.outcome.message_boxes, std::vector<message_box>{});
    ASSERT_TRUE(run.report.has_value());
    EXPECT_EQ(run.report->command_line, command_line);
    EXPECT_EQ(run.report->working_folder, on.windows_path(run.request.temp_folder));
}

}  // namespace e2e
