// Windows path syntax on POSIX: both separators are accepted on input; paths
// handed back to callers use backslashes.
//
// The file system keeps its names in UTF-8. Narrow paths are text in the ANSI
// code page (CP_ACP), as on Windows: under UTF-8 their bytes are the file
// system's own and pass unchanged (and so under a code page the layer does not
// know); under any other code page a narrow path is read in that code page,
// and a name handed back that the code page cannot spell comes with its
// default character '?' in place of each character it lacks. Wide paths are
// UTF-16.
#pragma once

#include <string>

#include "platform/posix/types.hpp"

namespace win32_posix {

// The narrow path in the file system's form: read in the ANSI code page, every
// backslash turned into a slash.
std::string to_posix_path(const char* windows_path);

// The same for a wide path.
std::string to_posix_path(const WCHAR* windows_path);

// The path as the narrow calls hand it back: every slash turned into a
// backslash, in the ANSI code page. A name is a path of one component.
std::string to_windows_path(std::string posix_path);

// The same as the wide calls hand it back.
std::wstring to_wide_windows_path(std::string posix_path);

// Whether the path holds a character that Windows refuses in every name
// ("*<>?|), among them the default character of a name the ANSI code page
// cannot spell. The calls that make entries refuse such a path with
// ERROR_INVALID_NAME, so that no such name is ever made.
bool has_invalid_name_characters(const std::string& posix_path);

// The path without trailing slashes, except for the root "/" itself.
std::string without_trailing_slashes(std::string posix_path);

// The folder part of a POSIX path: "." for a bare name, "/" for an entry of
// the root.
std::string parent_of(const std::string& posix_path);

// Why a path that is not there cannot be used: ERROR_FILE_NOT_FOUND when its
// folder exists, ERROR_PATH_NOT_FOUND when the folder does not (or the path is
// empty).
DWORD missing_path_error(const std::string& posix_path);

// The last error for errno after a call on posix_path failed: ENOENT is
// refined by missing_path_error, everything else goes through the errno table.
DWORD path_error(const std::string& posix_path, int error);

// Windows' rule for returning a path into a caller's buffer of size
// characters: when the text and its terminator fit, it is copied and its
// length returned; otherwise the buffer is left alone and the size it would
// need, terminator included, is returned.
DWORD copy_to_buffer(const std::string& text, LPSTR buffer, DWORD size);
DWORD copy_to_buffer(const std::wstring& text, LPWSTR buffer, DWORD size);

}  // namespace win32_posix
