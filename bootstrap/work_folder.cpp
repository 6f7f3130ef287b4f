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

// Under Wine the security of the folder cannot be checked: it reports the
// user as the owner of every folder and an access list from its permission
// bits, whatever the stub set (work_folder_security.hpp), so the check would
// refuse every elevated run there.
bool carries(const varnel::fs::held_entry& held, const work_folder_security& security) {
    return system_is_wine() || security.is_on(held.handle());
}

// Creates the folder with the security given, if any, and enters it while it
// holds it; nothing unless each step finds the folder it created.
std::optional<varnel::fs::held_entry> enter_created(const work_folder& folder,
                                                    work_folder_security* security) {
    const std::string& path = folder.path();
    if (!CreateDirectoryA(path.c_str(), security != nullptr ? security->attributes() : nullptr)) {
        return std::nullopt;
    }
    // Without the trailing separator, which would have a link at the path
    // followed.
    varnel::fs::held_entry held(folder.without_separator());
    if (!held.is_plain_folder() || (security != nullptr && !carries(held, *security)) ||
        !SetCurrentDirectoryA(path.c_str()) || !held.is_same_as(varnel::fs::held_entry("."))) {
        return std::nullopt;
    }
    return held;
}

}  // namespace

work_folder choose_work_folder() {
    return work_folder::for_run(temp_folder(), std::time(nullptr));
}

// An elevated run's folder gets the access list of work_folder_security;
// any other run's folder inherits the temporary folder's, which is the user's
// own, as the run is.
std::optional<varnel::fs::held_entry> enter_fresh_work_folder(const work_folder& folder) {
    if (!process_is_elevated()) {
        return enter_created(folder, nullptr);
    }
    work_folder_security security;
    return enter_created(folder, &security);
}

}  // namespace stubra
