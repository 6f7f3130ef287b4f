// Folders and the entries in them: creating and removing folders, the current
// folder, the temporary folder, short names, deleting files and their
// read-only attribute. The calls of both widths share their work once their
// paths are in the file system's form.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/posix/delete_sharing.hpp"
#include "platform/posix/failure_switch.hpp"
#include "platform/posix/file_modes.hpp"
#include "platform/posix/files.hpp"
#include "platform/posix/folders.hpp"
#include "platform/posix/kept_security.hpp"
#include "platform/posix/last_error.hpp"
#include "platform/posix/paths.hpp"
#include "platform/posix/switches.hpp"

namespace win32_posix {

namespace {

// A work folder must be accessible to its owner only, as the per-user
// temporary folder of Windows is.
constexpr mode_t new_folder_mode = 0700;

bool is_current_folder(const struct stat& folder) {
    struct stat current {};
    return ::stat(".", &current) == 0 && current.st_dev == folder.st_dev &&
           current.st_ino == folder.st_ino;
}

bool names_a_file(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && !S_ISDIR(status.st_mode);
}

// A link to a folder is removed as the link, as Windows removes a directory
// link; its target is never touched. A link whose target is gone is removed
// too: it may have pointed at a folder removed a moment ago. Only a link to a
// file is refused.
BOOL remove_folder_link(const std::string& path) {
    if (names_a_file(path)) {
        return fail(ERROR_DIRECTORY, FALSE);
    }
    if (::unlink(path.c_str()) != 0) {
        return fail(path_error(path, errno), FALSE);
    }
    return TRUE;
}

DWORD remove_folder_error(const std::string& path, int error) {
    return error == ENOTEMPTY || error == EEXIST ? ERROR_DIR_NOT_EMPTY : path_error(path, error);
}

// The current folder; empty, with the last error set, when the system cannot
// say.
std::string current_folder() {
    const std::unique_ptr<char, decltype(&std::free)> path(::getcwd(nullptr, 0), &std::free);
    return path == nullptr ? fail_from_errno(std::string()) : std::string(path.get());
}

// TMPDIR, else /tmp, with a trailing slash.
std::string temp_folder() {
    const char* tmpdir = std::getenv("TMPDIR");
    std::string path = tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : "/tmp";
    if (path.back() != '/') {
        path += '/';
    }
    return path;
}

// The short names WIN32_POSIX_SHORT_NAMES gives, by the path of their entry.
std::map<std::string, std::string> short_names() {
    std::map<std::string, std::string> names;
    const char* configured = std::getenv(switches::short_names);
    const std::string list = configured == nullptr ? std::string() : std::string(configured);
    std::size_t start = 0;
    while (start < list.size()) {
        const std::size_t end = std::min(list.find('|', start), list.size());
        const std::string entry = list.substr(start, end - start);
        const std::size_t equals = entry.rfind('=');
        if (equals != std::string::npos) {
            names[without_trailing_slashes(entry.substr(0, equals))] = entry.substr(equals + 1);
        }
        start = end + 1;
    }
    return names;
}

// The path with each component whose entry has a short name replaced by it.
std::string short_form(const std::string& path) {
    const std::map<std::string, std::string> names = short_names();
    std::string result;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        const auto name = names.find(path.substr(0, end));
        result += name != names.end() ? name->second : path.substr(start, end - start);
        if (end == path.size()) {
            return result;
        }
        result += '/';
        start = end + 1;
    }
}

enum class replacement { none, link, folder };

[[noreturn]] void unreadable_replacement(const std::string& setting) {
    std::fprintf(stderr, "%s: cannot read \"%s\"\n", switches::replaced_folder, setting.c_str());
    std::abort();
}

// What WIN32_POSIX_REPLACE_FOLDER puts in the place of the folder at path
// around this call.
replacement replacement_at(const char* call, const std::string& path) {
    const char* value = std::getenv(switches::replaced_folder);
    if (value == nullptr) {
        return replacement::none;
    }
    const std::string setting(value);
    const std::size_t at = setting.find('@');
    const std::size_t equals = setting.find('=', at == std::string::npos ? 0 : at);
    const std::string kind = equals == std::string::npos ? "" : setting.substr(equals + 1);
    if (at == std::string::npos || equals == std::string::npos ||
        (kind != "link" && kind != "folder")) {
        unreadable_replacement(setting);
    }
    const std::string name = path.substr(path.find_last_of('/') + 1);
    if (setting.substr(0, at) != call || setting.substr(at + 1, equals - at - 1) != name) {
        return replacement::none;
    }
    return kind == "link" ? replacement::link : replacement::folder;
}

// As another program would: the folder moves aside to "<path>.replaced", and
// in its place comes a link to a new folder "<path>.target" or a new folder.
// A step that fails ends the process, as the test that asked for it cannot go
// on.
void replace_folder(const std::string& path, replacement kind) {
    const std::string target = path + ".target";
    const bool replaced =
        ::rename(path.c_str(), (path + ".replaced").c_str()) == 0 &&
        (kind == replacement::link
             ? ::mkdir(target.c_str(), 0755) == 0 && ::symlink(target.c_str(), path.c_str()) == 0
             : ::mkdir(path.c_str(), 0755) == 0);
    if (!replaced) {
        std::perror(switches::replaced_folder);
        std::abort();
    }
}

void replace_if_asked(const char* call, const std::string& path) {
    const replacement kind = replacement_at(call, path);
    if (kind != replacement::none) {
        replace_folder(path, kind);
    }
}

// The calls of both widths, on a path in the file system's form.

BOOL create_folder(const std::string& path, const SECURITY_ATTRIBUTES* attributes) {
    if (has_invalid_name_characters(path)) {
        return fail(ERROR_INVALID_NAME, FALSE);
    }
    if (::mkdir(path.c_str(), new_folder_mode) != 0) {
        return fail(errno == ENOENT ? ERROR_PATH_NOT_FOUND : error_from_errno(errno), FALSE);
    }
    if (!keep_folder_security(path, attributes)) {
        // A folder without the security asked for is no folder made.
        const DWORD error = GetLastError();
        ::rmdir(path.c_str());
        return fail(error, FALSE);
    }
    return TRUE;
}

// The current folder of this process cannot be removed, as on Windows.
BOOL remove_folder(const std::string& path) {
    struct stat entry {};
    if (::lstat(path.c_str(), &entry) != 0) {
        return fail(path_error(path, errno), FALSE);
    }
    if (is_held_against_delete(entry)) {
        return fail(ERROR_SHARING_VIOLATION, FALSE);
    }
    if (S_ISLNK(entry.st_mode)) {
        return remove_folder_link(path);
    }
    if (!S_ISDIR(entry.st_mode)) {
        return fail(ERROR_DIRECTORY, FALSE);
    }
    if (is_current_folder(entry)) {
        return fail(ERROR_SHARING_VIOLATION, FALSE);
    }
    if (::rmdir(path.c_str()) != 0) {
        return fail(remove_folder_error(path, errno), FALSE);
    }
    return TRUE;
}

BOOL enter_folder(const std::string& path) {
    if (::chdir(path.c_str()) != 0) {
        const int error = errno;
        return fail(names_a_file(path) ? ERROR_DIRECTORY : path_error(path, error), FALSE);
    }
    return TRUE;
}

// A folder, and a file without write permission, refuse with
// ERROR_ACCESS_DENIED; a symbolic link is removed as the link.
BOOL delete_file(const std::string& path) {
    struct stat entry {};
    if (::lstat(path.c_str(), &entry) != 0) {
        return fail(path_error(path, errno), FALSE);
    }
    if (S_ISDIR(entry.st_mode) || (!S_ISLNK(entry.st_mode) && is_read_only(entry.st_mode))) {
        return fail(ERROR_ACCESS_DENIED, FALSE);
    }
    if (is_held_against_delete(entry)) {
        return fail(ERROR_SHARING_VIOLATION, FALSE);
    }
    if (::unlink(path.c_str()) != 0) {
        return fail(path_error(path, errno), FALSE);
    }
    return TRUE;
}

// FILE_ATTRIBUTE_READONLY clears every write bit; any attributes without it
// give the owner the write bit back. Other attributes have no POSIX meaning.
BOOL set_attributes(const std::string& path, DWORD attributes) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        return fail(path_error(path, errno), FALSE);
    }
    const mode_t permissions = status.st_mode & 07777;
    const mode_t changed = (attributes & FILE_ATTRIBUTE_READONLY) != 0
                               ? permissions & ~mode_t{S_IWUSR | S_IWGRP | S_IWOTH}
                               : permissions | S_IWUSR;
    if (::chmod(path.c_str(), changed) != 0) {
        return fail(path_error(path, errno), FALSE);
    }
    return TRUE;
}

