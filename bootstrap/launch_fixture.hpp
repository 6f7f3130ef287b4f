// The launch's tests: a copy of the fake installer as "setup.exe" in a
// scratch folder, which ends with exit code 7 when it is started.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "bootstrap/launch.hpp"
#include "platform/test_scratch_folder.hpp"
#include "platform/win32.hpp"

namespace test_support {

class launch_fixture : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(CopyFileA(STUBRA_FAKE_INSTALLER, installer_.c_str(), FALSE)) << GetLastError();
        ASSERT_TRUE(SetEnvironmentVariableA("STUBRA_FAKE_INSTALLER_EXIT_CODE", "7"));
    }
    void TearDown() override {
        SetEnvironmentVariableA("STUBRA_FAKE_INSTALLER_EXIT_CODE", nullptr);
    }

    // The installer started in the scratch folder; the run's exit code.
    std::uint32_t launch() const {
        return stubra::launch_installer({installer_, "", scratch_.path()});
    }

    static constexpr std::uint32_t installer_exit_code = 7;
    const scratch_folder scratch_;
    const std::string installer_ = scratch_ / "setup.exe";
};

}  // namespace test_support
