#pragma once

#include <cstdint>
#include <string>

namespace varnel {

// The text of a system call that failed with a Win32 error code, in the one
// form our own failures take: "<call> failed: <system text> (<code>)", the
// code in decimal, as in "CreateEvent failed: Access is denied. (5)". A code
// the system has no text for gives "<call> failed: (<code>)".
std::string call_failure_text(const std::string& call, std::uint32_t code);

}  // namespace varnel