DWORD attributes_at(const std::string& path) {
    struct stat entry {};
    if (::lstat(path.c_str(), &entry) != 0) {
        return fail(path_error(path, errno), INVALID_FILE_ATTRIBUTES);
    }
    return attributes_of(path, entry);
}

}  // namespace

}  // namespace win32_posix

BOOL WINAPI CreateDirectoryA(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES lpSecurityAttributes) {
    using namespace win32_posix;
    const std::string path = without_trailing_slashes(to_posix_path(lpPathName));
    if (!create_folder(path, lpSecurityAttributes)) {
        return FALSE;
    }
    replace_if_asked("CreateDirectoryA", path);
    return TRUE;
}

BOOL WINAPI CreateDirectoryW(LPCWSTR lpPathName, LPSECURITY_ATTRIBUTES lpSecurityAttributes) {
    using namespace win32_posix;
    return create_folder(without_trailing_slashes(to_posix_path(lpPathName)), lpSecurityAttributes);
}

BOOL WINAPI RemoveDirectoryA(LPCSTR lpPathName) {
    using namespace win32_posix;
    if (const std::optional<DWORD> error = injected_failure("RemoveDirectoryA", lpPathName)) {
        return fail(*error, FALSE);
    }
    return remove_folder(without_trailing_slashes(to_posix_path(lpPathName)));
}

