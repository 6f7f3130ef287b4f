// What only our code pages have: the ANSI code page chosen by
// WIN32_POSIX_ACP, no best-fit mapping, and 932's own default character.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/posix/code_pages.hpp"
#include "platform/posix/errors.hpp"

namespace {

class ansi_code_page : public testing::Test {
  protected:
    // Each test's WIN32_POSIX_ACP is removed afterwards, so a configured code page cannot reach
    // other tests.
    void TearDown() override { ::unsetenv("WIN32_POSIX_ACP"); }
};

std::string narrow(UINT code_page, const std::wstring& text) {
    char buffer[16] = {};
    const int length = WideCharToMultiByte(code_page, 0, text.data(), static_cast<int>(text.size()),
                                           buffer, sizeof buffer, nullptr, nullptr);
    // A refused conversion returns 0 and yields an empty string.
    return std::string(buffer, length > 0 ? static_cast<std::size_t>(length) : 0);
}

TEST_F(ansi_code_page, is_utf_8_unless_configured) {
    ::unsetenv("WIN32_POSIX_ACP");
    EXPECT_EQ(narrow(CP_ACP, L"\x20AC"), "\xE2\x82\xAC");
    EXPECT_EQ(GetACP(), 65001u);
}

TEST_F(ansi_code_page, refuses_the_default_character_indicator_when_it_is_utf_8) {
    ::unsetenv("WIN32_POSIX_ACP");
    char buffer[8] = {};
    BOOL used_default = FALSE;
    // A non-null lpUsedDefaultChar is refused for UTF-8 even when the text needs no default
    // character.
    EXPECT_EQ(
        WideCharToMultiByte(CP_ACP, 0, L"DE", 2, buffer, sizeof buffer, nullptr, &used_default), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(ansi_code_page, is_the_configured_one) {
    ASSERT_EQ(::setenv("WIN32_POSIX_ACP", "932", 1), 0);
    // The result's two bytes show the conversion went through 932 rather than UTF-8.
    EXPECT_EQ(narrow(CP_ACP, L"\x3042"), "\x82\xA0");
    CPINFO info{};
    ASSERT_TRUE(GetCPInfo(CP_ACP, &info));
    EXPECT_EQ(info.MaxCharSize, 2u);
    EXPECT_EQ(GetACP(), 932u);
}

TEST_F(ansi_code_page, is_unknown_when_configured_to_no_supported_code_page) {
    // "1251" is a number but not a supported page, "abc" and "" are not numbers, and "0" is CP_ACP
    // itself. Each makes CP_ACP unknown and GetACP return 0.
    for (const char* value : {"1251", "abc", "", "0"}) {
        SCOPED_TRACE(value);
        ASSERT_EQ(::setenv("WIN32_POSIX_ACP", value, 1), 0);
        CPINFO info{};
        EXPECT_FALSE(GetCPInfo(CP_ACP, &info));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
        EXPECT_EQ(GetACP(), 0u);
    }
}

TEST(oem_code_page, is_437) {
    EXPECT_EQ(narrow(CP_OEMCP, L"\x00E9"), "\x82");
}

TEST(code_pages_posix, map_no_character_to_a_similar_one) {
    // U+0100 has no character in 1252, so it becomes '?' rather than a similar letter.
    EXPECT_EQ(narrow(1252, L"\x0100"), "?");
}

TEST(code_pages_posix, widen_invalid_932_to_its_default_character) {
    wchar_t buffer[4] = {};
    // 0x82 is a 932 lead byte with no trail byte within the two counted bytes, so it is invalid
    // and widens to U+30FB, giving two units.
    EXPECT_EQ(MultiByteToWideChar(932, 0, "a\x82", 2, buffer, 4), 2);
    EXPECT_EQ(std::wstring(buffer, 2), L"a\x30FB");
}

}  // namespace
