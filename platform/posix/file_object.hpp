// What a file handle refers to: the open file's descriptor.
#pragma once

#include <sys/stat.h>

#include <memory>
#include <utility>

#include "platform/posix/files.hpp"
#include "platform/posix/handle_table.hpp"
#include "platform/posix/unique_fd.hpp"

namespace win32_posix {

class file_object final : public kernel_object {
  public:
    // The entry is the one the descriptor was opened on (its device and
    // inode), share_mode the FILE_SHARE_* bits it was opened with.
    file_object(unique_fd fd, const struct stat& entry, DWORD share_mode, bool overlapped)
        : fd_(std::move(fd)),
          device_(entry.st_dev),
          inode_(entry.st_ino),
          share_mode_(share_mode),
          overlapped_(overlapped) {}
    int fd() const { return fd_.get(); }
    // Opened with FILE_FLAG_OVERLAPPED: written only with an OVERLAPPED.
    bool overlapped() const { return overlapped_; }
    bool is_open_on(const struct stat& entry) const {
        return entry.st_dev == device_ && entry.st_ino == inode_;
    }
    bool shares_delete() const { return (share_mode_ & FILE_SHARE_DELETE) != 0; }

  private:
    unique_fd fd_;
    dev_t device_;
    ino_t inode_;
    DWORD share_mode_;
    bool overlapped_;
};

// The open file behind handle, or nullptr when it is not a live file handle.
inline std::shared_ptr<file_object> find_file(HANDLE handle) {
    return find_handle<file_object>(handle);
}

}  // namespace win32_posix
