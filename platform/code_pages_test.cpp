// Code pages and the conversions between them and UTF-16, through the door.
#include <gtest/gtest.h>

#include <string>

#include "platform/test_wine.hpp"
#include "platform/win32.hpp"

namespace {

constexpr UINT unknown_code_page = 12345;

struct narrowed {
    int result;
    std::string text;
    BOOL used_default;
    DWORD error;
};

// Narrows text into a buffer of size bytes, asking whether a default
// character was used.
narrowed narrow(UINT code_page, const std::wstring& text, int size = 64,
                bool ask_used_default = true) {
    std::string buffer(static_cast<std::size_t>(size), '#');
    BOOL used_default = 2;
    SetLastError(ERROR_SUCCESS);
    const int result = WideCharToMultiByte(code_page, 0, text.data(), static_cast<int>(text.size()),
                                           size == 0 ? nullptr : &buffer[0], size, nullptr,
                                           ask_used_default ? &used_default : nullptr);
    const DWORD error = GetLastError();
    buffer.resize(result > 0 && size > 0 ? static_cast<std::size_t>(result) : 0);
    return {result, buffer, used_default, error};
}

struct widened {
    int result;
    std::wstring text;
    DWORD error;
};

widened widen(UINT code_page, DWORD flags, const std::string& text, int size = 64) {
    std::wstring buffer(static_cast<std::size_t>(size), L'#');
    SetLastError(ERROR_SUCCESS);
    const int result =
        MultiByteToWideChar(code_page, flags, text.data(), static_cast<int>(text.size()),
                            size == 0 ? nullptr : &buffer[0], size);
    const DWORD error = GetLastError();
    buffer.resize(result > 0 && size > 0 ? static_cast<std::size_t>(result) : 0);
    return {result, buffer, error};
}

TEST(code_page_info, gives_the_largest_character_and_the_lead_bytes) {
    struct row {
        UINT code_page;
        UINT max_char_size;
        BYTE lead_bytes[4];
    };
    const row rows[] = {
        {437, 1, {0, 0, 0, 0}},
        {932, 2, {0x81, 0x9F, 0xE0, 0xFC}},
        {1252, 1, {0, 0, 0, 0}},
        {CP_UTF8, 4, {0, 0, 0, 0}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.code_page);
        CPINFO info{};
        ASSERT_TRUE(GetCPInfo(r.code_page, &info));
        EXPECT_EQ(info.MaxCharSize, r.max_char_size);
        EXPECT_EQ(info.DefaultChar[0], '?');
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(info.LeadByte[i], r.lead_bytes[i]) << "lead byte " << i;
        }
    }
}

