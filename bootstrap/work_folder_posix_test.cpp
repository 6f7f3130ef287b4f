// Elevation as the POSIX layer plays it (WIN32_POSIX_ELEVATED), and the work
// folder it makes: private to its owner, whether the run is elevated or not.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <ostream>
#include <string>

#include "bootstrap/work_folder.hpp"
#include "bootstrap/work_folder_security.hpp"
#include "platform/test_rows.hpp"
#include "platform/test_scratch_folder.hpp"
#include "platform/win32.hpp"

namespace stubra {

namespace {

using test_support::posix_form;

struct elevation_case {
    const char* name;
    const char* setting;
    bool elevated;
};

void PrintTo(const elevation_case& row, std::ostream* os) {
    *os << row.name;
}

class elevation_test : public testing::TestWithParam<elevation_case> {
  protected:
    void SetUp() override { setenv("WIN32_POSIX_ELEVATED", GetParam().setting, 1); }
    void TearDown() override { unsetenv("WIN32_POSIX_ELEVATED"); }
};

TEST_P(elevation_test, is_what_the_token_says_and_false_when_it_cannot_tell) {
    EXPECT_EQ(process_is_elevated(), GetParam().elevated);
}

TEST_P(elevation_test, leaves_the_work_folder_accessible_to_its_owner_only) {
    const test_support::scratch_folder folder;
    char before[MAX_PATH] = {};
    ASSERT_NE(GetCurrentDirectoryA(MAX_PATH, before), 0u);

    ASSERT_TRUE(enter_fresh_work_folder(work_folder(folder / "ORVNT1\\")));
    ASSERT_TRUE(SetCurrentDirectoryA(before));
    struct stat status {};
    ASSERT_EQ(::stat(posix_form(folder / "ORVNT1").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0700u);
}

INSTANTIATE_TEST_SUITE_P(runs, elevation_test,
                         testing::Values(elevation_case{"elevated", "1", true},
                                         elevation_case{"not_elevated", "0", false},
                                         elevation_case{"elevation_unknown", "fail", false}),
                         test_support::row_name());

}  // namespace

}  // namespace stubra
