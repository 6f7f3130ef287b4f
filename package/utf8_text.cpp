#include "package/utf8_text.hpp"

namespace stubra {

namespace {

// The length of the sequence a byte starts and the bits it holds of the code
// point; a length of 0 for a byte that starts none (a continuation byte, or
// one that only an overlong or out-of-range sequence starts).
struct lead_byte {
    std::size_t length;
    char32_t bits;
};

lead_byte read_lead(unsigned char byte) {
    if (byte < 0x80) {
        return {1, byte};
    }
    if (byte >= 0xC2 && byte <= 0xDF) {
        return {2, byte & 0x1Fu};
    }
    if (byte >= 0xE0 && byte <= 0xEF) {
        return {3, byte & 0x0Fu};
    }
    if (byte >= 0xF0 && byte <= 0xF4) {
        return {4, byte & 0x07u};
    }
    return {0, 0};
}

bool is_continuation(unsigned char byte) {
    return (byte & 0xC0u) == 0x80u;
}

// The smallest code point that needs a sequence of this length.
char32_t shortest_for(std::size_t length) {
    constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    return smallest[length];
}

}  // namespace

std::optional<utf8_character> first_utf8_character(std::string_view bytes) {
    if (bytes.empty()) {
        return std::nullopt;
    }
    const lead_byte lead = read_lead(static_cast<unsigned char>(bytes[0]));
    if (lead.length == 0 || bytes.size() < lead.length) {
        return std::nullopt;
    }
    char32_t code_point = lead.bits;
    for (std::size_t i = 1; i < lead.length; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (!is_continuation(byte)) {
            return std::nullopt;
        }
        code_point = (code_point << 6) | (byte & 0x3Fu);
    }
    if (code_point < shortest_for(lead.length) || (code_point >= 0xD800 && code_point <= 0xDFFF) ||
        code_point > 0x10FFFF) {
        return std::nullopt;
    }
    return utf8_character{code_point, lead.length};
}

bool is_utf8(std::string_view bytes) {
    while (!bytes.empty()) {
        const std::optional<utf8_character> character = first_utf8_character(bytes);
        if (!character) {
            return false;
        }
        bytes.remove_prefix(character->length);
    }
    return true;
}

}  // namespace stubra
