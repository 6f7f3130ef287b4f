/*
 * Tests json_value against the packer's json_writer and against malformed input. A table of texts
 * is written with text_member and read back, both as bytes and as the characters in the companion
 * "_text" member, which is null for bytes that are not UTF-8. Direct parses check that texts
 * beyond a byte refuse their bytes, that members keep their order and that wrong kinds throw. A
 * second table gives broken documents and the exact message, offset included, that parsing each
 * one must throw.
 */
#include "tools/pack/json_value.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/test_rows.hpp"
#include "tools/pack/json_writer.hpp"

namespace stubra {

namespace {

// All 256 byte values in order, including zero and bytes that cannot form UTF-8.
std::string every_byte() {
    std::string bytes;
    for (int byte = 0; byte < 256; ++byte) {
        bytes += static_cast<char>(byte);
    }
    return bytes;
}

// characters is nullopt where the writer is expected to write null for "_text".
struct text_case {
    const char* name;
    std::string bytes;
    // The characters "_text" holds; nothing for bytes that are not UTF-8.
    std::optional<std::u32string> characters;
};

// Lets gtest show each row by its name.
void PrintTo(const text_case& row, std::ostream* out) {
    *out << row.name;
}

class json_value_text_table : public testing::TestWithParam<text_case> {};

// Each row's text is written through the writer and parsed back, so the writer's escaping and the
// parser's reading are tested together.
TEST_P(json_value_text_table, reads_back_the_bytes_and_the_characters_the_writer_wrote) {
    std::ostringstream out;
    json_writer json(out);
    json.begin_object();
    json.text_member("name", GetParam().bytes);
    json.end_object();

    const json_value document = json_value::parse(out.str());

    // The bytes come back whatever they are, because every raw or escaped byte maps to one code
    // point up to 0xFF.
    EXPECT_EQ(document["name"].text(), GetParam().bytes);
    const json_value& characters = document["name_text"];
    // The "_text" member holds characters only for UTF-8 text; otherwise it must be null.
    if (GetParam().characters) {
        EXPECT_TRUE(characters.characters() == *GetParam().characters);
    } else {
        EXPECT_TRUE(characters.is_null());
    }
}

// every_byte and western_code_page are not UTF-8, as their rows have it, so "_text" is null for
// them. beyond_the_basic_plane holds a character above 0xFFFF, which must come back as one code
// point.
INSTANTIATE_TEST_SUITE_P(
    rows, json_value_text_table,
    testing::Values(text_case{"empty", "", U""},
                    text_case{"every_byte", every_byte(), std::nullopt},
                    text_case{"quotes_backslashes_and_controls", "/V\"A=\\\"b\\\"\"\r\n\t\x01",
                              U"/V\"A=\\\"b\\\"\"\r\n\t\x01"},
                    text_case{"french", "Soci\xC3\xA9t\xC3\xA9", U"Soci\u00e9t\u00e9"},
                    text_case{"cjk", "\xE5\xAE\x89\xE8\xA3\x85", U"\u5b89\u88c5"},
                    text_case{"beyond_the_basic_plane", "a\xF0\x9F\x98\x80z", U"a\U0001F600z"},
                    text_case{"western_code_page", "caf\xE9", std::nullopt}),
    test_support::row_name());

// One character past 0xFF is enough to flag the text. Its characters are still all there, but
// text() throws.
TEST(json_value, refuses_the_bytes_of_a_text_with_characters_beyond_a_byte) {
    const json_value text = json_value::parse(R"("\u0414\ud83d\ude00")");

    EXPECT_TRUE(text.characters() == U"\u0414\U0001F600");
    EXPECT_THROW(text.text(), std::runtime_error);
}

// White space around the document is allowed, and member order follows the document rather than
// any sort.
TEST(json_value, gives_members_in_the_documents_order_and_refuses_the_wrong_kind) {
    const json_value document =
        json_value::parse(R"( {"b": [1, -2, true, null], "a": {}, "c": "x"} )");

    EXPECT_EQ(document.member_names(), (std::vector<std::string>{"b", "a", "c"}));
    EXPECT_EQ(document["b"].size(), 4u);
    EXPECT_EQ(document["b"][1].number(), -2);
    EXPECT_TRUE(document["b"][2].boolean());
    EXPECT_TRUE(document["b"][3].is_null());
    EXPECT_TRUE(document["a"].member_names().empty());
    // A missing member, an index past the end, and accessors for the wrong kind each throw.
    EXPECT_THROW(document["missing"], std::runtime_error);
    EXPECT_THROW(document["b"][4], std::runtime_error);
    EXPECT_THROW(document["c"].number(), std::runtime_error);
    EXPECT_THROW(document["b"].member_names(), std::runtime_error);
}

struct refusal_case {
    const char* name;
    const char* text;
    const char* message;
};

void PrintTo(const refusal_case& row, std::ostream* out) {
    *out << row.name;
}

class json_value_refusal_table : public testing::TestWithParam<refusal_case> {};

// Parsing must throw, and the whole message must match, offset included. Another exception type
// would escape the catch and fail the test.
TEST_P(json_value_refusal_table, refuses_what_is_not_one_value_naming_where) {
    try {
        json_value::parse(GetParam().text);
        ADD_FAILURE() << "parsed";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), GetParam().message);
    }
}

// Each offset is where the cursor stood at the fault. That is why the missing comma reports 4, one
// past the '2' that take_separator consumed.
INSTANTIATE_TEST_SUITE_P(
    rows, json_value_refusal_table,
    testing::Values(
        refusal_case{"nothing", "", "JSON: the end of the text at offset 0"},
        refusal_case{"an_unclosed_object", "{\"a\": 1", "JSON: the end of the text at offset 7"},
        refusal_case{"a_missing_comma", "[1 2]", "JSON: neither ',' nor ']' at offset 4"},
        refusal_case{"a_trailing_comma", "[1,]", "JSON: no value at offset 3"},
        refusal_case{"text_after_the_value", "1 2", "JSON: text after the value at offset 2"},
        refusal_case{"an_unclosed_text", "\"abc", "JSON: an unclosed text at offset 4"},
        refusal_case{"an_unknown_escape", R"("\x")", "JSON: an unknown escape \\x at offset 3"},
        refusal_case{"a_short_escape", R"("\u12")",
                     "JSON: an escape without its four hexadecimal digits at offset 5"},
        refusal_case{"a_signed_escape", R"("\u+123")",
                     "JSON: an escape without its four hexadecimal digits at offset 3"},
        refusal_case{"a_lone_high_surrogate", R"("\ud83dz")",
                     "JSON: a high surrogate without its low half at offset 7"},
        refusal_case{"a_lone_low_surrogate", R"("\ude00")",
                     "JSON: a low surrogate without its high half at offset 7"},
        refusal_case{"a_number_beyond_64_bits", "99999999999999999999",
                     "JSON: a number beyond 64 bits at offset 20"}),
    test_support::row_name());

}  // namespace

}  // namespace stubra
