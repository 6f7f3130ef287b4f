// Copying and moving whole files by name.
#pragma once

#include "platform/posix/types.hpp"

#define MOVEFILE_REPLACE_EXISTING 0x00000001u
#define ERROR_NOT_SAME_DEVICE 17u

// Copies the content and permission bits of a file. With bFailIfExists an
// existing target fails with ERROR_FILE_EXISTS; otherwise its content is
// replaced, unless it is read-only (ERROR_ACCESS_DENIED). A target that was
// created and could not be written fully is deleted again. The source may be
// open for writing elsewhere; the copy holds what the file held as it was read.
BOOL WINAPI CopyFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, BOOL bFailIfExists);

// Renames a file or folder within its file system. Without
// MOVEFILE_REPLACE_EXISTING an existing target fails with
// ERROR_ALREADY_EXISTS; with it, an existing file is replaced, while a folder
// or a read-only file as target fails with ERROR_ACCESS_DENIED. Moving to
// another file system fails with ERROR_NOT_SAME_DEVICE; other flags are not
// supported (ERROR_INVALID_PARAMETER). A source that a handle of this
// process holds open without FILE_SHARE_DELETE stays where it is
// (ERROR_SHARING_VIOLATION), and such a target is not replaced
// (ERROR_ACCESS_DENIED), as on Windows (delete_sharing.hpp).
BOOL WINAPI MoveFileExA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, DWORD dwFlags);
