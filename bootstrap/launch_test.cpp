#include "bootstrap/launch.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "bootstrap/launch_fixture.hpp"
#include "platform/scoped_handle.hpp"
#include "platform/win32.hpp"

namespace stubra {

namespace {

using launch_test = test_support::launch_fixture;

TEST_F(launch_test, returns_the_exit_code_of_the_installer) {
    EXPECT_EQ(launch(), installer_exit_code);
}

// A scanner opens the installer a moment after it was written, sharing
// nothing, for 200 ms. Where the system enforces sharing (Windows, Wine) the
// launch waits until the file can be opened for running; the POSIX layer
// enforces none and starts it at once.
TEST_F(launch_test, waits_for_an_installer_held_for_a_moment) {
    platform::kernel_handle held(CreateFileA(installer_.c_str(), GENERIC_READ, 0, nullptr,
                                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(held.is_valid()) << GetLastError();
    std::thread scanner([&held] {
        Sleep(200);
        held.close();
    });

    EXPECT_EQ(launch(), installer_exit_code);
    scanner.join();
}

}  // namespace

}  // namespace stubra
