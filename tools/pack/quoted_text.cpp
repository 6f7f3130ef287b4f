#include "tools/pack/quoted_text.hpp"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string_view>

#include "package/utf8_text.hpp"

namespace stubra {

namespace {

struct code_point_range {
    char32_t first;
    char32_t last;
};

// Characters beyond ASCII that show as nothing, or that reorder or break the
// line they stand in.
constexpr code_point_range hidden_characters[] = {
    {0x80, 0x9F},        // C1 controls
    {0xAD, 0xAD},        // soft hyphen
    {0x61C, 0x61C},      // Arabic letter mark
    {0x180E, 0x180E},    // Mongolian vowel separator
    {0x200B, 0x200F},    // zero-width space and joiners; left-to-right and right-to-left marks
    {0x2028, 0x202E},    // line and paragraph separators; direction embeddings and overrides
    {0x2060, 0x206F},    // word joiner, invisible operators, direction isolates
    {0xFEFF, 0xFEFF},    // zero-width no-break space (byte-order mark)
    {0xFFF9, 0xFFFB},    // interlinear annotation
    {0xE0000, 0xE007F},  // tags
};

bool is_shown(char32_t code_point) {
    if (code_point < 0x80) {
        return code_point >= 0x20 && code_point < 0x7F;
    }
    return std::none_of(std::begin(hidden_characters), std::end(hidden_characters),
                        [code_point](const code_point_range& range) {
                            return code_point >= range.first && code_point <= range.last;
                        });
}

void append_escaped(std::string& text, std::string_view bytes) {
    for (const char c : bytes) {
        char escape[8];
        std::snprintf(escape, sizeof escape, "\\x%02x",
                      static_cast<unsigned int>(static_cast<unsigned char>(c)));
        text += escape;
    }
}

}  // namespace

std::string quoted(const std::string& bytes) {
    std::string text = "\"";
    std::string_view rest = bytes;
    while (!rest.empty()) {
        const std::optional<utf8_character> character = first_utf8_character(rest);
        const std::string_view piece = rest.substr(0, character ? character->length : 1);
        if (!character || !is_shown(character->code_point)) {
            append_escaped(text, piece);
        } else {
            if (piece == "\"" || piece == "\\") {
                text += '\\';
            }
            text += piece;
        }
        rest.remove_prefix(piece.size());
    }
    return text + "\"";
}

}  // namespace stubra
