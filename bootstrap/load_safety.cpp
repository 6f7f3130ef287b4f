#include "bootstrap/load_safety.hpp"

#include "bootstrap/kernel32_entry.hpp"
#include "package/message_box.hpp"
#include "platform/win32.hpp"

namespace stubra {

namespace {

using set_default_dll_directories_function = BOOL(WINAPI*)(DWORD);

std::string file_name_of(const std::string& path) {
    return path.substr(path.find_last_of("\\/") + 1);
}

}  // namespace

void restrict_dll_search() {
    const auto set_default_dll_directories =
        kernel32_entry<set_default_dll_directories_function>("SetDefaultDllDirectories");
    // Without the call, or when it fails, the system's own search order
    // stays; the imports are DLLs the system loads from its own folder anyway.
    if (set_default_dll_directories != nullptr) {
        set_default_dll_directories(LOAD_LIBRARY_SEARCH_SYSTEM32);
    }
}

bool refuse_dll_redirection(const std::string& own_file) {
    const std::string redirection = own_file + ".local";
    // Nothing the system can name there is nothing the loader could use.
    if (GetFileAttributesA(redirection.c_str()) == INVALID_FILE_ATTRIBUTES) {
        return false;
    }
    show_message(dll_redirection_message(file_name_of(own_file)));
    return true;
}

}  // namespace stubra
