// WIN32_POSIX_FAIL: calls made to fail in this process (and in the children
// that inherit the variable), for tests of what a caller does when they fail.
// The variable holds entries separated by commas, each
//
//   CALL[@NAME][:ERROR[:COUNT]]
//
// CALL   the call, as its header names it ("CreateFileA").
// NAME   only calls on a path whose last component is NAME, compared
//        exactly, trailing separators left out; for the calls that take a
//        path. Without it, every call of CALL.
// ERROR  the error code the call fails with, in decimal; 5
//        (ERROR_ACCESS_DENIED) when left out.
// COUNT  how many times the call fails; after that it goes on as it would.
//        Every time when left out.
//
// "CreateEventA" makes every CreateEventA fail with ERROR_ACCESS_DENIED.
// "CreateFileA@setup.exe:32:3" makes the first three CreateFileA calls on a
// file named setup.exe fail with ERROR_SHARING_VIOLATION, as while another
// program holds the file for a moment; the fourth opens it.
//
// A call fails with the first entry that names it (and its path) and has
// failures left. The variable is read anew at each call. Each process counts
// its own failures, entry by entry, from the first call that reads the value;
// when the value changes, the counts start afresh, and a child starts with
// none. An entry that cannot be read ends the process with a message on
// standard error, so that a mistake in a test shows at once.
//
// Which calls heed the switch, and when, says the header of each:
// files.hpp, folders.hpp, processes.hpp, synchronization.hpp.
#pragma once

#include <optional>

#include "platform/posix/types.hpp"

namespace win32_posix {

// The error code the call fails with now, the failure counted; nothing when
// the switch lets the call go on.
std::optional<DWORD> injected_failure(const char* call);

// The same for a call on a path, in either separator.
std::optional<DWORD> injected_failure(const char* call, const char* path);

// Forgets the failures counted so far: for tests that give the variable the
// same value again.
void restart_failure_counts();

}  // namespace win32_posix
