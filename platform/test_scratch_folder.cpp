#include "platform/test_scratch_folder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/scoped_handle.hpp"
#include "platform/win32.hpp"

namespace test_support {

namespace {

std::runtime_error failure(const std::string& call, const std::string& path) {
    return std::runtime_error(call + " failed for \"" + path + "\" with error " +
                              std::to_string(GetLastError()));
}

std::runtime_error failure(const std::string& call, const std::wstring& path) {
    return failure(call, utf8(path));
}

std::string temp_folder() {
    char buffer[MAX_PATH];
    const DWORD length = GetTempPathA(MAX_PATH, buffer);
    if (length == 0 || length > MAX_PATH) {
        throw failure("GetTempPathA", "");
    }
    return std::string(buffer, length);
}

std::string random_name() {
    std::random_device source;
    std::uniform_int_distribution<unsigned long> digits(0, 0xFFFFFFFFul);
    return "stubra-platform-test-" + std::to_string(digits(source));
}

std::wstring from_ansi_code_page(const std::string& text) {
    const int length = static_cast<int>(text.size());
    const int size = MultiByteToWideChar(CP_ACP, 0, text.data(), length, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    if (size == 0 ||
        MultiByteToWideChar(CP_ACP, 0, text.data(), length, wide.data(), size) != size) {
        throw failure("MultiByteToWideChar", text);
    }
    return wide;
}

// The search calls of either width, chosen by the pattern's.
HANDLE find_first(const std::string& pattern, WIN32_FIND_DATAA& data) {
    return FindFirstFileA(pattern.c_str(), &data);
}

HANDLE find_first(const std::wstring& pattern, WIN32_FIND_DATAW& data) {
    return FindFirstFileW(pattern.c_str(), &data);
}

bool find_next(HANDLE search, WIN32_FIND_DATAA& data) {
    return FindNextFileA(search, &data) != FALSE;
}

bool find_next(HANDLE search, WIN32_FIND_DATAW& data) {
    return FindNextFileW(search, &data) != FALSE;
}

// The entries of a folder (given with its trailing backslash) and their
// attributes, without "." and ".."; none when it cannot be listed.
template <typename Text, typename Data>
std::vector<std::pair<Text, DWORD>> entries_of(const Text& folder, Data data) {
    std::vector<std::pair<Text, DWORD>> entries;
    const platform::find_handle search(find_first(folder + Text(1, '*'), data));
    if (!search.is_valid()) {
        return entries;
    }
    do {
        const Text name = data.cFileName;
        if (name != Text(1, '.') && name != Text(2, '.')) {
            entries.emplace_back(name, data.dwFileAttributes);
        }
    } while (find_next(search.get(), data));
    return entries;
}

// Clean-up after a test: what cannot be removed is left behind rather than
// turned into a second failure of a test that may already have failed. The
// wide calls reach every name, whatever the ANSI code page spells.
void remove_tree(const std::wstring& folder) {
    const std::wstring prefix = folder + L"\\";
    for (const auto& [name, attributes] : entries_of(prefix, WIN32_FIND_DATAW{})) {
        const std::wstring path = prefix + name;
        const bool is_folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        const bool is_link = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        if (is_folder && !is_link) {
            remove_tree(path);
        } else if (is_folder) {
            RemoveDirectoryW(path.c_str());
        } else {
            SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            DeleteFileW(path.c_str());
        }
    }
    RemoveDirectoryW(folder.c_str());
}

void write_content(HANDLE file, const std::string& content, const std::string& path) {
    DWORD written = 0;
    if (!WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr) ||
        written != content.size()) {
        throw failure("WriteFile", path);
    }
}

std::string read_content(HANDLE file, const std::string& path) {
    std::string content;
    char buffer[4096];
    DWORD count = 0;
    do {
        if (!ReadFile(file, buffer, sizeof buffer, &count, nullptr)) {
            throw failure("ReadFile", path);
        }
        content.append(buffer, count);
    } while (count > 0);
    return content;
}

}  // namespace

const std::wstring unicode_name =
    L"\x0417\x0430\x0433\x0440\x0443\x0437\x043A\x0438 \x4E0B\x8F7D \xD83D\xDE00";
const std::string unicode_name_in_utf8 =
    "\xD0\x97\xD0\xB0\xD0\xB3\xD1\x80\xD1\x83\xD0\xB7\xD0\xBA\xD0\xB8 \xE4\xB8\x8B\xE8\xBD\xBD "
    "\xF0\x9F\x98\x80";

scratch_folder::scratch_folder() {
    const std::string base = temp_folder();
    for (int attempt = 0; attempt < 10; ++attempt) {
        const std::string candidate = base + random_name();
        std::wstring wide_candidate = from_ansi_code_page(candidate);
        if (CreateDirectoryA(candidate.c_str(), nullptr)) {
            path_ = candidate;
            wide_path_ = std::move(wide_candidate);
            return;
        }
        if (GetLastError() != ERROR_ALREADY_EXISTS) {
            throw failure("CreateDirectoryA", candidate);
        }
    }
    throw std::runtime_error("no free scratch folder name under " + base);
}

scratch_folder::~scratch_folder() {
    remove_tree(wide_path_);
}

std::string current_folder() {
    char buffer[MAX_PATH * 4];
    const DWORD length = GetCurrentDirectoryA(sizeof buffer, buffer);
    return length > 0 && length < sizeof buffer ? std::string(buffer, length) : std::string();
}

current_folder_change::current_folder_change(const std::string& folder)
    : previous_(current_folder()) {
    EXPECT_TRUE(SetCurrentDirectoryA(folder.c_str())) << folder << " error " << GetLastError();
}

current_folder_change::current_folder_change(const std::wstring& folder)
    : previous_(current_folder()) {
    EXPECT_TRUE(SetCurrentDirectoryW(folder.c_str()))
        << utf8(folder) << " error " << GetLastError();
}

current_folder_change::~current_folder_change() {
    SetCurrentDirectoryA(previous_.c_str());
}

void write_file(const std::string& path, const std::string& content) {
    const platform::kernel_handle file(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr,
                                                   CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.is_valid()) {
        throw failure("CreateFileA", path);
    }
    write_content(file.get(), content, path);
}

void write_file(const std::wstring& path, const std::string& content) {
    const platform::kernel_handle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr,
                                                   CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.is_valid()) {
        throw failure("CreateFileW", path);
    }
    write_content(file.get(), content, utf8(path));
}

