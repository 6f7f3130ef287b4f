// What the folder and file calls do with what only POSIX has: permission
// bits, symbolic links, TMPDIR, a root user whom the kernel lets write
// anything, names kept in UTF-8, which the wide calls give whatever the ANSI
// code page, and the short names WIN32_POSIX_SHORT_NAMES plays.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/posix/errors.hpp"
#include "platform/posix/files.hpp"
#include "platform/posix/folder_search.hpp"
#include "platform/posix/folders.hpp"
#include "platform/posix/test_environment.hpp"
#include "platform/scoped_handle.hpp"
#include "platform/test_rows.hpp"
#include "platform/test_scratch_folder.hpp"

namespace {

using test_support::scoped_environment;
using test_support::utf8_scratch_folder;

using test_support::posix_form;

using test_support::exists;
using test_support::read_file;
using test_support::scratch_folder;
using test_support::unicode_name;
using test_support::unicode_name_in_utf8;
using test_support::write_file;

// Reads the mode with lstat, so a symbolic link reports its own bits and not its target's. The
// 07777 mask keeps the permission, setuid, setgid and sticky bits and drops the file type bits.
// EXPECT rather than ASSERT lets the helper still return a value; a failed lstat leaves status
// zeroed, so the result is 0.
mode_t permissions_of(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(::lstat(posix_form(path).c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

mode_t current_umask() {
    // POSIX offers no call that only reads the umask, so it is set to 0 to learn the old value and
    // then put back at once.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// symlink stores the target text as given and does not check it, so the target is stored in POSIX
// form and may name nothing, as the dangling link below does.
void make_link(const std::string& target, const std::string& link) {
    ASSERT_EQ(::symlink(posix_form(target).c_str(), posix_form(link).c_str()), 0) << link;
}

// Searches for the exact path with no wildcard, so the one entry found is the entry itself. On
// failure it returns 0, which no expected attribute value equals, so the caller's check fails too.
DWORD attributes_found(const std::string& path) {
    WIN32_FIND_DATAA data;
    HANDLE search = FindFirstFileA(path.c_str(), &data);
    EXPECT_NE(search, INVALID_HANDLE_VALUE) << path;
    if (search == INVALID_HANDLE_VALUE) {
        return 0;
    }
    FindClose(search);
    return data.dwFileAttributes;
}

TEST(new_entries, files_may_be_executed_and_folders_belong_to_their_owner) {
    const scratch_folder folder;
    write_file(folder / "program", "");
    ASSERT_TRUE(CreateDirectoryA((folder / "work").c_str(), nullptr));
    // With a umask of 022, the file comes out 0755 and the folder 0700: files keep the execute
    // bits and folders give nothing to group or others.
    EXPECT_EQ(permissions_of(folder / "program"), 0777 & ~current_umask());
    EXPECT_EQ(permissions_of(folder / "work"), 0700 & ~current_umask());
}

// The kernel lets root delete and write anything; the layer refuses what
// Windows refuses for everyone.
TEST(read_only_files, refuse_deleting_and_writing_whoever_asks) {
    const scratch_folder folder;
    const std::string path = folder / "locked.txt";
    write_file(path, "kept");
    ASSERT_EQ(::chmod(posix_form(path).c_str(), 0444), 0);
    EXPECT_FALSE(DeleteFileA(path.c_str()));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(read_file(path), "kept");
}

TEST(read_only_files, are_those_without_any_write_bit) {
    const scratch_folder folder;
    const std::string path = folder / "group-writable.txt";
    write_file(path, "");
    // 0464 gives the write bit to the group alone. A single write bit anywhere is enough for the
    // file not to count as read-only, so it reports FILE_ATTRIBUTE_NORMAL and can be deleted.
    ASSERT_EQ(::chmod(posix_form(path).c_str(), 0464), 0);
    EXPECT_EQ(attributes_found(path), FILE_ATTRIBUTE_NORMAL);
    EXPECT_TRUE(DeleteFileA(path.c_str()));
}

TEST(set_file_attributes, clears_every_write_bit_and_gives_the_owner_one_back) {
    const scratch_folder folder;
    const std::string path = folder / "file.txt";
    write_file(path, "");
    ASSERT_EQ(::chmod(posix_form(path).c_str(), 0666), 0);
    // From 0666, FILE_ATTRIBUTE_READONLY strips all three write bits, giving 0444. Clearing it
    // afterwards restores only the owner's bit, giving 0644, so the group and other write bits are
    // not brought back.
    ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(permissions_of(path), 0444u);
    ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(permissions_of(path), 0644u);
}

struct attributes_case {
    const char* name;
    DWORD attributes;
};

void PrintTo(const attributes_case& row, std::ostream* os) {
    *os << row.name;
}

class entry_attributes : public testing::TestWithParam<attributes_case> {
  protected:
    // Each row names one of these entries. The dangling link points at "missing", which is never
    // made, so its attributes must come from the link alone.
    void SetUp() override {
        ASSERT_TRUE(CreateDirectoryA((folder / "folder").c_str(), nullptr));
        write_file(folder / "file", "");
        write_file(folder / "read-only", "");
        ASSERT_EQ(::chmod(posix_form(folder / "read-only").c_str(), 0444), 0);
        make_link(folder / "folder", folder / "folder-link");
        make_link(folder / "file", folder / "file-link");
        make_link(folder / "missing", folder / "dangling-link");
    }

    scratch_folder folder;
};

TEST_P(entry_attributes, are_exactly_what_windows_would_show) {
    EXPECT_EQ(attributes_found(folder / GetParam().name), GetParam().attributes);
}

INSTANTIATE_TEST_SUITE_P(
    entries, entry_attributes,
    testing::Values(attributes_case{"folder", FILE_ATTRIBUTE_DIRECTORY},
                    attributes_case{"file", FILE_ATTRIBUTE_NORMAL},
                    attributes_case{"read-only", FILE_ATTRIBUTE_READONLY},
                    attributes_case{"folder-link",
                                    FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY},
                    attributes_case{"file-link", FILE_ATTRIBUTE_REPARSE_POINT},
                    attributes_case{"dangling-link", FILE_ATTRIBUTE_REPARSE_POINT}),
    [](const testing::TestParamInfo<attributes_case>& test) {
        // gtest allows only letters, digits and underscores in parameter names, so each '-' in a
        // row name becomes '_' ("folder-link" is shown as "folder_link").
        std::string name = test.param.name;
        for (char& c : name) {
            c = c == '-' ? '_' : c;
        }
        return name;
    });

TEST(symbolic_links, a_folder_link_is_removed_as_the_link_and_its_target_stays) {
    const scratch_folder folder;
    const std::string target = folder / "target";
    ASSERT_TRUE(CreateDirectoryA(target.c_str(), nullptr));
    write_file(target + "\\kept.txt", "kept");
    make_link(target, folder / "link");
    // The link is removed and not followed, so the target folder and its file survive.
    EXPECT_TRUE(RemoveDirectoryA((folder / "link").c_str()));
    EXPECT_FALSE(exists(folder / "link"));
    EXPECT_EQ(read_file(target + "\\kept.txt"), "kept");
}

TEST(symbolic_links, a_link_whose_folder_is_gone_is_removed_as_a_folder_link) {
    const scratch_folder folder;
    ASSERT_TRUE(CreateDirectoryA((folder / "target").c_str(), nullptr));
    make_link(folder / "target", folder / "link");
    // Removing the target first leaves a dangling link. RemoveDirectoryA still treats it as a
    // folder link and removes it.
    ASSERT_TRUE(RemoveDirectoryA((folder / "target").c_str()));
    EXPECT_TRUE(RemoveDirectoryA((folder / "link").c_str()));
    EXPECT_FALSE(exists(folder / "link"));
}

TEST(symbolic_links, a_file_link_is_no_folder_to_remove) {
    const scratch_folder folder;
    write_file(folder / "file", "");
    make_link(folder / "file", folder / "link");
    // A link to a file is refused as a folder, with the same ERROR_DIRECTORY that
    // SetCurrentDirectoryA gives for a plain file, and the link is left in place.
    EXPECT_FALSE(RemoveDirectoryA((folder / "link").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_DIRECTORY);
    EXPECT_TRUE(exists(folder / "link"));
}

TEST(symbolic_links, delete_file_removes_the_link_and_never_its_target) {
    const scratch_folder folder;
    write_file(folder / "read-only", "kept");
    ASSERT_EQ(::chmod(posix_form(folder / "read-only").c_str(), 0444), 0);
    make_link(folder / "read-only", folder / "link");
    EXPECT_TRUE(DeleteFileA((folder / "link").c_str()));
    EXPECT_FALSE(exists(folder / "link"));
    EXPECT_EQ(read_file(folder / "read-only"), "kept");
}

TEST(find_in_root, gives_no_dot_entries) {
    WIN32_FIND_DATAA data;
    HANDLE search = FindFirstFileA("\\*", &data);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    do {
        EXPECT_STRNE(data.cFileName, ".");
        EXPECT_STRNE(data.cFileName, "..");
    } while (FindNextFileA(search, &data));
    FindClose(search);
}

struct temp_case {
    const char* name;
    const char* tmpdir;  // nullptr: unset
    const char* path;
};

void PrintTo(const temp_case& row, std::ostream* os) {
    *os << row.name;
}

class temp_path_from_tmpdir : public testing::TestWithParam<temp_case> {};

TEST_P(temp_path_from_tmpdir, is_in_backslash_form_with_one_trailing_backslash) {
    // A null tmpdir unsets TMPDIR for the test's duration. The rows show that an empty value
    // counts as unset, that a trailing slash is not doubled, and that "/" becomes a single
    // backslash.
    const scoped_environment tmpdir("TMPDIR", GetParam().tmpdir);
    char buffer[MAX_PATH];
    const DWORD length = GetTempPathA(MAX_PATH, buffer);
    EXPECT_EQ(std::string(buffer, length), GetParam().path);
}

INSTANTIATE_TEST_SUITE_P(
    values, temp_path_from_tmpdir,
    testing::Values(temp_case{"unset", nullptr, "\\tmp\\"}, temp_case{"empty", "", "\\tmp\\"},
                    temp_case{"plain", "/var/tmp/user", "\\var\\tmp\\user\\"},
                    temp_case{"trailing_slash", "/var/tmp/user/", "\\var\\tmp\\user\\"},
                    temp_case{"root", "/", "\\"}),
    test_support::row_name());

TEST(current_directory, is_given_in_backslash_form) {
    char previous[4096];
    ASSERT_NE(::getcwd(previous, sizeof previous), nullptr);
    const scratch_folder folder;
    ASSERT_TRUE(SetCurrentDirectoryA(folder.path().c_str()));
    char buffer[4096];
    const DWORD length = GetCurrentDirectoryA(sizeof buffer, buffer);
    char posix[4096];
    ASSERT_NE(::getcwd(posix, sizeof posix), nullptr);
    // The expected value is the kernel's own view of the current directory with '/' turned into
    // '\\'; "/tmp/x" becomes "\\tmp\\x".
    std::string expected = posix;
    for (char& c : expected) {
        c = c == '/' ? '\\' : c;
    }
    EXPECT_EQ(std::string(buffer, length), expected);
    ASSERT_EQ(::chdir(previous), 0);
}

bool exists_on_the_host(const std::string& path) {
    struct stat status {};
    // Calls lstat on a raw POSIX path and bypasses the layer, so the check shows exactly which
    // bytes are stored on disk.
    return ::lstat(path.c_str(), &status) == 0;
}

// The wide calls make and find names in UTF-8 on disk, whichever code page
// CP_ACP stands for.
class wide_names_whatever_the_ansi_code_page : public testing::TestWithParam<const char*> {
  protected:
    std::string on_disk(const std::string& name) const {
        // Builds a raw POSIX path under the scratch folder from a UTF-8 name, for host calls that
        // bypass the layer.
        return posix_form(folder.path()) + "/" + name;
    }

    const utf8_scratch_folder folder;
    // Members are built in declaration order, so the scratch folder is made before WIN32_POSIX_ACP
    // is set and removed after the variable is restored.
    const scoped_environment code_page{"WIN32_POSIX_ACP", GetParam()};
};

TEST_P(wide_names_whatever_the_ansi_code_page, are_utf8_on_disk) {
    const std::wstring sub = folder / unicode_name;
    ASSERT_TRUE(CreateDirectoryW(sub.c_str(), nullptr));
    // CREATE_NEW fails if the entry already exists, so a valid handle shows the file was made
    // here. kernel_handle closes it when the test ends.
    const platform::kernel_handle file(CreateFileW((sub + L"\\" + unicode_name).c_str(),
                                                   GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                                   FILE_ATTRIBUTE_NORMAL, nullptr));
    EXPECT_TRUE(file.is_valid());
    // Both the folder and the file inside it must appear under their UTF-8 names, whichever code
    // page the row sets.
    EXPECT_TRUE(exists_on_the_host(on_disk(unicode_name_in_utf8)));
    EXPECT_TRUE(exists_on_the_host(on_disk(unicode_name_in_utf8 + "/" + unicode_name_in_utf8)));
}

TEST_P(wide_names_whatever_the_ansi_code_page, read_the_names_on_disk_as_utf8) {
    // The folder is made with mkdir under its UTF-8 name, so the wide search and
    // GetCurrentDirectoryW must decode what the host stored.
    ASSERT_EQ(::mkdir(on_disk(unicode_name_in_utf8).c_str(), 0700), 0);
    WIN32_FIND_DATAW found{};
    const platform::find_handle search(FindFirstFileW((folder / L"*").c_str(), &found));
    ASSERT_TRUE(search.is_valid());
    // The one entry comes after "." and "..".
    ASSERT_TRUE(FindNextFileW(search.get(), &found));
    ASSERT_TRUE(FindNextFileW(search.get(), &found));
    EXPECT_EQ(std::wstring(found.cFileName), unicode_name);

    char previous[4096];
    ASSERT_NE(::getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(::chdir(on_disk(unicode_name_in_utf8).c_str()), 0);
    WCHAR current[4096];
    const DWORD length = GetCurrentDirectoryW(4096, current);
    // The directory is restored before the comparison, so a mismatch does not leave the process in
    // the scratch folder.
    ASSERT_EQ(::chdir(previous), 0);
    EXPECT_EQ(std::wstring(current, length), folder / unicode_name);
}

INSTANTIATE_TEST_SUITE_P(code_pages, wide_names_whatever_the_ansi_code_page,
                         testing::Values("1252", "932", "65001"),
                         [](const testing::TestParamInfo<const char*>& row) {
                             // Rows are shown as code_page_1252, code_page_932 and
                             // code_page_65001.
                             return std::string("code_page_") + row.param;
                         });

// Such a name reaches no call; the test removes it itself.
TEST(wide_names, read_each_byte_outside_utf8_as_the_replacement_character) {
    const utf8_scratch_folder folder;
    const std::string on_disk = posix_form(folder.path()) + "/caf\xE9 \xC3";
    std::ofstream(on_disk) << "";
    WIN32_FIND_DATAW found{};
    {
        // The search handle closes at the end of this block, before the file is unlinked. found
        // keeps the data it was given.
        const platform::find_handle search(FindFirstFileW((folder / L"caf*").c_str(), &found));
        EXPECT_TRUE(search.is_valid());
    }
    EXPECT_EQ(std::wstring(found.cFileName), L"caf\xFFFD \xFFFD");
    EXPECT_EQ(::unlink(on_disk.c_str()), 0);
}

TEST(set_current_directory, refuses_a_file_with_error_directory) {
    const scratch_folder folder;
    write_file(folder / "file", "");
    // Entering a file fails with ERROR_DIRECTORY, not a not-found error.
    EXPECT_FALSE(SetCurrentDirectoryA((folder / "file").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_DIRECTORY);
}

}  // namespace

struct narrow_name_case {
    const char* name;
    const char* code_page;  // as WIN32_POSIX_ACP gives it
    std::string narrow;     // the name in that code page
    std::string on_disk;    // the same name in UTF-8
};

void PrintTo(const narrow_name_case& row, std::ostream* os) {
    *os << row.name;
}

class narrow_name : public testing::TestWithParam<narrow_name_case> {};

// The file system keeps UTF-8; the narrow calls speak the ANSI code page.
TEST_P(narrow_name, is_read_and_given_in_the_ansi_code_page) {
    const narrow_name_case& row = GetParam();
    const utf8_scratch_folder folder;
    const scoped_environment code_page("WIN32_POSIX_ACP", row.code_page);
    write_file(folder / row.narrow, "content");
    EXPECT_EQ(test_support::folder_entries(folder.path() + "\\"),
              std::vector<std::string>{row.narrow});
    struct stat status {};
    EXPECT_EQ(::stat((posix_form(folder.path()) + "/" + row.on_disk).c_str(), &status), 0);
    EXPECT_EQ(read_file(folder / row.narrow), "content");
    EXPECT_TRUE(DeleteFileA((folder / row.narrow).c_str()));
}

// In Shift-JIS the second byte of "ソ" is that of a backslash, which stays
// part of the name.
INSTANTIATE_TEST_SUITE_P(code_pages, narrow_name,
                         testing::Values(narrow_name_case{"windows_1252", "1252", "caf\xE9",
                                                          "café"},
                                         narrow_name_case{"utf_8", "65001", "café", "café"},
                                         narrow_name_case{"shift_jis", "932", "\x83\x5C", "ソ"}),
                         test_support::row_name());

// A folder on disk whose name code page 1252 cannot spell, below a scratch
// folder.
class unspelled_folder : public testing::Test {
  protected:
    void SetUp() override {
        // mkdir is used because no 1252 spelling of the name would let CreateDirectoryA make it.
        ASSERT_EQ(::mkdir(posix_folder().c_str(), 0700), 0);
        std::ofstream(posix_folder() + "/setup.exe") << "MZ";
    }

    std::string posix_folder() const { return posix_form(folder_.path()) + "/Загрузки"; }

    const utf8_scratch_folder folder_;
    const scoped_environment code_page_{"WIN32_POSIX_ACP", "1252"};
};

TEST_F(unspelled_folder, shows_the_default_character_for_each_character_it_lacks) {
    // Each of the name's eight letters that code page 1252 lacks becomes one '?', so the narrow
    // listing gives eight question marks. GetTempPathW, by contrast, gives the real name.
    EXPECT_EQ(test_support::folder_entries(folder_.path() + "\\"),
              std::vector<std::string>{"????????"});
    const scoped_environment tmpdir("TMPDIR", posix_folder().c_str());
    char narrow[MAX_PATH];
    const DWORD narrow_length = GetTempPathA(MAX_PATH, narrow);
    EXPECT_EQ(std::string(narrow, narrow_length), folder_.path() + "\\????????\\");
    wchar_t wide[MAX_PATH];
    const DWORD length = GetTempPathW(MAX_PATH, wide);
    EXPECT_EQ(std::wstring(wide, length),
              std::wstring(folder_.path().begin(), folder_.path().end()) + L"\\Загрузки\\");
}

TEST_F(unspelled_folder, is_never_reached_through_its_narrow_spelling) {
    const std::string spelled = folder_ / "????????\\setup.exe";
    // The '?' form is lossy, and it is refused with ERROR_INVALID_NAME instead of being resolved
    // to the folder or reported as missing. CreateDirectoryA refuses it in the same way.
    EXPECT_EQ(CreateFileA(spelled.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_NAME);
    EXPECT_FALSE(CreateDirectoryA((folder_ / "????????").c_str(), nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_NAME);
}

struct short_path_case {
    const char* name;
    std::wstring long_path;  // below the scratch folder
    std::wstring short_path;
};

void PrintTo(const short_path_case& row, std::ostream* os) {
    *os << row.name;
}

// A volume that keeps short names for a folder, for a file in it and for a
// folder whose name only begins like the first's.
class short_path_name : public testing::TestWithParam<short_path_case> {
  protected:
    void SetUp() override {
        for (const char* folder : {"/Загрузки", "/Загрузки/Новая папка", "/Загрузки2"}) {
            // Only the folders and one file are made. The short names are never created on disk,
            // so these rows test only the replacement of text in the path.
            ASSERT_EQ(::mkdir((root() + folder).c_str(), 0700), 0) << folder;
        }
        write_file(folder_ / "Загрузки\\setup.exe", "MZ");
    }

    std::string root() const { return posix_form(folder_.path()); }

    const utf8_scratch_folder folder_;
    // This member reads root(), which depends on folder_; folder_ is declared first, so it already
    // exists. The nested entry's path ends in "/" before "=", and the nested row still expects
    // that folder to be replaced.
    const scoped_environment short_names_{
        "WIN32_POSIX_SHORT_NAMES",
        (root() + "/Загрузки=C7FB~1|" + root() + "/Загрузки/Новая папка/=HOBAR~1").c_str()};
};

TEST_P(short_path_name, replaces_each_listed_component_by_its_short_name) {
    // The root is widened one char at a time into wchar_t, and the result is used both to build
    // the input and to form the expected value.
    const std::wstring root(folder_.path().begin(), folder_.path().end());
    const std::wstring long_path = root + GetParam().long_path;
    wchar_t short_path[MAX_PATH];
    const DWORD length = GetShortPathNameW(long_path.c_str(), short_path, MAX_PATH);
    EXPECT_EQ(std::wstring(short_path, length), root + GetParam().short_path);
}

INSTANTIATE_TEST_SUITE_P(
    volume, short_path_name,
    testing::Values(
        short_path_case{"a_listed_folder", L"\\Загрузки", L"\\C7FB~1"},
        short_path_case{"a_file_in_a_listed_folder", L"\\Загрузки\\setup.exe",
                        L"\\C7FB~1\\setup.exe"},
        short_path_case{"a_trailing_backslash", L"\\Загрузки\\", L"\\C7FB~1\\"},
        short_path_case{"nested_listed_folders", L"\\Загрузки\\Новая папка", L"\\C7FB~1\\HOBAR~1"},
        short_path_case{"slashes", L"/Загрузки/setup.exe", L"\\C7FB~1\\setup.exe"},
        short_path_case{"a_name_that_begins_like_a_listed_one", L"\\Загрузки2", L"\\Загрузки2"}),
    test_support::row_name());

TEST(short_path_name, is_the_path_itself_on_a_volume_without_short_names) {
    // With the variable unset, no volume keeps short names, so the existing file's path comes back
    // unchanged.
    const scoped_environment short_names("WIN32_POSIX_SHORT_NAMES", nullptr);
    const utf8_scratch_folder folder;
    write_file(folder / "Длинное имя.txt", "");
    const std::wstring path =
        std::wstring(folder.path().begin(), folder.path().end()) + L"\\Длинное имя.txt";
    wchar_t short_path[MAX_PATH];
    const DWORD length = GetShortPathNameW(path.c_str(), short_path, MAX_PATH);
    EXPECT_EQ(std::wstring(short_path, length), path);
}