TEST(code_page_info, refuses_an_unknown_code_page) {
    CPINFO info{};
    EXPECT_FALSE(GetCPInfo(unknown_code_page, &info));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(ansi_code_page, is_a_known_code_page_that_converts_as_cp_acp_does) {
    const UINT ansi = GetACP();
    CPINFO info{};
    ASSERT_TRUE(GetCPInfo(ansi, &info)) << ansi;
    const std::wstring text = L"Stubra \x00E9\x0416\x4E2D";
    EXPECT_EQ(narrow(ansi, text, 64, false).text, narrow(CP_ACP, text, 64, false).text) << ansi;
}

TEST(wide_char_to_multi_byte, converts_into_each_code_page) {
    struct row {
        const char* name;
        UINT code_page;
        std::wstring text;
        std::string expected;
        BOOL used_default;
    };
    const row rows[] = {
        {"1252 accent", 1252, L"caf\x00E9", "caf\xE9", FALSE},
        {"1252 euro", 1252, L"\x20AC", "\x80", FALSE},
        {"1252 control without a character", 1252, L"\x0081", "\x81", FALSE},
        {"1252 CJK", 1252, L"a\x4E2D", "a?", TRUE},
        {"1252 surrogate pair", 1252, L"\xD83D\xDE00", "??", TRUE},
        {"437 accent", 437, L"\x00E9", "\x82", FALSE},
        {"437 CJK", 437, L"\x4E2D", "?", TRUE},
        {"932 hiragana", 932, L"\x3042", "\x82\xA0", FALSE},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const narrowed result = narrow(r.code_page, r.text);
        EXPECT_EQ(result.result, static_cast<int>(r.expected.size()));
        EXPECT_EQ(result.text, r.expected);
        EXPECT_EQ(result.used_default, r.used_default);
    }
}

TEST(wide_char_to_multi_byte, converts_to_utf8_without_a_default_character) {
    struct row {
        const char* name;
        std::wstring text;
        std::string expected;
    };
    const row rows[] = {
        {"accent", L"\x00E9", "\xC3\xA9"},
        {"surrogate pair", L"\xD83D\xDE00", "\xF0\x9F\x98\x80"},
        {"unpaired surrogate", L"a\xD83D", "a\xEF\xBF\xBD"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const narrowed result = narrow(CP_UTF8, r.text, 64, false);
        EXPECT_EQ(result.result, static_cast<int>(r.expected.size()));
        EXPECT_EQ(result.text, r.expected);
    }
}

TEST(wide_char_to_multi_byte, refuses_the_default_character_indicator_for_utf8) {
    SKIP_WHERE_WINE_DIFFERS(
        "Wine accepts the used-default-character indicator for UTF-8, which Windows refuses "
        "with ERROR_INVALID_PARAMETER");
    const narrowed result = narrow(CP_UTF8, L"abc");
    EXPECT_EQ(result.result, 0);
    EXPECT_EQ(result.error, ERROR_INVALID_PARAMETER);
}

// UTF-8 takes no flags but the one for invalid input, and no default
// character: each conversion it refuses fails, so a caller that passes one
// gets nothing converted on Windows.
TEST(utf8_conversions, refuse_the_flags_and_default_character_utf8_does_not_take) {
    SKIP_WHERE_WINE_DIFFERS(
        "Wine converts to and from UTF-8 whatever the flags and default character; Windows "
        "refuses them");
    struct row {
        const char* name;
        int (*convert)();  // the conversion, giving its result
        DWORD error;
    };
    const row rows[] = {
        {"narrowing with WC_NO_BEST_FIT_CHARS",
         []() -> int {
             char buffer[8];
             return WideCharToMultiByte(CP_UTF8, WC_NO_BEST_FIT_CHARS, L"abc", 3, buffer,
                                        sizeof buffer, nullptr, nullptr);
         },
         ERROR_INVALID_FLAGS},
        {"narrowing with a default character",
         []() -> int {
             char buffer[8];
             return WideCharToMultiByte(CP_UTF8, 0, L"abc", 3, buffer, sizeof buffer, "?", nullptr);
         },
         ERROR_INVALID_PARAMETER},
        {"widening with MB_PRECOMPOSED",
         []() -> int {
             wchar_t buffer[8];
             return MultiByteToWideChar(CP_UTF8, MB_PRECOMPOSED, "abc", 3, buffer, 8);
         },
         ERROR_INVALID_FLAGS},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        SetLastError(ERROR_SUCCESS);
        EXPECT_EQ(r.convert(), 0);
        EXPECT_EQ(GetLastError(), r.error);
    }
}

TEST(wide_char_to_multi_byte, refuses_an_unknown_code_page) {
    const narrowed result = narrow(unknown_code_page, L"abc");
    EXPECT_EQ(result.result, 0);
    EXPECT_EQ(result.error, ERROR_INVALID_PARAMETER);
}

TEST(wide_char_to_multi_byte, gives_the_size_needed_for_a_size_of_0) {
    EXPECT_EQ(narrow(932, L"a\x3042", 0).result, 3);
}

TEST(wide_char_to_multi_byte, fails_when_the_result_does_not_fit) {
    const narrowed result = narrow(932, L"a\x3042", 2);
    EXPECT_EQ(result.result, 0);
    EXPECT_EQ(result.error, ERROR_INSUFFICIENT_BUFFER);
}

TEST(wide_char_to_multi_byte, converts_up_to_the_terminator_for_a_count_of_minus_1) {
    char buffer[8] = "#######";
    EXPECT_EQ(WideCharToMultiByte(1252, 0, L"ab", -1, buffer, sizeof buffer, nullptr, nullptr), 3);
    EXPECT_EQ(std::string(buffer, 4), std::string("ab\0#", 4));
}

TEST(wide_char_to_multi_byte, puts_the_given_default_character) {
    char buffer[8] = {};
    BOOL used_default = FALSE;
    EXPECT_EQ(WideCharToMultiByte(1252, 0, L"\x4E2D", 1, buffer, sizeof buffer, "*", &used_default),
              1);
    EXPECT_EQ(buffer[0], '*');
    EXPECT_TRUE(used_default);
}

TEST(multi_byte_to_wide_char, converts_from_each_code_page) {
    struct row {
        const char* name;
        UINT code_page;
        std::string text;
        std::wstring expected;
    };
    const row rows[] = {
        {"1252 accent", 1252, "caf\xE9", L"caf\x00E9"},
        {"1252 euro", 1252, "\x80", L"\x20AC"},
        {"1252 byte without a character", 1252, "\x81\x9D", L"\x0081\x009D"},
        {"437 accent", 437, "\x82", L"\x00E9"},
        {"932 hiragana", 932, "a\x82\xA0", L"a\x3042"},
        {"utf-8 surrogate pair", CP_UTF8, "\xF0\x9F\x98\x80", L"\xD83D\xDE00"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        for (const DWORD flags : {DWORD{0}, DWORD{MB_ERR_INVALID_CHARS}}) {
            SCOPED_TRACE(flags);
            const widened result = widen(r.code_page, flags, r.text);
            EXPECT_EQ(result.result, static_cast<int>(r.expected.size()));
            EXPECT_EQ(result.text, r.expected);
        }
    }
}

TEST(multi_byte_to_wide_char, fails_on_invalid_bytes_when_asked_to) {
    struct row {
        const char* name;
        UINT code_page;
        std::string text;
    };
    const row rows[] = {
        {"932 lone lead byte", 932, "a\x82"},
        {"utf-8 invalid byte", CP_UTF8, "a\xFF"},
        {"utf-8 cut sequence", CP_UTF8, "a\xC3"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const widened result = widen(r.code_page, MB_ERR_INVALID_CHARS, r.text);
        EXPECT_EQ(result.result, 0);
        EXPECT_EQ(result.error, ERROR_NO_UNICODE_TRANSLATION);
    }
}

TEST(multi_byte_to_wide_char, replaces_invalid_utf8_otherwise) {
    const widened result = widen(CP_UTF8, 0,
                                 "a\xFF"
                                 "b");
    EXPECT_EQ(result.text,
              L"a\xFFFD"
              L"b");
}

TEST(multi_byte_to_wide_char, refuses_an_unknown_code_page) {
    const widened result = widen(unknown_code_page, 0, "abc");
    EXPECT_EQ(result.result, 0);
    EXPECT_EQ(result.error, ERROR_INVALID_PARAMETER);
}

TEST(multi_byte_to_wide_char, fails_when_the_result_does_not_fit_and_sizes_for_0) {
    EXPECT_EQ(widen(1252, 0, "abc", 0).result, 3);
    const widened result = widen(1252, 0, "abc", 2);
    EXPECT_EQ(result.result, 0);
    EXPECT_EQ(result.error, ERROR_INSUFFICIENT_BUFFER);
}

}  // namespace
