// Processes: starting programs with ShellExecuteExA, their exit codes, the
// current process and its command line, narrow and wide.
//
// For tests of what a caller does when these calls fail, the environment
// variable WIN32_POSIX_FAIL (failure_switch.hpp) names calls on the handle of
// a started process that fail in this process (and in the children that
// inherit the variable), with ERROR_ACCESS_DENIED or the error its entry
// names, as many times as it says:
// - "WaitForSingleObject": a wait that sees the process end returns
//   WAIT_FAILED instead of WAIT_OBJECT_0. The process has ended by then, so
//   what it leaves behind is settled when the caller goes on.
// - "GetExitCodeProcess": every call for a started process fails.
// Waits on other objects, and calls for the current process, are not
// affected.
#pragma once

#include "platform/posix/types.hpp"

#define SEE_MASK_NOCLOSEPROCESS 0x00000040u
#define SEE_MASK_FLAG_NO_UI 0x00000400u
#define SW_SHOWNORMAL 1
#define STILL_ACTIVE 259u

struct SHELLEXECUTEINFOA {
    DWORD cbSize;
    ULONG fMask;
    HWND hwnd;
    LPCSTR lpVerb;
    LPCSTR lpFile;
    LPCSTR lpParameters;
    LPCSTR lpDirectory;
    int nShow;
    HINSTANCE hInstApp;
    void* lpIDList;
    LPCSTR lpClass;
    HKEY hkeyClass;
    DWORD dwHotKey;
    HANDLE hIcon;
    HANDLE hProcess;
};
using LPSHELLEXECUTEINFOA = SHELLEXECUTEINFOA*;

BOOL WINAPI ShellExecuteExA(LPSHELLEXECUTEINFOA pExecInfo);
BOOL WINAPI GetExitCodeProcess(HANDLE hProcess, LPDWORD lpExitCode);
HANDLE WINAPI GetCurrentProcess();
LPSTR WINAPI GetCommandLineA();
// The command line GetCommandLineA gives, read as UTF-8 whatever CP_ACP stands
// for (converted_text.hpp).
LPWSTR WINAPI GetCommandLineW();
