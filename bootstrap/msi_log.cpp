#include "bootstrap/msi_log.hpp"

#include <string>

#include "platform/scoped_handle.hpp"
#include "platform/win32.hpp"

namespace stubra {

namespace {

bool is_plain_file_with_one_name(HANDLE file) {
    BY_HANDLE_FILE_INFORMATION information{};
    return GetFileInformationByHandle(file, &information) &&
           (information.dwFileAttributes &
            (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0 &&
           information.nNumberOfLinks == 1;
}

// A log of an earlier run may be read-only. The attributes change only when
// the path names a plain file with no other name: through a link or a hard
// link planted there, the elevated call would change another file. The file
// is opened as itself and held without delete sharing while its attributes
// change, so that on Windows no one can put something else in its place
// meanwhile. A missing file is no failure, as the installer creates it.
void clear_read_only_of_plain_file(const std::string& path) {
    const platform::kernel_handle file(
        CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (file.is_valid() && is_plain_file_with_one_name(file.get())) {
        SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    }
}

}  // namespace

void make_msi_log_writable(const run_plan& plan) {
    if (plan.msi_log) {
        clear_read_only_of_plain_file(*plan.msi_log);
    }
}

}  // namespace stubra
