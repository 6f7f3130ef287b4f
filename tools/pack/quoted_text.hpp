#pragma once

#include <string>

namespace stubra {

// The bytes in double quotes, as the packer's listings show texts. Printable
// ASCII and the characters of valid UTF-8 appear as they are, quotes and
// backslashes escaped with a backslash. Every other byte appears as \xNN:
// control bytes, bytes that are not valid UTF-8, and the bytes of characters
// that a terminal shows as nothing or that reorder or break the line (C1
// controls, zero-width and direction marks, line separators), so that what
// looks alike in a listing is alike.
std::string quoted(const std::string& bytes);

}  // namespace stubra
