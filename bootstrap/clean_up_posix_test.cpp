// The clean-up and the log retention while other programs hold what they
// remove, as WIN32_POSIX_FAIL plays them: a passing lock is waited out, and
// one that lasts costs the two together one budget of waits, silently.
#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

#include "bootstrap/clean_up.hpp"
#include "platform/posix/test_failing_calls.hpp"
#include "platform/test_rows.hpp"
#include "platform/test_scratch_folder.hpp"
#include "platform/win32.hpp"

namespace stubra {

namespace {

using test_support::exists;
using test_support::folder_entries;

const std::vector<std::string> logs = {"PlentaHelper.log.txt", "Plenta_msi.log.txt",
                                       "Plenta_uninstall.log.txt", "Stubra.log.txt"};
const std::vector<std::string> extracted = {"readme.txt", "setup.exe"};

// A temporary folder holding the logs and a work folder with its files.
class held_clean_up : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(CreateDirectoryA(work_folder_.c_str(), nullptr)) << GetLastError();
        for (const std::string& name : extracted) {
            test_support::write_file(work_folder_ + name, "x");
        }
        for (const std::string& name : logs) {
            test_support::write_file(temp_ / name, "log");
        }
    }

    // The clean-up and the log retention of a run in the work folder, with
    // WIN32_POSIX_FAIL set to failing; what they wrote to standard error.
    std::string clean_up(const std::string& failing) {
        const test_support::failing_calls failing_calls(failing);
        const test_support::current_folder_change in(work_folder_);
        testing::internal::CaptureStderr();
        varnel::fs::wait_budget waits(clean_up_wait_limit);
        varnel::fs::held_entry held(work_folder_);
        clean_up_run(work_folder(work_folder_), held, waits);
        apply_log_retention(waits);
        return testing::internal::GetCapturedStderr();
    }

    const test_support::scratch_folder temp_;
    const std::string work_folder_ = temp_ / "ORVNT1\\";
};

struct passing_lock_case {
    const char* name;
    const char* failing;
};

void PrintTo(const passing_lock_case& row, std::ostream* os) {
    *os << row.name;
}

class passing_lock : public held_clean_up, public testing::WithParamInterface<passing_lock_case> {};

TEST_P(passing_lock, is_waited_out_and_everything_goes) {
    EXPECT_EQ(clean_up(GetParam().failing), "");
    EXPECT_EQ(folder_entries(temp_.path() + "\\"), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    held_for_a_moment, passing_lock,
    testing::Values(passing_lock_case{"an_extracted_file", "DeleteFileA@setup.exe:32:3"},
                    passing_lock_case{"a_range_of_an_extracted_file",
                                      "DeleteFileA@readme.txt:33:3"},
                    passing_lock_case{"the_work_folder", "RemoveDirectoryA@ORVNT1:32:4"},
                    passing_lock_case{"the_msi_log", "DeleteFileA@Plenta_msi.log.txt:32:3"},
                    passing_lock_case{"the_first_deletion", "DeleteFileA:32:5"}),
    test_support::row_name{});

// Each of the six deletions and the removal would wait its 2 s on its own:
// together they wait no longer than the one budget.
TEST_F(held_clean_up, a_lock_that_lasts_leaves_everything_after_one_budget_of_waits) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(clean_up("DeleteFileA:32"), "");
    const auto waited = std::chrono::steady_clock::now() - start;

    EXPECT_GE(waited, std::chrono::milliseconds(clean_up_wait_limit));
    EXPECT_LT(waited, std::chrono::milliseconds(clean_up_wait_limit + 1500));
    EXPECT_EQ(folder_entries(work_folder_), extracted);
    for (const std::string& name : logs) {
        EXPECT_TRUE(exists(temp_ / name)) << name;
    }
}

}  // namespace

}  // namespace stubra
