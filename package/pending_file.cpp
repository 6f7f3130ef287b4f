#include "package/pending_file.hpp"

#include <utility>

#include "varnel/call_failure_text.hpp"
#include "varnel/exception.hpp"
#include "varnel/fs/lock_retry.hpp"

namespace stubra {

namespace {

HANDLE create(const std::string& path, DWORD disposition) {
    return CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, disposition,
                       FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN | FILE_FLAG_OVERLAPPED,
                       nullptr);
}

// The file at path, replacing a file of that name. A fresh work folder holds
// none, so the file is made new, and only a name the package repeats takes
// the replacing call: a replacement empties the file there was, and under
// Wine on ext4 emptying even a new file makes its close write all of its
// content out to the disk at once, which the clean-up's deletion then has to
// wait for.
HANDLE create_always(const std::string& path) {
    HANDLE file = create(path, CREATE_NEW);
    if (file == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_EXISTS) {
        file = create(path, CREATE_ALWAYS);
    }
    return file;
}

}  // namespace

platform::kernel_handle write_event() {
    platform::kernel_handle event(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    if (!event.is_valid()) {
        throw varnel::exception(varnel::call_failure_text("CreateEvent", GetLastError()));
    }
    return event;
}

pending_file::pending_file(const std::string& path, HANDLE event) : path_(path), event_(event) {
    created_ = varnel::fs::retry_while_locked([this] {
        file_ = platform::kernel_handle(create_always(path_));
        return file_.is_valid();
    });
    if (!created_) {
        error_ = GetLastError();
    }
}

pending_file::~pending_file() {
    drain();
    if (!kept_) {
        remove();
    }
}

void pending_file::take(const char* bytes, std::size_t size) {
    finish_write();
    if (error_) {
        return;
    }
    request_ = OVERLAPPED{};
    request_.Offset = static_cast<DWORD>(offset_ & 0xFFFFFFFFu);
    request_.OffsetHigh = static_cast<DWORD>(offset_ >> 32);
    request_.hEvent = event_;
    // Done at once (TRUE) or in flight (ERROR_IO_PENDING): either way the
    // outcome is collected by finish_write.
    if (!WriteFile(file_.get(), bytes, static_cast<DWORD>(size), nullptr, &request_) &&
        GetLastError() != ERROR_IO_PENDING) {
        fail(GetLastError());
        return;
    }
    in_flight_ = size;
    offset_ += size;
}

void pending_file::drain() {
    finish_write();
}

std::optional<DWORD> pending_file::keep() {
    drain();
    if (!error_ && !file_.close()) {
        fail(GetLastError());
    }
    if (error_) {
        remove();
        return error_;
    }
    kept_ = true;
    return std::nullopt;
}

// Waits for the write in flight, if any. A write that fails, or writes fewer
// bytes than it was given, fails the file.
void pending_file::finish_write() {
    const std::size_t expected = std::exchange(in_flight_, 0);
    if (expected == 0) {
        return;
    }
    DWORD written = 0;
    if (!GetOverlappedResult(file_.get(), &request_, &written, TRUE)) {
        fail(GetLastError());
    } else if (written != expected) {
        fail(ERROR_DISK_FULL);
    }
}

// The first failure is the one reported.
void pending_file::fail(DWORD error) {
    if (!error_) {
        error_ = error;
    }
}

// Closes and deletes the file, if it was created: its content is dropped
// either way, so a failing close changes nothing. A file that cannot be
// deleted even once the waits for a passing lock are spent stays until its
// folder goes (the run removes its work folder with everything in it).
void pending_file::remove() {
    file_.close();
    if (std::exchange(created_, false)) {
        varnel::fs::retry_while_locked([this] { return DeleteFileA(path_.c_str()) != FALSE; });
    }
}

}  // namespace stubra
