// Overlapped writes: requests carried out in order by one thread of the
// layer, and their outcome.
#include "platform/posix/overlapped_io.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/posix/descriptor_io.hpp"
#include "platform/posix/event_object.hpp"
#include "platform/posix/file_object.hpp"
#include "platform/posix/last_error.hpp"
#include "platform/posix/overlapped_request.hpp"

namespace win32_posix {

namespace {

bool has_write_access(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && (flags & O_ACCMODE) != O_RDONLY;
}

std::uint64_t offset_of(const OVERLAPPED& request) {
    return (std::uint64_t{request.OffsetHigh} << 32) | request.Offset;
}

struct write_outcome {
    DWORD written = 0;
    DWORD error = ERROR_SUCCESS;
};

// Writes all count bytes at offset, or as many as it can before a failure.
write_outcome write_at(int fd, const char* bytes, DWORD count, std::uint64_t offset) {
    if (offset > static_cast<std::uint64_t>(INT64_MAX) - count) {
        return {0, ERROR_INVALID_PARAMETER};
    }
    const transfer written = write_all_at(fd, bytes, count, static_cast<off_t>(offset));
    return {static_cast<DWORD>(written.done),
            written.error == 0 ? ERROR_SUCCESS : error_from_errno(written.error)};
}

// A request on its way: what it writes where, and whom it tells. The file
// and the event stay alive with it, whatever the caller closes meanwhile.
struct queued_write {
    std::shared_ptr<file_object> file;
    const char* bytes;
    DWORD count;
    std::uint64_t offset;
    OVERLAPPED* request;
    std::shared_ptr<event_object> event;
};

// The thread that carries the requests out, in the order they came. Every
// request's Internal and InternalHigh are written and read under mutex_.
class write_queue {
  public:
    // False when no thread could be started for the request: the system is
    // out of threads or memory, which the caller hears as
    // ERROR_NOT_ENOUGH_MEMORY, as Windows answers a request it cannot queue.
    bool submit(queued_write write) {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return !ending_; });
        if (!worker_.joinable()) {
            try {
                worker_ = std::thread(&write_queue::run, this);
            } catch (const std::system_error&) {
                return false;
            }
        }
        write.request->Internal = ERROR_IO_PENDING;
        queue_.push_back(std::move(write));
        changed_.notify_all();
        return true;
    }

    // The request's outcome once it is done; nothing while it is in flight
    // and wait is false.
    bool outcome(const OVERLAPPED& request, bool wait, write_outcome& outcome) {
        std::unique_lock<std::mutex> lock(mutex_);
        const auto done = [&request] { return request.Internal != ERROR_IO_PENDING; };
        if (wait) {
            changed_.wait(lock, done);
        } else if (!done()) {
            return false;
        }
        outcome.error = static_cast<DWORD>(request.Internal);
        outcome.written = static_cast<DWORD>(request.InternalHigh);
        return true;
    }

    void end() {
        std::unique_lock<std::mutex> lock(mutex_);
        if (!worker_.joinable()) {
            return;
        }
        ending_ = true;
        changed_.notify_all();
        lock.unlock();
        worker_.join();
        lock.lock();
        worker_ = std::thread();
        ending_ = false;
        changed_.notify_all();
    }

  private:
    // Takes the requests one at a time, until the queue is empty and the
    // thread is to end.
    void run() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            changed_.wait(lock, [this] { return ending_ || !queue_.empty(); });
            if (queue_.empty()) {
                return;
            }
            queued_write write = std::move(queue_.front());
            queue_.pop_front();
            lock.unlock();
            const write_outcome outcome =
                write_at(write.file->fd(), write.bytes, write.count, write.offset);
            lock.lock();
            write.request->Internal = outcome.error;
            write.request->InternalHigh = outcome.written;
            changed_.notify_all();
            if (write.event != nullptr) {
                write.event->set();
            }
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<queued_write> queue_;
    std::thread worker_;
    bool ending_ = false;
};

// Never destroyed: a process may end with its thread waiting for work.
write_queue& writes() {
    static write_queue* const queue = new write_queue;
    return *queue;
}

}  // namespace

BOOL write_request(std::shared_ptr<file_object> file, const void* bytes, DWORD count,
                   OVERLAPPED& request) {
    if (!has_write_access(file->fd())) {
        return fail(ERROR_ACCESS_DENIED, FALSE);
    }
    std::shared_ptr<event_object> event;
    if (request.hEvent != nullptr) {
        event = find_handle<event_object>(request.hEvent);
        if (event == nullptr) {
            return fail(ERROR_INVALID_HANDLE, FALSE);
        }
        event->reset();
    }
    const std::uint64_t offset = offset_of(request);
    if (!writes().submit({std::move(file), static_cast<const char*>(bytes), count, offset, &request,
                          std::move(event)})) {
        return fail(ERROR_NOT_ENOUGH_MEMORY, FALSE);
    }
    return fail(ERROR_IO_PENDING, FALSE);
}

void end_overlapped_writes() {
    writes().end();
}

}  // namespace win32_posix

BOOL WINAPI GetOverlappedResult(HANDLE hFile, LPOVERLAPPED lpOverlapped,
                                LPDWORD lpNumberOfBytesTransferred, BOOL bWait) {
    using namespace win32_posix;
    if (find_file(hFile) == nullptr) {
        return fail(ERROR_INVALID_HANDLE, FALSE);
    }
    if (lpOverlapped == nullptr || lpNumberOfBytesTransferred == nullptr) {
        return fail(ERROR_INVALID_PARAMETER, FALSE);
    }
    write_outcome outcome;
    if (!writes().outcome(*lpOverlapped, bWait != FALSE, outcome)) {
        return fail(ERROR_IO_INCOMPLETE, FALSE);
    }
    *lpNumberOfBytesTransferred = outcome.written;
    if (outcome.error != ERROR_SUCCESS) {
        return fail(outcome.error, FALSE);
    }
    return TRUE;
}
