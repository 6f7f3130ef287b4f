// A pending file through the door alone, so the same tests run against
// Windows' overlapped writes and our POSIX layer's.
#include "package/pending_file.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/scoped_handle.hpp"
#include "platform/test_scratch_folder.hpp"
#include "platform/win32.hpp"

namespace stubra {

namespace {

using test_support::folder_entries;
using test_support::read_file;
using test_support::scratch_folder;
using test_support::write_file;

using entries = std::vector<std::string>;

// Hands content to the file block by block from two buffers in turn, as the
// walk does, and drains it.
void give(pending_file& file, const std::string& content, std::size_t block) {
    std::string buffers[2];
    std::size_t index = 0;
    for (std::size_t offset = 0; offset < content.size(); offset += block, ++index) {
        std::string& buffer = buffers[index % 2];
        buffer = content.substr(offset, block);
        file.take(buffer.data(), buffer.size());
    }
    file.drain();
}

std::string pattern(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>(i * 13 % 251);
    }
    return bytes;
}

class pending_file_test : public testing::Test {
  protected:
    // The folder's path with its trailing backslash.
    std::string folder() const { return scratch_.path() + "\\"; }

    const scratch_folder scratch_;
    const platform::kernel_handle event_ = write_event();
};

TEST_F(pending_file_test, is_written_under_its_name_and_kept) {
    const std::string content = pattern(3 * block_size + 17);
    pending_file file(scratch_ / "setup.exe", event_.get());
    give(file, content, block_size);

    EXPECT_EQ(file.keep(), std::nullopt);
    EXPECT_EQ(folder_entries(folder()), entries{"setup.exe"});
    EXPECT_TRUE(read_file(scratch_ / "setup.exe") == content);
}

TEST_F(pending_file_test, keeps_an_empty_file) {
    pending_file file(scratch_ / "empty.txt", event_.get());
    file.drain();

    EXPECT_EQ(file.keep(), std::nullopt);
    EXPECT_EQ(read_file(scratch_ / "empty.txt"), "");
}

// Its content did not verify.
TEST_F(pending_file_test, is_deleted_when_never_kept) {
    {
        pending_file file(scratch_ / "setup.exe", event_.get());
        give(file, pattern(block_size + 1), block_size);
    }

    EXPECT_EQ(folder_entries(folder()), entries{});
}

TEST_F(pending_file_test, replaces_a_file_at_its_name) {
    write_file(scratch_ / "setup.exe", "an older file of the same name");
    pending_file file(scratch_ / "setup.exe", event_.get());
    give(file, "new", block_size);

    EXPECT_EQ(file.keep(), std::nullopt);
    EXPECT_EQ(read_file(scratch_ / "setup.exe"), "new");
}

TEST_F(pending_file_test, files_one_after_the_other_share_one_event) {
    for (const std::string name : {"a.bin", "b.bin", "c.bin"}) {
        pending_file file(scratch_ / name, event_.get());
        give(file, name + pattern(block_size + 3), block_size);
        EXPECT_EQ(file.keep(), std::nullopt) << name;
    }

    EXPECT_EQ(folder_entries(folder()), (entries{"a.bin", "b.bin", "c.bin"}));
    EXPECT_TRUE(read_file(scratch_ / "b.bin") == "b.bin" + pattern(block_size + 3));
}

TEST_F(pending_file_test, reports_a_name_in_a_missing_folder_and_leaves_nothing) {
    pending_file file(scratch_ / "missing\\setup.exe", event_.get());
    give(file, pattern(block_size + 1), block_size);

    EXPECT_EQ(file.keep(), std::optional<DWORD>(ERROR_PATH_NOT_FOUND));
    EXPECT_EQ(folder_entries(folder()), entries{});
}

// Another program holds a file for 100 ms as a scanner does, without
// sharing it for deletion. Where the system enforces sharing (Windows, Wine)
// the pending file waits for it; the POSIX layer keeps only delete sharing,
// among its own handles, so there the deletion waits and the replacement
// does not.
class held_file_test : public pending_file_test {
  protected:
    void hold(const std::string& path, DWORD sharing) {
        held_ = platform::kernel_handle(CreateFileA(path.c_str(), GENERIC_READ, sharing, nullptr,
                                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(held_.is_valid()) << GetLastError();
        scanner_ = std::thread([this] {
            Sleep(100);
            held_.close();
        });
    }
    void TearDown() override {
        if (scanner_.joinable()) {
            scanner_.join();
        }
    }

    platform::kernel_handle held_;
    std::thread scanner_;
};

TEST_F(held_file_test, replaces_a_file_held_for_a_moment_once_it_is_let_go) {
    write_file(scratch_ / "setup.exe", "an older file");
    hold(scratch_ / "setup.exe", FILE_SHARE_READ);
    pending_file file(scratch_ / "setup.exe", event_.get());
    give(file, "new", block_size);

    EXPECT_EQ(file.keep(), std::nullopt);
    EXPECT_EQ(read_file(scratch_ / "setup.exe"), "new");
}

// Opened while the content is written, as a scanner opens a new file: it
// shares reading and writing, not deletion.
TEST_F(held_file_test, deletes_content_that_did_not_verify_once_it_is_let_go) {
    {
        pending_file file(scratch_ / "setup.exe", event_.get());
        give(file, pattern(block_size + 1), block_size);
        hold(scratch_ / "setup.exe", FILE_SHARE_READ | FILE_SHARE_WRITE);
    }

    EXPECT_EQ(folder_entries(folder()), entries{});
}

}  // namespace

}  // namespace stubra
