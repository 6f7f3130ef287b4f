// The one door to the platform. System code includes this header and calls the
// Win32 API through it, exactly as on Windows. On Windows it is the SDK itself,
// trimmed and aimed at Windows 7 by the definitions the platform target gives
// every user (platform/CMakeLists.txt); everywhere else it is our POSIX
// implementation of the subset the system uses, one declaration header per
// area, each beside the file that implements it.
//
// Wide text is UTF-16 on both targets. WCHAR is wchar_t, LPWSTR and LPCWSTR are
// wchar_t* and const wchar_t*, and the system keeps wide text in std::wstring.
// On Windows wchar_t is 16 bits wide; on the native build it is 32 bits wide,
// but each element still holds exactly one UTF-16 code unit (0 to 0xFFFF).
// So on both targets:
// - a character outside the Basic Multilingual Plane is two elements, a
//   surrogate pair, and every wide length counts UTF-16 units;
// - a wide literal must spell such a character as its surrogate pair
//   (L"\xD83D\xDE00", not L"\U0001F600", which the native compiler makes one
//   element) or obtain it from a conversion (MultiByteToWideChar);
// - the C library's own wide functions that interpret characters (wcrtomb,
//   towupper, ...) read UTF-32 on the native build and must not be given
//   system wide text; copying, comparing and measuring it is fine.
//
// COM's error class comes through a door of its own, platform/com_error.hpp,
// for the one place that catches it.
//
// The C runtime's bounded printf functions come through this door too, with
// their Windows meaning: _vsnprintf and _vsnwprintf give the length written, or
// a negative result when the text does not fit in the count given; in a wide
// format %s takes a wide string, %hs a narrow one and %ls a wide one. (glibc's
// vsnprintf gives the length needed instead, and reads a wide format's %s as a
// narrow string.)
#pragma once

#if defined(_WIN32)
#include <windows.h>
// shellapi.h and aclapi.h build on windows.h.
#include <aclapi.h>
#include <shellapi.h>
// _vsnprintf and _vsnwprintf.
#include <stdio.h>
#else
#include "platform/posix/types.hpp"
// Each area builds on the types alone. The index from each call to its area:
// above each area, the calls it declares.
// OpenProcessToken GetTokenInformation
#include "platform/posix/access_tokens.hpp"
// GetACP GetCPInfo MultiByteToWideChar WideCharToMultiByte
#include "platform/posix/code_pages.hpp"
// GetConsoleOutputCP SetConsoleOutputCP
#include "platform/posix/console.hpp"
// MessageBoxA
#include "platform/posix/dialogs.hpp"
// WinMain (called by main)
#include "platform/posix/entry.hpp"
// GetEnvironmentVariableA GetEnvironmentVariableW SetEnvironmentVariableA SetEnvironmentVariableW
// ExpandEnvironmentStringsW
#include "platform/posix/environment_strings.hpp"
// GetLastError SetLastError FormatMessageA LocalFree
#include "platform/posix/errors.hpp"
// CopyFileA MoveFileExA
#include "platform/posix/file_copies.hpp"
// GetFileInformationByHandle CreateHardLinkA
#include "platform/posix/file_information.hpp"
// CreateFileA CreateFileW ReadFile WriteFile SetFilePointer GetFileSize SetEndOfFile
#include "platform/posix/files.hpp"
// FindFirstFileA FindFirstFileW FindNextFileA FindNextFileW FindClose
#include "platform/posix/folder_search.hpp"
// CreateDirectoryA CreateDirectoryW RemoveDirectoryA RemoveDirectoryW SetCurrentDirectoryA
// SetCurrentDirectoryW GetCurrentDirectoryA GetCurrentDirectoryW GetTempPathA GetTempPathW
// GetShortPathNameW DeleteFileA DeleteFileW SetFileAttributesA SetFileAttributesW
// GetFileAttributesA GetFileAttributesW
#include "platform/posix/folders.hpp"
// CloseHandle WaitForSingleObject
#include "platform/posix/handles.hpp"
// GetLocalTime
#include "platform/posix/local_time.hpp"
// GetModuleHandleA GetProcAddress (IsWow64Process) GetModuleFileNameA GetModuleFileNameW
#include "platform/posix/modules.hpp"
// GetOverlappedResult, and WriteFile with an OVERLAPPED
#include "platform/posix/overlapped_io.hpp"
// ShellExecuteExA GetExitCodeProcess GetCurrentProcess GetCommandLineA GetCommandLineW
#include "platform/posix/processes.hpp"
// RegOpenKeyExW RegCreateKeyExW RegQueryValueExW RegSetValueExW RegDeleteKeyW RegCloseKey
#include "platform/posix/registry.hpp"
// CreateWellKnownSid IsValidSid GetLengthSid EqualSid InitializeAcl AddAccessAllowedAceEx
// GetAclInformation GetAce InitializeSecurityDescriptor SetSecurityDescriptorDacl
// GetSecurityDescriptorDacl SetSecurityDescriptorControl GetSecurityDescriptorControl
// GetSecurityInfo
#include "platform/posix/security.hpp"
// InitializeCriticalSection DeleteCriticalSection EnterCriticalSection LeaveCriticalSection
// CreateMutexA OpenMutexA ReleaseMutex CreateEventA Sleep
#include "platform/posix/synchronization.hpp"
// GetVersionExA
#include "platform/posix/system_info.hpp"
// _vsnprintf _vsnwprintf
#include "platform/posix/text_format.hpp"
#endif
