// Critical sections, named kernel mutexes and events, and waiting a while.
//
// A critical section is a recursive lock for the threads of one process.
//
// Named mutexes and events share one name space with every process of the
// machine. Each named object is a file in the object store folder: the folder
// that the environment variable WIN32_POSIX_NAMED_OBJECTS names (made when
// missing, its parent must exist), else /tmp/win32-posix-named-objects (made
// open to every user, as /tmp is). A test points the store at a scratch folder
// by setting the variable; each call reads it anew. The processes with a
// handle open hold a lock on the object's file, and its owner holds another;
// the kernel drops both when a process ends however it ends, so a crashed
// process leaves no stale lock behind: the object ceases to exist with its
// last handle, and a mutex owned by a process that ended, while others still
// had it open, is abandoned to its next waiter (WAIT_ABANDONED).
//
// Names: "Global\x" is x in the machine-wide name space; "Local\x" and a name
// without a backslash are x in the name space of the calling user, which
// stands for the user's session. Any other backslash fails with
// ERROR_PATH_NOT_FOUND; names are case-sensitive. A name that belongs to an
// object of another kind fails with ERROR_INVALID_HANDLE.
//
// Supported: named mutexes, not initially owned; access rights and handle
// inheritance are not modelled (every handle may wait and release). A
// security descriptor with a present null DACL makes the object's file open to
// every user; without one only its creator may open it. A named event exists
// as a name only: it is not signalled and cannot be waited for. An event
// without a name belongs to this process alone: it is signalled and waited
// for as on Windows (an overlapped write signals its event when it is done,
// overlapped_io.hpp).
//
// For tests of what a caller does when it cannot have an event, the
// environment variable WIN32_POSIX_FAIL (failure_switch.hpp) naming
// "CreateEventA" makes CreateEventA fail, with ERROR_ACCESS_DENIED unless the
// entry names another error.
//
// Unlike Windows, a mutex whose last handle is closed while its owning thread
// still lives stays in existence, owned, until that thread ends.
#pragma once

#include "platform/posix/types.hpp"

#include <pthread.h>

struct CRITICAL_SECTION {
    pthread_mutex_t mutex;
};
using LPCRITICAL_SECTION = CRITICAL_SECTION*;

#define WAIT_ABANDONED 0x00000080u
#define SYNCHRONIZE 0x00100000u
#define MUTEX_MODIFY_STATE 0x00000001u
#define MUTEX_ALL_ACCESS 0x001F0001u
#define ERROR_NOT_OWNER 288u

void WINAPI InitializeCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
void WINAPI DeleteCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
void WINAPI EnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
void WINAPI LeaveCriticalSection(LPCRITICAL_SECTION lpCriticalSection);

HANDLE WINAPI CreateMutexA(LPSECURITY_ATTRIBUTES lpMutexAttributes, BOOL bInitialOwner,
                           LPCSTR lpName);
HANDLE WINAPI OpenMutexA(DWORD dwDesiredAccess, BOOL bInheritHandle, LPCSTR lpName);
BOOL WINAPI ReleaseMutex(HANDLE hMutex);
HANDLE WINAPI CreateEventA(LPSECURITY_ATTRIBUTES lpEventAttributes, BOOL bManualReset,
                           BOOL bInitialState, LPCSTR lpName);

// Suspends the calling thread for at least the given milliseconds; INFINITE
// is taken as its number of milliseconds, about 49.7 days.
void WINAPI Sleep(DWORD dwMilliseconds);
