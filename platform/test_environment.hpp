// Environment variables for tests, through the platform door alone, so that
// the tests that use them run unchanged against Windows itself.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/win32.hpp"

namespace test_support {

namespace environment_calls {

inline DWORD get(const char* name, char* buffer, DWORD size) {
    return GetEnvironmentVariableA(name, buffer, size);
}
inline DWORD get(const wchar_t* name, wchar_t* buffer, DWORD size) {
    return GetEnvironmentVariableW(name, buffer, size);
}
inline BOOL set(const char* name, const char* value) {
    return SetEnvironmentVariableA(name, value);
}
inline BOOL set(const wchar_t* name, const wchar_t* value) {
    return SetEnvironmentVariableW(name, value);
}

// The variable's value; none when it is not set.
template <typename Char>
std::optional<std::basic_string<Char>> value_of(const std::basic_string<Char>& name) {
    SetLastError(ERROR_SUCCESS);
    const DWORD needed = get(name.c_str(), nullptr, 0);
    if (needed == 0) {
        return std::nullopt;
    }
    std::vector<Char> buffer(needed);
    const DWORD length = get(name.c_str(), buffer.data(), needed);
    return std::basic_string<Char>(buffer.data(), length);
}

}  // namespace environment_calls

// An environment variable set, or removed, while the object lives: through
// the narrow calls (text in the ANSI code page, which the native build keeps
// byte for byte) or the wide ones (UTF-16). When the object goes, a variable
// that was set before gets its value back, and one that was not set is
// removed again.
template <typename Char>
class basic_scoped_environment {
  public:
    // A null value removes the variable; throws when the variable cannot be
    // set.
    basic_scoped_environment(std::basic_string<Char> name, const Char* value)
        : name_(std::move(name)), old_(environment_calls::value_of(name_)) {
        if (!environment_calls::set(name_.c_str(), value)) {
            throw std::runtime_error("SetEnvironmentVariable failed with error " +
                                     std::to_string(GetLastError()));
        }
    }
    basic_scoped_environment(const basic_scoped_environment&) = delete;
    basic_scoped_environment& operator=(const basic_scoped_environment&) = delete;
    // A failure to put the old value back cannot be reported from here; the
    // constructor has shown that the variable can be set.
    ~basic_scoped_environment() {
        environment_calls::set(name_.c_str(), old_ ? old_->c_str() : nullptr);
    }

  private:
    std::basic_string<Char> name_;
    std::optional<std::basic_string<Char>> old_;
};

using scoped_environment = basic_scoped_environment<char>;
using scoped_wide_environment = basic_scoped_environment<wchar_t>;

}  // namespace test_support
