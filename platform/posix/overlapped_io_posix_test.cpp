// How the layer carries out overlapped writes: handed to a thread of its own,
// reported as requests in flight, carried out in the order they were made,
// each signalling its event once done, and all done before the layer forks a
// child.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <string>

#include "platform/posix/entry.hpp"
#include "platform/posix/errors.hpp"
#include "platform/posix/files.hpp"
#include "platform/posix/handles.hpp"
#include "platform/posix/overlapped_io.hpp"
#include "platform/posix/processes.hpp"
#include "platform/posix/synchronization.hpp"
#include "platform/posix/test_file_size_limit.hpp"
#include "platform/scoped_handle.hpp"
#include "platform/test_scratch_folder.hpp"

namespace {

using test_support::file_size_limit;
using test_support::posix_form;
using test_support::read_file;
using test_support::scratch_folder;

HANDLE create(const std::string& path, DWORD flags) {
    return CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                       CREATE_NEW, FILE_ATTRIBUTE_NORMAL | flags, nullptr);
}

OVERLAPPED request_at(std::uint64_t offset, HANDLE event) {
    OVERLAPPED request{};
    request.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
    request.OffsetHigh = static_cast<DWORD>(offset >> 32);
    request.hEvent = event;
    return request;
}

class overlapped_write_posix : public testing::Test {
  protected:
    void SetUp() override {
        path_ = folder_ / "file.bin";
        file_ = platform::kernel_handle(create(path_, FILE_FLAG_OVERLAPPED));
        ASSERT_TRUE(file_.is_valid()) << "error " << GetLastError();
        ASSERT_TRUE(event_.is_valid()) << "error " << GetLastError();
    }

    const scratch_folder folder_;
    std::string path_;
    platform::kernel_handle file_;
    const platform::kernel_handle event_{CreateEventA(nullptr, TRUE, FALSE, nullptr)};
};

TEST_F(overlapped_write_posix, reports_every_write_in_flight_and_its_outcome_once_done) {
    OVERLAPPED request = request_at(0, event_.get());

    EXPECT_FALSE(WriteFile(file_.get(), "content", 7, nullptr, &request));
    EXPECT_EQ(GetLastError(), ERROR_IO_PENDING);

    DWORD written = 0;
    EXPECT_TRUE(GetOverlappedResult(file_.get(), &request, &written, TRUE));
    EXPECT_EQ(written, 7u);
    EXPECT_EQ(WaitForSingleObject(event_.get(), 0), WAIT_OBJECT_0);
    EXPECT_EQ(read_file(path_), "content");
}

// Asked not to wait, the result says incomplete until the request is done,
// and from then on gives its outcome.
TEST_F(overlapped_write_posix, tells_a_request_in_flight_as_incomplete_without_waiting) {
    const std::string content(16 << 20, 'x');
    OVERLAPPED request = request_at(0, event_.get());
    ASSERT_FALSE(WriteFile(file_.get(), content.data(), static_cast<DWORD>(content.size()), nullptr,
                           &request));

    DWORD written = 0;
    while (!GetOverlappedResult(file_.get(), &request, &written, FALSE)) {
        ASSERT_EQ(GetLastError(), ERROR_IO_INCOMPLETE);
    }
    EXPECT_EQ(written, content.size());
    EXPECT_EQ(WaitForSingleObject(event_.get(), 0), WAIT_OBJECT_0);
}

