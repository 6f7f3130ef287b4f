// The version our layer reports.
#include <gtest/gtest.h>

#include "platform/posix/system_info.hpp"

namespace {

TEST(version_posix, is_6_2_build_9200) {
    OSVERSIONINFOA version{};
    version.dwOSVersionInfoSize = sizeof version;
    ASSERT_TRUE(GetVersionExA(&version));
    EXPECT_EQ(version.dwMajorVersion, 6u);
    EXPECT_EQ(version.dwMinorVersion, 2u);
    EXPECT_EQ(version.dwBuildNumber, 9200u);
    EXPECT_STREQ(version.szCSDVersion, "");
}

}  // namespace
