// Reads the JSON documents the packer writes (stubra-pack --json), for the
// tests and the fuzzers that check them. Texts come back as the bytes they
// stand for, one byte per code point below 256, and as their characters: the
// characters of the "_text" members may lie beyond a byte, and such texts
// hold no bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace stubra {

class json_value {
  public:
    enum class kind { null, boolean, number, string, array, object };

    kind type() const { return type_; }
    bool is_null() const { return type_ == kind::null; }
    bool is_string() const { return type_ == kind::string; }

    // Each throws std::runtime_error when the value is of another kind, or
    // holds no such member or element.
    bool boolean() const;
    std::int64_t number() const;
    // Throws for a text with a code point beyond a byte.
    const std::string& text() const;
    // The text's characters, whatever their code points.
    const std::u32string& characters() const;
    std::size_t size() const;                                     // of an array
    const json_value& operator[](std::size_t index) const;        // an array's element
    const json_value& operator[](const std::string& name) const;  // an object's member
    // An object's member names, in the document's order.
    const std::vector<std::string>& member_names() const;

    // The document in text; throws std::runtime_error, naming the offset, for
    // anything that is not one JSON value surrounded by white space, and for
    // a surrogate without its other half.
    static json_value parse(const std::string& text);

  private:
    friend class json_parser;

    kind type_ = kind::null;
    bool boolean_ = false;
    std::int64_t number_ = 0;
    std::string text_;
    std::u32string characters_;
    bool beyond_a_byte_ = false;
    std::vector<json_value> elements_;  // array elements, or object member values
    std::vector<std::string> names_;    // object member names, beside their values
};

}  // namespace stubra
