// The launch while another program holds the installer's file, as
// WIN32_POSIX_FAIL plays it: the launch waits while the lock passes, and
// once its waits are spent it starts the installer all the same, leaving it
// to the start to report a file that cannot be started.
#include <gtest/gtest.h>

#include <chrono>

#include "bootstrap/launch.hpp"
#include "bootstrap/launch_fixture.hpp"
#include "platform/posix/test_failing_calls.hpp"
#include "platform/scoped_handle.hpp"
#include "platform/win32.hpp"
#include "varnel/fs/lock_retry.hpp"

namespace stubra {

namespace {

using launch_posix_test = test_support::launch_fixture;

TEST_F(launch_posix_test, starts_the_installer_once_a_passing_lock_has_gone) {
    for (const char* failing : {"CreateFileA@setup.exe:32:3", "CreateFileA@setup.exe:33:6"}) {
        SCOPED_TRACE(failing);
        const test_support::failing_calls held(failing);
        EXPECT_EQ(launch(), installer_exit_code);
        const platform::kernel_handle file(CreateFileA(installer_.c_str(), GENERIC_READ,
                                                       FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                                       FILE_ATTRIBUTE_NORMAL, nullptr));
        EXPECT_TRUE(file.is_valid()) << "the lock had not passed when the launch went on";
    }
}

// The POSIX layer starts a file whatever holds it; Windows would refuse it.
TEST_F(launch_posix_test, starts_the_installer_after_waiting_out_its_limit_for_a_lock_that_stays) {
    const test_support::failing_calls held("CreateFileA@setup.exe:32");
    const auto start = std::chrono::steady_clock::now();

    EXPECT_EQ(launch(), installer_exit_code);
    EXPECT_GE(std::chrono::steady_clock::now() - start,
              std::chrono::milliseconds(varnel::fs::lock_wait_limit));
}

}  // namespace

}  // namespace stubra
