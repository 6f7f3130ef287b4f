// The process environment.
#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/posix/code_pages.hpp"
#include "platform/posix/converted_text.hpp"
#include "platform/posix/environment.hpp"
#include "platform/posix/last_error.hpp"

// A null value removes the variable.
BOOL WINAPI SetEnvironmentVariableA(LPCSTR lpName, LPCSTR lpValue) {
    using namespace win32_posix;
    if (lpName == nullptr) {
        return fail(ERROR_INVALID_PARAMETER, FALSE);
    }
    const int result = lpValue == nullptr ? ::unsetenv(lpName) : ::setenv(lpName, lpValue, 1);
    if (result != 0) {
        return fail_from_errno(FALSE);
    }
    return TRUE;
}

BOOL WINAPI SetEnvironmentVariableW(LPCWSTR lpName, LPCWSTR lpValue) {
    using namespace win32_posix;
    if (lpName == nullptr) {
        return fail(ERROR_INVALID_PARAMETER, FALSE);
    }
    const std::string name = narrowed(CP_UTF8, lpName);
    if (lpValue == nullptr) {
        return SetEnvironmentVariableA(name.c_str(), nullptr);
    }
    return SetEnvironmentVariableA(name.c_str(), narrowed(CP_UTF8, lpValue).c_str());
}
