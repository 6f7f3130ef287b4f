#include "bootstrap/launch.hpp"

#include "package/exit_code.hpp"
#include "package/message_box.hpp"
#include "platform/scoped_handle.hpp"
#include "platform/win32.hpp"
#include "varnel/fs/lock_retry.hpp"

namespace stubra {

namespace {

// A scanner that opened the installer's file without sharing it, a moment
// after it was written, would make the start fail: waits until the file opens
// for running as the system opens a program, within the bounds of a passing
// lock. Whether it opened is not examined: the start itself reports a file
// that cannot be started.
void wait_until_startable(const std::string& file) {
    varnel::fs::retry_while_locked([&file] {
        const platform::kernel_handle opened(
            CreateFileA(file.c_str(), GENERIC_READ | GENERIC_EXECUTE, FILE_SHARE_READ, nullptr,
                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        return opened.is_valid();
    });
}

std::uint32_t wait_for_exit_code(const platform::kernel_handle& process) {
    if (WaitForSingleObject(process.get(), INFINITE) != WAIT_OBJECT_0) {
        show_message(wait_failure_message());
        return failure_exit_code;
    }
    DWORD exit_code = 0;
    if (!GetExitCodeProcess(process.get(), &exit_code)) {
        show_message(exit_code_failure_message());
        return failure_exit_code;
    }
    return exit_code;
}

}  // namespace

std::uint32_t launch_installer(const installer_start& installer) {
    SHELLEXECUTEINFOA launch{};
    launch.cbSize = sizeof(launch);
    launch.fMask = SEE_MASK_NOCLOSEPROCESS;
    launch.hwnd = nullptr;
    launch.lpVerb = nullptr;
    launch.lpFile = installer.file.c_str();
    launch.lpParameters = installer.parameters.c_str();
    launch.lpDirectory = installer.working_folder.c_str();
    launch.nShow = SW_SHOWNORMAL;

    wait_until_startable(installer.file);
    if (!ShellExecuteExA(&launch)) {
        show_message(spawn_failure_message());
        return failure_exit_code;
    }
    const platform::kernel_handle process(launch.hProcess);
    return wait_for_exit_code(process);
}

}  // namespace stubra
