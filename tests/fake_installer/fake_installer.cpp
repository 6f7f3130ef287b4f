// The installer that the end-to-end tests pack into the stub. It does what
// its environment tells it and reports what it was given. It reads all of it
// through the wide calls, which give every character whatever the ANSI code
// page (its manifest's UTF-8, or the system's on a Windows that ignores the
// manifest), and its report holds it in UTF-8. Each variable is read with
// GetEnvironmentVariableW; an empty one counts as unset.
//
// STUBRA_FAKE_INSTALLER_EXIT_CODE  its exit code, decimal or 0x... hexadecimal
//                                  (strtoul with base 0); 0 when unset
// STUBRA_FAKE_INSTALLER_REPORT     the path of a report file to write; none is
//                                  written when unset. Its lines, each in
//                                  UTF-8 and ending with "\n":
//     program: <GetModuleFileNameW(), the path it was started from>
//     command line: <GetCommandLineW() without the program token: a leading
//                    quoted token up to its closing quote, or an unquoted one
//                    up to the first space; then one space, if there is one>
//     working folder: <GetCurrentDirectoryW()>
//     file: <name>   one line per entry of the folder that holds this program,
//                    as FindFirstFileW and FindNextFileW give them, sorted by
//                    the byte values of their UTF-8 form, without "." and ".."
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
using test_support::utf8;

// The variable's value; empty when it is unset.
std::wstring variable(const wchar_t* name) {
    const DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
    std::wstring value(size, L'\0');
    const DWORD length = GetEnvironmentVariableW(name, value.data(), size);
    value.resize(length < size ? length : 0);
    return value;
}

std::wstring command_line_arguments() {
    const std::wstring line = GetCommandLineW();
    std::size_t end = 0;
    if (!line.empty() && line[0] == L'"') {
        const std::size_t closing = line.find(L'"', 1);
        end = closing == std::wstring::npos ? line.size() : closing + 1;
    } else {
        end = std::min(line.find(L' '), line.size());
    }
    if (end < line.size() && line[end] == L' ') {
        ++end;
    }
    return line.substr(end);
}

std::wstring current_folder() {
    const DWORD size = GetCurrentDirectoryW(0, nullptr);
    std::wstring folder(size, L'\0');
    const DWORD length = GetCurrentDirectoryW(size, folder.data());
    folder.resize(length < size ? length : 0);
    return folder;
}

std::wstring own_path() {
    std::wstring path(MAX_PATH, L'\0');
    DWORD length = 0;
    while ((length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()))) ==
           path.size()) {
        path.resize(path.size() * 2);
    }
    path.resize(length);
    return path;
}

std::wstring folder_of(const std::wstring& path) {
    const std::size_t separator = path.find_last_of(L'\\');
    return separator == std::wstring::npos ? std::wstring() : path.substr(0, separator);
}

std::string report() {
    const std::wstring program = own_path();
    std::string text = "program: " + utf8(program) + "\n";
    text += "command line: " + utf8(command_line_arguments()) + "\n";
    text += "working folder: " + utf8(current_folder()) + "\n";
    for (const std::string& name : folder_entries(folder_of(program) + L"\\")) {
        text += "file: " + name + "\n";
    }
    return text;
}

// A report that cannot be written is not reported here: the test that asked
// for it finds it missing or short.
void write_report(const std::wstring& path) {
    const platform::kernel_handle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr,
                                                   CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.is_valid()) {
        return;
    }
    const std::string text = report();
    DWORD written = 0;
    WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

// The whole file, shared with writers that keep it open; nothing when it
// cannot be opened.
std::optional<std::string> read_shared(const std::wstring& path) {
    const platform::kernel_handle file(CreateFileW(
        path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.is_valid()) {
        return std::nullopt;
    }
    std::string content;
    char buffer[4096];
    DWORD count = 0;
    while (ReadFile(file.get(), buffer, sizeof buffer, &count, nullptr) && count > 0) {
        content.append(buffer, count);
    }
    return content;
}

// As with the report, a snapshot that cannot be taken shows as a missing one.
void write_snapshot(const std::wstring& source, const std::wstring& report_path) {
    const std::optional<std::string> content = read_shared(source);
    if (!content) {
        return;
    }
    const platform::kernel_handle file(CreateFileW((report_path + L".snapshot").c_str(),
                                                   GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                                   FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.is_valid()) {
        return;
    }
    DWORD written = 0;
    WriteFile(file.get(), content->data(), static_cast<DWORD>(content->size()), &written, nullptr);
}

// A mark that cannot be made shows to the test as a missing one.
void create_empty_file(const std::wstring& path) {
    const platform::kernel_handle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr,
                                                   CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
}

void wait_for_signal(const std::wstring& signal) {
    create_empty_file(signal + L".waiting");
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    while (GetFileAttributesW(signal.c_str()) == INVALID_FILE_ATTRIBUTES &&
           std::chrono::steady_clock::now() < give_up) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

DWORD requested_exit_code() {
    const std::string code = utf8(variable(L"STUBRA_FAKE_INSTALLER_EXIT_CODE"));
    return static_cast<DWORD>(std::strtoul(code.c_str(), nullptr, 0));
}

}  // namespace

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nShowCmd) {
    static_cast<void>(hInstance);
    static_cast<void>(hPrevInstance);
    static_cast<void>(lpCmdLine);  // the report shows GetCommandLineW, as installers read it
    static_cast<void>(nShowCmd);
    const std::wstring signal = variable(L"STUBRA_FAKE_INSTALLER_WAIT_FOR");
    if (!signal.empty()) {
        wait_for_signal(signal);
    }
    const std::wstring report_path = variable(L"STUBRA_FAKE_INSTALLER_REPORT");
    const std::wstring snapshot_source = variable(L"STUBRA_FAKE_INSTALLER_SNAPSHOT");
    if (!report_path.empty() && !snapshot_source.empty()) {
        write_snapshot(snapshot_source, report_path);
    }
    if (!report_path.empty()) {
        write_report(report_path);
    }
    return static_cast<int>(requested_exit_code());
}
