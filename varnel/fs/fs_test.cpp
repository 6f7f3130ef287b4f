#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/test_scratch_folder.hpp"
#include "platform/test_wine.hpp"
#include "platform/win32.hpp"
#include "varnel/fs/ansi_path.hpp"
#include "varnel/fs/remove_folder.hpp"
#include "varnel/fs/system_error_text.hpp"
#include "varnel/fs/temp_path.hpp"

namespace {

using test_support::exists;
using test_support::scratch_folder;
using test_support::write_file;

void make_folder(const std::string& path) {
    ASSERT_TRUE(CreateDirectoryA(path.c_str(), nullptr)) << path << " error " << GetLastError();
}

// A "victim" folder to be removed, inside a scratch folder of the test's own.
class remove_folder_test : public testing::Test {
  protected:
    void SetUp() override { make_folder(victim_); }

    const scratch_folder scratch_;
    const std::string victim_ = scratch_ / "victim";
};

TEST_F(remove_folder_test, removes_a_tree_of_files_and_nested_folders_whatever_the_path_ends_with) {
    for (const std::string ending : {"", "\\", "/"}) {
        SCOPED_TRACE("path ending '" + ending + "'");
        if (!exists(victim_)) {
            make_folder(victim_);
        }
        write_file(victim_ + "\\setup.exe", "MZ");
        write_file(victim_ + "\\.hidden", "");
        make_folder(victim_ + "\\data");
        make_folder(victim_ + "\\data\\deeper");
        write_file(victim_ + "\\data\\deeper\\payload.bin", "payload");

        EXPECT_TRUE(varnel::fs::remove_folder(victim_ + ending));
        EXPECT_FALSE(exists(victim_));
    }
}

TEST_F(remove_folder_test, removes_an_empty_folder) {
    EXPECT_TRUE(varnel::fs::remove_folder(victim_));
    EXPECT_FALSE(exists(victim_));
}

TEST_F(remove_folder_test, reports_a_missing_folder_and_touches_nothing) {
    write_file(scratch_ / "neighbour.txt", "stays");
    EXPECT_FALSE(varnel::fs::remove_folder(scratch_ / "missing"));
    EXPECT_TRUE(exists(scratch_ / "neighbour.txt"));
}

TEST_F(remove_folder_test, keeps_subfolders_whose_names_begin_with_a_full_stop) {
    make_folder(victim_ + "\\.keep");
    write_file(victim_ + "\\.keep\\inside.txt", "kept");
    write_file(victim_ + "\\file.txt", "gone");
    make_folder(victim_ + "\\sub");

    EXPECT_FALSE(varnel::fs::remove_folder(victim_));
    EXPECT_TRUE(exists(victim_ + "\\.keep\\inside.txt"));
    EXPECT_FALSE(exists(victim_ + "\\file.txt"));
    EXPECT_FALSE(exists(victim_ + "\\sub"));
}

TEST_F(remove_folder_test, keeps_a_read_only_file_and_deletes_the_others) {
    write_file(victim_ + "\\locked.txt", "locked");
    ASSERT_TRUE(SetFileAttributesA((victim_ + "\\locked.txt").c_str(), FILE_ATTRIBUTE_READONLY));
    write_file(victim_ + "\\other.txt", "gone");

    EXPECT_FALSE(varnel::fs::remove_folder(victim_));
    EXPECT_TRUE(exists(victim_ + "\\locked.txt"));
    EXPECT_FALSE(exists(victim_ + "\\other.txt"));
}

// Someone tries to move away the folder the walk is emptying, or the folder
// above it, to put something of their own under its name: the walk holds
// both without delete sharing, so the system refuses, and the walk goes on
// to remove the whole tree.
TEST_F(remove_folder_test, holds_the_folders_it_empties_against_being_moved_away) {
    make_folder(victim_ + "\\sub");
    write_file(victim_ + "\\sub\\a.txt", "a");
    write_file(victim_ + "\\sub\\b.txt", "b");
    const std::string moved = scratch_ / "moved";
    std::vector<std::string> tries;
    const bool removed = varnel::fs::remove_folder(victim_, [&](const std::string& entry) {
        if (entry.rfind(victim_ + "\\sub\\", 0) != 0 || !tries.empty()) {
            return;
        }
        for (const std::string& folder : {victim_ + "\\sub", victim_}) {
            const BOOL moved_away = MoveFileExA(folder.c_str(), moved.c_str(), 0);
            tries.push_back(folder + ": " +
                            (moved_away ? "moved" : std::to_string(GetLastError())));
        }
    });

    EXPECT_EQ(tries, (std::vector<std::string>{victim_ + "\\sub: 32", victim_ + ": 32"}));
    EXPECT_TRUE(removed);
    EXPECT_FALSE(exists(victim_));
    EXPECT_FALSE(exists(moved));
}

struct refused_path {
    const char* name;
    const char* path;
};

// Each path is refused before anything in it is touched: the walk would call
// the hook before acting on any entry, and the hook fails the test.
TEST(remove_folder, refuses_an_empty_path_a_root_and_dot_components) {
    const refused_path rows[] = {
        {"empty", ""},
        {"root of the current drive", "\\"},
        {"root with a slash", "/"},
        {"drive", "C:"},
        {"drive root", "C:\\"},
        {"drive root with a slash", "C:/"},
        {"drive root with doubled separators", "C:\\\\"},
        {"server", "\\\\server"},
        {"share", "\\\\server\\share"},
        {"share root", "\\\\server\\share\\"},
        {"share root with slashes", "//server/share/"},
        {"drive behind a device prefix", "\\\\?\\C:\\"},
        {"share behind a device prefix", "\\\\?\\UNC\\server\\share\\"},
        {"volume behind a device prefix", "\\\\.\\C:"},
        {"parent component", "C:\\Temp\\.."},
        {"current component", "C:\\Temp\\."},
    };
    for (const refused_path& row : rows) {
        SCOPED_TRACE(row.name);
        bool touched = false;
        EXPECT_FALSE(
            varnel::fs::remove_folder(row.path, [&](const std::string&) { touched = true; }));
        EXPECT_FALSE(touched);
    }
}

TEST_F(remove_folder_test, removes_a_second_name_of_a_file_and_keeps_the_file) {
    const std::string outside = scratch_ / "outside.txt";
    write_file(outside, "keep me");
    ASSERT_TRUE(CreateHardLinkA((victim_ + "\\name.txt").c_str(), outside.c_str(), nullptr))
        << GetLastError();

    EXPECT_TRUE(varnel::fs::remove_folder(victim_));
    EXPECT_FALSE(exists(victim_));
    EXPECT_EQ(test_support::read_file(outside), "keep me");
}

TEST(temp_path, ends_with_a_backslash) {
    const std::string path = varnel::fs::temp_path();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.back(), '\\');
}

