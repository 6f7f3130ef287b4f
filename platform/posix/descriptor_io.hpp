// Reading and writing POSIX file descriptors whole: the loops that go on after
// a short transfer and after a call that a signal interrupted.
#pragma once

#include <sys/types.h>

#include <cerrno>
#include <cstddef>

namespace win32_posix {

// Makes the call again for as long as a signal interrupts it (-1 with EINTR),
// and returns its last result: for the system calls that give -1 on failure.
template <typename Call>
auto retry_on_interrupt(Call call) {
    auto result = call();
    while (result == -1 && errno == EINTR) {
        result = call();
    }
    return result;
}

// How far a transfer got: the bytes moved, and the errno of the failure that
// stopped it (0 when none did), which errno holds too.
struct transfer {
    std::size_t done = 0;
    int error = 0;
};

// Reads until size bytes have arrived, the data ends or a read fails.
transfer read_fully(int fd, void* buffer, std::size_t size);

// Writes all size bytes, or those that go before a write fails. A write that
// takes none of them fails with ENOSPC: a file that takes no byte of a write
// it does not refuse has no room left.
transfer write_all(int fd, const void* bytes, std::size_t size);

// The same at offset, leaving the file position where it is; offset + size
// must not go past the largest off_t.
transfer write_all_at(int fd, const void* bytes, std::size_t size, off_t offset);

}  // namespace win32_posix
