// Copying and moving whole files by name.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/posix/delete_sharing.hpp"
#include "platform/posix/descriptor_io.hpp"
#include "platform/posix/file_copies.hpp"
#include "platform/posix/file_modes.hpp"
#include "platform/posix/last_error.hpp"
#include "platform/posix/paths.hpp"
#include "platform/posix/unique_fd.hpp"

namespace win32_posix {

namespace {

constexpr mode_t permission_bits = 07777;

struct entry_status {
    bool exists = false;
    struct stat status {};
};

entry_status status_of(const std::string& path) {
    entry_status entry;
    entry.exists = ::lstat(path.c_str(), &entry.status) == 0;
    return entry;
}

bool is_read_only_file(const entry_status& entry) {
    return entry.exists && S_ISREG(entry.status.st_mode) && is_read_only(entry.status.st_mode);
}

bool is_same_file(const struct stat& first, const struct stat& second) {
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// Copies from the source's current position to its end; the errno of the
// failure that stopped it, 0 when none did.
int copy_content(int source, int target) {
    char buffer[65536];
    for (;;) {
        const transfer read = read_fully(source, buffer, sizeof buffer);
        if (read.error != 0 || read.done == 0) {
            return read.error;
        }
        const transfer written = write_all(target, buffer, read.done);
        if (written.error != 0 || read.done < sizeof buffer) {
            return written.error;
        }
    }
}

DWORD move_error(const std::string& target, int error) {
    if (error == EXDEV) {
        return ERROR_NOT_SAME_DEVICE;
    }
    // Renaming onto a folder, or a folder onto a file.
    if (error == EISDIR || error == ENOTDIR || error == ENOTEMPTY) {
        return ERROR_ACCESS_DENIED;
    }
    return path_error(target, error);
}

}  // namespace

}  // namespace win32_posix

BOOL WINAPI CopyFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, BOOL bFailIfExists) {
    using namespace win32_posix;
    const std::string source_path = to_posix_path(lpExistingFileName);
    const std::string target_path = to_posix_path(lpNewFileName);
    if (has_invalid_name_characters(target_path)) {
        return fail(ERROR_INVALID_NAME, FALSE);
    }
    const unique_fd source(::open(source_path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!source.valid()) {
        return fail(path_error(source_path, errno), FALSE);
    }
    struct stat source_status {};
    if (::fstat(source.get(), &source_status) != 0) {
        return fail_from_errno(FALSE);
    }
    if (S_ISDIR(source_status.st_mode)) {
        return fail(ERROR_ACCESS_DENIED, FALSE);
    }
    const entry_status target_entry = status_of(target_path);
    if (!bFailIfExists && target_entry.exists) {
        // Truncating the target would empty the source itself.
        if (is_same_file(target_entry.status, source_status)) {
            return fail(ERROR_SHARING_VIOLATION, FALSE);
        }
        if (is_read_only_file(target_entry)) {
            return fail(ERROR_ACCESS_DENIED, FALSE);
        }
    }
    const int replace = bFailIfExists ? O_EXCL : O_TRUNC;
    const mode_t mode = source_status.st_mode & permission_bits;
    const unique_fd target(
        ::open(target_path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | replace, mode));
    if (!target.valid()) {
        const int error = errno;
        return fail(error == EEXIST ? ERROR_FILE_EXISTS : path_error(target_path, error), FALSE);
    }
    int error = copy_content(source.get(), target.get());
    if (error == 0 && ::fchmod(target.get(), mode) != 0) {
        error = errno;
    }
    if (error != 0) {
        // A partial copy must not pass for a backup; the unlink is best effort,
        // as the failure it follows is what gets reported.
        ::unlink(target_path.c_str());
        return fail(error_from_errno(error), FALSE);
    }
    return TRUE;
}

BOOL WINAPI MoveFileExA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, DWORD dwFlags) {
    using namespace win32_posix;
    if ((dwFlags & ~DWORD{MOVEFILE_REPLACE_EXISTING}) != 0) {
        return fail(ERROR_INVALID_PARAMETER, FALSE);
    }
    const std::string source_path = to_posix_path(lpExistingFileName);
    const std::string target_path = to_posix_path(lpNewFileName);
    if (has_invalid_name_characters(target_path)) {
        return fail(ERROR_INVALID_NAME, FALSE);
    }
    const entry_status source_entry = status_of(source_path);
    if (!source_entry.exists) {
        return fail(path_error(source_path, errno), FALSE);
    }
    if (is_held_against_delete(source_entry.status)) {
        return fail(ERROR_SHARING_VIOLATION, FALSE);
    }
    if ((dwFlags & MOVEFILE_REPLACE_EXISTING) == 0) {
        if (::renameat2(AT_FDCWD, source_path.c_str(), AT_FDCWD, target_path.c_str(),
                        RENAME_NOREPLACE) != 0) {
            const int error = errno;
            return fail(error == EEXIST ? ERROR_ALREADY_EXISTS : move_error(target_path, error),
                        FALSE);
        }
        return TRUE;
    }
    const entry_status target_entry = status_of(target_path);
    if (target_entry.exists &&
        (is_held_against_delete(target_entry.status) || S_ISDIR(source_entry.status.st_mode) ||
         S_ISDIR(target_entry.status.st_mode) || is_read_only_file(target_entry))) {
        return fail(ERROR_ACCESS_DENIED, FALSE);
    }
    if (::rename(source_path.c_str(), target_path.c_str()) != 0) {
        return fail(move_error(target_path, errno), FALSE);
    }
    return TRUE;
}
