// Access tokens: the calling process's token, its user, the owner it gives
// what the process creates, and whether it runs elevated.
//
// The user is the process's effective user id, as the SID
// S-1-5-21-0-0-0-<uid>. The owner is the Administrators group
// (S-1-5-32-544) when the process runs elevated and the user otherwise, as
// Windows gives an elevated administrator's new objects to the group. Elevation follows the
// environment variable WIN32_POSIX_ELEVATED, read at each query, so tests can play either kind of
// process: "1" elevated, "0" not elevated, "fail" the query fails with
// ERROR_INVALID_PARAMETER as on Windows before elevation existed; unset or any
// other value, the process is elevated when its effective user is root.
#pragma once

#include "platform/posix/types.hpp"

#define TOKEN_DUPLICATE 0x0002u
#define TOKEN_QUERY 0x0008u

enum TOKEN_INFORMATION_CLASS {
    TokenUser = 1,
    TokenOwner = 4,
    TokenElevation = 20,
};

struct SID_AND_ATTRIBUTES {
    PSID Sid;
    DWORD Attributes;
};

// Followed by the SID it points to.
struct TOKEN_USER {
    SID_AND_ATTRIBUTES User;
};

// Followed by the SID it points to.
struct TOKEN_OWNER {
    PSID Owner;
};

struct TOKEN_ELEVATION {
    DWORD TokenIsElevated;
};

// Only the calling process's token is opened (GetCurrentProcess()).
BOOL WINAPI OpenProcessToken(HANDLE ProcessHandle, DWORD DesiredAccess, PHANDLE TokenHandle);
// Needs a token opened with TOKEN_QUERY.
BOOL WINAPI GetTokenInformation(HANDLE TokenHandle, TOKEN_INFORMATION_CLASS TokenInformationClass,
                                LPVOID TokenInformation, DWORD TokenInformationLength,
                                PDWORD ReturnLength);
