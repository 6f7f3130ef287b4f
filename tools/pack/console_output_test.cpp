#include "tools/pack/console_output.hpp"

#include <gtest/gtest.h>

#include "platform/win32.hpp"

namespace stubra {

namespace {

// Without a console (the unit tests under Wine) there is nothing to change.
TEST(utf8_console_output, shows_utf8_while_it_lives_then_gives_the_console_its_code_page_back) {
    const UINT earlier = GetConsoleOutputCP();
    {
        const utf8_console_output console;

        EXPECT_EQ(GetConsoleOutputCP(), earlier == 0 ? 0u : static_cast<UINT>(CP_UTF8));
    }
    EXPECT_EQ(GetConsoleOutputCP(), earlier);
}

}  // namespace

}  // namespace stubra
