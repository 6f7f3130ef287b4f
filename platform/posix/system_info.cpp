// The system's version.
#include <cstring>

#include "platform/posix/last_error.hpp"
#include "platform/posix/system_info.hpp"

BOOL WINAPI GetVersionExA(LPOSVERSIONINFOA lpVersionInformation) {
    using namespace win32_posix;
    if (lpVersionInformation->dwOSVersionInfoSize != sizeof(OSVERSIONINFOA)) {
        return fail(ERROR_INSUFFICIENT_BUFFER, FALSE);
    }
    lpVersionInformation->dwMajorVersion = 6;
    lpVersionInformation->dwMinorVersion = 2;
    lpVersionInformation->dwBuildNumber = 9200;
    lpVersionInformation->dwPlatformId = VER_PLATFORM_WIN32_NT;
    std::memset(lpVersionInformation->szCSDVersion, 0, sizeof lpVersionInformation->szCSDVersion);
    return TRUE;
}
