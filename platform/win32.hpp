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
// The C runtime's bounded printf functions come through this door too, with
// their Windows meaning: _vsnprintf and _vsnwprintf give the length written, or
// a negative result when the text does not fit in the count given; in a wide
// format %s takes a wide string, %hs a narrow one and %ls a wide one. (glibc's
// vsnprintf gives the length needed instead, and reads a wide format's %s as a
// narrow string.)
//
// PLATFORM_HAS_COM_ERROR is 1 where the platform has COM and its error class
// _com_error (Windows), 0 where it has neither.
#pragma once

#if defined(_WIN32)
#include <windows.h>
// shellapi.h builds on windows.h.
#include <shellapi.h>
// _vsnprintf and _vsnwprintf.
#include <stdio.h>
// _com_error, the COM support library's error class.
#include <comdef.h>
#define PLATFORM_HAS_COM_ERROR 1
#else
#include "platform/posix/types.hpp"
// Each area builds on the types alone.
#include "platform/posix/access_tokens.hpp"
#include "platform/posix/code_pages.hpp"
#include "platform/posix/console.hpp"
#include "platform/posix/dialogs.hpp"
#include "platform/posix/entry.hpp"
#include "platform/posix/environment.hpp"
#include "platform/posix/environment_strings.hpp"
#include "platform/posix/errors.hpp"
#include "platform/posix/file_copies.hpp"
#include "platform/posix/file_end.hpp"
#include "platform/posix/file_information.hpp"
#include "platform/posix/files.hpp"
#include "platform/posix/folder_search.hpp"
#include "platform/posix/folders.hpp"
#include "platform/posix/handles.hpp"
#include "platform/posix/local_time.hpp"
#include "platform/posix/modules.hpp"
#include "platform/posix/overlapped_io.hpp"
#include "platform/posix/processes.hpp"
#include "platform/posix/registry.hpp"
#include "platform/posix/security.hpp"
#include "platform/posix/synchronization.hpp"
#include "platform/posix/system_info.hpp"
#include "platform/posix/text_format.hpp"
#define PLATFORM_HAS_COM_ERROR 0
#endif
