// WIN32_POSIX_FAIL set for as long as the object lives, for the native tests
// of what a caller does when calls fail (failure_switch.hpp). Its failures are
// counted from the object's start, whatever an earlier test used up under the
// same value, and the variable goes with the object.
#pragma once

#include <string>

#include "platform/posix/failure_switch.hpp"
#include "platform/posix/switches.hpp"
#include "platform/test_environment.hpp"

namespace test_support {

class failing_calls {
  public:
    explicit failing_calls(const std::string& entries)
        : variable_(win32_posix::switches::failing_calls, entries.c_str()) {
        win32_posix::restart_failure_counts();
    }

  private:
    const scoped_environment variable_;
};

}  // namespace test_support
