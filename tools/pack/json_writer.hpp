// JSON for the packer's machine-readable output: one document, written as
// it goes, two spaces of indentation per level.
//
// Texts are byte strings, so each byte maps to one code point: a byte from
// 0x20 to 0x7E stands for itself (a quote and a backslash escaped with a
// backslash), every other byte is escaped as the code point of its value (\n,
// \r, \t, \b and \f by name, the rest as \u00XX). A reader gets the bytes
// back by taking each code point, all below 256, as one byte. The package's
// texts are UTF-8, so each text also comes as its characters, escaped the same
// way (\u00e9 for é, a surrogate pair beyond U+FFFF), or as null when its
// bytes are not valid UTF-8. The output is ASCII.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace stubra {

// The bytes as a JSON string, quotes included.
std::string json_string(const std::string& bytes);

// The characters of the bytes, read as UTF-8, as a JSON string, quotes
// included; nothing when the bytes are not valid UTF-8.
std::optional<std::string> json_utf8_string(const std::string& bytes);

class json_writer {
  public:
    explicit json_writer(std::ostream& out) : out_(out) {}

    void begin_object();
    void end_object();
    void begin_array();
    void end_array();
    // The name of the object member whose value comes next.
    void key(const std::string& name);
    void string(const std::string& bytes);
    // The characters of the bytes read as UTF-8, or null when they are not
    // valid UTF-8.
    void utf8_text(const std::string& bytes);
    // A text as two members: name with the bytes, and name + "_text" with
    // the characters (utf8_text); both null for no text.
    void text_member(const std::string& name, const std::optional<std::string>& bytes);
    // Texts as two arrays: name with the bytes, name + "_text" with the
    // characters.
    void text_array(const std::string& name, const std::vector<std::string>& texts);
    // Named texts as two objects with the same member names: name with the
    // bytes, name + "_text" with the characters.
    void text_object(const std::string& name,
                     const std::vector<std::pair<std::string, std::string>>& texts);
    void number(std::int64_t value);
    void number(std::uint64_t value);
    void boolean(bool value);
    void null();

  private:
    struct level {
        bool empty = true;
    };

    // Where a value or a member name goes: behind a comma and on a line of its
    // own inside a container, straight behind a member's name.
    void place();
    void open(char bracket);
    void close(char bracket);
    void indent(std::size_t depth);

    std::ostream& out_;
    std::vector<level> levels_;
    bool after_key_ = false;
};

}  // namespace stubra
