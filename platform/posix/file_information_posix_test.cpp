// Symbolic links, which only the POSIX build sets up in its tests: opened as
// themselves where the caller asks not to follow them.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/posix/errors.hpp"
#include "platform/posix/file_information.hpp"
#include "platform/posix/files.hpp"
#include "platform/posix/folders.hpp"
#include "platform/scoped_handle.hpp"
#include "platform/test_scratch_folder.hpp"

namespace {

using test_support::posix_form;

using test_support::read_file;
using test_support::scratch_folder;
using test_support::write_file;

void make_link(const std::string& target, const std::string& link) {
    ASSERT_EQ(::symlink(posix_form(target).c_str(), posix_form(link).c_str()), 0) << link;
}

platform::kernel_handle open_entry(const std::string& path, DWORD access, DWORD disposition,
                                   DWORD flags) {
    return platform::kernel_handle(CreateFileA(path.c_str(), access,
                                               FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                               disposition, flags, nullptr));
}

DWORD attributes_of(const platform::kernel_handle& entry) {
    BY_HANDLE_FILE_INFORMATION information{};
    EXPECT_TRUE(GetFileInformationByHandle(entry.get(), &information)) << GetLastError();
    return information.dwFileAttributes;
}

TEST(file_information_posix, opens_a_link_to_a_file_as_the_link_when_told_not_to_follow) {
    const scratch_folder folder;
    write_file(folder / "target.txt", "target");
    make_link(folder / "target.txt", folder / "link.txt");

    const platform::kernel_handle followed =
        open_entry(folder / "link.txt", GENERIC_READ, OPEN_EXISTING, 0);
    EXPECT_EQ(attributes_of(followed) & FILE_ATTRIBUTE_REPARSE_POINT, 0u);

    const platform::kernel_handle link =
        open_entry(folder / "link.txt", GENERIC_READ, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT);
    ASSERT_TRUE(link.is_valid()) << GetLastError();
    EXPECT_EQ(attributes_of(link), static_cast<DWORD>(FILE_ATTRIBUTE_REPARSE_POINT));
    char byte = 0;
    DWORD read = 0;
    EXPECT_FALSE(ReadFile(link.get(), &byte, 1, &read, nullptr));
}

TEST(file_information_posix, writes_nothing_through_a_link_opened_without_following) {
    const scratch_folder folder;
    write_file(folder / "target.txt", "target");
    make_link(folder / "target.txt", folder / "link.txt");
    for (const DWORD disposition : {DWORD{OPEN_ALWAYS}, DWORD{CREATE_ALWAYS}}) {
        SCOPED_TRACE(disposition == OPEN_ALWAYS ? "OPEN_ALWAYS" : "CREATE_ALWAYS");
        const platform::kernel_handle link = open_entry(folder / "link.txt", GENERIC_WRITE,
                                                        disposition, FILE_FLAG_OPEN_REPARSE_POINT);
        ASSERT_TRUE(link.is_valid()) << GetLastError();
        DWORD written = 0;
        EXPECT_FALSE(WriteFile(link.get(), "x", 1, &written, nullptr));
        EXPECT_EQ(read_file(folder / "target.txt"), "target");
    }
}

TEST(file_information_posix, opens_a_link_to_a_folder_as_the_link_when_told_not_to_follow) {
    const scratch_folder folder;
    ASSERT_TRUE(CreateDirectoryA((folder / "target").c_str(), nullptr));
    make_link(folder / "target", folder / "link");

    const platform::kernel_handle link =
        open_entry(folder / "link", GENERIC_READ, OPEN_EXISTING,
                   FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT);
    ASSERT_TRUE(link.is_valid()) << GetLastError();
    EXPECT_EQ(attributes_of(link), static_cast<DWORD>(FILE_ATTRIBUTE_REPARSE_POINT));

    const platform::kernel_handle followed =
        open_entry(folder / "link", GENERIC_READ, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
    EXPECT_EQ(attributes_of(followed), static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
}

TEST(file_information_posix, reports_the_device_and_inode_as_volume_and_index) {
    const scratch_folder folder;
    write_file(folder / "file.txt", "x");
    struct stat status {};
    ASSERT_EQ(::stat(posix_form(folder / "file.txt").c_str(), &status), 0);
    const platform::kernel_handle file =
        open_entry(folder / "file.txt", GENERIC_READ, OPEN_EXISTING, 0);
    BY_HANDLE_FILE_INFORMATION information{};
    ASSERT_TRUE(GetFileInformationByHandle(file.get(), &information));
    EXPECT_EQ(information.dwVolumeSerialNumber, static_cast<DWORD>(status.st_dev));
    EXPECT_EQ((std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow,
              static_cast<std::uint64_t>(status.st_ino));
}

}  // namespace
