// WIN32_POSIX_FAIL set for as long as the object lives, for the native tests
// of what a caller does when calls fail (failure_switch.hpp). Its failures are
// counted from the object's start, whatever an earlier test used up under the
// same value, and the variable goes with the object.
#pragma once

#include <cstdlib>
#include <string>

#include "platform/posix/failure_switch.hpp"

namespace test_support {

class failing_calls {
  public:
    explicit failing_calls(const std::string& entries) {
        win32_posix::restart_failure_counts();
        ::setenv("WIN32_POSIX_FAIL", entries.c_str(), 1);
    }
    failing_calls(const failing_calls&) = delete;
    failing_calls& operator=(const failing_calls&) = delete;
    ~failing_calls() { ::unsetenv("WIN32_POSIX_FAIL"); }
};

}  // namespace test_support
