// The environment's values in wide text: variables read, and references to
// them expanded. Names are found as Windows finds them, ASCII letters in
// either case matching, an exact match first; values are read as UTF-8
// whatever CP_ACP stands for.
#pragma once

#include "platform/posix/types.hpp"

DWORD WINAPI ExpandEnvironmentStringsW(LPCWSTR lpSrc, LPWSTR lpDst, DWORD nSize);
DWORD WINAPI GetEnvironmentVariableW(LPCWSTR lpName, LPWSTR lpBuffer, DWORD nSize);
