// What only our bounded printf functions do: conversions between narrow and
// wide text inside a format pass ASCII only.
#include <gtest/gtest.h>

#include <cstdarg>
#include <string>

#include "platform/posix/text_format.hpp"

namespace {

int format_narrow(std::string& buffer, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const int result = _vsnprintf(&buffer[0], buffer.size(), format, arguments);
    va_end(arguments);
    return result;
}

int format_wide(std::wstring& buffer, const wchar_t* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const int result = _vsnwprintf(&buffer[0], buffer.size(), format, arguments);
    va_end(arguments);
    return result;
}

TEST(bounded_printf_posix, fails_on_wide_text_beyond_ascii_in_a_narrow_format) {
    std::string buffer(8, '#');
    EXPECT_EQ(format_narrow(buffer, "%ls", L"\x00E9"), -1);
    EXPECT_EQ(buffer, std::string(8, '#'));
}

TEST(bounded_printf_posix, fails_on_narrow_text_beyond_ascii_in_a_wide_format) {
    std::wstring buffer(8, L'#');
    EXPECT_EQ(format_wide(buffer, L"%hs", "\xE9"), -1);
    EXPECT_EQ(buffer, std::wstring(8, L'#'));
}

TEST(bounded_printf_posix, passes_ascii_between_narrow_and_wide_text) {
    std::string narrow(8, '#');
    EXPECT_EQ(format_narrow(narrow, "%ls", L"abc"), 3);
    EXPECT_EQ(narrow.substr(0, 4), std::string("abc") + '\0');
    std::wstring wide(8, L'#');
    EXPECT_EQ(format_wide(wide, L"%hs", "abc"), 3);
    EXPECT_EQ(wide.substr(0, 4), std::wstring(L"abc") + L'\0');
}

}  // namespace
