#pragma once

#include <string>

namespace varnel::fs {

// The user's temporary folder as the system gives it, ending with a backslash,
// or the empty string when the system cannot say (or the path would not fit in
// MAX_PATH characters). A folder that the ANSI code page cannot spell comes in
// its short form where it has one that fits (ansi_path.hpp).
std::string temp_path();

}  // namespace varnel::fs
