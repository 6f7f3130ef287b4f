// The SIDs of this process's token, for the areas that record who made what:
// security.cpp keeps a new folder's owner.
#pragma once

#include <vector>

#include <sys/types.h>

#include "platform/posix/types.hpp"

namespace win32_posix {

// S-1-5-21-0-0-0-<uid>: a user under a local domain of its own.
std::vector<BYTE> sid_of_user(uid_t user);

// The SID of the effective user.
std::vector<BYTE> user_sid();

// The owner the token gives what the process creates: the Administrators
// group when the process runs elevated, its user otherwise (also when the
// elevation query fails).
std::vector<BYTE> default_owner_sid();

}  // namespace win32_posix
