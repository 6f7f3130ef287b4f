// The console's output code page, held for the process.
#include <atomic>

#include "platform/posix/code_pages.hpp"
#include "platform/posix/console.hpp"
#include "platform/posix/last_error.hpp"

namespace {

constexpr UINT initial_output_code_page = 437;

std::atomic<UINT>& output_code_page() {
    static std::atomic<UINT> code_page{initial_output_code_page};
    return code_page;
}

}  // namespace

UINT WINAPI GetConsoleOutputCP() {
    return output_code_page().load();
}

BOOL WINAPI SetConsoleOutputCP(UINT wCodePageID) {
    CPINFO info;
    if (wCodePageID == CP_ACP || wCodePageID == CP_OEMCP || !GetCPInfo(wCodePageID, &info)) {
        return win32_posix::fail(ERROR_INVALID_PARAMETER, FALSE);
    }
    output_code_page().store(wCodePageID);
    return TRUE;
}
