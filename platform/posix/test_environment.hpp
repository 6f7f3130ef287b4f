// The environment of the native tests that play a machine through the
// layer's switches (WIN32_POSIX_ACP, TMPDIR, ...).
#pragma once

#include <stdlib.h>

#include <optional>
#include <string>

#include "platform/test_scratch_folder.hpp"

namespace test_support {

// An environment variable set or removed while the object lives; what was
// there comes back when it goes.
class scoped_environment {
  public:
    // A null value removes the variable.
    scoped_environment(const char* name, const char* value) : name_(name) {
        if (const char* old = ::getenv(name)) {
            old_ = old;
        }
        if (value == nullptr) {
            ::unsetenv(name);
        } else {
            ::setenv(name, value, 1);
        }
    }
    scoped_environment(const scoped_environment&) = delete;
    scoped_environment& operator=(const scoped_environment&) = delete;
    ~scoped_environment() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

  private:
    const char* name_;
    std::optional<std::string> old_;
};

// The ANSI code page CP_ACP stands for, while the object lives.
class scoped_ansi_code_page : public scoped_environment {
  public:
    explicit scoped_ansi_code_page(unsigned code_page)
        : scoped_environment("WIN32_POSIX_ACP", std::to_string(code_page).c_str()) {}
};

// A scratch folder made and removed with UTF-8 as the ANSI code page, in
// which the narrow calls reach every name, whatever code page a test plays
// while it lives.
class utf8_scratch_folder : private scoped_environment, public scratch_folder {
  public:
    utf8_scratch_folder() : scoped_environment("WIN32_POSIX_ACP", "65001") {}
};

}  // namespace test_support
