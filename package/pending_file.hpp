// A file on its way into a folder: written under its own name while its
// content is read and hashed, block by block, and kept once the content has
// verified. A file that is not kept, whose content did not verify or could
// not be written whole, is deleted, so that it never stays behind.
//
// No other name and no rename: a scanner that opens each new file on
// Windows, a moment after it is written, would make a rename fail. For the
// same reason the file's creation and deletion are tried again while another
// program holds the file for a moment (varnel/fs/lock_retry.hpp).
//
// Each block goes out with an overlapped write at its offset in the file, so
// the system writes it while the caller reads and hashes the next block. One
// write is in flight at a time: each block's write is started only once the
// one before has finished, which leaves the caller's other buffer free for
// the block after.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "package/read_chunk.hpp"
#include "platform/scoped_handle.hpp"
#include "platform/win32.hpp"

namespace stubra {

// A manual-reset event, as an overlapped write needs; one serves every
// pending file of a task in turn. Throws varnel::exception naming
// CreateEvent and its error when it cannot be had.
platform::kernel_handle write_event();

class pending_file final : public payload_sink {
  public:
    // Creates the file at path, replacing a file of that name. When it
    // cannot be created, nothing is written and keep reports why. Its writes
    // signal event (write_event), which must outlive it.
    pending_file(const std::string& path, HANDLE event);
    pending_file(const pending_file&) = delete;
    pending_file& operator=(const pending_file&) = delete;
    // Waits for a write in flight, then deletes the file unless it was kept.
    ~pending_file() override;

    // Starts writing the block after the one before has been written. After a
    // failure the content is no longer written; keep reports it.
    void take(const char* bytes, std::size_t size) override;

    // Waits for the write in flight.
    void drain() override;

    // Keeps the file whose content has verified: nothing, or the error code
    // of the step that failed first (creating, writing or closing the file).
    // After a failure the file is gone.
    std::optional<DWORD> keep();

  private:
    void finish_write();
    void fail(DWORD error);
    void remove();

    std::string path_;
    HANDLE event_;
    platform::kernel_handle file_;
    OVERLAPPED request_{};
    std::size_t in_flight_ = 0;  // the bytes of the write in flight, 0 for none
    std::uint64_t offset_ = 0;   // where the next block goes
    std::optional<DWORD> error_;
    bool created_ = false;
    bool kept_ = false;
};

}  // namespace stubra
