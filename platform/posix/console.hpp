// The console: the code page in which it shows the bytes a program writes.
//
// The native process always has its console, the terminal it runs in, whose
// output code page starts as 437, the OEM code page a console of a Western
// Windows starts with. SetConsoleOutputCP takes a code page the layer knows
// (code_pages.hpp) and refuses any other, CP_ACP and CP_OEMCP among them,
// with ERROR_INVALID_PARAMETER. The number belongs to the process and changes
// no byte written: the terminal shows the bytes as they are.
#pragma once

#include "platform/posix/types.hpp"

UINT WINAPI GetConsoleOutputCP();
BOOL WINAPI SetConsoleOutputCP(UINT wCodePageID);
