// Elevation as the POSIX layer plays it (WIN32_POSIX_ELEVATED), and the work
// folder it makes: private to its owner, whether the run is elevated or not.
// Another program that replaces the new folder between the calls, played with
// WIN32_POSIX_REPLACE_FOLDER.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "bootstrap/work_folder.hpp"
#include "bootstrap/work_folder_security.hpp"
#include "platform/test_environment.hpp"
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

// Each row is caught by one check alone: the open that does not follow a
// link, the owner and access list of an elevated run's folder, or the
// identity of the folder entered with the folder held.
struct replacement_case {
    const char* name;
    // WIN32_POSIX_REPLACE_FOLDER
    const char* replacement;
    // WIN32_POSIX_ELEVATED
    const char* elevated;
    // What the temporary folder holds afterwards: the run's own folder moved
    // aside, what took its place, and a link's target.
    std::vector<std::string> left;
};

void PrintTo(const replacement_case& row, std::ostream* os) {
    *os << row.name;
}

class replaced_work_folder_test : public testing::TestWithParam<replacement_case> {};

TEST_P(replaced_work_folder_test, is_refused_and_what_took_its_place_stays_empty) {
    const test_support::scratch_folder temp;
    const test_support::scoped_environment elevated("WIN32_POSIX_ELEVATED", GetParam().elevated);
    std::optional<varnel::fs::held_entry> held;
    {
        const test_support::current_folder_change stay(temp.path());
        const test_support::scoped_environment replaced("WIN32_POSIX_REPLACE_FOLDER",
                                                        GetParam().replacement);
        held = enter_fresh_work_folder(work_folder(temp / "ORVNT1\\"));
    }

    EXPECT_FALSE(held.has_value());
    EXPECT_EQ(test_support::folder_entries(temp.path() + "\\"), GetParam().left);
    EXPECT_TRUE(test_support::folder_entries(temp / "ORVNT1\\").empty());
}

INSTANTIATE_TEST_SUITE_P(
    runs, replaced_work_folder_test,
    testing::Values(replacement_case{"a_link_before_the_folder_is_opened",
                                     "CreateDirectoryA@ORVNT1=link",
                                     "0",
                                     {"ORVNT1", "ORVNT1.replaced", "ORVNT1.target"}},
                    replacement_case{"a_plain_folder_before_an_elevated_run_opens_it",
                                     "CreateDirectoryA@ORVNT1=folder",
                                     "1",
                                     {"ORVNT1", "ORVNT1.replaced"}},
                    replacement_case{"a_link_before_the_folder_is_entered",
                                     "SetCurrentDirectoryA@ORVNT1=link",
                                     "1",
                                     {"ORVNT1", "ORVNT1.replaced", "ORVNT1.target"}},
                    replacement_case{"a_plain_folder_before_the_folder_is_entered",
                                     "SetCurrentDirectoryA@ORVNT1=folder",
                                     "0",
                                     {"ORVNT1", "ORVNT1.replaced"}}),
    test_support::row_name());

}  // namespace

}  // namespace stubra
