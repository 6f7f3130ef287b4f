#pragma once

#include <functional>
#include <string>

#include "varnel/fs/lock_retry.hpp"

namespace varnel::fs {

// Deletes everything it can inside the folder, then the folder itself; returns
// whether the folder itself was removed. The path may end with a backslash, a
// slash or neither. Subfolders whose names begin with "." are left alone (and
// with them their parents), files are deleted whatever their names, attributes
// are never changed, so a read-only file stays.
//
// An empty path, a root (a drive, "\", a share, with or without a "\\?\"
// prefix) and a path with a "." or ".." component are refused: nothing is
// touched and the result is false.
//
// Nothing outside the folder's own tree is ever deleted. A link (symbolic link
// or junction) is removed as the link itself. Whether an entry is a folder to
// enter is decided from a handle to it, opened without following a link:
// only a folder that is itself no link is entered, so a folder replaced by a
// link after the listing named it is removed as that link. Each folder is held
// open, without delete sharing, while its entries are removed: the system then
// lets no one move it away or put something else under its name, so each
// entry's path names an entry of the folder held. (On Windows a folder with
// an open handle inside cannot be moved either, so the folders above stay
// too; Wine does not keep that rule.)
//
// A deletion or removal that another program holds up for the moment (a
// passing lock, lock_retry.hpp) is tried again; the walk as a whole waits at
// most lock_wait_limit for such locks.
bool remove_folder(const std::string& path);

// The same, waiting for passing locks no longer than waits has left, which
// the walk uses up.
bool remove_folder(const std::string& path, wait_budget& waits);

// The same as the first, calling before_entry with the path of each entry
// just before the walk acts on it, so that a test can try to change the tree
// at that moment.
bool remove_folder(const std::string& path,
                   const std::function<void(const std::string& entry)>& before_entry);

}  // namespace varnel::fs
