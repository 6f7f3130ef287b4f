// The package's texts are UTF-8: keys, values and file names, as the stub
// hands them to the A calls of a process whose code page is UTF-8.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace stubra {

// One character and the bytes it takes.
struct utf8_character {
    char32_t code_point = 0;
    std::size_t length = 0;  // 1 to 4
};

// The character that bytes begin with, or nothing when they do not begin with
// one in valid UTF-8: a byte that starts no sequence, a sequence cut short, a
// longer form than the character needs (C0 80 for U+0000), a surrogate
// (U+D800 to U+DFFF, which only UTF-16 uses) or a code point beyond U+10FFFF.
std::optional<utf8_character> first_utf8_character(std::string_view bytes);

// Whether all of bytes is valid UTF-8; the empty text is.
bool is_utf8(std::string_view bytes);

}  // namespace stubra
