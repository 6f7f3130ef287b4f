// What a handle tells about its file or folder, and hard links.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>

#include "platform/posix/file_information.hpp"
#include "platform/posix/file_modes.hpp"
#include "platform/posix/file_object.hpp"
#include "platform/posix/file_times.hpp"
#include "platform/posix/files.hpp"
#include "platform/posix/last_error.hpp"
#include "platform/posix/paths.hpp"

namespace win32_posix {

namespace {

DWORD attributes_of(const struct stat& status) {
    if (S_ISLNK(status.st_mode)) {
        return FILE_ATTRIBUTE_REPARSE_POINT;
    }
    DWORD attributes = S_ISDIR(status.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : 0;
    attributes |= is_read_only(status.st_mode) ? FILE_ATTRIBUTE_READONLY : 0;
    return attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes;
}

BY_HANDLE_FILE_INFORMATION information_of(const struct stat& status) {
    BY_HANDLE_FILE_INFORMATION information{};
    information.dwFileAttributes = attributes_of(status);
    // POSIX keeps no creation time; the last change of the status stands in.
    information.ftCreationTime = to_file_time(status.st_ctim);
    information.ftLastAccessTime = to_file_time(status.st_atim);
    information.ftLastWriteTime = to_file_time(status.st_mtim);
    information.dwVolumeSerialNumber = static_cast<DWORD>(status.st_dev);
    const auto size = S_ISREG(status.st_mode) ? static_cast<std::uint64_t>(status.st_size) : 0;
    information.nFileSizeHigh = static_cast<DWORD>(size >> 32);
    information.nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFF);
    information.nNumberOfLinks = static_cast<DWORD>(status.st_nlink);
    const auto index = static_cast<std::uint64_t>(status.st_ino);
    information.nFileIndexHigh = static_cast<DWORD>(index >> 32);
    information.nFileIndexLow = static_cast<DWORD>(index & 0xFFFFFFFF);
    return information;
}

}  // namespace

}  // namespace win32_posix

BOOL WINAPI GetFileInformationByHandle(HANDLE hFile,
                                       LPBY_HANDLE_FILE_INFORMATION lpFileInformation) {
    using namespace win32_posix;
    const auto file = find_file(hFile);
    if (file == nullptr) {
        return fail(ERROR_INVALID_HANDLE, FALSE);
    }
    if (lpFileInformation == nullptr) {
        return fail(ERROR_INVALID_PARAMETER, FALSE);
    }
    struct stat status {};
    if (::fstat(file->fd(), &status) != 0) {
        return fail_from_errno(FALSE);
    }
    *lpFileInformation = information_of(status);
    return TRUE;
}

// A folder gets no further name, as on Windows; a name that is taken fails
// with ERROR_ALREADY_EXISTS.
BOOL WINAPI CreateHardLinkA(LPCSTR lpFileName, LPCSTR lpExistingFileName,
                            LPSECURITY_ATTRIBUTES lpSecurityAttributes) {
    using namespace win32_posix;
    static_cast<void>(lpSecurityAttributes);
    const std::string name = to_posix_path(lpFileName);
    const std::string existing = to_posix_path(lpExistingFileName);
    if (has_invalid_name_characters(name)) {
        return fail(ERROR_INVALID_NAME, FALSE);
    }
    if (::link(existing.c_str(), name.c_str()) != 0) {
        return fail(path_error(existing, errno), FALSE);
    }
    return TRUE;
}
