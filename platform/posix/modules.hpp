// Modules: the program's own module and its file, and entries looked up at run
// time.
#pragma once

#include "platform/posix/types.hpp"

using FARPROC = LONG_PTR(WINAPI*)();

HMODULE WINAPI GetModuleHandleA(LPCSTR lpModuleName);
FARPROC WINAPI GetProcAddress(HMODULE hModule, LPCSTR lpProcName);

// The flag of SetDefaultDllDirectories that keeps DLL searches to the system
// folder. The call itself is not here: the layer loads no DLLs, and looked up
// with GetProcAddress it is missing, as on Windows 7 without its update.
#define LOAD_LIBRARY_SEARCH_SYSTEM32 0x00000800u
DWORD WINAPI GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize);
DWORD WINAPI GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize);
