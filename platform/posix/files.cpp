// Files: opening, reading, writing, the file pointer, the size and the end.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/posix/descriptor_io.hpp"
#include "platform/posix/failure_switch.hpp"
#include "platform/posix/file_modes.hpp"
#include "platform/posix/file_object.hpp"
#include "platform/posix/files.hpp"
#include "platform/posix/handle_table.hpp"
#include "platform/posix/last_error.hpp"
#include "platform/posix/overlapped_request.hpp"
#include "platform/posix/paths.hpp"
#include "platform/posix/unique_fd.hpp"

namespace win32_posix {

namespace {

// New files get every permission the umask allows: Windows has no execute
// bit, so an extracted program must be startable as it is.
constexpr mode_t new_file_mode = 0777;

// FILE_READ_ATTRIBUTES asks for what every handle here gives anyway: its
// file's information. GENERIC_EXECUTE opens the file as for reading: nothing
// runs through a handle here.
bool is_valid_request(DWORD access, DWORD disposition) {
    if ((access & ~(GENERIC_READ | GENERIC_WRITE | GENERIC_EXECUTE | FILE_READ_ATTRIBUTES)) != 0) {
        return false;
    }
    if (disposition == TRUNCATE_EXISTING) {
        return (access & GENERIC_WRITE) != 0;
    }
    return disposition >= CREATE_NEW && disposition <= OPEN_ALWAYS;
}

bool follows_links(DWORD flags_and_attributes) {
    return (flags_and_attributes & FILE_FLAG_OPEN_REPARSE_POINT) == 0;
}

int open_flags(DWORD access, DWORD disposition, DWORD flags_and_attributes) {
    int flags = O_CLOEXEC | (follows_links(flags_and_attributes) ? 0 : O_NOFOLLOW);
    if ((access & GENERIC_WRITE) == 0) {
        flags |= O_RDONLY;
    } else {
        flags |= (access & GENERIC_READ) != 0 ? O_RDWR : O_WRONLY;
    }
    if (disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING) {
        flags |= O_TRUNC;
    }
    return flags;
}

bool changes_content(DWORD access, DWORD disposition) {
    return (access & GENERIC_WRITE) != 0 || disposition == CREATE_ALWAYS ||
           disposition == TRUNCATE_EXISTING;
}

// A read-only file refuses writing and truncation, for root too; a link
// opened as itself is no read-only file.
bool is_read_only_file(const std::string& path, bool follow) {
    struct stat status {};
    const int examined = follow ? ::stat(path.c_str(), &status) : ::lstat(path.c_str(), &status);
    return examined == 0 && S_ISREG(status.st_mode) && is_read_only(status.st_mode);
}

struct opened_file {
    unique_fd fd;
    bool existed = false;
};

// Creates the file, or opens it when it is already there; says which.
opened_file create_or_open(const std::string& path, int flags) {
    unique_fd created(::open(path.c_str(), flags | O_CREAT | O_EXCL, new_file_mode));
    if (created.valid() || errno != EEXIST) {
        return {std::move(created), false};
    }
    return {unique_fd(::open(path.c_str(), flags)), true};
}

opened_file open_file(const std::string& path, int flags, DWORD disposition) {
    switch (disposition) {
        case CREATE_NEW:
            return {unique_fd(::open(path.c_str(), flags | O_CREAT | O_EXCL, new_file_mode)),
                    false};
        case CREATE_ALWAYS:
        case OPEN_ALWAYS:
            return create_or_open(path, flags);
        default:
            return {unique_fd(::open(path.c_str(), flags)), true};
    }
}

// Windows opens a link itself where it is told not to follow it. POSIX gives
// such a link only as a path descriptor, which can be examined but neither
// read nor written.
opened_file open_link_itself(const std::string& path, opened_file file) {
    if (file.fd.valid() || errno != ELOOP) {
        return file;
    }
    unique_fd link(::open(path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (!link.valid()) {
        errno = ELOOP;
        return file;
    }
    return {std::move(link), true};
}

DWORD open_error(const std::string& path, DWORD disposition, int error) {
    if (error == EEXIST && disposition == CREATE_NEW) {
        return ERROR_FILE_EXISTS;
    }
    return path_error(path, error);
}

// A handle without the access a call needs shows up as EBADF: on Windows
// that is a refusal, not a bad handle.
DWORD transfer_error(int error) {
    return error == EBADF ? ERROR_ACCESS_DENIED : error_from_errno(error);
}

bool add_offset(std::int64_t base, std::int64_t distance, std::int64_t& target) {
    return !__builtin_add_overflow(base, distance, &target);
}

std::int64_t requested_distance(LONG low, const LONG* high) {
    if (high == nullptr) {
        return low;
    }
    const std::uint64_t bits =
        (static_cast<std::uint64_t>(static_cast<std::uint32_t>(*high)) << 32) |
        static_cast<std::uint32_t>(low);
    return static_cast<std::int64_t>(bits);
}

bool move_base(int fd, DWORD method, std::int64_t& base) {
    switch (method) {
        case FILE_BEGIN:
            base = 0;
            return true;
        case FILE_CURRENT:
            base = ::lseek(fd, 0, SEEK_CUR);
            return base >= 0;
        case FILE_END: {
            struct stat status {};
            if (::fstat(fd, &status) != 0) {
                return false;
            }
            base = status.st_size;
            return true;
        }
        default:
            errno = EINVAL;
            return false;
    }
}

// CreateFileA and CreateFileW on a path in the file system's form.
HANDLE open_path(const std::string& path, DWORD access, DWORD share_mode, DWORD disposition,
                 DWORD flags) {
    if (!is_valid_request(access, disposition)) {
        return fail(ERROR_INVALID_PARAMETER, INVALID_HANDLE_VALUE);
    }
    if (has_invalid_name_characters(path)) {
        return fail(ERROR_INVALID_NAME, INVALID_HANDLE_VALUE);
    }
    const bool follow = follows_links(flags);
    if (disposition != CREATE_NEW && changes_content(access, disposition) &&
        is_read_only_file(path, follow)) {
        return fail(ERROR_ACCESS_DENIED, INVALID_HANDLE_VALUE);
    }
    opened_file file = open_file(path, open_flags(access, disposition, flags), disposition);
    if (!follow) {
        file = open_link_itself(path, std::move(file));
    }
    if (!file.fd.valid()) {
        return fail(open_error(path, disposition, errno), INVALID_HANDLE_VALUE);
    }
    struct stat entry {};
    if (::fstat(file.fd.get(), &entry) != 0) {
        return fail(error_from_errno(errno), INVALID_HANDLE_VALUE);
    }
    if (S_ISDIR(entry.st_mode) && (flags & FILE_FLAG_BACKUP_SEMANTICS) == 0) {
        return fail(ERROR_ACCESS_DENIED, INVALID_HANDLE_VALUE);
    }
    if ((flags & FILE_FLAG_SEQUENTIAL_SCAN) != 0) {
        // Advice only: a kernel that ignores it reads the file just the same.
        ::posix_fadvise(file.fd.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    }
    const bool reports_existing =
        file.existed && (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS);
    HANDLE handle = insert_handle(std::make_shared<file_object>(
        std::move(file.fd), entry, share_mode, (flags & FILE_FLAG_OVERLAPPED) != 0));
    SetLastError(reports_existing ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return handle;
}

}  // namespace

}  // namespace win32_posix

// Of the share modes only delete sharing is kept, and only among the handles
// of this process (delete_sharing.hpp): POSIX has no mandatory locks, so
// others can still open, rename or replace an open file or folder.
// FILE_FLAG_BACKUP_SEMANTICS lets a folder be opened, FILE_FLAG_OPEN_REPARSE_POINT
// keeps a symbolic link at the path from being followed: the handle is then
// the link itself, which can be examined (GetFileInformationByHandle) but not
// read or written. FILE_FLAG_OVERLAPPED makes every write a request at its own
// offset (overlapped_io.hpp). Other attributes and flags than these and
// FILE_FLAG_SEQUENTIAL_SCAN have no effect; security attributes are ignored
// and handles are never inherited. WIN32_POSIX_FAIL can make it fail, on
// every path or on the paths of one name (files.hpp).
HANDLE WINAPI CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                          LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition,
                          DWORD dwFlagsAndAttributes, HANDLE hTemplateFile) {
    using namespace win32_posix;
    static_cast<void>(lpSecurityAttributes);
    static_cast<void>(hTemplateFile);
    if (const std::optional<DWORD> error = injected_failure("CreateFileA", lpFileName)) {
        return fail(*error, INVALID_HANDLE_VALUE);
    }
    return open_path(to_posix_path(lpFileName), dwDesiredAccess, dwShareMode, dwCreationDisposition,
                     dwFlagsAndAttributes);
}

HANDLE WINAPI CreateFileW(LPCWSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                          LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition,
                          DWORD dwFlagsAndAttributes, HANDLE hTemplateFile) {
    using namespace win32_posix;
    static_cast<void>(lpSecurityAttributes);
    static_cast<void>(hTemplateFile);
    return open_path(to_posix_path(lpFileName), dwDesiredAccess, dwShareMode, dwCreationDisposition,
                     dwFlagsAndAttributes);
}

// Reads until the count is delivered or the end of the file; a short count at
// the end is a success. Reads take no OVERLAPPED (overlapped_io.hpp), so a
// handle opened with FILE_FLAG_OVERLAPPED cannot be read.
BOOL WINAPI ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead,
                     LPDWORD lpNumberOfBytesRead, LPOVERLAPPED lpOverlapped) {
    using namespace win32_posix;
    if (lpNumberOfBytesRead != nullptr) {
        *lpNumberOfBytesRead = 0;
    }
    const auto file = find_file(hFile);
    if (file == nullptr) {
        return fail(ERROR_INVALID_HANDLE, FALSE);
    }
    if (lpOverlapped != nullptr || file->overlapped()) {
        return fail(ERROR_INVALID_PARAMETER, FALSE);
    }
    const transfer read = read_fully(file->fd(), lpBuffer, nNumberOfBytesToRead);
    if (lpNumberOfBytesRead != nullptr) {
        *lpNumberOfBytesRead = static_cast<DWORD>(read.done);
    }
    return read.error == 0 ? TRUE : fail(transfer_error(read.error), FALSE);
}

// A handle opened with FILE_FLAG_OVERLAPPED writes only with an OVERLAPPED,
// and every other handle only without one (overlapped_io.hpp).
BOOL WINAPI WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite,
                      LPDWORD lpNumberOfBytesWritten, LPOVERLAPPED lpOverlapped) {
    using namespace win32_posix;
    if (lpNumberOfBytesWritten != nullptr) {
        *lpNumberOfBytesWritten = 0;
    }
    const auto file = find_file(hFile);
    if (file == nullptr) {
        return fail(ERROR_INVALID_HANDLE, FALSE);
    }
    if ((lpOverlapped != nullptr) != file->overlapped()) {
        return fail(ERROR_INVALID_PARAMETER, FALSE);
    }
    if (lpOverlapped != nullptr) {
        return write_request(file, lpBuffer, nNumberOfBytesToWrite, *lpOverlapped);
    }
    const transfer written = write_all(file->fd(), lpBuffer, nNumberOfBytesToWrite);
    if (lpNumberOfBytesWritten != nullptr) {
        *lpNumberOfBytesWritten = static_cast<DWORD>(written.done);
    }
    return written.error == 0 ? TRUE : fail(transfer_error(written.error), FALSE);
}

// Without a high part the distance is a signed 32-bit value and the new
// position must fit in 32 bits. A move to before the start fails with
// ERROR_NEGATIVE_SEEK; every failure leaves the position where it was.
DWORD WINAPI SetFilePointer(HANDLE hFile, LONG lDistanceToMove, PLONG lpDistanceToMoveHigh,
                            DWORD dwMoveMethod) {
    using namespace win32_posix;
    const auto file = find_file(hFile);
    if (file == nullptr) {
        return fail(ERROR_INVALID_HANDLE, INVALID_SET_FILE_POINTER);
    }
    std::int64_t base = 0;
    if (!move_base(file->fd(), dwMoveMethod, base)) {
        return fail_from_errno(INVALID_SET_FILE_POINTER);
    }
    std::int64_t target = 0;
    if (!add_offset(base, requested_distance(lDistanceToMove, lpDistanceToMoveHigh), target)) {
        return fail(ERROR_INVALID_PARAMETER, INVALID_SET_FILE_POINTER);
    }
    if (target < 0) {
        return fail(ERROR_NEGATIVE_SEEK, INVALID_SET_FILE_POINTER);
    }
    if (lpDistanceToMoveHigh == nullptr && target > std::int64_t{0xFFFFFFFF}) {
        return fail(ERROR_INVALID_PARAMETER, INVALID_SET_FILE_POINTER);
    }
    if (::lseek(file->fd(), target, SEEK_SET) < 0) {
        return fail_from_errno(INVALID_SET_FILE_POINTER);
    }
    if (lpDistanceToMoveHigh != nullptr) {
        *lpDistanceToMoveHigh = static_cast<LONG>(target >> 32);
    }
    // A position of 0xFFFFFFFF reads like the failure value; the cleared last
    // error tells them apart.
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(target & 0xFFFFFFFF);
}

DWORD WINAPI GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh) {
    using namespace win32_posix;
    const auto file = find_file(hFile);
    if (file == nullptr) {
        return fail(ERROR_INVALID_HANDLE, INVALID_FILE_SIZE);
    }
    struct stat status {};
    if (::fstat(file->fd(), &status) != 0) {
        return fail_from_errno(INVALID_FILE_SIZE);
    }
    const auto size = static_cast<std::uint64_t>(status.st_size);
    if (lpFileSizeHigh != nullptr) {
        *lpFileSizeHigh = static_cast<DWORD>(size >> 32);
    }
    // As with SetFilePointer: a size whose low part is 0xFFFFFFFF is told
    // from a failure by the cleared last error.
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(size & 0xFFFFFFFF);
}

BOOL WINAPI SetEndOfFile(HANDLE hFile) {
    using namespace win32_posix;
    const auto file = find_file(hFile);
    if (file == nullptr) {
        return fail(ERROR_INVALID_HANDLE, FALSE);
    }
    const off_t position = ::lseek(file->fd(), 0, SEEK_CUR);
    if (position < 0) {
        return fail_from_errno(FALSE);
    }
    if (::ftruncate(file->fd(), position) != 0) {
        // A descriptor opened for reading only shows up as EBADF or EINVAL.
        const int error = errno;
        return fail(
            error == EBADF || error == EINVAL ? ERROR_ACCESS_DENIED : error_from_errno(error),
            FALSE);
    }
    return TRUE;
}
