// What only the POSIX build can set up: symbolic links, their swap for a
// folder while the folder is removed, removals that another program holds up
// (WIN32_POSIX_FAIL), an overlong TMPDIR, and temporary folders under ANSI
// code pages that cannot spell them, on volumes that keep short names.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

#include "platform/posix/test_environment.hpp"
#include "platform/posix/test_failing_calls.hpp"
#include "platform/test_rows.hpp"
#include "platform/test_scratch_folder.hpp"
#include "platform/win32.hpp"
#include "varnel/fs/remove_folder.hpp"
#include "varnel/fs/temp_path.hpp"

namespace {

using test_support::posix_form;
using test_support::scoped_environment;
using test_support::utf8_scratch_folder;

namespace stdfs = std::filesystem;

class scratch_folder : public testing::Test {
  protected:
    void SetUp() override {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        root_ = stdfs::temp_directory_path() / ("stubra-fs-posix-" + std::string(info->name()));
        stdfs::remove_all(root_);
        stdfs::create_directories(root_ / "victim");
        stdfs::create_directories(root_ / "outside");
        std::ofstream(root_ / "outside" / "precious.txt") << "keep me";
    }
    void TearDown() override { stdfs::remove_all(root_); }

    std::string victim() const { return (root_ / "victim").string(); }
    stdfs::path root_;
};

TEST_F(scratch_folder, removes_a_link_inside_the_folder_without_entering_it) {
    stdfs::create_directory_symlink(root_ / "outside", root_ / "victim" / "link");
    std::ofstream(root_ / "victim" / "file.txt") << "x";

    EXPECT_TRUE(varnel::fs::remove_folder(victim()));
    EXPECT_FALSE(stdfs::exists(root_ / "victim"));
    EXPECT_TRUE(stdfs::exists(root_ / "outside" / "precious.txt"));
}

TEST_F(scratch_folder, removes_a_linked_folder_as_the_link_itself) {
    stdfs::create_directory_symlink(root_ / "outside", root_ / "linked");
    for (const std::string ending : {"", "\\", "/"}) {
        SCOPED_TRACE("path ending '" + ending + "'");
        if (!stdfs::is_symlink(root_ / "linked")) {
            stdfs::create_directory_symlink(root_ / "outside", root_ / "linked");
        }
        EXPECT_TRUE(varnel::fs::remove_folder((root_ / "linked").string() + ending));
        EXPECT_FALSE(stdfs::is_symlink(root_ / "linked"));
        EXPECT_TRUE(stdfs::exists(root_ / "outside" / "precious.txt"));
    }
}

TEST_F(scratch_folder, removes_a_link_to_a_file_without_touching_the_file) {
    stdfs::create_symlink(root_ / "outside" / "precious.txt", root_ / "victim" / "file-link");
    EXPECT_TRUE(varnel::fs::remove_folder(victim()));
    EXPECT_TRUE(stdfs::exists(root_ / "outside" / "precious.txt"));
}

// The attack on an elevated clean-up: the listing names a plain folder, and
// before the walk enters it someone puts a link to a folder outside in its
// place. The walk decides from a handle opened without following, so it
// removes the link and leaves the outside alone.
TEST_F(scratch_folder, removes_a_folder_replaced_by_a_link_after_the_listing_as_the_link) {
    stdfs::create_directories(root_ / "victim" / "sub");
    const std::string sub = victim() + "\\sub";
    int swaps = 0;
    const bool removed = varnel::fs::remove_folder(victim(), [&](const std::string& entry) {
        if (entry == sub) {
            stdfs::remove(root_ / "victim" / "sub");
            stdfs::create_directory_symlink(root_ / "outside", root_ / "victim" / "sub");
            ++swaps;
        }
    });

    EXPECT_EQ(swaps, 1);
    EXPECT_TRUE(removed);
    EXPECT_FALSE(stdfs::exists(root_ / "victim"));
    EXPECT_TRUE(stdfs::exists(root_ / "outside" / "precious.txt"));
}

// The same attack on a folder the walk is emptying: after it entered the
// folder, someone tries to move the folder away through the system's calls
// and put a link to the outside under its name. The walk holds the folder
// without delete sharing, so the move is refused, the link cannot take the
// name, and the walk removes the folder's own tree.
TEST_F(scratch_folder, keeps_a_folder_it_empties_from_being_swapped_for_a_link) {
    stdfs::create_directories(root_ / "victim" / "sub");
    std::ofstream(root_ / "victim" / "sub" / "a.txt") << "a";
    std::ofstream(root_ / "victim" / "sub" / "precious.txt") << "in the tree";
    const std::string inside = victim() + "\\sub\\";
    bool tried = false;
    DWORD move_error = ERROR_SUCCESS;
    std::error_code link_error;
    const bool removed = varnel::fs::remove_folder(victim(), [&](const std::string& entry) {
        if (tried || entry.rfind(inside, 0) != 0) {
            return;
        }
        tried = true;
        if (!MoveFileExA((victim() + "\\sub").c_str(), (root_ / "moved").c_str(), 0)) {
            move_error = GetLastError();
        }
        stdfs::create_directory_symlink(root_ / "outside", root_ / "victim" / "sub", link_error);
    });

    EXPECT_EQ(move_error, ERROR_SHARING_VIOLATION);
    EXPECT_EQ(link_error, std::errc::file_exists);
    EXPECT_TRUE(removed);
    EXPECT_FALSE(stdfs::exists(root_ / "moved"));
    EXPECT_TRUE(stdfs::exists(root_ / "outside" / "precious.txt"));
}

// How much of its budget a removal waited for passing locks.
enum class waited { nothing, a_while, all };

struct held_removal_case {
    const char* name;
    const char* failing;  // WIN32_POSIX_FAIL
    bool removed;
    std::vector<std::string> left;  // what stays in the folder, sorted
    waited waits;
};

void PrintTo(const held_removal_case& row, std::ostream* os) {
    *os << row.name;
}

class held_removal : public testing::TestWithParam<held_removal_case> {};

// A folder of two files and a subfolder holding a third; the walk's waits
// are taken from a budget of 300 ms.
TEST_P(held_removal, waits_for_a_passing_lock_within_its_budget) {
    const held_removal_case& row = GetParam();
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    const stdfs::path root =
        stdfs::temp_directory_path() / ("stubra-fs-posix-held-" + std::string(info->name()));
    stdfs::remove_all(root);
    stdfs::create_directories(root / "victim" / "data");
    for (const char* name : {"setup.exe", "readme.txt", "data/cabinet.cab"}) {
        std::ofstream(root / "victim" / name) << "x";
    }
    constexpr std::uint32_t budget = 300;
    varnel::fs::wait_budget waits(budget);
    bool removed = false;
    {
        const test_support::failing_calls failing(row.failing);
        removed = varnel::fs::remove_folder((root / "victim").string(), waits);
    }

    EXPECT_EQ(removed, row.removed);
    std::vector<std::string> left;
    if (stdfs::exists(root / "victim")) {
        for (const auto& entry : stdfs::recursive_directory_iterator(root / "victim")) {
            left.push_back(entry.path().lexically_relative(root / "victim").string());
        }
    }
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, row.left);
    switch (row.waits) {
        case waited::nothing:
            EXPECT_EQ(waits.left(), budget);
            break;
        case waited::a_while:
            EXPECT_GT(waits.left(), 0u);
            EXPECT_LT(waits.left(), budget);
            break;
        case waited::all:
            EXPECT_EQ(waits.left(), 0u);
            break;
    }
    stdfs::remove_all(root);
}

