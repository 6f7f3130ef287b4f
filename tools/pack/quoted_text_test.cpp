#include "tools/pack/quoted_text.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/test_rows.hpp"

namespace stubra {

namespace {

struct quoted_case {
    const char* name;
    std::string bytes;
    std::string shown;
};

void PrintTo(const quoted_case& row, std::ostream* out) {
    *out << row.name;
}

class quoted_table : public testing::TestWithParam<quoted_case> {};

TEST_P(quoted_table, shows_utf8_as_text_and_escapes_the_other_bytes) {
    EXPECT_EQ(quoted(GetParam().bytes), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    rows, quoted_table,
    testing::Values(quoted_case{"empty", "", R"("")"},
                    quoted_case{"ascii", "/S /qn", R"("/S /qn")"},
                    quoted_case{"quote_and_backslash", "C:\\a \"b\"", R"("C:\\a \"b\"")"},
                    quoted_case{"controls", std::string("\0\r\n\x7f", 4), R"("\x00\x0d\x0a\x7f")"},
                    quoted_case{"french", "Soci\xC3\xA9t\xC3\xA9", "\"Soci\xC3\xA9t\xC3\xA9\""},
                    quoted_case{"cyrillic", "\xD0\x94\xD0\xBC.txt", "\"\xD0\x94\xD0\xBC.txt\""},
                    quoted_case{"cjk_and_emoji", "\xE5\xAE\x89\xF0\x9F\x98\x80",
                                "\"\xE5\xAE\x89\xF0\x9F\x98\x80\""},
                    quoted_case{"western_code_page", "caf\xE9", R"("caf\xe9")"},
                    quoted_case{"overlong", "\xC0\xAE\xC0\xAE", R"("\xc0\xae\xc0\xae")"},
                    quoted_case{"a_surrogate_in_utf8", "\xED\xA0\xBD", R"("\xed\xa0\xbd")"},
                    quoted_case{"cut_short_at_the_end", "caf\xC3", R"("caf\xc3")"},
                    quoted_case{"valid_after_invalid", "\xFF\xC3\xA9", "\"\\xff\xC3\xA9\""},
                    quoted_case{"a_c1_control", "a\xC2\x85z", R"("a\xc2\x85z")"},
                    quoted_case{"right_to_left_override", "txt\xE2\x80\xAE.exe",
                                R"("txt\xe2\x80\xae.exe")"},
                    quoted_case{"zero_width_space", "set\xE2\x80\x8Bup", R"("set\xe2\x80\x8bup")"},
                    quoted_case{"line_separator", "a\xE2\x80\xA8z", R"("a\xe2\x80\xa8z")"},
                    quoted_case{"byte_order_mark", "\xEF\xBB\xBFname", R"("\xef\xbb\xbfname")"},
                    quoted_case{"no_break_space_shows", "a\xC2\xA0z", "\"a\xC2\xA0z\""}),
    test_support::row_name());

}  // namespace

}  // namespace stubra
