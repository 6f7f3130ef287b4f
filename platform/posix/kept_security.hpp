// The security a folder was created with, kept beside it for GetSecurityInfo
// (security.hpp): folders.cpp keeps it, security.cpp reads it back.
#pragma once

#include <string>

#include "platform/posix/types.hpp"

namespace win32_posix {

// Keeps the owner and the discretionary access list of the descriptor in
// attributes with the new folder at path: the descriptor's owner, or the
// token's default owner where it names none. Nothing is kept for a folder
// made without a descriptor. False, with the last error set, when the file
// system cannot keep it.
bool keep_folder_security(const std::string& path, const SECURITY_ATTRIBUTES* attributes);

}  // namespace win32_posix
