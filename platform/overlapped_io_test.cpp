// Overlapped writes as the package's extraction makes them: a file opened with
// FILE_FLAG_OVERLAPPED, one request at a time with its offset and its
// manual-reset event, and the outcome collected with GetOverlappedResult. A
// request may complete at once (WriteFile returns TRUE) or later (FALSE with
// ERROR_IO_PENDING); callers take both alike, and so do these tests.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/scoped_handle.hpp"
#include "platform/test_scratch_folder.hpp"
#include "platform/win32.hpp"

namespace {

using test_support::read_file;
using test_support::scratch_folder;
using test_support::write_file;

HANDLE create_overlapped(const std::string& path) {
    return CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                       FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN | FILE_FLAG_OVERLAPPED,
                       nullptr);
}

// One request at a time on a file, with its own event.
class overlapped_file {
  public:
    explicit overlapped_file(HANDLE file)
        : file_(file), event_(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}

    bool is_valid() const { return file_.is_valid() && event_.is_valid(); }
    HANDLE event() const { return event_.get(); }

    // Starts writing bytes at offset; false when the request did not start.
    // The bytes must stay until the request is finished.
    bool start(const std::string& bytes, std::uint64_t offset) {
        request_ = OVERLAPPED{};
        request_.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
        request_.OffsetHigh = static_cast<DWORD>(offset >> 32);
        request_.hEvent = event_.get();
        return WriteFile(file_.get(), bytes.data(), static_cast<DWORD>(bytes.size()), nullptr,
                         &request_) != FALSE ||
               GetLastError() == ERROR_IO_PENDING;
    }

    // The bytes the request wrote, after waiting for it (or without waiting);
    // -1 when it failed.
    std::int64_t finish(BOOL wait = TRUE) {
        DWORD written = 0;
        if (!GetOverlappedResult(file_.get(), &request_, &written, wait)) {
            return -1;
        }
        return written;
    }

    bool close() { return file_.close(); }

  private:
    platform::kernel_handle file_;
    platform::kernel_handle event_;
    OVERLAPPED request_{};
};

TEST(overlapped_write, writes_at_the_offset_its_overlapped_gives) {
    const scratch_folder folder;
    const std::string path = folder / "file.bin";
    overlapped_file file(create_overlapped(path));
    ASSERT_TRUE(file.is_valid()) << "error " << GetLastError();

    const std::string world = "world";
    const std::string hello = "hello ";
    ASSERT_TRUE(file.start(world, 6)) << "error " << GetLastError();
    EXPECT_EQ(file.finish(), 5);
    ASSERT_TRUE(file.start(hello, 0)) << "error " << GetLastError();
    EXPECT_EQ(file.finish(), 6);
    ASSERT_TRUE(file.close());

    EXPECT_EQ(read_file(path), "hello world");
}

TEST(overlapped_write, signals_its_event_once_done) {
    const scratch_folder folder;
    overlapped_file file(create_overlapped(folder / "file.bin"));
    ASSERT_TRUE(file.is_valid()) << "error " << GetLastError();
    EXPECT_EQ(WaitForSingleObject(file.event(), 0), static_cast<DWORD>(WAIT_TIMEOUT))
        << "an event made without its initial state set starts unsignalled";

    const std::string content(4096, 'x');
    ASSERT_TRUE(file.start(content, 0)) << "error " << GetLastError();
    EXPECT_EQ(WaitForSingleObject(file.event(), INFINITE), WAIT_OBJECT_0);

    EXPECT_EQ(file.finish(FALSE), 4096) << "a request whose event is signalled is done";
}

// The extraction's pattern: while one block is being written, the next is
// filled in a second buffer; the first request is finished before the next
// one starts, and its buffer is reused only after that.
TEST(overlapped_write, writes_blocks_one_after_the_other_from_two_buffers) {
    const scratch_folder folder;
    const std::string path = folder / "file.bin";
    overlapped_file file(create_overlapped(path));
    ASSERT_TRUE(file.is_valid()) << "error " << GetLastError();
    constexpr std::size_t block = 1 << 20;
    std::string buffers[2];
    std::string expected;

    for (std::size_t index = 0; index < 5; ++index) {
        SCOPED_TRACE("block " + std::to_string(index));
        std::string& buffer = buffers[index % 2];
        buffer.assign(index == 4 ? 17 : block, static_cast<char>('a' + index));
        if (index > 0) {
            ASSERT_EQ(file.finish(), static_cast<std::int64_t>(buffers[(index - 1) % 2].size()));
        }
        ASSERT_TRUE(file.start(buffer, expected.size())) << "error " << GetLastError();
        expected += buffer;
    }
    EXPECT_EQ(file.finish(), 17);
    ASSERT_TRUE(file.close());

    EXPECT_TRUE(read_file(path) == expected);
}

TEST(overlapped_write, a_handle_opened_for_reading_refuses_the_write) {
    const scratch_folder folder;
    const std::string path = folder / "file.bin";
    write_file(path, "unchanged");
    overlapped_file file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OVERLAPPED,
                                     nullptr));
    ASSERT_TRUE(file.is_valid()) << "error " << GetLastError();

    EXPECT_FALSE(file.start("changed", 0));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    ASSERT_TRUE(file.close());

    EXPECT_EQ(read_file(path), "unchanged");
}

}  // namespace
