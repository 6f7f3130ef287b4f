#include "package/utf8_text.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "platform/test_rows.hpp"

namespace stubra {

namespace {

// Bytes, and the character they begin with in UTF-8, or none.
struct first_character_case {
    const char* name;
    std::string bytes;
    std::optional<utf8_character> expected;
};

void PrintTo(const first_character_case& row, std::ostream* out) {
    *out << row.name;
}

class first_utf8_character_table : public testing::TestWithParam<first_character_case> {};

TEST_P(first_utf8_character_table, reads_one_character_of_valid_utf8_or_none) {
    const std::optional<utf8_character> character = first_utf8_character(GetParam().bytes);

    ASSERT_EQ(character.has_value(), GetParam().expected.has_value());
    if (character) {
        EXPECT_EQ(character->code_point, GetParam().expected->code_point);
        EXPECT_EQ(character->length, GetParam().expected->length);
    }
}

INSTANTIATE_TEST_SUITE_P(
    rows, first_utf8_character_table,
    testing::Values(
        first_character_case{"ascii", "A", utf8_character{U'A', 1}},
        first_character_case{"a_zero_byte", std::string(1, '\0'), utf8_character{0, 1}},
        first_character_case{"two_bytes_e_acute", "\xC3\xA9tude", utf8_character{0xE9, 2}},
        first_character_case{"two_bytes_smallest", "\xC2\x80", utf8_character{0x80, 2}},
        first_character_case{"two_bytes_cyrillic", "\xD0\x97", utf8_character{0x417, 2}},
        first_character_case{"three_bytes_cjk", "\xE4\xB8\xAD", utf8_character{0x4E2D, 3}},
        first_character_case{"three_bytes_smallest", "\xE0\xA0\x80", utf8_character{0x800, 3}},
        first_character_case{"three_bytes_before_the_surrogates", "\xED\x9F\xBF",
                             utf8_character{0xD7FF, 3}},
        first_character_case{"three_bytes_after_the_surrogates", "\xEE\x80\x80",
                             utf8_character{0xE000, 3}},
        first_character_case{"four_bytes_emoji", "\xF0\x9F\x98\x80", utf8_character{0x1F600, 4}},
        first_character_case{"four_bytes_largest", "\xF4\x8F\xBF\xBF", utf8_character{0x10FFFF, 4}},
        first_character_case{"empty", "", std::nullopt},
        first_character_case{"a_continuation_byte_alone", "\x80", std::nullopt},
        first_character_case{"a_western_byte_alone", "\xE9t\xE9", std::nullopt},
        first_character_case{"overlong_zero", "\xC0\x80", std::nullopt},
        first_character_case{"overlong_slash_in_two_bytes", "\xC1\xAF", std::nullopt},
        first_character_case{"overlong_in_three_bytes", "\xE0\x9F\xBF", std::nullopt},
        first_character_case{"overlong_in_four_bytes", "\xF0\x8F\xBF\xBF", std::nullopt},
        first_character_case{"first_surrogate", "\xED\xA0\x80", std::nullopt},
        first_character_case{"last_surrogate", "\xED\xBF\xBF", std::nullopt},
        first_character_case{"beyond_u_10ffff", "\xF4\x90\x80\x80", std::nullopt},
        first_character_case{"lead_byte_f5", "\xF5\x80\x80\x80", std::nullopt},
        first_character_case{"lead_byte_ff", "\xFF", std::nullopt},
        first_character_case{"two_bytes_cut_short", "\xC3", std::nullopt},
        first_character_case{"three_bytes_cut_short", "\xE4\xB8", std::nullopt},
        first_character_case{"four_bytes_cut_short", "\xF0\x9F\x98", std::nullopt},
        first_character_case{"ascii_where_a_continuation_belongs",
                             "\xC3"
                             "A",
                             std::nullopt},
        first_character_case{"a_new_lead_where_a_continuation_belongs", "\xE4\xC3\xA9",
                             std::nullopt}),
    test_support::row_name());

struct validity_case {
    const char* name;
    std::string bytes;
    bool valid;
};

void PrintTo(const validity_case& row, std::ostream* out) {
    *out << row.name;
}

class is_utf8_table : public testing::TestWithParam<validity_case> {};

TEST_P(is_utf8_table, holds_only_when_every_character_is_valid) {
    EXPECT_EQ(is_utf8(GetParam().bytes), GetParam().valid);
}

INSTANTIATE_TEST_SUITE_P(
    rows, is_utf8_table,
    testing::Values(
        validity_case{"empty", "", true}, validity_case{"ascii", "setup.exe", true},
        validity_case{"french", "Soci\xC3\xA9t\xC3\xA9 G\xC3\xA9n\xC3\xA9rale", true},
        validity_case{"cyrillic_file_name",
                      "\xD0\xA3\xD1\x81\xD1\x82\xD0\xB0\xD0\xBD\xD0\xBE\xD0\xB2\xD0"
                      "\xBA\xD0\xB0.txt",
                      true},
        validity_case{"all_lengths_in_a_row", "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80z", true},
        validity_case{"western_code_page", "Soci\xE9t\xE9 G\xE9n\xE9rale", false},
        validity_case{"valid_then_cut_short_at_the_end", "caf\xC3\xA9\xE4\xB8", false},
        validity_case{"overlong_dot_dot_slash", "\xC0\xAE\xC0\xAE\xC0\xAF", false},
        validity_case{"a_surrogate_pair_each_in_utf8", "\xED\xA0\xBD\xED\xB8\x80", false},
        validity_case{"invalid_in_the_middle",
                      "ab\xFF"
                      "cd",
                      false}),
    test_support::row_name());

}  // namespace

}  // namespace stubra
