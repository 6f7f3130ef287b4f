#include "tools/pack/json_writer.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "platform/test_rows.hpp"

namespace stubra {

namespace {

struct escape_case {
    const char* name;
    std::string bytes;
    std::string json;
};

void PrintTo(const escape_case& row, std::ostream* out) {
    *out << row.name;
}

class json_string_table : public testing::TestWithParam<escape_case> {};

TEST_P(json_string_table, writes_each_byte_as_the_code_point_of_its_value) {
    EXPECT_EQ(json_string(GetParam().bytes), GetParam().json);
}

INSTANTIATE_TEST_SUITE_P(
    rows, json_string_table,
    testing::Values(
        escape_case{"empty", "", R"("")"},
        escape_case{"printable_ascii_as_it_is", "/S /qn ~{}[]", R"("/S /qn ~{}[]")"},
        escape_case{"a_slash_as_it_is", "a/b", R"("a/b")"},
        escape_case{"quote_and_backslash_escaped", "/V\"A=\\\"b\\\"\"", R"("/V\"A=\\\"b\\\"\"")"},
        escape_case{"controls_with_names", "\b\f\n\r\t", R"("\b\f\n\r\t")"},
        escape_case{"other_controls_as_code_points", std::string("\0\x01\x1f", 3),
                    R"("\u0000\u0001\u001f")"},
        escape_case{"delete_as_its_code_point", "\x7f", R"("\u007f")"},
        escape_case{"bytes_above_ascii_as_their_code_points", "\x80\xe4\xff",
                    R"("\u0080\u00e4\u00ff")"},
        escape_case{"a_zero_byte_inside_the_text", std::string("a\0b", 3), R"("a\u0000b")"}),
    test_support::row_name());

char32_t hex_unit(const std::string& json, std::size_t at) {
    return static_cast<char32_t>(std::stoul(json.substr(at, 4), nullptr, 16));
}

// The code points a JSON reader takes from a string json_utf8_string wrote:
// escapes by name, \uXXXX and surrogate pairs; everything else is ASCII.
std::u32string read_as_json_reads(const std::string& json) {
    std::u32string characters;
    for (std::size_t at = 1; at + 1 < json.size(); ++at) {
        if (json[at] != '\\') {
            characters += static_cast<char32_t>(json[at]);
            continue;
        }
        const char escape = json[++at];
        if (escape != 'u') {
            characters +=
                std::u32string_view(U"\"\\\b\f\n\r\t")[std::string_view("\"\\bfnrt").find(escape)];
            continue;
        }
        char32_t unit = hex_unit(json, at + 1);
        at += 4;
        if (unit >= 0xD800 && unit <= 0xDBFF && json.compare(at + 1, 2, "\\u") == 0) {
            const char32_t low = hex_unit(json, at + 3);
            unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
            at += 6;
        }
        characters += unit;
    }
    return characters;
}

struct text_case {
    const char* name;
    std::string bytes;
    // The JSON string, and the characters a reader takes from it; nothing for
    // bytes that are not UTF-8.
    std::optional<std::string> json;
    std::u32string characters;
};

void PrintTo(const text_case& row, std::ostream* out) {
    *out << row.name;
}

class json_utf8_string_table : public testing::TestWithParam<text_case> {};

TEST_P(json_utf8_string_table, writes_the_characters_of_utf8_in_ascii_for_a_reader_to_take_back) {
    const std::optional<std::string> json = json_utf8_string(GetParam().bytes);

    EXPECT_EQ(json, GetParam().json);
    if (json) {
        EXPECT_TRUE(read_as_json_reads(*json) == GetParam().characters);
    }
}

INSTANTIATE_TEST_SUITE_P(
    rows, json_utf8_string_table,
    testing::Values(
        text_case{"empty", "", R"("")", U""},
        text_case{"ascii_as_it_is", "/S /qn", R"("/S /qn")", U"/S /qn"},
        text_case{"quote_backslash_and_controls_escaped", "\"\\\b\f\n\r\t\x01\x7f",
                  R"("\"\\\b\f\n\r\t\u0001\u007f")", U"\"\\\b\f\n\r\t\x01\x7f"},
        text_case{"french", "Soci\xC3\xA9t\xC3\xA9", R"("Soci\u00e9t\u00e9")",
                  U"Soci\u00e9t\u00e9"},
        text_case{"cyrillic", "\xD0\x94\xD0\xBC", R"("\u0414\u043c")", U"\u0414\u043c"},
        text_case{"cjk", "\xE5\xAE\x89\xE8\xA3\x85", R"("\u5b89\u88c5")", U"\u5b89\u88c5"},
        text_case{"beyond_the_basic_plane_as_a_surrogate_pair", "a\xF0\x9F\x98\x80z",
                  R"("a\ud83d\ude00z")", U"a\U0001F600z"},
        text_case{"the_last_code_point", "\xF4\x8F\xBF\xBF", R"("\udbff\udfff")", U"\U0010FFFF"},
        text_case{"a_zero_byte", std::string("a\0b", 3), R"("a\u0000b")",
                  std::u32string(U"a\0b", 3)},
        text_case{"western_code_page", "caf\xE9", std::nullopt, U""},
        text_case{"overlong", "\xC0\xAF", std::nullopt, U""},
        text_case{"a_surrogate_in_utf8", "\xED\xA0\xBD", std::nullopt, U""},
        text_case{"cut_short_at_the_end", "Soci\xC3", std::nullopt, U""}),
    test_support::row_name());

TEST(json_writer, writes_one_member_or_element_a_line_indented_by_its_depth) {
    std::ostringstream out;
    json_writer json(out);
    json.begin_object();
    json.key("name");
    json.string("setup.exe");
    json.key("size");
    json.number(std::uint64_t{15});
    json.key("start");
    json.number(std::int64_t{-1});
    json.key("list");
    json.begin_array();
    json.boolean(true);
    json.null();
    json.begin_object();
    json.end_object();
    json.begin_array();
    json.end_array();
    json.end_array();
    json.key("written");
    json.boolean(false);
    json.end_object();

    EXPECT_EQ(out.str(),
              "{\n"
              "  \"name\": \"setup.exe\",\n"
              "  \"size\": 15,\n"
              "  \"start\": -1,\n"
              "  \"list\": [\n"
              "    true,\n"
              "    null,\n"
              "    {},\n"
              "    []\n"
              "  ],\n"
              "  \"written\": false\n"
              "}\n");
}

// A text member, array or object comes twice: as bytes, and under the name
// with "_text" as characters or null.
TEST(json_writer, writes_each_text_as_its_bytes_and_as_its_characters) {
    std::ostringstream out;
    json_writer json(out);
    json.begin_object();
    json.text_member("name", std::string("\xD0\x94.txt"));
    json.text_member("reason", std::nullopt);
    json.text_array("warnings", {"caf\xC3\xA9", "caf\xE9"});
    json.text_object("values", {{"a", "\xC3\xA9"}, {"b\xE9", "\xE9"}});
    json.end_object();

    EXPECT_EQ(out.str(),
              "{\n"
              "  \"name\": \"\\u00d0\\u0094.txt\",\n"
              "  \"name_text\": \"\\u0414.txt\",\n"
              "  \"reason\": null,\n"
              "  \"reason_text\": null,\n"
              "  \"warnings\": [\n"
              "    \"caf\\u00c3\\u00a9\",\n"
              "    \"caf\\u00e9\"\n"
              "  ],\n"
              "  \"warnings_text\": [\n"
              "    \"caf\\u00e9\",\n"
              "    null\n"
              "  ],\n"
              "  \"values\": {\n"
              "    \"a\": \"\\u00c3\\u00a9\",\n"
              "    \"b\\u00e9\": \"\\u00e9\"\n"
              "  },\n"
              "  \"values_text\": {\n"
              "    \"a\": \"\\u00e9\",\n"
              "    \"b\\u00e9\": null\n"
              "  }\n"
              "}\n");
}

TEST(json_writer, escapes_member_names_as_texts) {
    std::ostringstream out;
    json_writer json(out);
    json.begin_object();
    json.key("a\"b\xe4");
    json.string("");
    json.end_object();

    EXPECT_EQ(out.str(), "{\n  \"a\\\"b\\u00e4\": \"\"\n}\n");
}

}  // namespace

}  // namespace stubra
