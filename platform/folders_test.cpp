#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/scoped_handle.hpp"
#include "platform/test_environment.hpp"
#include "platform/test_scratch_folder.hpp"
#include "platform/test_wine.hpp"
#include "platform/win32.hpp"

namespace {

using test_support::current_folder;
using test_support::current_folder_change;
using test_support::exists;
using test_support::scratch_folder;
using test_support::unicode_name;
using test_support::utf8;
using test_support::write_file;

struct found_entry {
    std::string name;
    DWORD attributes;
    DWORD size;
};

// Every entry a search gives, in its order; the last error after the end.
struct search_results {
    std::vector<found_entry> entries;
    DWORD error_at_end = 0;
};

// The search calls of either width, chosen by the pattern's.
HANDLE find_first(const std::string& pattern, WIN32_FIND_DATAA& data) {
    return FindFirstFileA(pattern.c_str(), &data);
}
HANDLE find_first(const std::wstring& pattern, WIN32_FIND_DATAW& data) {
    return FindFirstFileW(pattern.c_str(), &data);
}
BOOL find_next(HANDLE search, WIN32_FIND_DATAA& data) {
    return FindNextFileA(search, &data);
}
BOOL find_next(HANDLE search, WIN32_FIND_DATAW& data) {
    return FindNextFileW(search, &data);
}
std::string name_of(const WIN32_FIND_DATAA& data) {
    return data.cFileName;
}
std::string name_of(const WIN32_FIND_DATAW& data) {
    return utf8(data.cFileName);
}

// A narrow search gives the names as they are, a wide one in UTF-8.
template <typename Text>
search_results find_all(const Text& pattern) {
    using find_data =
        std::conditional_t<std::is_same_v<Text, std::string>, WIN32_FIND_DATAA, WIN32_FIND_DATAW>;
    search_results results;
    find_data data;
    HANDLE search = find_first(pattern, data);
    if (search == INVALID_HANDLE_VALUE) {
        results.error_at_end = GetLastError();
        return results;
    }
    do {
        results.entries.push_back({name_of(data), data.dwFileAttributes, data.nFileSizeLow});
    } while (find_next(search, data));
    results.error_at_end = GetLastError();
    EXPECT_TRUE(FindClose(search));
    return results;
}

std::vector<std::string> sorted_names(const std::vector<found_entry>& entries) {
    std::vector<std::string> names;
    for (const found_entry& entry : entries) {
        names.push_back(entry.name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

const found_entry* entry_named(const search_results& results, const std::string& name) {
    for (const found_entry& entry : results.entries) {
        if (entry.name == name) {
            return &entry;
        }
    }
    return nullptr;
}

TEST(create_directory, creates_once_then_reports_already_exists) {
    const scratch_folder folder;
    const std::string path = folder / "new";
    EXPECT_TRUE(CreateDirectoryA(path.c_str(), nullptr));
    EXPECT_FALSE(CreateDirectoryA(path.c_str(), nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
}

TEST(create_directory, fails_with_path_not_found_when_the_parent_is_missing) {
    const scratch_folder folder;
    EXPECT_FALSE(CreateDirectoryA((folder / "missing\\new").c_str(), nullptr));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

// The calls that make an entry, each making one under the given name in a
// folder that holds a file "source.txt".
struct entry_maker {
    const char* call;
    bool (*make)(const scratch_folder& folder, const std::string& name);
};

const entry_maker entry_makers[] = {
    {"CreateFileA",
     [](const scratch_folder& folder, const std::string& name) {
         const platform::kernel_handle file(CreateFileA((folder / name).c_str(), GENERIC_WRITE, 0,
                                                        nullptr, CREATE_NEW, 0, nullptr));
         return file.is_valid();
     }},
    {"CreateDirectoryA",
     [](const scratch_folder& folder, const std::string& name) {
         return CreateDirectoryA((folder / name).c_str(), nullptr) != FALSE;
     }},
    // The names here are ASCII, the same in either width.
    {"CreateFileW",
     [](const scratch_folder& folder, const std::string& name) {
         const std::wstring path = folder / std::wstring(name.begin(), name.end());
         const platform::kernel_handle file(
             CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
         return file.is_valid();
     }},
    {"CreateDirectoryW",
     [](const scratch_folder& folder, const std::string& name) {
         const std::wstring path = folder / std::wstring(name.begin(), name.end());
         return CreateDirectoryW(path.c_str(), nullptr) != FALSE;
     }},
    {"CopyFileA",
     [](const scratch_folder& folder, const std::string& name) {
         return CopyFileA((folder / "source.txt").c_str(), (folder / name).c_str(), TRUE) != FALSE;
     }},
    {"MoveFileExA",
     [](const scratch_folder& folder, const std::string& name) {
         return MoveFileExA((folder / "source.txt").c_str(), (folder / name).c_str(), 0) != FALSE;
     }},
    {"CreateHardLinkA",
     [](const scratch_folder& folder, const std::string& name) {
         return CreateHardLinkA((folder / name).c_str(), (folder / "source.txt").c_str(),
                                nullptr) != FALSE;
     }},
};

// Among them "?", which the ANSI calls put for a character their code page
// cannot spell.
TEST(entry_names, refuse_the_characters_windows_refuses_in_every_name) {
    for (const entry_maker& maker : entry_makers) {
        for (const char refused : std::string("\"*<>?|")) {
            SCOPED_TRACE(std::string(maker.call) + " with '" + refused + "'");
            const scratch_folder folder;
            write_file(folder / "source.txt", "x");
            EXPECT_FALSE(maker.make(folder, std::string("a") + refused + "b"));
            EXPECT_EQ(GetLastError(), ERROR_INVALID_NAME);
            EXPECT_EQ(test_support::folder_entries(folder.path() + "\\"),
                      std::vector<std::string>{"source.txt"});
        }
    }
}

TEST(remove_directory, removes_an_empty_folder_with_or_without_trailing_backslash) {
    const scratch_folder folder;
    const std::string plain = folder / "plain";
    const std::string trailing = folder / "trailing";
    ASSERT_TRUE(CreateDirectoryA(plain.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA(trailing.c_str(), nullptr));
    EXPECT_TRUE(RemoveDirectoryA(plain.c_str()));
    EXPECT_TRUE(RemoveDirectoryA((trailing + "\\").c_str()));
    EXPECT_FALSE(exists(plain));
    EXPECT_FALSE(exists(trailing));
}

TEST(remove_directory, refuses_a_folder_that_is_not_empty) {
    const scratch_folder folder;
    const std::string path = folder / "full";
    ASSERT_TRUE(CreateDirectoryA(path.c_str(), nullptr));
    write_file(path + "\\file.txt", "x");
    EXPECT_FALSE(RemoveDirectoryA(path.c_str()));
    EXPECT_EQ(GetLastError(), ERROR_DIR_NOT_EMPTY);
    EXPECT_TRUE(exists(path + "\\file.txt"));
}

TEST(remove_directory, refuses_the_current_folder) {
    const scratch_folder folder;
    const std::string path = folder / "current";
    ASSERT_TRUE(CreateDirectoryA(path.c_str(), nullptr));
    {
        const current_folder_change change(path);
        EXPECT_FALSE(RemoveDirectoryA(path.c_str()));
        EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    }
    EXPECT_TRUE(RemoveDirectoryA(path.c_str()));
}

TEST(remove_directory, fails_with_file_not_found_for_a_missing_folder) {
    const scratch_folder folder;
    EXPECT_FALSE(RemoveDirectoryA((folder / "missing").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST(current_directory, is_the_folder_last_set_without_trailing_backslash) {
    const scratch_folder folder;
    const current_folder_change change(folder.path() + "\\");
    EXPECT_EQ(current_folder(), folder.path());
}

TEST(current_directory, returns_the_size_it_needs_when_the_buffer_is_too_small) {
    const scratch_folder folder;
    const current_folder_change change(folder.path());
    const auto length = static_cast<DWORD>(folder.path().size());
    char buffer[4] = {'k', 'e', 'p', 't'};
    EXPECT_EQ(GetCurrentDirectoryA(sizeof buffer, buffer), length + 1);
    EXPECT_EQ(std::string(buffer, sizeof buffer), "kept");
    EXPECT_EQ(GetCurrentDirectoryA(0, nullptr), length + 1);
    std::string exact(length + 1, '\0');
    EXPECT_EQ(GetCurrentDirectoryA(length + 1, exact.data()), length);
    EXPECT_EQ(exact.c_str(), folder.path());
}

TEST(set_current_directory, fails_for_a_missing_folder) {
    const scratch_folder folder;
    EXPECT_FALSE(SetCurrentDirectoryA((folder / "missing").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST(delete_file, deletes_a_file) {
    const scratch_folder folder;
    const std::string path = folder / "doomed.txt";
    write_file(path, "x");
    EXPECT_TRUE(DeleteFileA(path.c_str()));
    EXPECT_FALSE(exists(path));
}

TEST(delete_file, refuses_a_read_only_file_until_it_is_made_normal) {
    const scratch_folder folder;
    const std::string path = folder / "read-only.txt";
    write_file(path, "x");
    ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_FALSE(DeleteFileA(path.c_str()));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_TRUE(exists(path));
    ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL));
    EXPECT_TRUE(DeleteFileA(path.c_str()));
}

TEST(delete_file, refuses_a_folder) {
    const scratch_folder folder;
    const std::string path = folder / "folder";
    ASSERT_TRUE(CreateDirectoryA(path.c_str(), nullptr));
    EXPECT_FALSE(DeleteFileA(path.c_str()));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

TEST(delete_file, tells_a_missing_file_from_a_missing_folder) {
    const scratch_folder folder;
    EXPECT_FALSE(DeleteFileA((folder / "missing.txt").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(DeleteFileA((folder / "missing\\file.txt").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST(set_file_attributes, fails_with_file_not_found_for_a_missing_file) {
    const scratch_folder folder;
    EXPECT_FALSE(SetFileAttributesA((folder / "missing.txt").c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST(get_file_attributes, tells_files_folders_and_nothing_apart) {
    const scratch_folder folder;
    ASSERT_TRUE(CreateDirectoryA((folder / "sub").c_str(), nullptr));
    write_file(folder / "file.txt", "1");
    write_file(folder / "locked.txt", "1");
    ASSERT_TRUE(SetFileAttributesA((folder / "locked.txt").c_str(), FILE_ATTRIBUTE_READONLY));

    EXPECT_NE(GetFileAttributesA((folder / "sub").c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
    EXPECT_NE(GetFileAttributesA((folder / "sub\\").c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
    EXPECT_EQ(GetFileAttributesA((folder / "file.txt").c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
    EXPECT_NE(GetFileAttributesA((folder / "locked.txt").c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
    EXPECT_EQ(GetFileAttributesA((folder / "missing.txt").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(GetFileAttributesA((folder / "missing\\file.txt").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    ASSERT_TRUE(SetFileAttributesA((folder / "locked.txt").c_str(), FILE_ATTRIBUTE_NORMAL));
}

class find_in_folder : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(CreateDirectoryA((folder / "sub").c_str(), nullptr));
        write_file(folder / "b.txt", "12345");
        write_file(folder / "a.log", "");
        write_file(folder / "locked.txt", "1");
        ASSERT_TRUE(SetFileAttributesA((folder / "locked.txt").c_str(), FILE_ATTRIBUTE_READONLY));
    }

    scratch_folder folder;
};

TEST_F(find_in_folder, lists_dot_entries_first_then_every_entry) {
    const search_results results = find_all(folder / "*");
    ASSERT_GE(results.entries.size(), 2u);
    EXPECT_EQ(results.entries[0].name, ".");
    EXPECT_EQ(results.entries[1].name, "..");
    EXPECT_EQ(sorted_names(results.entries),
              (std::vector<std::string>{".", "..", "a.log", "b.txt", "locked.txt", "sub"}));
    EXPECT_EQ(results.error_at_end, ERROR_NO_MORE_FILES);
}

TEST_F(find_in_folder, gives_attributes_and_sizes) {
    const search_results results = find_all(folder / "*");
    const found_entry* dot = entry_named(results, ".");
    const found_entry* sub = entry_named(results, "sub");
    const found_entry* file = entry_named(results, "b.txt");
    const found_entry* locked = entry_named(results, "locked.txt");
    ASSERT_TRUE(dot && sub && file && locked);
    EXPECT_NE(dot->attributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
    EXPECT_NE(sub->attributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
    EXPECT_EQ(file->attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY), 0u);
    EXPECT_EQ(file->size, 5u);
    EXPECT_NE(locked->attributes & FILE_ATTRIBUTE_READONLY, 0u);
    EXPECT_EQ(locked->attributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
}

TEST_F(find_in_folder, matches_wildcards_in_the_last_component) {
    EXPECT_EQ(sorted_names(find_all(folder / "*.txt").entries),
              (std::vector<std::string>{"b.txt", "locked.txt"}));
    EXPECT_EQ(sorted_names(find_all(folder / "?.txt").entries),
              (std::vector<std::string>{"b.txt"}));
    EXPECT_EQ(sorted_names(find_all(folder / "*o*").entries),
              (std::vector<std::string>{"a.log", "locked.txt"}));
}

TEST_F(find_in_folder, gives_the_entry_itself_for_a_pattern_without_wildcards) {
    const search_results file = find_all(folder / "b.txt");
    ASSERT_EQ(file.entries.size(), 1u);
    EXPECT_EQ(file.entries[0].name, "b.txt");
    EXPECT_EQ(file.entries[0].size, 5u);
    const search_results sub = find_all(folder / "sub");
    ASSERT_EQ(sub.entries.size(), 1u);
    EXPECT_EQ(sub.entries[0].name, "sub");
    EXPECT_NE(sub.entries[0].attributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
}

TEST_F(find_in_folder, fails_with_file_not_found_when_nothing_matches) {
    EXPECT_TRUE(find_all(folder / "*.none").entries.empty());
    EXPECT_EQ(find_all(folder / "*.none").error_at_end, ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(find_all(folder / "none.txt").error_at_end, ERROR_FILE_NOT_FOUND);
}

TEST_F(find_in_folder, fails_with_path_not_found_for_a_missing_folder) {
    EXPECT_EQ(find_all(folder / "missing\\*").error_at_end, ERROR_PATH_NOT_FOUND);
}

TEST_F(find_in_folder, gives_the_same_entries_through_the_wide_calls) {
    const search_results narrow = find_all(folder / "*");
    const search_results wide = find_all(folder.wide_path() + L"\\*");
    ASSERT_EQ(wide.entries.size(), narrow.entries.size());
    for (std::size_t i = 0; i < narrow.entries.size(); ++i) {
        SCOPED_TRACE(narrow.entries[i].name);
        EXPECT_EQ(wide.entries[i].name, narrow.entries[i].name);
        EXPECT_EQ(wide.entries[i].attributes, narrow.entries[i].attributes);
        EXPECT_EQ(wide.entries[i].size, narrow.entries[i].size);
    }
    EXPECT_EQ(wide.error_at_end, ERROR_NO_MORE_FILES);
    EXPECT_EQ(find_all(folder / L"*.none").error_at_end, ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(find_all(folder / L"missing\\*").error_at_end, ERROR_PATH_NOT_FOUND);
}

// A folder and a file in it named beyond the ANSI code page, made through the
// wide calls.
class wide_entries : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(CreateDirectoryW(sub.c_str(), nullptr)) << GetLastError();
        write_file(file, "12345");
    }

    scratch_folder folder;
    const std::wstring sub = folder / unicode_name;
    const std::wstring file = sub + L"\\" + unicode_name + L".txt";
};

TEST_F(wide_entries, are_listed_whole_with_their_attributes_and_sizes) {
    const search_results folders = find_all(folder / L"*");
    EXPECT_EQ(sorted_names(folders.entries),
              (std::vector<std::string>{".", "..", utf8(unicode_name)}));
    const found_entry* named_folder = entry_named(folders, utf8(unicode_name));
    ASSERT_NE(named_folder, nullptr);
    EXPECT_NE(named_folder->attributes & FILE_ATTRIBUTE_DIRECTORY, 0u);

    const search_results files = find_all(sub + L"\\*.txt");
    ASSERT_EQ(files.entries.size(), 1u);
    EXPECT_EQ(files.entries[0].name, utf8(unicode_name + L".txt"));
    EXPECT_EQ(files.entries[0].attributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
    EXPECT_EQ(files.entries[0].size, 5u);
}

TEST_F(wide_entries, are_found_by_their_exact_names) {
    const search_results found = find_all(file);
    ASSERT_EQ(found.entries.size(), 1u);
    EXPECT_EQ(found.entries[0].name, utf8(unicode_name + L".txt"));
    EXPECT_NE(GetFileAttributesW(sub.c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
    EXPECT_EQ(GetFileAttributesW(file.c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
    EXPECT_EQ(GetFileAttributesW((sub + L"\\missing").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(wide_entries, are_removed_through_the_wide_calls) {
    EXPECT_FALSE(RemoveDirectoryW(sub.c_str()));
    EXPECT_EQ(GetLastError(), ERROR_DIR_NOT_EMPTY);
    ASSERT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_FALSE(DeleteFileW(file.c_str()));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    ASSERT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL));
    EXPECT_TRUE(DeleteFileW(file.c_str()));
    EXPECT_TRUE(RemoveDirectoryW(sub.c_str()));
    EXPECT_EQ(find_all(folder / L"*").entries.size(), 2u);
    EXPECT_FALSE(CreateDirectoryW((sub + L"\\new").c_str(), nullptr));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST_F(wide_entries, the_current_folder_is_given_back_whole) {
    const current_folder_change change(sub + L"\\");
    const auto length = static_cast<DWORD>(sub.size());
    EXPECT_EQ(GetCurrentDirectoryW(0, nullptr), length + 1);
    WCHAR small[4] = {L'k', L'e', L'p', L't'};
    EXPECT_EQ(GetCurrentDirectoryW(4, small), length + 1);
    EXPECT_EQ(std::wstring(small, 4), L"kept");
    std::wstring exact(length + 1, L'\0');
    EXPECT_EQ(GetCurrentDirectoryW(length + 1, exact.data()), length);
    EXPECT_EQ(utf8(exact.c_str()), utf8(sub));
}

TEST(find_close, refuses_a_closed_search) {
    const scratch_folder folder;
    WIN32_FIND_DATAA data;
    HANDLE search = FindFirstFileA((folder / "*").c_str(), &data);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(FindClose(search));
    EXPECT_FALSE(FindNextFileA(search, &data));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(temp_path, ends_with_a_backslash) {
    char buffer[MAX_PATH];
    const DWORD length = GetTempPathA(MAX_PATH, buffer);
    ASSERT_GT(length, 0u);
    ASSERT_LT(length, static_cast<DWORD>(MAX_PATH));
    EXPECT_EQ(buffer[length - 1], '\\');
    EXPECT_EQ(buffer[length], '\0');
}

TEST(temp_path, returns_the_size_it_needs_and_leaves_a_small_buffer_alone) {
    char full[MAX_PATH];
    const DWORD length = GetTempPathA(MAX_PATH, full);
    ASSERT_GT(length, 1u);
    std::string small(length, '#');
    EXPECT_EQ(GetTempPathA(length, small.data()), length + 1);
    EXPECT_EQ(small, std::string(length, '#'));
    std::string exact(length + 1, '#');
    EXPECT_EQ(GetTempPathA(length + 1, exact.data()), length);
    EXPECT_EQ(exact.c_str(), std::string(full, length));
}

// A temporary folder longer than MAX_PATH never comes back cut to fit: the
// call gives the size it needs, or fails (as Wine does, with
// ERROR_FILENAME_EXCED_RANGE). Windows reads TMP, the native build TMPDIR.
TEST(temp_path, longer_than_max_path_gives_no_path_in_a_max_path_buffer) {
    const std::string name(MAX_PATH + 20, 'x');
    const test_support::scoped_environment windows_tmp("TMP", ("C:\\" + name).c_str());
    const test_support::scoped_environment posix_tmp("TMPDIR", ("/" + name).c_str());
    char buffer[MAX_PATH];
    const DWORD length = GetTempPathA(MAX_PATH, buffer);
    EXPECT_TRUE(length == 0 || length > MAX_PATH) << length;
}

// The path, which the ANSI code page spells, as wide text.
std::wstring widened(const std::string& path) {
    std::wstring wide(path.size(), L'\0');
    const int length = MultiByteToWideChar(CP_ACP, 0, path.data(), static_cast<int>(path.size()),
                                           wide.data(), static_cast<int>(wide.size()));
    wide.resize(static_cast<std::size_t>(length));
    return wide;
}

std::string narrowed(const std::wstring& path) {
    std::string narrow(path.size() * 4, '\0');
    const int length =
        WideCharToMultiByte(CP_ACP, 0, path.data(), static_cast<int>(path.size()), narrow.data(),
                            static_cast<int>(narrow.size()), nullptr, nullptr);
    narrow.resize(static_cast<std::size_t>(length));
    return narrow;
}

TEST(temp_path, is_the_same_folder_in_wide_text) {
    char narrow[MAX_PATH];
    const DWORD narrow_length = GetTempPathA(MAX_PATH, narrow);
    ASSERT_GT(narrow_length, 0u);
    wchar_t wide[MAX_PATH];
    const DWORD length = GetTempPathW(MAX_PATH, wide);
    EXPECT_EQ(std::wstring(wide, length), widened(std::string(narrow, narrow_length)));
    EXPECT_EQ(wide[length], L'\0');
}

// What a buffer too small holds afterwards differs: Wine clears it.
TEST(temp_path, in_wide_text_returns_the_size_it_needs_for_a_small_buffer) {
    wchar_t full[MAX_PATH];
    const DWORD length = GetTempPathW(MAX_PATH, full);
    ASSERT_GT(length, 1u);
    std::wstring small(length, L'#');
    EXPECT_EQ(GetTempPathW(length, small.data()), length + 1);
}

TEST(module_file_name, is_the_same_path_in_wide_text) {
    char narrow[MAX_PATH * 4];
    const DWORD narrow_length = GetModuleFileNameA(nullptr, narrow, sizeof narrow);
    ASSERT_GT(narrow_length, 4u);
    wchar_t wide[MAX_PATH * 4];
    const DWORD length = GetModuleFileNameW(nullptr, wide, MAX_PATH * 4);
    EXPECT_EQ(std::wstring(wide, length), widened(std::string(narrow, narrow_length)));
}

TEST(module_file_name, in_wide_text_cuts_to_a_small_buffer) {
    SKIP_WHERE_WINE_DIFFERS(
        "Wine cuts a long module path without the terminating null, as Windows XP did; Windows 7 "
        "and later end the cut text with one");
    wchar_t full[MAX_PATH * 4];
    const DWORD length = GetModuleFileNameW(nullptr, full, MAX_PATH * 4);
    ASSERT_GT(length, 4u);
    wchar_t small[4];
    EXPECT_EQ(GetModuleFileNameW(nullptr, small, 4), 4u);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(std::wstring(small), std::wstring(full, 3));
}

// Wherever the volume keeps short names or not, the short form reaches the
// same file.
TEST(short_path_name, reaches_the_same_file) {
    const scratch_folder folder;
    const std::string file = folder / "a long file name.text";
    write_file(file, "the content");
    const std::wstring wide = widened(file);
    wchar_t short_path[MAX_PATH];
    const DWORD length = GetShortPathNameW(wide.c_str(), short_path, MAX_PATH);
    ASSERT_GT(length, 0u);
    ASSERT_LT(length, static_cast<DWORD>(MAX_PATH));
    EXPECT_EQ(test_support::read_file(narrowed(std::wstring(short_path, length))), "the content");
}

TEST(short_path_name, returns_the_size_it_needs_and_fills_a_buffer_of_that_size) {
    const scratch_folder folder;
    write_file(folder / "file.txt", "");
    const std::wstring wide = widened(folder / "file.txt");
    const DWORD needed = GetShortPathNameW(wide.c_str(), nullptr, 0);
    ASSERT_GT(needed, 1u);
    std::wstring exact(needed, L'#');
    EXPECT_EQ(GetShortPathNameW(wide.c_str(), exact.data(), needed), needed - 1);
    EXPECT_EQ(exact[needed - 1], L'\0');
}

TEST(short_path_name, fails_for_a_missing_file) {
    const scratch_folder folder;
    const std::wstring wide = widened(folder / "missing.txt");
    wchar_t short_path[MAX_PATH];
    EXPECT_EQ(GetShortPathNameW(wide.c_str(), short_path, MAX_PATH), 0u);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST(module_file_name, names_this_program_and_cuts_to_a_small_buffer) {
    SKIP_WHERE_WINE_DIFFERS(
        "Wine cuts a long module path without the terminating null, as Windows XP did; Windows 7 "
        "and later end the cut text with one");
    char full[MAX_PATH * 4];
    const DWORD length = GetModuleFileNameA(nullptr, full, sizeof full);
    ASSERT_GT(length, 4u);
    ASSERT_LT(length, sizeof full);
    EXPECT_TRUE(exists(std::string(full, length)));
    char small[4];
    EXPECT_EQ(GetModuleFileNameA(nullptr, small, sizeof small), sizeof small);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(std::string(small), std::string(full, 3));
}

}  // namespace