std::string read_file(const std::string& path) {
    const platform::kernel_handle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ,
                                                   nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                                   nullptr));
    if (!file.is_valid()) {
        throw failure("CreateFileA", path);
    }
    return read_content(file.get(), path);
}

std::string read_file(const std::wstring& path) {
    const platform::kernel_handle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ,
                                                   nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                                   nullptr));
    if (!file.is_valid()) {
        throw failure("CreateFileW", path);
    }
    return read_content(file.get(), utf8(path));
}

bool exists(const std::string& path) {
    WIN32_FIND_DATAA data;
    return platform::find_handle(FindFirstFileA(path.c_str(), &data)).is_valid();
}

std::vector<std::string> folder_entries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : entries_of(folder, WIN32_FIND_DATAA{})) {
        names.push_back(entry.first);
    }
    // std::string compares its characters as unsigned bytes.
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> folder_entries(const std::wstring& folder) {
    std::vector<std::string> names;
    for (const auto& entry : entries_of(folder, WIN32_FIND_DATAW{})) {
        names.push_back(utf8(entry.first));
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string utf8(const std::wstring& text) {
    if (text.empty()) {
        return std::string();
    }
    const int length = static_cast<int>(text.size());
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(size), '\0');
    if (size == 0 || WideCharToMultiByte(CP_UTF8, 0, text.data(), length, narrow.data(), size,
                                         nullptr, nullptr) != size) {
        throw std::runtime_error("WideCharToMultiByte failed with error " +
                                 std::to_string(GetLastError()));
    }
    return narrow;
}

std::string unique_name(const char* what) {
    return std::string("stubra-test-") + what + "-" +
           std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
}

std::string posix_form(std::string path) {
    for (char& c : path) {
        c = c == '\\' ? '/' : c;
    }
    return path;
}

}  // namespace test_support
