#include "package/work_folder.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "platform/test_rows.hpp"

namespace stubra {

namespace {

struct name_case {
    const char* name;
    std::int64_t start_time;
    const char* expected;
};

void PrintTo(const name_case& row, std::ostream* out) {
    *out << row.name;
}

class work_folder_name_table : public testing::TestWithParam<name_case> {};

TEST_P(work_folder_name_table, is_orvnt_and_the_low_32_bits_of_the_start_time_signed) {
    EXPECT_EQ(work_folder::for_run("C:\\T\\", GetParam().start_time).path(),
              std::string("C:\\T\\") + GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    cases, work_folder_name_table,
    testing::Values(name_case{"zero", 0, "ORVNT0\\"},
                    name_case{"march_2009", 1236236889, "ORVNT1236236889\\"},
                    name_case{"the_last_positive_second", 0x7FFFFFFF, "ORVNT2147483647\\"},
                    name_case{"past_2038_negative", 0x80000000LL, "ORVNT-2147483648\\"},
                    name_case{"past_2106_the_low_bits_alone", 0x100000005LL, "ORVNT5\\"},
                    name_case{"before_1970", -1, "ORVNT-1\\"}),
    test_support::row_name());

struct path_case {
    const char* name;
    const char* path;
    const char* without_separator;
    const char* parent;
    const char* msi_log_path;
};

void PrintTo(const path_case& row, std::ostream* out) {
    *out << row.name;
}

class work_folder_paths_table : public testing::TestWithParam<path_case> {};

TEST_P(work_folder_paths_table, derive_from_the_path) {
    const path_case& row = GetParam();
    const work_folder folder(row.path);
    EXPECT_EQ(folder.path(), row.path);
    EXPECT_EQ(folder.without_separator(), row.without_separator);
    EXPECT_EQ(folder.parent(), row.parent);
    EXPECT_EQ(folder.msi_log_path(), row.msi_log_path);
}

INSTANTIATE_TEST_SUITE_P(
    cases, work_folder_paths_table,
    testing::Values(path_case{"in_a_temporary_folder", "C:\\T\\ORVNT1\\", "C:\\T\\ORVNT1", "C:\\T",
                              "C:\\T\\Plenta_msi.log.txt"},
                    path_case{"in_a_user_temporary_folder",
                              "C:\\Users\\u\\AppData\\Local\\Temp\\ORVNT-123\\",
                              "C:\\Users\\u\\AppData\\Local\\Temp\\ORVNT-123",
                              "C:\\Users\\u\\AppData\\Local\\Temp",
                              "C:\\Users\\u\\AppData\\Local\\Temp\\Plenta_msi.log.txt"},
                    path_case{"in_the_fallback_folder", "C:\\Temp\\ORVNT1\\", "C:\\Temp\\ORVNT1",
                              "C:\\Temp", "C:\\Temp\\Plenta_msi.log.txt"},
                    path_case{"in_a_drive_root", "C:\\ORVNT1\\", "C:\\ORVNT1", "C:\\",
                              "C:\\Plenta_msi.log.txt"},
                    path_case{"in_a_drive_root_without_its_separator", "R:\\ORVNT1", "R:\\ORVNT1",
                              "R:\\", "R:\\Plenta_msi.log.txt"},
                    path_case{"without_its_separator", "C:\\T\\ORVNT1", "C:\\T\\ORVNT1", "C:\\T",
                              "C:\\T\\Plenta_msi.log.txt"},
                    path_case{"on_a_share", "\\\\host\\share\\ORVNT1\\", "\\\\host\\share\\ORVNT1",
                              "\\\\host\\share", "\\\\host\\share\\Plenta_msi.log.txt"},
                    path_case{"relative", "ORVNT1\\", "ORVNT1", "", "\\Plenta_msi.log.txt"},
                    path_case{"in_the_root_of_the_current_drive", "\\ORVNT1\\", "\\ORVNT1", "",
                              "\\Plenta_msi.log.txt"},
                    path_case{"a_backslash_alone", "\\", "", "", "\\Plenta_msi.log.txt"},
                    path_case{"empty", "", "", "", "\\Plenta_msi.log.txt"}),
    test_support::row_name());

}  // namespace

}  // namespace stubra
