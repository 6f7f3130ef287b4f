// What only our environment calls have to do: read and keep the UTF-8 text
// of the POSIX environment, whatever code page CP_ACP stands for.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/posix/environment_strings.hpp"
#include "platform/posix/overlapped_io.hpp"
#include "platform/posix/test_environment.hpp"
#include "platform/test_scratch_folder.hpp"

namespace {

using test_support::scoped_ansi_code_page;
using test_support::scoped_environment;
using test_support::unicode_name;
using test_support::unicode_name_in_utf8;

std::wstring expand(const std::wstring& source) {
    std::vector<WCHAR> buffer(32768);
    const DWORD result =
        ExpandEnvironmentStringsW(source.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
    return result == 0 ? std::wstring() : std::wstring(buffer.data(), result - 1);
}

// UTF-16 units as numbers, so that a failure shows them.
std::vector<unsigned> units(const std::wstring& text) {
    return std::vector<unsigned>(text.begin(), text.end());
}

TEST(expand_environment_strings, reads_values_as_utf8_and_gives_utf16) {
    struct row {
        const char* name;
        const char* value;
        std::wstring expanded;
    };
    const row rows[] = {
        {"two-byte sequence", "\xC3\xA9t\xC3\xA9", L"\x00E9t\x00E9"},
        {"three-byte sequence", "\xE6\x97\xA5", L"\x65E5"},
        {"four-byte sequence, a surrogate pair", "\xF0\x9F\x98\x80", L"\xD83D\xDE00"},
        {"a byte outside any sequence",
         "a\xFF"
         "b",
         L"a\xFFFD"
         L"b"},
        {"a sequence cut short", "a\xC3", L"a\xFFFD"},
        {"an overlong form", "\xC0\xAF", L"\xFFFD\xFFFD"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        ASSERT_EQ(::setenv("STUBRA_EXPAND_UTF8", r.value, 1), 0);
        EXPECT_EQ(units(expand(L"%STUBRA_EXPAND_UTF8%")), units(r.expanded));
    }
    ::unsetenv("STUBRA_EXPAND_UTF8");
}

TEST(expand_environment_strings, finds_a_name_beyond_ascii_by_its_utf8_form) {
    ASSERT_EQ(::setenv("STUBRA_\xC3\x89T\xC3\x89", "summer", 1), 0);
    EXPECT_EQ(units(expand(L"%STUBRA_\x00C9T\x00C9%")), units(L"summer"));
    EXPECT_EQ(units(expand(L"%STUBRA_\xD800%")), units(L"%STUBRA_\xD800%"));
    ::unsetenv("STUBRA_\xC3\x89T\xC3\x89");
}

TEST(expand_environment_strings, prefers_the_exact_name_to_one_in_another_case) {
    ASSERT_EQ(::setenv("stubra_expand_case", "lower", 1), 0);
    ASSERT_EQ(::setenv("STUBRA_EXPAND_CASE", "upper", 1), 0);
    EXPECT_EQ(units(expand(L"%stubra_expand_case%/%STUBRA_EXPAND_CASE%")), units(L"lower/upper"));
    ::unsetenv("stubra_expand_case");
    ::unsetenv("STUBRA_EXPAND_CASE");
}

TEST(environment_variable_wide, is_kept_and_read_as_utf8_whatever_the_ansi_code_page) {
    const scoped_ansi_code_page code_page(1252);
    const scoped_environment variable("STUBRA_WIDE_\xC3\x89T\xC3\x89", nullptr);
    ASSERT_TRUE(SetEnvironmentVariableW(L"STUBRA_WIDE_\x00C9T\x00C9", unicode_name.c_str()));
    const char* kept = std::getenv("STUBRA_WIDE_\xC3\x89T\xC3\x89");
    EXPECT_EQ(kept == nullptr ? "(unset)" : std::string(kept), unicode_name_in_utf8);
    ASSERT_EQ(::setenv("STUBRA_WIDE_\xC3\x89T\xC3\x89", "caf\xC3\xA9 \xE9", 1), 0);
    WCHAR value[16] = {};
    EXPECT_EQ(GetEnvironmentVariableW(L"STUBRA_WIDE_\x00C9T\x00C9", value, 16), 6u);
    EXPECT_EQ(units(value), units(L"caf\x00E9 \xFFFD"));
}

}  // namespace
