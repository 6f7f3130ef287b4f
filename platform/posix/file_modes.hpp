// Windows' attributes on POSIX file modes.
#pragma once

#include <sys/stat.h>

#include <string>

#include "platform/posix/files.hpp"

namespace win32_posix {

// Windows has one read-only attribute where POSIX has three write bits: an
// entry counts as read-only when none of them is set. The layer checks this
// itself instead of leaving it to the kernel, which lets root write anything.
inline bool is_read_only(mode_t mode) {
    return (mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

// The attributes of the entry at path, whose own status (lstat) is entry: a
// link is a reparse point, and a folder too when it leads to one.
inline DWORD attributes_of(const std::string& path, const struct stat& entry) {
    DWORD attributes = 0;
    if (S_ISLNK(entry.st_mode)) {
        struct stat target {};
        const bool to_folder = ::stat(path.c_str(), &target) == 0 && S_ISDIR(target.st_mode);
        attributes |= FILE_ATTRIBUTE_REPARSE_POINT | (to_folder ? FILE_ATTRIBUTE_DIRECTORY : 0);
    } else {
        attributes |= S_ISDIR(entry.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : 0;
        attributes |= is_read_only(entry.st_mode) ? FILE_ATTRIBUTE_READONLY : 0;
    }
    return attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes;
}

}  // namespace win32_posix