INSTANTIATE_TEST_SUITE_P(
    locks, held_removal,
    testing::Values(
        held_removal_case{
            "a_file_held_for_a_moment", "DeleteFileA@setup.exe:32:3", true, {}, waited::a_while},
        held_removal_case{"a_range_locked_for_a_moment",
                          "DeleteFileA@cabinet.cab:33:2",
                          true,
                          {},
                          waited::a_while},
        held_removal_case{"a_subfolder_held_for_a_moment",
                          "RemoveDirectoryA@data:32:3",
                          true,
                          {},
                          waited::a_while},
        held_removal_case{"the_folder_held_for_a_moment",
                          "RemoveDirectoryA@victim:32:3",
                          true,
                          {},
                          waited::a_while},
        held_removal_case{"a_file_held_throughout_stays_with_its_folder",
                          "DeleteFileA@setup.exe:32",
                          false,
                          {"setup.exe"},
                          waited::all},
        held_removal_case{"a_file_refused_for_another_reason_is_not_waited_for",
                          "DeleteFileA@setup.exe:5",
                          false,
                          {"setup.exe"},
                          waited::nothing}),
    test_support::row_name{});

TEST(temp_path, is_empty_when_the_folder_does_not_fit_in_max_path) {
    const scoped_environment tmpdir("TMPDIR", ("/" + std::string(300, 'x')).c_str());
    EXPECT_EQ(varnel::fs::temp_path(), "");
}

