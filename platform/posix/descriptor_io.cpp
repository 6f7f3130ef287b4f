// Reading and writing POSIX file descriptors whole.
#include "platform/posix/descriptor_io.hpp"

#include <unistd.h>

namespace win32_posix {

namespace {

// Moves the bytes with step(done), which transfers from done on, until all
// have gone or a step fails; a step that moves nothing ends the transfer
// with end_error.
template <typename Step>
transfer transfer_all(std::size_t size, int end_error, Step step) {
    transfer progress;
    while (progress.done < size) {
        const ssize_t count = retry_on_interrupt([&] { return step(progress.done); });
        if (count < 0) {
            progress.error = errno;
            break;
        }
        if (count == 0) {
            if (end_error != 0) {
                progress.error = end_error;
                errno = end_error;
            }
            break;
        }
        progress.done += static_cast<std::size_t>(count);
    }
    return progress;
}

}  // namespace

transfer read_fully(int fd, void* buffer, std::size_t size) {
    auto* bytes = static_cast<char*>(buffer);
    return transfer_all(size, 0,
                        [&](std::size_t done) { return ::read(fd, bytes + done, size - done); });
}

transfer write_all(int fd, const void* buffer, std::size_t size) {
    const auto* bytes = static_cast<const char*>(buffer);
    return transfer_all(size, ENOSPC,
                        [&](std::size_t done) { return ::write(fd, bytes + done, size - done); });
}

transfer write_all_at(int fd, const void* buffer, std::size_t size, off_t offset) {
    const auto* bytes = static_cast<const char*>(buffer);
    return transfer_all(size, ENOSPC, [&](std::size_t done) {
        return ::pwrite(fd, bytes + done, size - done, offset + static_cast<off_t>(done));
    });
}

}  // namespace win32_posix
