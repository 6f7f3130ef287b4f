// Delete sharing, as Windows keeps it: while a handle to a file or folder
// does not share delete, no one moves, deletes or removes that entry
// (ERROR_SHARING_VIOLATION) or moves another file over it
// (ERROR_ACCESS_DENIED). POSIX has nothing of the kind, so the layer keeps it
// for the handles of its own process only; another process, or a call that
// goes to the system directly, is not held back.
#pragma once

#include <sys/stat.h>

namespace win32_posix {

// Whether a handle of this process that does not share delete is open on the
// entry described (as lstat gives it, without following a link).
bool is_held_against_delete(const struct stat& entry);

}  // namespace win32_posix
