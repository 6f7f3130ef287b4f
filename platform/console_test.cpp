// The console's output code page, through the door. A process without a
// console has none: the unit tests under Wine run so.
#include <gtest/gtest.h>

#include "platform/win32.hpp"

namespace {

TEST(console_output_code_page, takes_utf8_and_the_earlier_one_back) {
    const UINT earlier = GetConsoleOutputCP();
    if (earlier == 0) {
        GTEST_SKIP() << "the process has no console (under Wine the unit tests run without one)";
    }

    ASSERT_TRUE(SetConsoleOutputCP(CP_UTF8)) << "error " << GetLastError();
    EXPECT_EQ(GetConsoleOutputCP(), static_cast<UINT>(CP_UTF8));
    ASSERT_TRUE(SetConsoleOutputCP(earlier)) << "error " << GetLastError();
    EXPECT_EQ(GetConsoleOutputCP(), earlier);
}

TEST(console_output_code_page, refuses_a_code_page_the_system_does_not_have) {
    const UINT earlier = GetConsoleOutputCP();
    if (earlier == 0) {
        GTEST_SKIP() << "the process has no console (under Wine the unit tests run without one)";
    }

    EXPECT_FALSE(SetConsoleOutputCP(12345));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(GetConsoleOutputCP(), earlier);
}

}  // namespace
