/*
 * Parses JSON text into a json_value tree and gives checked access to it. json_parser is a
 * recursive descent over a borrowed text with one cursor, at_. peek skips white space before each
 * token, and every failure throws std::runtime_error naming the cursor's offset. Each string is
 * kept twice: as bytes, one per code point up to 0xFF, and as UTF-32 characters. A string holding
 * a larger code point is flagged, and text() refuses it. The parser is a friend of json_value and
 * fills its private fields directly; each accessor throws when the value is of another kind.
 */
#include "tools/pack/json_value.hpp"

#include <stdexcept>

namespace stubra {

namespace {

// Shared by the accessors, so every kind mismatch reads the same way.
std::runtime_error wrong_kind(const char* wanted) {
    return std::runtime_error(std::string("the JSON value is not ") + wanted);
}

}  // namespace

// A recursive descent over the text, one value at a time.
class json_parser {
  public:
    // The text is held by reference, so it must outlive the parser, as it does within parse's
    // single expression.
    explicit json_parser(const std::string& text) : text_(text) {}

    // Trailing white space is allowed, anything else is not. For "1 2", the value 1 ends at offset
    // 1, skip_space moves to offset 2, and 2 is not the size (3), so this fails at offset 2.
    json_value document() {
        json_value value = next_value();
        skip_space();
        if (at_ != text_.size()) {
            fail("text after the value");
        }
        return value;
    }

  private:
    // The offset is wherever at_ stands when the fault is found, which some callers have already
    // moved past the offending character.
    [[noreturn]] void fail(const std::string& what) const {
        throw std::runtime_error("JSON: " + what + " at offset " + std::to_string(at_));
    }

    void skip_space() {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' ||
                                      text_[at_] == '\n' || text_[at_] == '\r')) {
            ++at_;
        }
    }

    // Every token read starts here, so running out of text anywhere fails as "the end of the
    // text". For "{\"a\": 1", the separator check reaches the end at offset 7.
    char peek() {
        skip_space();
        if (at_ == text_.size()) {
            fail("the end of the text");
        }
        return text_[at_];
    }

    void expect(char c) {
        if (peek() != c) {
            fail(std::string("no '") + c + "'");
        }
        ++at_;
    }

    // No white space is skipped here; each caller has already skipped it through peek. compare
    // stops at the end of the text, so a short tail simply fails to match.
    bool take_word(const std::string& word) {
        if (text_.compare(at_, word.size(), word) != 0) {
            return false;
        }
        at_ += word.size();
        return true;
    }

    // Anything that is not an object, array, string or keyword is tried as a number. A stray
    // character therefore fails as "no value": in "[1,]", after the comma, ']' at offset 3 holds
    // no digits.
    json_value next_value() {
        json_value value;
        const char c = peek();
        if (c == '{') {
            object(value);
        } else if (c == '[') {
            array(value);
        } else if (c == '"') {
            value.type_ = json_value::kind::string;
            const parsed_string parsed = string();
            value.text_ = parsed.bytes;
            value.characters_ = parsed.characters;
            value.beyond_a_byte_ = parsed.beyond_a_byte;
        } else if (take_word("null")) {
            value.type_ = json_value::kind::null;
        } else if (take_word("true")) {
            value.type_ = json_value::kind::boolean;
            value.boolean_ = true;
        } else if (take_word("false")) {
            // false leaves boolean_ at its default of false.
            value.type_ = json_value::kind::boolean;
        } else {
            value.type_ = json_value::kind::number;
            value.number_ = number();
        }
        return value;
    }

    void object(json_value& value) {
        value.type_ = json_value::kind::object;
        expect('{');
        // An empty object is handled before the loop, because the loop needs at least one member
        // name.
        if (peek() == '}') {
            ++at_;
            return;
        }
        do {
            if (peek() != '"') {
                fail("no member name");
            }
            const parsed_string name = string();
            // Member names must be plain bytes, because operator[] looks names up by std::string.
            if (name.beyond_a_byte) {
                fail("a member name with a code point beyond a byte");
            }
            // Names and values are pushed in pairs, so index i in names_ matches index i in
            // elements_. A duplicate name is kept, and lookup finds the first.
            value.names_.push_back(name.bytes);
            expect(':');
            value.elements_.push_back(next_value());
        } while (take_separator('}'));
    }

    void array(json_value& value) {
        value.type_ = json_value::kind::array;
        expect('[');
        if (peek() == ']') {
            ++at_;
            return;
        }
        do {
            value.elements_.push_back(next_value());
        } while (take_separator(']'));
    }

    // True after a comma, false after the closing bracket.
    bool take_separator(char closing) {
        // The character is consumed before it is checked, so a failure names the offset just past
        // it. In "[1 2]", the '2' at offset 3 is taken and the fault is reported at offset 4.
        const char c = peek();
        ++at_;
        if (c == ',') {
            return true;
        }
        if (c != closing) {
            fail(std::string("neither ',' nor '") + closing + "'");
        }
        return false;
    }

    // Whole numbers only: the packer writes no others.
    std::int64_t number() {
        // Only an optional minus and decimal digits are read; there is no fraction or exponent.
        const std::size_t start = at_;
        if (at_ < text_.size() && text_[at_] == '-') {
            ++at_;
        }
        while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') {
            ++at_;
        }
        // Checking at_ == start first keeps at_ - 1 from being read when nothing was consumed. The
        // second check catches a lone minus.
        if (at_ == start || text_[at_ - 1] == '-') {
            fail("no value");
        }
        try {
            // stoll throws out_of_range past the 64-bit range. Twenty nines overflow it, and the
            // fault is reported at offset 20, just past the digits.
            return std::stoll(text_.substr(start, at_ - start));
        } catch (const std::out_of_range&) {
            fail("a number beyond 64 bits");
        }
    }

    // A text, one byte per code point below 256, and its characters. The
    // packer writes the characters of its texts too, in the "_text" members,
    // whose code points may lie beyond a byte: such a text is marked, and
    // text() refuses it.
    struct parsed_string {
        std::string bytes;
        std::u32string characters;
        bool beyond_a_byte = false;
    };

    // An escaped quote is consumed inside escaped(), so only an unescaped quote ends the loop. Raw
    // bytes are taken as code points 0 to 0xFF, not decoded as UTF-8, so the writer's bytes come
    // back unchanged.
    parsed_string string() {
        expect('"');
        parsed_string parsed;
        while (at_ < text_.size() && text_[at_] != '"') {
            const char c = text_[at_++];
            // The cast to unsigned char keeps bytes above 0x7F from turning into negative values.
            const char32_t code = c == '\\' ? escaped() : static_cast<unsigned char>(c);
            // Such a code point goes only into characters; the flag records that the bytes are
            // incomplete.
            if (code > 0xFF) {
                parsed.beyond_a_byte = true;
            } else {
                parsed.bytes += static_cast<char>(code);
            }
            parsed.characters += code;
        }
        // For "\"abc", the loop runs out at offset 4.
        if (at_ == text_.size()) {
            fail("an unclosed text");
        }
        ++at_;
        return parsed;
    }

    // The code point an escape stands for; a surrogate pair stands for one.
    char32_t escaped() {
        // A backslash that is the last character of the text.
        if (at_ == text_.size()) {
            fail("an escape cut off");
        }
        const char c = text_[at_++];
        switch (c) {
            case '"':
            case '\\':
            case '/':
                return static_cast<unsigned char>(c);
            case 'b':
                return '\b';
            case 'f':
                return '\f';
            case 'n':
                return '\n';
            case 'r':
                return '\r';
            case 't':
                return '\t';
            case 'u':
                return code_point();
            // at_ is already past the escape letter, so R"("\x")" fails at offset 3.
            default:
                fail(std::string("an unknown escape \\") + c);
        }
    }

    // Behind "\\u": a code point, or the high half of a surrogate pair with
    // its low half in the next escape.
    char32_t code_point() {
        const char32_t unit = hex_unit();
        if (unit >= 0xDC00 && unit <= 0xDFFF) {
            fail("a low surrogate without its high half");
        }
        if (unit < 0xD800 || unit > 0xDBFF) {
            return unit;
        }
        if (text_.compare(at_, 2, "\\u") != 0) {
            fail("a high surrogate without its low half");
        }
        at_ += 2;
        const char32_t low = hex_unit();
        if (low < 0xDC00 || low > 0xDFFF) {
            fail("a high surrogate without its low half");
        }
        return 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
    }

    // Four hexadecimal digits.
    char32_t hex_unit() {
        char32_t unit = 0;
        for (int i = 0; i < 4; ++i, ++at_) {
            const int digit = at_ < text_.size() ? hex_digit(text_[at_]) : -1;
            if (digit < 0) {
                fail("an escape without its four hexadecimal digits");
            }
            unit = unit * 16 + static_cast<char32_t>(digit);
        }
        return unit;
    }

    static int hex_digit(char c) {
        if (c >= '0' && c <= '9') {
            return c - '0';
        }
        if (c >= 'a' && c <= 'f') {
            return c - 'a' + 10;
        }
        if (c >= 'A' && c <= 'F') {
            return c - 'A' + 10;
        }
        return -1;
    }

    // Borrowed text and the cursor; at_ never passes text_.size().
    const std::string& text_;
    std::size_t at_ = 0;
};

