#include "bootstrap/work_folder.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "platform/test_scratch_folder.hpp"
#include "platform/win32.hpp"
#include "varnel/fs/temp_path.hpp"

namespace stubra {

namespace {

using test_support::folder_entries;
using test_support::scratch_folder;
using test_support::write_file;

std::int64_t start_seconds() {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(std::time(nullptr)));
}

std::string current_folder() {
    char path[MAX_PATH] = {};
    const DWORD length = GetCurrentDirectoryA(MAX_PATH, path);
    return std::string(path, length);
}

TEST(choose_work_folder, is_orvnt_and_the_start_time_in_the_temporary_folder) {
    const std::int64_t before = start_seconds();
    const std::string path = choose_work_folder().path();
    const std::int64_t after = start_seconds();

    const std::string temp = varnel::fs::temp_path();
    ASSERT_FALSE(temp.empty());
    ASSERT_EQ(path.substr(0, temp.size()), temp);
    const std::string name = path.substr(temp.size());
    ASSERT_GT(name.size(), 6u) << name;
    EXPECT_EQ(name.substr(0, 5), "ORVNT");
    EXPECT_EQ(name.back(), '\\');
    const std::int64_t seconds = std::stoll(name.substr(5, name.size() - 6));
    EXPECT_GE(seconds, before);
    EXPECT_LE(seconds, after);
}

TEST(enter_fresh_work_folder, creates_the_folder_and_makes_it_current) {
    const scratch_folder folder;
    const std::string before = current_folder();

    EXPECT_TRUE(enter_fresh_work_folder(work_folder(folder / "ORVNT1\\")));
    EXPECT_EQ(current_folder(), folder / "ORVNT1");
    ASSERT_TRUE(SetCurrentDirectoryA(before.c_str()));
}

TEST(enter_fresh_work_folder, refuses_a_folder_that_is_already_there_and_leaves_it_alone) {
    const scratch_folder folder;
    const std::string planted = folder / "ORVNT1\\";
    ASSERT_TRUE(CreateDirectoryA(planted.c_str(), nullptr));
    write_file(planted + "planted.dll", "planted");
    const std::string before = current_folder();

    EXPECT_FALSE(enter_fresh_work_folder(work_folder(planted)));
    EXPECT_EQ(current_folder(), before);
    EXPECT_EQ(folder_entries(planted), std::vector<std::string>{"planted.dll"});
}

}  // namespace

}  // namespace stubra