BOOL WINAPI RemoveDirectoryW(LPCWSTR lpPathName) {
    using namespace win32_posix;
    return remove_folder(without_trailing_slashes(to_posix_path(lpPathName)));
}

BOOL WINAPI SetCurrentDirectoryA(LPCSTR lpPathName) {
    using namespace win32_posix;
    const std::string path = without_trailing_slashes(to_posix_path(lpPathName));
    replace_if_asked("SetCurrentDirectoryA", path);
    return enter_folder(path);
}

BOOL WINAPI SetCurrentDirectoryW(LPCWSTR lpPathName) {
    using namespace win32_posix;
    return enter_folder(without_trailing_slashes(to_posix_path(lpPathName)));
}

DWORD WINAPI GetCurrentDirectoryA(DWORD nBufferLength, LPSTR lpBuffer) {
    using namespace win32_posix;
    const std::string path = current_folder();
    return path.empty() ? 0 : copy_to_buffer(to_windows_path(path), lpBuffer, nBufferLength);
}

DWORD WINAPI GetCurrentDirectoryW(DWORD nBufferLength, LPWSTR lpBuffer) {
    using namespace win32_posix;
    const std::string path = current_folder();
    return path.empty() ? 0 : copy_to_buffer(to_wide_windows_path(path), lpBuffer, nBufferLength);
}

DWORD WINAPI GetTempPathA(DWORD nBufferLength, LPSTR lpBuffer) {
    using namespace win32_posix;
    return copy_to_buffer(to_windows_path(temp_folder()), lpBuffer, nBufferLength);
}

DWORD WINAPI GetTempPathW(DWORD nBufferLength, LPWSTR lpBuffer) {
    using namespace win32_posix;
    return copy_to_buffer(to_wide_windows_path(temp_folder()), lpBuffer, nBufferLength);
}

DWORD WINAPI GetShortPathNameW(LPCWSTR lpszLongPath, LPWSTR lpszShortPath, DWORD cchBuffer) {
    using namespace win32_posix;
    if (lpszLongPath == nullptr) {
        return fail(ERROR_INVALID_PARAMETER, DWORD{0});
    }
    const std::string path = to_posix_path(lpszLongPath);
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        return fail(path_error(path, errno), DWORD{0});
    }
    return copy_to_buffer(to_wide_windows_path(short_form(path)), lpszShortPath, cchBuffer);
}

BOOL WINAPI DeleteFileA(LPCSTR lpFileName) {
    using namespace win32_posix;
    if (const std::optional<DWORD> error = injected_failure("DeleteFileA", lpFileName)) {
        return fail(*error, FALSE);
    }
    return delete_file(to_posix_path(lpFileName));
}

BOOL WINAPI DeleteFileW(LPCWSTR lpFileName) {
    using namespace win32_posix;
    return delete_file(to_posix_path(lpFileName));
}

BOOL WINAPI SetFileAttributesA(LPCSTR lpFileName, DWORD dwFileAttributes) {
    using namespace win32_posix;
    return set_attributes(to_posix_path(lpFileName), dwFileAttributes);
}

BOOL WINAPI SetFileAttributesW(LPCWSTR lpFileName, DWORD dwFileAttributes) {
    using namespace win32_posix;
    return set_attributes(to_posix_path(lpFileName), dwFileAttributes);
}

DWORD WINAPI GetFileAttributesA(LPCSTR lpFileName) {
    using namespace win32_posix;
    return attributes_at(to_posix_path(lpFileName));
}

DWORD WINAPI GetFileAttributesW(LPCWSTR lpFileName) {
    using namespace win32_posix;
    return attributes_at(to_posix_path(lpFileName));
}