// Each accessor checks the kind before returning its field, so a default-filled field of another
// kind is never returned.
bool json_value::boolean() const {
    if (type_ != kind::boolean) {
        throw wrong_kind("true or false");
    }
    return boolean_;
}

std::int64_t json_value::number() const {
    if (type_ != kind::number) {
        throw wrong_kind("a number");
    }
    return number_;
}

const std::u32string& json_value::characters() const {
    if (type_ != kind::string) {
        throw wrong_kind("a text");
    }
    return characters_;
}

// The kind is checked first, then the flag, so a non-string gets the kind message.
const std::string& json_value::text() const {
    if (type_ != kind::string) {
        throw wrong_kind("a text");
    }
    if (beyond_a_byte_) {
        throw std::runtime_error("the JSON text holds code points beyond a byte, so no bytes");
    }
    return text_;
}

std::size_t json_value::size() const {
    if (type_ != kind::array) {
        throw wrong_kind("an array");
    }
    return elements_.size();
}

// size() throws for a non-array before the index is checked.
const json_value& json_value::operator[](std::size_t index) const {
    if (index >= size()) {
        throw std::runtime_error("the JSON array has no element " + std::to_string(index));
    }
    return elements_[index];
}

// A linear search in document order; with duplicate names, the first one wins.
const json_value& json_value::operator[](const std::string& name) const {
    if (type_ != kind::object) {
        throw wrong_kind("an object");
    }
    for (std::size_t i = 0; i < names_.size(); ++i) {
        if (names_[i] == name) {
            return elements_[i];
        }
    }
    throw std::runtime_error("the JSON object has no member \"" + name + "\"");
}

const std::vector<std::string>& json_value::member_names() const {
    if (type_ != kind::object) {
        throw wrong_kind("an object");
    }
    return names_;
}

// Each call builds a fresh parser, so no state carries over between documents.
json_value json_value::parse(const std::string& text) {
    return json_parser(text).document();
}

}  // namespace stubra
