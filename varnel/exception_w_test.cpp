#include "varnel/exception_w.hpp"

#include <gtest/gtest.h>

#include <string>

#include "platform/win32.hpp"

namespace {

// U+1F600, which no ANSI code page has: one default character per unit.
const std::wstring smile = L"\xD83D\xDE00";

TEST(exception_w, keeps_its_wide_texts) {
    const varnel::exception_w e(L"abc " + smile, L"registry2.key_error");
    EXPECT_EQ(std::wstring(e.message_w()), L"abc " + smile);
    EXPECT_EQ(std::wstring(e.category_w()), L"registry2.key_error");
    const std::wstring first = e.what_w();
    EXPECT_EQ(first, L"registry2.key_error[abc " + smile + L"]");
    EXPECT_EQ(first, e.what_w());
}

// Under UTF-8, which the stub's manifest asks for, every character has its
// form; a code page of the system's language puts default characters.
TEST(exception_w, gives_its_texts_in_the_ansi_code_page_with_default_characters) {
    const varnel::exception_w e(L"abc " + smile, L"wide");
    const std::string message = GetACP() == CP_UTF8 ? "abc \xF0\x9F\x98\x80" : "abc ??";
    EXPECT_EQ(e.message(), message);
    EXPECT_STREQ(e.category(), "wide");
    EXPECT_EQ(e.what(), "wide[" + message + "]");
}

TEST(exception_w, with_the_empty_category_brackets_its_message) {
    const varnel::exception_w e(L"abc", L"");
    EXPECT_STREQ(e.what(), "[abc]");
    EXPECT_EQ(std::wstring(e.what_w()), L"[abc]");
}

TEST(exception_w, a_copy_keeps_every_text) {
    const varnel::exception_w original(L"abc", L"wide");
    const varnel::exception_w copy = original;
    EXPECT_EQ(std::wstring(copy.what_w()), L"wide[abc]");
    EXPECT_STREQ(copy.what(), "wide[abc]");
}

}  // namespace
