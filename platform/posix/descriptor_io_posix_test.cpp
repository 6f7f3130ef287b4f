// The layer's loops over POSIX descriptors: a transfer goes on after short
// reads and writes and after a signal interrupts it, and stops with the
// error of the call that failed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <string>
#include <thread>

#include "platform/posix/descriptor_io.hpp"
#include "platform/posix/test_file_size_limit.hpp"
#include "platform/posix/unique_fd.hpp"
#include "platform/test_scratch_folder.hpp"

namespace {

using test_support::file_size_limit;
using test_support::posix_form;
using test_support::read_file;
using test_support::scratch_folder;
using win32_posix::read_fully;
using win32_posix::transfer;
using win32_posix::unique_fd;
using win32_posix::write_all;
using win32_posix::write_all_at;

struct pipe_ends {
    unique_fd read;
    unique_fd write;
};

pipe_ends open_pipe() {
    int fds[2] = {-1, -1};
    EXPECT_EQ(::pipe(fds), 0);
    return {unique_fd(fds[0]), unique_fd(fds[1])};
}

// Writes text into fd a few bytes at a time, with pauses between.
std::thread trickle(int fd, std::string text) {
    return std::thread([fd, text] {
        for (std::size_t at = 0; at < text.size(); at += 3) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            ASSERT_EQ(
                write_all(fd, text.data() + at, std::min<std::size_t>(3, text.size() - at)).error,
                0);
        }
    });
}

TEST(read_fully, gathers_what_arrives_in_pieces) {
    pipe_ends pipe = open_pipe();
    std::thread writer = trickle(pipe.write.get(), "arrives in pieces");
    char buffer[17] = {};

    const transfer read = read_fully(pipe.read.get(), buffer, sizeof buffer);
    writer.join();

    EXPECT_EQ(read.error, 0);
    EXPECT_EQ(std::string(buffer, read.done), "arrives in pieces");
}

TEST(read_fully, gives_fewer_bytes_without_an_error_when_the_data_ends) {
    pipe_ends pipe = open_pipe();
    ASSERT_EQ(write_all(pipe.write.get(), "short", 5).error, 0);
    pipe.write.reset();
    char buffer[64] = {};

    const transfer read = read_fully(pipe.read.get(), buffer, sizeof buffer);

    EXPECT_EQ(read.error, 0);
    EXPECT_EQ(std::string(buffer, read.done), "short");
}

std::atomic<int> signals_seen{0};

// Signals that interrupt blocking calls (no SA_RESTART) for as long as the
// object lives.
class interrupting_signal {
  public:
    interrupting_signal() {
        struct sigaction action {};
        action.sa_handler = [](int) { ++signals_seen; };
        ::sigemptyset(&action.sa_mask);
        ::sigaction(SIGUSR1, &action, &saved_);
    }
    interrupting_signal(const interrupting_signal&) = delete;
    interrupting_signal& operator=(const interrupting_signal&) = delete;
    ~interrupting_signal() { ::sigaction(SIGUSR1, &saved_, nullptr); }

  private:
    struct sigaction saved_ {};
};

TEST(read_fully, goes_on_after_a_signal_interrupts_the_wait) {
    const interrupting_signal interrupting;
    pipe_ends pipe = open_pipe();
    char buffer[7] = {};
    transfer read;
    std::thread reader([&] { read = read_fully(pipe.read.get(), buffer, sizeof buffer); });
    const int seen_before = signals_seen;
    for (int i = 0; i < 20; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ::pthread_kill(reader.native_handle(), SIGUSR1);
    }
    ASSERT_EQ(write_all(pipe.write.get(), "arrived", 7).error, 0);
    reader.join();

    EXPECT_GT(signals_seen, seen_before);
    EXPECT_EQ(read.error, 0);
    EXPECT_EQ(std::string(buffer, read.done), "arrived");
}

TEST(write_all, writes_more_than_a_pipe_holds_while_it_is_read) {
    pipe_ends pipe = open_pipe();
    const std::string content(1 << 20, 'x');
    std::string arrived(content.size(), '\0');
    transfer read;
    std::thread reader([&] { read = read_fully(pipe.read.get(), arrived.data(), arrived.size()); });

    const transfer written = write_all(pipe.write.get(), content.data(), content.size());
    reader.join();

    EXPECT_EQ(written.error, 0);
    EXPECT_EQ(written.done, content.size());
    EXPECT_EQ(read.done, content.size());
    EXPECT_TRUE(arrived == content);
}

TEST(write_all, stops_with_the_error_of_the_write_that_failed) {
    const scratch_folder folder;
    const std::string path = posix_form(folder / "limited.bin");
    const unique_fd file(::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
    ASSERT_TRUE(file.valid());
    const file_size_limit limit(10);

    const transfer written = write_all(file.get(), "more than ten bytes", 19);

    EXPECT_EQ(written.done, 10u);
    EXPECT_EQ(written.error, EFBIG);
    EXPECT_EQ(errno, EFBIG);
}

TEST(write_all_at, writes_at_the_offset_and_leaves_the_position_alone) {
    const scratch_folder folder;
    const std::string path = folder / "file.txt";
    test_support::write_file(path, "0123456789");
    const unique_fd file(::open(posix_form(path).c_str(), O_RDWR | O_CLOEXEC));
    ASSERT_TRUE(file.valid());
    ASSERT_EQ(::lseek(file.get(), 2, SEEK_SET), 2);

    const transfer written = write_all_at(file.get(), "abc", 3, 5);

    EXPECT_EQ(written.error, 0);
    EXPECT_EQ(written.done, 3u);
    EXPECT_EQ(::lseek(file.get(), 0, SEEK_CUR), 2);
    EXPECT_EQ(read_file(path), "01234abc89");
}

}  // namespace
