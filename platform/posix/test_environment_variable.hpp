// An environment variable set for one test, or one block of it, and put back
// as it was afterwards: its earlier value again, or unset when it had none.
// Natively the POSIX layer reads its switches (WIN32_POSIX_ACP and the like)
// from the environment, so this is how a test chooses them.
#pragma once

#include <stdlib.h>

#include <optional>
#include <string>
#include <utility>

namespace test_support {

class scoped_environment_variable {
  public:
    scoped_environment_variable(std::string name, const std::string& value)
        : name_(std::move(name)), earlier_(current(name_)) {
        ::setenv(name_.c_str(), value.c_str(), 1);
    }
    scoped_environment_variable(const scoped_environment_variable&) = delete;
    scoped_environment_variable& operator=(const scoped_environment_variable&) = delete;
    ~scoped_environment_variable() {
        if (earlier_) {
            ::setenv(name_.c_str(), earlier_->c_str(), 1);
        } else {
            ::unsetenv(name_.c_str());
        }
    }

  private:
    static std::optional<std::string> current(const std::string& name) {
        const char* value = ::getenv(name.c_str());
        return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
    }

    std::string name_;
    std::optional<std::string> earlier_;
};

// The ANSI code page the POSIX layer's CP_ACP stands for, for one test.
class scoped_ansi_code_page : public scoped_environment_variable {
  public:
    explicit scoped_ansi_code_page(unsigned code_page)
        : scoped_environment_variable("WIN32_POSIX_ACP", std::to_string(code_page)) {}
};

}  // namespace test_support
