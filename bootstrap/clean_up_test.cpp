#include "bootstrap/clean_up.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/test_scratch_folder.hpp"
#include "platform/win32.hpp"

namespace stubra {

namespace {

using test_support::exists;
using test_support::folder_entries;
using test_support::scratch_folder;
using test_support::write_file;

const std::vector<std::string> logs = {"PlentaHelper.log.txt", "Plenta_msi.log.txt",
                                       "Plenta_uninstall.log.txt", "Stubra.log.txt"};
const std::vector<std::string> not_owned = {"Plenta.log.txt", "Stubra.1.log.txt",
                                            "Sundrift.2.log.txt"};

struct retention_case {
    const char* name;
    const char* marker_file;    // nullptr: none
    const char* marker_folder;  // nullptr: none
    bool logs_kept;
};

class log_retention : public testing::TestWithParam<retention_case> {};

TEST_P(log_retention, keeps_the_logs_only_beside_a_sundrift_log) {
    const retention_case& c = GetParam();
    const scratch_folder folder;
    for (const std::string& name : logs) {
        write_file(folder / name, "log");
    }
    for (const std::string& name : not_owned) {
        write_file(folder / name, "not the stub's");
    }
    if (c.marker_file != nullptr) {
        write_file(folder / c.marker_file, "marker");
    }
    if (c.marker_folder != nullptr) {
        ASSERT_TRUE(CreateDirectoryA((folder / c.marker_folder).c_str(), nullptr));
    }
    {
        const test_support::current_folder_change in(folder.path());
        varnel::fs::wait_budget waits(clean_up_wait_limit);
        apply_log_retention(waits);
    }
    for (const std::string& name : logs) {
        EXPECT_EQ(exists(folder / name), c.logs_kept) << name;
    }
    for (const std::string& name : not_owned) {
        EXPECT_TRUE(exists(folder / name)) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    markers, log_retention,
    testing::Values(retention_case{"no_marker", nullptr, nullptr, false},
                    retention_case{"sundrift_log", "Sundrift.log.txt", nullptr, true},
                    retention_case{"second_sundrift_log", "Sundrift.1.log.txt", nullptr, true},
                    retention_case{"folder_named_like_the_sundrift_log", nullptr,
                                   "Sundrift.log.txt", true}),
    [](const testing::TestParamInfo<retention_case>& test) { return test.param.name; });

TEST(log_retention, deletes_whichever_logs_there_are) {
    const scratch_folder folder;
    write_file(folder / "Plenta_msi.log.txt", "log");
    {
        const test_support::current_folder_change in(folder.path());
        varnel::fs::wait_budget waits(clean_up_wait_limit);
        apply_log_retention(waits);
    }
    EXPECT_EQ(folder_entries(folder.path() + "\\"), std::vector<std::string>{});
}

}  // namespace

}  // namespace stubra
