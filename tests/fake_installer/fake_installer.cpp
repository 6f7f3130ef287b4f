// The installer that the end-to-end tests pack into the stub. It does what
// its environment tells it and reports what it was given, as UTF-8: on
// Windows its manifest makes UTF-8 its ANSI code page, so the A calls give
// every character whole, and natively the POSIX layer's is UTF-8:
//
// STUBRA_FAKE_INSTALLER_EXIT_CODE  its exit code, decimal or 0x... hexadecimal
//                                  (strtoul with base 0); 0 when unset
// STUBRA_FAKE_INSTALLER_REPORT     the path of a report file to write; none is
//                                  written when unset. Its lines, each ending
//                                  with "\n":
//     program: <GetModuleFileNameA(), the path it was started from>
//     command line: <GetCommandLineA() without the program token: a leading
//                    quoted token up to its closing quote, or an unquoted one
//                    up to the first space; then one space, if there is one>
//     working folder: <GetCurrentDirectoryA()>
//     file: <name>   one line per entry of the folder that holds this program,
//                    sorted by byte value, without "." and ".."
// STUBRA_FAKE_INSTALLER_SNAPSHOT   a file (absolute, or relative to the working
//                                  folder) whose content is copied, as it is
//                                  when the installer starts, to the report's
//                                  path followed by ".snapshot"; no copy when
//                                  either variable is unset or the file cannot
//                                  be read. The file may be open for writing
//                                  elsewhere.
// STUBRA_FAKE_INSTALLER_WAIT_FOR   a file that the test creates as its signal:
//                                  the installer first creates the file of
//                                  that name with ".waiting" appended, then
//                                  waits until the signal exists, and only
//                                  then takes its snapshot, reports and ends.
//                                  It gives up waiting after five minutes, so
//                                  that a test that died leaves no installer
//                                  behind for long.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include "platform/scoped_handle.hpp"
#include "platform/test_scratch_folder.hpp"
#include "platform/win32.hpp"

namespace {

using test_support::folder_entries;

std::string command_line_arguments() {
    const std::string line = GetCommandLineA();
    std::size_t end = 0;
    if (!line.empty() && line[0] == '"') {
        const std::size_t closing = line.find('"', 1);
        end = closing == std::string::npos ? line.size() : closing + 1;
    } else {
        end = std::min(line.find(' '), line.size());
    }
    if (end < line.size() && line[end] == ' ') {
        ++end;
    }
    return line.substr(end);
}

std::string current_folder() {
    const DWORD size = GetCurrentDirectoryA(0, nullptr);
    std::string folder(size, '\0');
    const DWORD length = GetCurrentDirectoryA(size, folder.data());
    folder.resize(length < size ? length : 0);
    return folder;
}

std::string own_path() {
    std::string path(MAX_PATH, '\0');
    DWORD length = 0;
    while ((length = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()))) ==
           path.size()) {
        path.resize(path.size() * 2);
    }
    path.resize(length);
    return path;
}

std::string folder_of(const std::string& path) {
    const std::size_t separator = path.find_last_of('\\');
    return separator == std::string::npos ? std::string() : path.substr(0, separator);
}

std::string report() {
    const std::string program = own_path();
    std::string text = "program: " + program + "\n";
    text += "command line: " + command_line_arguments() + "\n";
    text += "working folder: " + current_folder() + "\n";
    for (const std::string& name : folder_entries(folder_of(program) + "\\")) {
        text += "file: " + name + "\n";
    }
    return text;
}

// A report that cannot be written is not reported here: the test that asked
// for it finds it missing or short.
void write_report(const char* path) {
    const platform::kernel_handle file(CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                                   FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.is_valid()) {
        return;
    }
    const std::string text = report();
    DWORD written = 0;
    WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

// The whole file, shared with writers that keep it open; nothing when it
// cannot be opened.
std::optional<std::string> read_shared(const char* path) {
    HANDLE file =
        CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    std::string content;
    char buffer[4096];
    DWORD count = 0;
    while (ReadFile(file, buffer, sizeof buffer, &count, nullptr) && count > 0) {
        content.append(buffer, count);
    }
    CloseHandle(file);
    return content;
}

// As with the report, a snapshot that cannot be taken shows as a missing one.
void write_snapshot(const char* source, const std::string& report_path) {
    const std::optional<std::string> content = read_shared(source);
    if (!content) {
        return;
    }
    HANDLE file = CreateFileA((report_path + ".snapshot").c_str(), GENERIC_WRITE, 0, nullptr,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return;
    }
    DWORD written = 0;
    WriteFile(file, content->data(), static_cast<DWORD>(content->size()), &written, nullptr);
    CloseHandle(file);
}

// A mark that cannot be made shows to the test as a missing one.
void create_empty_file(const std::string& path) {
    const platform::kernel_handle file(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr,
                                                   CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
}

void wait_for_signal(const std::string& signal) {
    create_empty_file(signal + ".waiting");
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    while (GetFileAttributesA(signal.c_str()) == INVALID_FILE_ATTRIBUTES &&
           std::chrono::steady_clock::now() < give_up) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

DWORD requested_exit_code() {
    const char* code = std::getenv("STUBRA_FAKE_INSTALLER_EXIT_CODE");
    return code == nullptr ? 0 : static_cast<DWORD>(std::strtoul(code, nullptr, 0));
}

}  // namespace

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nShowCmd) {
    static_cast<void>(hInstance);
    static_cast<void>(hPrevInstance);
    static_cast<void>(lpCmdLine);  // the report shows GetCommandLineA, as installers read it
    static_cast<void>(nShowCmd);
    if (const char* signal = std::getenv("STUBRA_FAKE_INSTALLER_WAIT_FOR")) {
        wait_for_signal(signal);
    }
    const char* report_path = std::getenv("STUBRA_FAKE_INSTALLER_REPORT");
    const char* snapshot_source = std::getenv("STUBRA_FAKE_INSTALLER_SNAPSHOT");
    if (report_path != nullptr && snapshot_source != nullptr) {
        write_snapshot(snapshot_source, report_path);
    }
    if (report_path != nullptr) {
        write_report(report_path);
    }
    return static_cast<int>(requested_exit_code());
}
