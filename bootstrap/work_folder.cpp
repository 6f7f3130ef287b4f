#include "bootstrap/work_folder.hpp"

#include <ctime>

#include "bootstrap/work_folder_security.hpp"
#include "package/message_box.hpp"
#include "platform/win32.hpp"
#include "varnel/fs/temp_path.hpp"

namespace stubra {

namespace {

constexpr const char* fallback_temp_folder = "C:\\Temp\\";

// The user's temporary folder, made sure to exist; a fixed folder when the
// system cannot name one.
std::string temp_folder() {
    std::string temp = varnel::fs::temp_path();
    if (temp.empty()) {
        show_message(temp_folder_failure_message());
        temp = fallback_temp_folder;
    }
    // Normally there already; a folder that cannot be made shows up when the
    // work folder cannot be entered.
    CreateDirectoryA(temp.c_str(), nullptr);
    return temp;
}

// An elevated run's folder gets the access list of work_folder_security;
// any other run's folder inherits the temporary folder's, which is the user's
// own, as the run is.
bool create_work_folder(const std::string& path) {
    if (!process_is_elevated()) {
        return CreateDirectoryA(path.c_str(), nullptr) != FALSE;
    }
    work_folder_security security;
    return CreateDirectoryA(path.c_str(), security.attributes()) != FALSE;
}

}  // namespace

work_folder choose_work_folder() {
    return work_folder::for_run(temp_folder(), std::time(nullptr));
}

bool enter_fresh_work_folder(const work_folder& folder) {
    return create_work_folder(folder.path()) &&
           SetCurrentDirectoryA(folder.path().c_str()) != FALSE;
}

}  // namespace stubra