// Requests made one after the other without waiting in between land in that
// order, so the later one's bytes win where they overlap, and each signals its
// own event.
TEST_F(overlapped_write_posix, carries_requests_out_in_the_order_they_were_made) {
    const platform::kernel_handle second_event(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    const std::string first(4 << 20, 'a');
    OVERLAPPED first_request = request_at(0, event_.get());
    OVERLAPPED second_request = request_at(1, second_event.get());

    ASSERT_FALSE(WriteFile(file_.get(), first.data(), static_cast<DWORD>(first.size()), nullptr,
                           &first_request));
    ASSERT_FALSE(WriteFile(file_.get(), "bb", 2, nullptr, &second_request));
    ASSERT_EQ(GetLastError(), ERROR_IO_PENDING);

    EXPECT_EQ(WaitForSingleObject(second_event.get(), INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(event_.get(), 0), WAIT_OBJECT_0)
        << "the earlier request is done by the time the later one is";
    DWORD written = 0;
    EXPECT_TRUE(GetOverlappedResult(file_.get(), &first_request, &written, FALSE));
    EXPECT_EQ(written, first.size());
    EXPECT_TRUE(GetOverlappedResult(file_.get(), &second_request, &written, FALSE));
    EXPECT_EQ(written, 2u);
    EXPECT_EQ(read_file(path_).substr(0, 4), "abba");
}

// A request whose handle is closed before it is done still writes all of its
// bytes.
TEST_F(overlapped_write_posix, finishes_a_request_whose_handle_was_closed) {
    const std::string content(4 << 20, 'c');
    OVERLAPPED request = request_at(0, event_.get());
    ASSERT_FALSE(WriteFile(file_.get(), content.data(), static_cast<DWORD>(content.size()), nullptr,
                           &request));

    ASSERT_TRUE(file_.close());

    EXPECT_EQ(WaitForSingleObject(event_.get(), INFINITE), WAIT_OBJECT_0);
    EXPECT_TRUE(read_file(path_) == content);
}

// A child started while a write is in flight is forked only once the write
// is done: it finds all of the file's bytes, and the event is signalled when
// ShellExecuteExA returns.
TEST_F(overlapped_write_posix, finishes_the_writes_in_flight_before_it_starts_a_child) {
    const std::string content(32 << 20, 'f');
    const std::string copy = folder_ / "copy.bin";
    const std::string command = "-c \"cp '" + posix_form(path_) + "' '" + posix_form(copy) + "'\"";
    OVERLAPPED request = request_at(0, event_.get());
    ASSERT_FALSE(WriteFile(file_.get(), content.data(), static_cast<DWORD>(content.size()), nullptr,
                           &request));
    SHELLEXECUTEINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.lpFile = "/bin/sh";
    info.lpParameters = command.c_str();
    info.nShow = SW_SHOWNORMAL;

    ASSERT_TRUE(ShellExecuteExA(&info)) << "error " << GetLastError();
    const platform::kernel_handle child(info.hProcess);

    EXPECT_EQ(WaitForSingleObject(event_.get(), 0), WAIT_OBJECT_0);
    ASSERT_EQ(WaitForSingleObject(child.get(), INFINITE), WAIT_OBJECT_0);
    DWORD code = 1;
    EXPECT_TRUE(GetExitCodeProcess(child.get(), &code));
    EXPECT_EQ(code, 0u);
    EXPECT_TRUE(read_file(copy) == content);
}

TEST_F(overlapped_write_posix, a_request_refused_before_it_starts_leaves_its_event_alone) {
    OVERLAPPED done = request_at(0, event_.get());
    ASSERT_FALSE(WriteFile(file_.get(), "done", 4, nullptr, &done));
    DWORD written = 0;
    ASSERT_TRUE(GetOverlappedResult(file_.get(), &done, &written, TRUE));
    const platform::kernel_handle reading(CreateFileA(path_.c_str(), GENERIC_READ, FILE_SHARE_READ,
                                                      nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED,
                                                      nullptr));
    OVERLAPPED refused = request_at(4, event_.get());

    EXPECT_FALSE(WriteFile(reading.get(), "refused", 7, nullptr, &refused));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);

    EXPECT_EQ(WaitForSingleObject(event_.get(), 0), WAIT_OBJECT_0);
    EXPECT_EQ(read_file(path_), "done");
}

TEST_F(overlapped_write_posix, reports_a_write_that_runs_out_of_room_through_the_result) {
    OVERLAPPED request = request_at(0, event_.get());
    DWORD written = 99;
    {
        const file_size_limit limit(4);
        EXPECT_FALSE(WriteFile(file_.get(), "content", 7, nullptr, &request));
        EXPECT_EQ(GetLastError(), ERROR_IO_PENDING) << "the request started";
        EXPECT_FALSE(GetOverlappedResult(file_.get(), &request, &written, TRUE));
        EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
    }

    EXPECT_EQ(WaitForSingleObject(event_.get(), 0), WAIT_OBJECT_0);
    EXPECT_EQ(written, 4u) << "what fitted was written";
    EXPECT_EQ(read_file(path_), "cont");
}

TEST_F(overlapped_write_posix, writes_beyond_4_gib_at_the_high_part_of_the_offset) {
    OVERLAPPED request = request_at((std::uint64_t{1} << 32) + 16, event_.get());

    EXPECT_FALSE(WriteFile(file_.get(), "far", 3, nullptr, &request));
    DWORD written = 0;
    EXPECT_TRUE(GetOverlappedResult(file_.get(), &request, &written, TRUE));

    struct stat status {};
    ASSERT_EQ(::stat(posix_form(path_).c_str(), &status), 0);
    EXPECT_EQ(status.st_size, (std::int64_t{1} << 32) + 19);
}

TEST_F(overlapped_write_posix, takes_a_request_without_an_event) {
    OVERLAPPED request = request_at(0, nullptr);

    EXPECT_FALSE(WriteFile(file_.get(), "content", 7, nullptr, &request));
    EXPECT_EQ(GetLastError(), ERROR_IO_PENDING);
    DWORD written = 0;
    EXPECT_TRUE(GetOverlappedResult(file_.get(), &request, &written, TRUE));
    EXPECT_EQ(written, 7u);
}

TEST_F(overlapped_write_posix, refuses_an_event_that_is_no_event_of_this_process) {
    OVERLAPPED request = request_at(0, file_.get());

    EXPECT_FALSE(WriteFile(file_.get(), "content", 7, nullptr, &request));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(read_file(path_), "");
}

TEST_F(overlapped_write_posix, an_overlapped_handle_neither_writes_without_a_request_nor_reads) {
    char byte = 0;
    EXPECT_FALSE(WriteFile(file_.get(), "x", 1, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(ReadFile(file_.get(), &byte, 1, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(overlapped_write_posix_plain, a_plain_handle_takes_no_request) {
    const scratch_folder folder;
    const platform::kernel_handle file(create(folder / "file.bin", 0));
    ASSERT_TRUE(file.is_valid());
    OVERLAPPED request = request_at(0, nullptr);

    EXPECT_FALSE(WriteFile(file.get(), "x", 1, nullptr, &request));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

}  // namespace
