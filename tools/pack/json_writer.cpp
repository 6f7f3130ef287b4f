#include "tools/pack/json_writer.hpp"

#include <cstdio>
#include <string_view>

#include "package/utf8_text.hpp"

namespace stubra {

namespace {

void append_unit(std::string& text, unsigned int unit) {
    char escape[16];  // six characters; room for any unsigned value all the same
    std::snprintf(escape, sizeof escape, "\\u%04x", unit);
    text += escape;
}

// The code point in a JSON string of ASCII: printable ASCII as it is, a quote
// and a backslash escaped, five controls by name, the rest as \uXXXX, beyond
// U+FFFF as its UTF-16 surrogate pair.
void append_code_point(std::string& text, char32_t code_point) {
    switch (code_point) {
        case U'"':
            text += "\\\"";
            break;
        case U'\\':
            text += "\\\\";
            break;
        case U'\b':
            text += "\\b";
            break;
        case U'\f':
            text += "\\f";
            break;
        case U'\n':
            text += "\\n";
            break;
        case U'\r':
            text += "\\r";
            break;
        case U'\t':
            text += "\\t";
            break;
        default:
            if (code_point >= 0x20 && code_point < 0x7F) {
                text += static_cast<char>(code_point);
            } else if (code_point < 0x10000) {
                append_unit(text, code_point);
            } else {
                append_unit(text, 0xD800 + ((code_point - 0x10000) >> 10));
                append_unit(text, 0xDC00 + ((code_point - 0x10000) & 0x3FF));
            }
    }
}

}  // namespace

std::string json_string(const std::string& bytes) {
    std::string text = "\"";
    for (const char c : bytes) {
        append_code_point(text, static_cast<unsigned char>(c));
    }
    return text + "\"";
}

std::optional<std::string> json_utf8_string(const std::string& bytes) {
    std::string text = "\"";
    std::string_view rest = bytes;
    while (!rest.empty()) {
        const std::optional<utf8_character> character = first_utf8_character(rest);
        if (!character) {
            return std::nullopt;
        }
        append_code_point(text, character->code_point);
        rest.remove_prefix(character->length);
    }
    return text + "\"";
}

void json_writer::begin_object() {
    open('{');
}

void json_writer::end_object() {
    close('}');
}

void json_writer::begin_array() {
    open('[');
}

void json_writer::end_array() {
    close(']');
}

void json_writer::key(const std::string& name) {
    place();
    out_ << json_string(name) << ": ";
    after_key_ = true;
}

void json_writer::string(const std::string& bytes) {
    place();
    out_ << json_string(bytes);
}

void json_writer::utf8_text(const std::string& bytes) {
    place();
    out_ << json_utf8_string(bytes).value_or("null");
}

void json_writer::text_member(const std::string& name, const std::optional<std::string>& bytes) {
    key(name);
    if (bytes) {
        string(*bytes);
    } else {
        null();
    }
    key(name + "_text");
    if (bytes) {
        utf8_text(*bytes);
    } else {
        null();
    }
}

void json_writer::text_array(const std::string& name, const std::vector<std::string>& texts) {
    key(name);
    begin_array();
    for (const std::string& text : texts) {
        string(text);
    }
    end_array();
    key(name + "_text");
    begin_array();
    for (const std::string& text : texts) {
        utf8_text(text);
    }
    end_array();
}

void json_writer::text_object(const std::string& name,
                              const std::vector<std::pair<std::string, std::string>>& texts) {
    key(name);
    begin_object();
    for (const auto& [member, text] : texts) {
        key(member);
        string(text);
    }
    end_object();
    key(name + "_text");
    begin_object();
    for (const auto& [member, text] : texts) {
        key(member);
        utf8_text(text);
    }
    end_object();
}

void json_writer::number(std::int64_t value) {
    place();
    out_ << value;
}

void json_writer::number(std::uint64_t value) {
    place();
    out_ << value;
}

void json_writer::boolean(bool value) {
    place();
    out_ << (value ? "true" : "false");
}

void json_writer::null() {
    place();
    out_ << "null";
}

void json_writer::place() {
    if (after_key_) {
        after_key_ = false;
        return;
    }
    if (levels_.empty()) {
        return;
    }
    if (!levels_.back().empty) {
        out_ << ',';
    }
    levels_.back().empty = false;
    out_ << '\n';
    indent(levels_.size());
}

void json_writer::open(char bracket) {
    place();
    out_ << bracket;
    levels_.push_back({});
}

void json_writer::close(char bracket) {
    const bool empty = levels_.back().empty;
    levels_.pop_back();
    if (!empty) {
        out_ << '\n';
        indent(levels_.size());
    }
    out_ << bracket;
    if (levels_.empty()) {
        out_ << '\n';
    }
}

void json_writer::indent(std::size_t depth) {
    out_ << std::string(2 * depth, ' ');
}

}  // namespace stubra
