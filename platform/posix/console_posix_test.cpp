// The console our layer plays: always there, starting with code page 437,
// taking the code pages the layer knows.
#include <gtest/gtest.h>

#include "platform/posix/code_pages.hpp"
#include "platform/posix/console.hpp"
#include "platform/posix/errors.hpp"

namespace {

TEST(console_posix, starts_with_the_oem_code_page_and_takes_each_known_one) {
    ASSERT_EQ(GetConsoleOutputCP(), 437u);
    for (const UINT code_page : {932u, 1252u, 65001u, 437u}) {
        SCOPED_TRACE(code_page);
        EXPECT_TRUE(SetConsoleOutputCP(code_page));
        EXPECT_EQ(GetConsoleOutputCP(), code_page);
    }
}

TEST(console_posix, refuses_the_stand_ins_for_the_ansi_and_oem_code_pages) {
    for (const UINT code_page : {static_cast<UINT>(CP_ACP), static_cast<UINT>(CP_OEMCP)}) {
        SCOPED_TRACE(code_page);
        SetLastError(ERROR_SUCCESS);
        EXPECT_FALSE(SetConsoleOutputCP(code_page));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    }
    EXPECT_EQ(GetConsoleOutputCP(), 437u);
}

}  // namespace
