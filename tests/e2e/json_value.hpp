// Reads the JSON documents the packer writes (stubra-pack --json): texts come
// back as the bytes they stand for, one byte per code point below 256. The
// characters of the "_text" members may lie beyond; such texts hold no bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace e2e {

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
    std::size_t size() const;                                     // of an array
    const json_value& operator[](std::size_t index) const;        // an array's element
    const json_value& operator[](const std::string& name) const;  // an object's member

    // The document in text; throws std::runtime_error, naming the offset, for
    // anything that is not one JSON value surrounded by white space.
    static json_value parse(const std::string& text);

  private:
    friend class json_parser;

    kind type_ = kind::null;
    bool boolean_ = false;
    std::int64_t number_ = 0;
    std::string text_;
    bool beyond_a_byte_ = false;
    std::vector<json_value> elements_;  // array elements, or object member values
    std::vector<std::string> names_;    // object member names, beside their values
};

}  // namespace e2e
