// Overlapped writes: a write request that carries its file offset and its
// event in an OVERLAPPED, and the call that hands out the request's outcome.
//
// A handle opened with FILE_FLAG_OVERLAPPED has no file pointer for its
// writes: each WriteFile on it takes an OVERLAPPED and writes at the offset
// that Offset and OffsetHigh give. Windows carries such a request out in the
// background, or at once (WriteFile then returns TRUE); either way the
// request's event, a manual-reset event in hEvent, is reset when the request
// starts and signalled when it is done, and GetOverlappedResult hands out its
// outcome, waiting for it first when asked to.
//
// Here one thread of the layer carries the requests out, one after the other
// in the order they were made, with positioned writes (pwrite): WriteFile
// hands the request over and returns FALSE with ERROR_IO_PENDING, as Windows
// does for a request it queued, and the caller goes on while the bytes are
// written. The thread resets nothing the caller sees: WriteFile resets the
// request's event, the thread signals it once the request is done, and
// GetOverlappedResult hands out the outcome, waiting for it when asked to.
// A write that fails on the way (a full disk) is reported that way too, by
// GetOverlappedResult. The thread is started by the first request and ended,
// once every request has been carried out, before the layer starts a process
// (processes.hpp): a child is forked from a process with no write in flight
// and no thread of the layer's own. What Windows refuses before a request
// starts fails at once: a handle without write access (ERROR_ACCESS_DENIED),
// a request without an OVERLAPPED on such a handle or with one on another
// handle (ERROR_INVALID_PARAMETER), an event that is no event of this process
// (ERROR_INVALID_HANDLE). ReadFile takes no OVERLAPPED here: nothing reads
// that way.
//
// The bytes of a request, and its OVERLAPPED, must stay as they are until
// the request is done, as on Windows. A handle closed meanwhile keeps its file
// open until then.
//
// Internal holds ERROR_IO_PENDING while the request is in flight, then its
// Win32 error code (ERROR_SUCCESS when it succeeded; Windows keeps an NTSTATUS
// there), and InternalHigh the bytes written; callers read both only through
// GetOverlappedResult.
#pragma once

#include "platform/posix/types.hpp"

#define FILE_FLAG_OVERLAPPED 0x40000000u
#define ERROR_IO_INCOMPLETE 996u
#define ERROR_IO_PENDING 997u

struct OVERLAPPED {
    ULONG_PTR Internal;
    ULONG_PTR InternalHigh;
    DWORD Offset;
    DWORD OffsetHigh;
    HANDLE hEvent;
};
using LPOVERLAPPED = OVERLAPPED*;

// The outcome of the request: TRUE with the bytes written, or FALSE with the
// request's error as the last error. A request still in flight makes it wait
// when bWait is TRUE, else fail with ERROR_IO_INCOMPLETE.
BOOL WINAPI GetOverlappedResult(HANDLE hFile, LPOVERLAPPED lpOverlapped,
                                LPDWORD lpNumberOfBytesTransferred, BOOL bWait);
