// Folders and the entries in them: creating, removing and entering folders,
// deleting files, attributes, the current and the temporary folder, short
// names; narrow, and wide for paths the ANSI code page cannot spell.
//
// The temporary folder is TMPDIR, else /tmp, with a trailing separator.
//
// Short names: the file system keeps no 8.3 names, so GetShortPathNameW gives
// the path it is given (once it finds the entry there), unless the
// environment variable WIN32_POSIX_SHORT_NAMES plays a volume that keeps them:
// entries separated by "|", each the POSIX path of an entry, "=" and the short
// name the volume keeps for it (the path ends before the last "="), as in
// "/home/ada/Application Data=APPLIC~1|/home/ada/Application Data/My
// Programs=MYPROG~1". Each component of the path whose entry is listed is
// replaced by its short name; paths are compared byte by byte, in UTF-8. For
// the short form to name anything, the short name must be a second name of
// the entry in the same folder: a link to it, or its real name with the
// listed one a link to it.
//
// A file or folder that a handle of this process holds open without
// FILE_SHARE_DELETE is neither deleted nor removed: ERROR_SHARING_VIOLATION,
// as on Windows (delete_sharing.hpp). Another program's lock is not seen; for
// tests of what a caller does then, the environment variable WIN32_POSIX_FAIL
// (failure_switch.hpp) naming "DeleteFileA" or "RemoveDirectoryA" makes the
// call fail before it touches anything, with ERROR_ACCESS_DENIED or the error
// its entry names, on every path or on the paths whose last component its
// entry names, as many times as it says.
//
// CreateDirectoryA and CreateDirectoryW make the folder accessible to its
// owner only, and keep the owner and access list of a descriptor given them
// for GetSecurityInfo (security.hpp); where the file system cannot keep them,
// the folder is not made.
//
// WIN32_POSIX_REPLACE_FOLDER plays another program that replaces a folder
// between two calls. Its value is "CALL@NAME=KIND": after CreateDirectoryA
// has made a folder whose last component is NAME, or before
// SetCurrentDirectoryA enters one, the folder is renamed to "<path>.replaced"
// and in its place comes a symbolic link to a new folder "<path>.target"
// (KIND "link") or a new plain folder with the user's default access (KIND
// "folder"), with no kept security. A value that cannot be read ends the
// process with a message on standard error.
#pragma once

#include "platform/posix/types.hpp"

BOOL WINAPI CreateDirectoryA(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES lpSecurityAttributes);
BOOL WINAPI RemoveDirectoryA(LPCSTR lpPathName);
BOOL WINAPI SetCurrentDirectoryA(LPCSTR lpPathName);
DWORD WINAPI GetCurrentDirectoryA(DWORD nBufferLength, LPSTR lpBuffer);
DWORD WINAPI GetTempPathA(DWORD nBufferLength, LPSTR lpBuffer);
DWORD WINAPI GetTempPathW(DWORD nBufferLength, LPWSTR lpBuffer);
DWORD WINAPI GetShortPathNameW(LPCWSTR lpszLongPath, LPWSTR lpszShortPath, DWORD cchBuffer);
BOOL WINAPI DeleteFileA(LPCSTR lpFileName);
BOOL WINAPI SetFileAttributesA(LPCSTR lpFileName, DWORD dwFileAttributes);
// The attributes a search (folder_search.hpp) reports for the entry at the
// path, a link as a reparse point, not followed; INVALID_FILE_ATTRIBUTES when
// there is none.
DWORD WINAPI GetFileAttributesA(LPCSTR lpFileName);

// The wide forms of the calls above: the same, with paths in UTF-16
// (paths.hpp), except that WIN32_POSIX_FAIL makes none of them fail.
// GetCurrentDirectoryW reads a path on disk that is not valid UTF-8 with
// U+FFFD in place of each stray byte.
BOOL WINAPI CreateDirectoryW(LPCWSTR lpPathName, LPSECURITY_ATTRIBUTES lpSecurityAttributes);
BOOL WINAPI RemoveDirectoryW(LPCWSTR lpPathName);
BOOL WINAPI SetCurrentDirectoryW(LPCWSTR lpPathName);
DWORD WINAPI GetCurrentDirectoryW(DWORD nBufferLength, LPWSTR lpBuffer);
BOOL WINAPI DeleteFileW(LPCWSTR lpFileName);
BOOL WINAPI SetFileAttributesW(LPCWSTR lpFileName, DWORD dwFileAttributes);
DWORD WINAPI GetFileAttributesW(LPCWSTR lpFileName);
