// The process environment: setting and removing variables, narrow and wide.
#pragma once

#include "platform/posix/types.hpp"

BOOL WINAPI SetEnvironmentVariableA(LPCSTR lpName, LPCSTR lpValue);
// The wide form: the same, with the name and the value in UTF-16, kept in
// UTF-8 whatever CP_ACP stands for.
BOOL WINAPI SetEnvironmentVariableW(LPCWSTR lpName, LPCWSTR lpValue);