// What the ANSI call gave is kept to the letter, even where it differs from
// the wide call's text.
TEST(ansi_path, keeps_the_ansi_text_of_a_path_the_code_page_spells) {
    EXPECT_EQ(varnel::fs::ansi_path("C:\\PROGRA~1\\Stubra\\setup.exe",
                                    L"C:\\Program Files\\Stubra\\setup.exe"),
              "C:\\PROGRA~1\\Stubra\\setup.exe");
}

// Whatever the code page, a path that is not there has no short form.
TEST(ansi_path, keeps_the_ansi_text_of_a_path_without_a_short_form) {
    const scratch_folder scratch;
    const std::wstring folder(scratch.path().begin(), scratch.path().end());
    const std::string ansi_text = scratch / "??\\setup.exe";
    EXPECT_EQ(varnel::fs::ansi_path(ansi_text, folder + L"\\用户\\setup.exe"), ansi_text);
}

TEST(system_error_text, gives_the_system_text_without_its_line_end) {
    SKIP_WHERE_WINE_DIFFERS("Wine's system message texts are its own (\"Access denied.\")");
    EXPECT_EQ(varnel::system_error_text(ERROR_ACCESS_DENIED), "Access is denied.");
    EXPECT_EQ(varnel::system_error_text(ERROR_FILE_NOT_FOUND),
              "The system cannot find the file specified.");
}

TEST(system_error_text, is_empty_for_a_code_the_system_does_not_know) {
    EXPECT_EQ(varnel::system_error_text(0x2000BEEF), "");
}

}  // namespace
