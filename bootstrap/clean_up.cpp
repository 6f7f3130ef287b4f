#include "bootstrap/clean_up.hpp"

#include <boost/filesystem/operations.hpp>

#include "platform/win32.hpp"
#include "varnel/fs/remove_folder.hpp"

namespace stubra {

namespace {

// Relative names: they refer to the folder that is current when the retention
// runs, normally the temporary folder.
constexpr const char* sundrift_logs[] = {"Sundrift.log.txt", "Sundrift.1.log.txt"};
constexpr const char* installation_logs[] = {"PlentaHelper.log.txt", "Plenta_msi.log.txt",
                                             "Plenta_uninstall.log.txt", "Stubra.log.txt"};

// Throws boost::filesystem::filesystem_error when a marker's existence cannot
// be determined.
bool sundrift_log_present() {
    for (const char* marker : sundrift_logs) {
        if (boost::filesystem::exists(marker)) {
            return true;
        }
    }
    return false;
}

}  // namespace

void clean_up_run(const work_folder& folder, varnel::fs::held_entry& held,
                  varnel::fs::wait_budget& waits) {
    // Neither result changes the run's: a folder that cannot be left or removed
    // simply stays.
    SetCurrentDirectoryA(folder.parent().c_str());
    // Held without delete sharing, the folder could not be removed on Windows.
    held.close();
    varnel::fs::remove_folder(folder.path(), waits);
}

void apply_log_retention(varnel::fs::wait_budget& waits) noexcept {
    try {
        if (sundrift_log_present()) {
            return;
        }
    } catch (...) {
        // Not knowing whether the logs are wanted, keep them.
        return;
    }
    // A log that is missing or cannot be deleted stays as it is; the next one
    // is still tried.
    for (const char* log : installation_logs) {
        varnel::fs::retry_while_locked([log] { return DeleteFileA(log) != FALSE; }, waits);
    }
}

}  // namespace stubra
