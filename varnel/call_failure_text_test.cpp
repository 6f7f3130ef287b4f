#include "varnel/call_failure_text.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/test_wine.hpp"
#include "platform/win32.hpp"

namespace {

TEST(call_failure_text, names_the_call_the_system_text_and_the_code_in_decimal) {
    SKIP_WHERE_WINE_DIFFERS("Wine's system message texts are its own (\"Access denied.\")");
    const struct {
        const char* call;
        std::uint32_t code;
        const char* text;
    } cases[] = {
        {"CreateEvent", ERROR_ACCESS_DENIED, "CreateEvent failed: Access is denied. (5)"},
        {"RegOpenKeyExW", ERROR_FILE_NOT_FOUND,
         "RegOpenKeyExW failed: The system cannot find the file specified. (2)"},
        {"WriteFile", ERROR_DISK_FULL,
         "WriteFile failed: There is not enough space on the disk. (112)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(varnel::call_failure_text(c.call, c.code), c.text);
    }
}

TEST(call_failure_text, keeps_the_code_of_a_failure_the_system_has_no_text_for) {
    EXPECT_EQ(varnel::call_failure_text("GetFileInformationByHandle", 0x2000BEEF),
              "GetFileInformationByHandle failed: (536919791)");
}

}  // namespace
