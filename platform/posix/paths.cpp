#include "platform/posix/paths.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <utility>

#include "platform/posix/code_pages.hpp"
#include "platform/posix/converted_text.hpp"
#include "platform/posix/last_error.hpp"

namespace win32_posix {

namespace {

// Whether narrow paths are to be converted: under a known ANSI code page
// other than UTF-8.
bool converts_narrow_paths() {
    const UINT ansi = GetACP();
    return ansi != CP_UTF8 && ansi != CP_ACP;
}

std::string with_separator(std::string path, char from, char to) {
    std::replace(path.begin(), path.end(), from, to);
    return path;
}

template <typename Char>
DWORD copy_text_to_buffer(const std::basic_string<Char>& text, Char* buffer, DWORD size) {
    const auto length = static_cast<DWORD>(text.size());
    if (buffer == nullptr || length >= size) {
        return length + 1;
    }
    std::char_traits<Char>::copy(buffer, text.c_str(), text.size() + 1);
    return length;
}

}  // namespace

std::string to_posix_path(const char* windows_path) {
    const std::string path = windows_path == nullptr ? std::string() : std::string(windows_path);
    return with_separator(converts_narrow_paths() ? narrowed(CP_UTF8, widened(CP_ACP, path)) : path,
                          '\\', '/');
}

std::string to_posix_path(const WCHAR* windows_path) {
    const std::wstring path = windows_path == nullptr ? std::wstring() : std::wstring(windows_path);
    return with_separator(narrowed(CP_UTF8, path), '\\', '/');
}

std::string to_windows_path(std::string posix_path) {
    const std::string path = with_separator(std::move(posix_path), '/', '\\');
    return converts_narrow_paths() ? narrowed(CP_ACP, widened(CP_UTF8, path)) : path;
}

std::wstring to_wide_windows_path(std::string posix_path) {
    return widened(CP_UTF8, with_separator(std::move(posix_path), '/', '\\'));
}

bool has_invalid_name_characters(const std::string& posix_path) {
    return posix_path.find_first_of("\"*<>?|") != std::string::npos;
}

std::string without_trailing_slashes(std::string posix_path) {
    while (posix_path.size() > 1 && posix_path.back() == '/') {
        posix_path.pop_back();
    }
    return posix_path;
}

std::string parent_of(const std::string& posix_path) {
    const std::string path = without_trailing_slashes(posix_path);
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

DWORD missing_path_error(const std::string& posix_path) {
    if (posix_path.empty()) {
        return ERROR_PATH_NOT_FOUND;
    }
    struct stat status {};
    const bool folder_exists =
        ::stat(parent_of(posix_path).c_str(), &status) == 0 && S_ISDIR(status.st_mode);
    return folder_exists ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
}

DWORD path_error(const std::string& posix_path, int error) {
    return error == ENOENT ? missing_path_error(posix_path) : error_from_errno(error);
}

DWORD copy_to_buffer(const std::string& text, LPSTR buffer, DWORD size) {
    return copy_text_to_buffer(text, buffer, size);
}

DWORD copy_to_buffer(const std::wstring& text, LPWSTR buffer, DWORD size) {
    return copy_text_to_buffer(text, buffer, size);
}

}  // namespace win32_posix
