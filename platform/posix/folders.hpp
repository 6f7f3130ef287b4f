// Folders and the entries in them: creating, removing and entering folders,
// deleting files, attributes, the current and the temporary folder.
//
// Share modes are not enforced (files.hpp): a file or folder that a handle
// holds open without FILE_SHARE_DELETE is deleted all the same, where Windows
// refuses with ERROR_SHARING_VIOLATION. For tests of what a caller does then,
// the environment variable WIN32_POSIX_FAIL (failure_switch.hpp) naming
// "DeleteFileA" or "RemoveDirectoryA" makes the call fail before it touches
// anything, with ERROR_ACCESS_DENIED or the error its entry names, on every
// path or on the paths whose last component its entry names, as many times
// as it says.
#pragma once

#include "platform/posix/types.hpp"

BOOL WINAPI CreateDirectoryA(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES lpSecurityAttributes);
BOOL WINAPI RemoveDirectoryA(LPCSTR lpPathName);
BOOL WINAPI SetCurrentDirectoryA(LPCSTR lpPathName);
DWORD WINAPI GetCurrentDirectoryA(DWORD nBufferLength, LPSTR lpBuffer);
DWORD WINAPI GetTempPathA(DWORD nBufferLength, LPSTR lpBuffer);
BOOL WINAPI DeleteFileA(LPCSTR lpFileName);
BOOL WINAPI SetFileAttributesA(LPCSTR lpFileName, DWORD dwFileAttributes);
