// The process environment: variables set and removed, narrow and wide, and
// read, and references to them expanded in wide text. Names are found as
// Windows finds them, ASCII letters in either case matching, an exact match
// first. The wide calls keep and read values as UTF-8 whatever CP_ACP stands
// for; the narrow ones keep and read the bytes they are given.
#pragma once

#include "platform/posix/types.hpp"

BOOL WINAPI SetEnvironmentVariableA(LPCSTR lpName, LPCSTR lpValue);
BOOL WINAPI SetEnvironmentVariableW(LPCWSTR lpName, LPCWSTR lpValue);
DWORD WINAPI GetEnvironmentVariableA(LPCSTR lpName, LPSTR lpBuffer, DWORD nSize);
DWORD WINAPI GetEnvironmentVariableW(LPCWSTR lpName, LPWSTR lpBuffer, DWORD nSize);
DWORD WINAPI ExpandEnvironmentStringsW(LPCWSTR lpSrc, LPWSTR lpDst, DWORD nSize);
