// An entry of the file system held open as itself.
#pragma once

#include <string>

#include "platform/scoped_handle.hpp"
#include "platform/win32.hpp"

namespace varnel::fs {

// The entry at a path, opened as itself: a link is not followed. Without
// delete sharing, so that on Windows no one renames, deletes or replaces it
// while it is held. What it is comes from the handle, never from the path
// again.
class held_entry {
  public:
    explicit held_entry(const std::string& path);

    bool is_link() const;
    bool is_plain_folder() const;
    // The same volume and file index: one entry, under whatever name.
    bool is_same_as(const held_entry& other) const;

    HANDLE handle() const { return handle_.get(); }

    // Lets the entry go now, for a caller that removes it next.
    void close() { handle_.close(); }

  private:
    platform::kernel_handle handle_;
    BY_HANDLE_FILE_INFORMATION information_{};
    bool known_ = false;
};

}  // namespace varnel::fs
