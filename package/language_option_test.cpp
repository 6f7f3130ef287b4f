#include "package/language_option.hpp"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "package/test_recorded_languages.hpp"

namespace stubra {

namespace {

TEST(lcid_for_language, gives_every_code_of_the_table_its_lcid) {
    struct row {
        const char* code;
        const char* lcid;
    };
    const row rows[] = {
        {"BG", "1026"}, {"TW", "1028"},    {"CS", "1029"}, {"DA", "1030"}, {"DE", "1031"},
        {"EL", "1032"}, {"EN-US", "1033"}, {"ES", "1034"}, {"FI", "1035"}, {"FR", "1036"},
        {"HU", "1038"}, {"ID", "1057"},    {"IT", "1040"}, {"JA", "1041"}, {"KO", "1042"},
        {"NL", "1043"}, {"NO", "1044"},    {"PL", "1045"}, {"RO", "1048"}, {"RU", "1049"},
        {"HR", "1050"}, {"SV", "1053"},    {"TH", "1054"}, {"TR", "1055"}, {"ZH", "2052"},
        {"EN", "2057"}, {"PT", "2070"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.code);
        EXPECT_EQ(lcid_for_language(r.code), r.lcid);
    }
}

TEST(lcid_for_language, gives_2057_for_every_other_code) {
    for (const char* code : {"", "de", "De", "EN-us", "EN-GB", "DE ", " DE", "XX", "DEU"}) {
        SCOPED_TRACE(std::string("\"") + code + "\"");
        EXPECT_EQ(lcid_for_language(code), "2057");
    }
}

TEST(cut_brand_name, takes_the_name_as_written_after_its_field) {
    struct row {
        const char* name;
        const char* parameters;
        const char* field;
        std::optional<std::string> brand;
    };
    const row rows[] = {
        {"up to the next space", " /S OLD_BRAND_NAME=Acme /V\"\"", "OLD_BRAND_NAME=", "Acme"},
        {"up to the end", "OLD_BRAND_NAME=Acme", "OLD_BRAND_NAME=", "Acme"},
        {"the user brand", "USER_BRAND_NAME=Kelvane /S", "USER_BRAND_NAME=", "Kelvane"},
        {"between escaped quotes, spaces included", "OLD_BRAND_NAME=\\\"My Brand\\\" /S",
         "OLD_BRAND_NAME=", "My Brand"},
        {"escaped, without the closing quote", "OLD_BRAND_NAME=\\\"My Brand",
         "OLD_BRAND_NAME=", "My Brand"},
        {"with its trailing backslash dropped", "OLD_BRAND_NAME=Acme\\ /S",
         "OLD_BRAND_NAME=", "Acme"},
        {"at its first occurrence", "USER_BRAND_NAME=One USER_BRAND_NAME=Two",
         "USER_BRAND_NAME=", "One"},
        {"none: no field", " /S/V\"\"", "OLD_BRAND_NAME=", std::nullopt},
        {"none: the field without its =", "OLD_BRAND_NAME Acme", "OLD_BRAND_NAME=", std::nullopt},
        {"none: the field at the end", "/S OLD_BRAND_NAME=", "OLD_BRAND_NAME=", std::nullopt},
        {"none: the name empty", "OLD_BRAND_NAME= /S", "OLD_BRAND_NAME=", std::nullopt},
        {"none: a backslash alone", "OLD_BRAND_NAME=\\", "OLD_BRAND_NAME=", std::nullopt},
        {"none: escaped quotes around nothing", "OLD_BRAND_NAME=\\\"\\\"",
         "OLD_BRAND_NAME=", std::nullopt},
        {"none: the escaped form cut at the end", "OLD_BRAND_NAME=\\\"",
         "OLD_BRAND_NAME=", std::nullopt},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(cut_brand_name(r.parameters, r.field), r.brand);
    }
}

using test_support::recorded_languages;

const std::wstring plenta = L"SOFTWARE\\Kelvane\\Plenta\\Misc";
const std::wstring orvanta = L"SOFTWARE\\Kelvane\\Orvanta\\Misc";
const std::string plenta_key = "SOFTWARE\\Kelvane\\Plenta\\Misc";
const std::string orvanta_key = "SOFTWARE\\Kelvane\\Orvanta\\Misc";

struct lookup_row {
    const char* name;
    std::string parameters;
    std::map<std::wstring, std::string> codes;
    std::string expected;
    std::vector<std::string> asked;
};

void PrintTo(const lookup_row& row, std::ostream* out) {
    *out << row.name;
}

class language_lookups : public testing::TestWithParam<lookup_row> {};

TEST_P(language_lookups, put_the_first_recorded_language_in_front) {
    const lookup_row& row = GetParam();
    recorded_languages registry(row.codes);
    EXPECT_EQ(add_language_option(row.parameters, registry.lookup()), row.expected);
    EXPECT_EQ(registry.asked(), row.asked);
}

const std::string merged = " /S/V\"\"";

INSTANTIATE_TEST_SUITE_P(
    rows, language_lookups,
    testing::Values(
        lookup_row{"own_brand_with_two_spaces_behind",
                   merged,
                   {{plenta, "DE"}},
                   "/L1031  /S/V\"\"",
                   {plenta_key}},
        lookup_row{"own_brand_second_key_when_the_first_is_missing",
                   merged,
                   {{orvanta, "IT"}},
                   "/L1040 " + merged,
                   {plenta_key, orvanta_key}},
        lookup_row{"own_brand_second_key_when_the_first_is_empty",
                   merged,
                   {{plenta, ""}, {orvanta, "IT"}},
                   "/L1040 " + merged,
                   {plenta_key, orvanta_key}},
        lookup_row{"own_brand_second_key_when_the_first_throws",
                   merged,
                   {{plenta, "(throws)"}, {orvanta, "IT"}},
                   "/L1040 " + merged,
                   {plenta_key, orvanta_key}},
        lookup_row{"no_language_recorded", merged, {}, merged, {plenta_key, orvanta_key}},
        lookup_row{"lower_case_code", merged, {{plenta, "de"}}, "/L2057 " + merged, {plenta_key}},
        lookup_row{
            "code_not_in_the_table", merged, {{plenta, "XX"}}, "/L2057 " + merged, {plenta_key}},
        lookup_row{"language_option_already_there",
                   "/L1036 /S",
                   {{plenta, "DE"}},
                   "/L1036 /S",
                   {plenta_key}},
        lookup_row{"old_brand_first",
                   "OLD_BRAND_NAME=Acme /S",
                   {{L"SOFTWARE\\Acme\\Plenta\\Misc", "FR"}, {plenta, "DE"}},
                   "/L1036 OLD_BRAND_NAME=Acme /S",
                   {"SOFTWARE\\Acme\\Plenta\\Misc", plenta_key}},
        lookup_row{"old_brand_without_language_then_own_brand",
                   "OLD_BRAND_NAME=Acme /S",
                   {{plenta, "DE"}},
                   "/L1031 OLD_BRAND_NAME=Acme /S",
                   {"SOFTWARE\\Acme\\Plenta\\Misc", plenta_key}},
        lookup_row{"old_brand_in_escaped_quotes",
                   "OLD_BRAND_NAME=\\\"My Brand\\\" /S",
                   {{L"SOFTWARE\\My Brand\\Plenta\\Misc", "PL"}},
                   "/L1045 OLD_BRAND_NAME=\\\"My Brand\\\" /S",
                   {"SOFTWARE\\My Brand\\Plenta\\Misc", plenta_key, orvanta_key}},
        lookup_row{"old_brand_without_its_equals_sign_is_no_lookup",
                   "OLD_BRAND_NAME Acme",
                   {{plenta, "DE"}},
                   "/L1031 OLD_BRAND_NAME Acme",
                   {plenta_key}},
        lookup_row{"old_brand_lookup_throwing_something_else",
                   "OLD_BRAND_NAME=Acme",
                   {{L"SOFTWARE\\Acme\\Plenta\\Misc", "(throws something else)"}, {plenta, "DE"}},
                   "/L1031 OLD_BRAND_NAME=Acme",
                   {"SOFTWARE\\Acme\\Plenta\\Misc", plenta_key}},
        lookup_row{"user_brand_kelvane_then_own_brand_second_key",
                   "USER_BRAND_NAME=Kelvane /S",
                   {{orvanta, "IT"}},
                   "/L1040 USER_BRAND_NAME=Kelvane /S",
                   {plenta_key, plenta_key, orvanta_key}},
        lookup_row{"user_brand_kelvane_with_language",
                   "USER_BRAND_NAME=Kelvane /S",
                   {{plenta, "DE"}},
                   "/L1031 USER_BRAND_NAME=Kelvane /S",
                   {plenta_key, plenta_key}},
        lookup_row{"other_user_brand",
                   "USER_BRAND_NAME=Zentrix /S",
                   {{L"SOFTWARE\\Zentrix\\Plenta\\Misc", "PL"}, {plenta, "DE"}},
                   "/L1045 USER_BRAND_NAME=Zentrix /S",
                   {"SOFTWARE\\Zentrix\\Plenta\\Misc"}},
        lookup_row{"other_user_brand_without_language_skips_the_own_brand",
                   "USER_BRAND_NAME=Zentrix /S",
                   {{plenta, "DE"}},
                   "USER_BRAND_NAME=Zentrix /S",
                   {"SOFTWARE\\Zentrix\\Plenta\\Misc"}},
        lookup_row{"user_brand_without_its_equals_sign_skips_the_own_brand",
                   "USER_BRAND_NAME Kelvane",
                   {{plenta, "DE"}},
                   "USER_BRAND_NAME Kelvane",
                   {}},
        lookup_row{
            "old_brand_before_user_brand",
            "OLD_BRAND_NAME=Acme USER_BRAND_NAME=Zentrix",
            {{L"SOFTWARE\\Acme\\Plenta\\Misc", "FR"}, {L"SOFTWARE\\Zentrix\\Plenta\\Misc", "PL"}},
            "/L1036 OLD_BRAND_NAME=Acme USER_BRAND_NAME=Zentrix",
            {"SOFTWARE\\Acme\\Plenta\\Misc", "SOFTWARE\\Zentrix\\Plenta\\Misc"}}),
    [](const testing::TestParamInfo<lookup_row>& row) { return row.param.name; });

}  // namespace

}  // namespace stubra
