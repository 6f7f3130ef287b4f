#include "package/message_box.hpp"

#include "platform/win32.hpp"
#include "varnel/fs/system_error_text.hpp"

namespace stubra {

namespace {

// The text of a message box about a file: the file and the system's text for
// the error.
std::string file_failure_text(const std::string& path, std::uint32_t error) {
    return "File: " + path + "\rError: " + varnel::system_error_text(error);
}

}  // namespace

void show_message(const char* caption, const char* text) {
    // The only answer is OK: there is nothing to read from the result.
    MessageBoxA(nullptr, text, caption, MB_OK);
}

void show_message(const message& shown) {
    show_message(shown.caption.c_str(), shown.text.c_str());
}

message dll_redirection_message(const std::string& own_file_name) {
    return {"Unsafe installation folder",
            "A file or folder named " + own_file_name +
                ".local lies beside this program. Remove it and start the installation again."};
}

message already_running_message() {
    return {"Already Running",
            "Another installation is already running or in the process of starting up.\nPlease "
            "wait until the other installation has completed before trying again."};
}

message temp_folder_failure_message() {
    return {"GetTempPath failed", "Unable to get Temporary Directory"};
}

message work_folder_failure_message() {
    return {"SetCurrentDirectory failed", "Unable to set Working Directory"};
}

message archive_open_failure(const std::string& package_path, std::uint32_t error) {
    return {"Failed to open archive!", file_failure_text(package_path, error)};
}

message archive_scan_failure(const std::string& package_path, std::uint32_t error) {
    return {"Failed to initialize archive!", file_failure_text(package_path, error)};
}

message file_extraction_failure(const std::string& path, std::uint32_t error) {
    return {"Failed to extract file!", file_failure_text(path, error)};
}

message invalid_archive_message() {
    return {"Invalid Archive!",
            "We are sorry, but your installation / update did not complete due to unexpected "
            "download errors.\r\nPlease download full version of the program"};
}

message spawn_failure_message() {
    return {"ShellExecuteEx failed", "Unable to spawn process"};
}

message wait_failure_message() {
    return {"WaitForSingleObject failed", "Unable to wait for process"};
}

message exit_code_failure_message() {
    return {"GetExitCodeProcess failed", "Unable to get process exit code"};
}

}  // namespace stubra