TEST(temp_path, gives_the_folder_in_windows_syntax) {
    const scoped_environment tmpdir("TMPDIR", "/var/tmp/stubra");
    EXPECT_EQ(varnel::fs::temp_path(), "\\var\\tmp\\stubra\\");
}

// The machine a test plays: TMPDIR naming the folder (a POSIX path, made
// here), the short name the volume keeps for it (none for nullptr), and the
// ANSI code page.
class played_temp_folder {
  public:
    played_temp_folder(const std::string& folder, const char* short_name, const char* code_page)
        : tmpdir_("TMPDIR", folder.c_str()),
          short_names_("WIN32_POSIX_SHORT_NAMES",
                       short_name == nullptr ? nullptr : (folder + "=" + short_name).c_str()),
          code_page_("WIN32_POSIX_ACP", code_page) {
        stdfs::create_directories(folder);
    }

  private:
    const scoped_environment tmpdir_;
    const scoped_environment short_names_;
    const scoped_environment code_page_;
};

struct temp_folder_case {
    const char* name;
    const char* code_page;   // as WIN32_POSIX_ACP gives it
    std::string folder;      // its name on disk
    const char* short_name;  // the 8.3 name the volume keeps; nullptr: none
    std::string expected;    // its name in what temp_path gives
};

void PrintTo(const temp_folder_case& row, std::ostream* os) {
    *os << row.name;
}

class temp_folder : public testing::TestWithParam<temp_folder_case> {};

TEST_P(temp_folder, is_reached_through_its_short_form_only_where_the_code_page_cannot_spell_it) {
    const temp_folder_case& row = GetParam();
    const utf8_scratch_folder scratch;
    const played_temp_folder played(posix_form(scratch / row.folder), row.short_name,
                                    row.code_page);
    EXPECT_EQ(varnel::fs::temp_path(), scratch / row.expected + "\\");
}

INSTANTIATE_TEST_SUITE_P(
    volumes, temp_folder,
    testing::Values(temp_folder_case{"ascii_as_the_system_gives_it", "1252", "Temporary Files",
                                     "TEMPOR~1", "Temporary Files"},
                    temp_folder_case{"cyrillic_under_1252_in_its_short_form", "1252", "Загрузки",
                                     "C7FB~1", "C7FB~1"},
                    temp_folder_case{"cyrillic_under_utf_8_as_it_is", "65001", "Загрузки", "C7FB~1",
                                     "Загрузки"},
                    temp_folder_case{"japanese_under_932_in_shift_jis", "932", "ソフト", "B1C2~1",
                                     "\x83\x5C\x83\x74\x83\x67"},
                    temp_folder_case{"cyrillic_without_a_short_form_as_the_ansi_call_spells_it",
                                     "1252", "Загрузки", nullptr, "????????"},
                    temp_folder_case{"cyrillic_whose_short_form_the_code_page_cannot_spell_either",
                                     "1252", "Загрузки", "ЗАГРУЗ~1", "????????"}),
    test_support::row_name());

struct short_form_length_case {
    const char* name;
    const char* short_name;  // for the folder "Я"
    const char* expected;    // its name in what temp_path gives
};

void PrintTo(const short_form_length_case& row, std::ostream* os) {
    *os << row.name;
}

class short_form_length : public testing::TestWithParam<short_form_length_case> {};

// The ANSI text "<scratch>\<filler>\?\" is 259 characters long, the most that
// fits in MAX_PATH with its terminator; so is the short form with "A", and
// the one with "AB" is a character too long.
TEST_P(short_form_length, is_held_to_max_path_like_the_ansi_text) {
    const utf8_scratch_folder scratch;
    const std::string filler(MAX_PATH - 1 - (scratch / "").size() - 3, 'x');
    const played_temp_folder played(posix_form(scratch / filler) + "/Я", GetParam().short_name,
                                    "1252");
    EXPECT_EQ(varnel::fs::temp_path(), scratch / filler + "\\" + GetParam().expected + "\\");
}

INSTANTIATE_TEST_SUITE_P(lengths, short_form_length,
                         testing::Values(short_form_length_case{"that_fits", "A", "A"},
                                         short_form_length_case{"beyond_max_path", "AB", "?"}),
                         test_support::row_name());

}  // namespace
