#include <gtest/gtest.h>

#include <string>

#include "platform/scoped_handle.hpp"
#include "platform/test_scratch_folder.hpp"
#include "platform/win32.hpp"

namespace {

using test_support::read_file;
using test_support::scratch_folder;
using test_support::write_file;

platform::kernel_handle open_entry(const std::string& path, DWORD flags) {
    return platform::kernel_handle(CreateFileA(path.c_str(), GENERIC_READ,
                                               FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                               OPEN_EXISTING, flags, nullptr));
}

BY_HANDLE_FILE_INFORMATION information_of(const std::string& path, DWORD flags) {
    const platform::kernel_handle entry = open_entry(path, flags);
    EXPECT_TRUE(entry.is_valid()) << path << " error " << GetLastError();
    BY_HANDLE_FILE_INFORMATION information{};
    EXPECT_TRUE(GetFileInformationByHandle(entry.get(), &information))
        << path << " error " << GetLastError();
    return information;
}

bool same_file(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) {
    return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
           a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
}

TEST(file_information, describes_a_plain_file_with_its_size_and_one_link) {
    const scratch_folder folder;
    write_file(folder / "file.txt", "12345");
    for (const DWORD flags : {DWORD{0}, DWORD{FILE_FLAG_OPEN_REPARSE_POINT}}) {
        SCOPED_TRACE(flags == 0 ? "followed" : "opened without following");
        const BY_HANDLE_FILE_INFORMATION information = information_of(folder / "file.txt", flags);
        EXPECT_EQ(information.dwFileAttributes &
                      (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT),
                  0u);
        EXPECT_EQ(information.nFileSizeLow, 5u);
        EXPECT_EQ(information.nFileSizeHigh, 0u);
        EXPECT_EQ(information.nNumberOfLinks, 1u);
    }
}

TEST(file_information, tells_one_file_from_another_by_volume_and_index) {
    const scratch_folder folder;
    write_file(folder / "a.txt", "a");
    write_file(folder / "b.txt", "b");
    EXPECT_TRUE(
        same_file(information_of(folder / "a.txt", 0), information_of(folder / "a.txt", 0)));
    EXPECT_FALSE(
        same_file(information_of(folder / "a.txt", 0), information_of(folder / "b.txt", 0)));
}

TEST(file_information, opens_a_folder_only_with_backup_semantics) {
    const scratch_folder folder;
    ASSERT_TRUE(CreateDirectoryA((folder / "sub").c_str(), nullptr));

    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(open_entry(folder / "sub", 0).is_valid());
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));

    const BY_HANDLE_FILE_INFORMATION information =
        information_of(folder / "sub", FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT);
    EXPECT_NE(information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
    EXPECT_EQ(information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT, 0u);
}

// Makes file.txt in folder with the content given, and second.txt a second
// name of it.
void make_file_with_two_names(const scratch_folder& folder, const std::string& content) {
    write_file(folder / "file.txt", content);
    ASSERT_TRUE(
        CreateHardLinkA((folder / "second.txt").c_str(), (folder / "file.txt").c_str(), nullptr))
        << GetLastError();
}

TEST(create_hard_link, gives_the_file_a_second_name_that_both_names_count) {
    const scratch_folder folder;
    ASSERT_NO_FATAL_FAILURE(make_file_with_two_names(folder, "first"));

    const BY_HANDLE_FILE_INFORMATION first = information_of(folder / "file.txt", 0);
    const BY_HANDLE_FILE_INFORMATION second =
        information_of(folder / "second.txt", FILE_FLAG_OPEN_REPARSE_POINT);
    EXPECT_TRUE(same_file(first, second));
    EXPECT_EQ(first.nNumberOfLinks, 2u);
    EXPECT_EQ(second.nNumberOfLinks, 2u);
    EXPECT_EQ(second.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT, 0u);

    write_file(folder / "second.txt", "changed");
    EXPECT_EQ(read_file(folder / "file.txt"), "changed");
}

// Attributes belong to the file, not to one of its names: made read-only
// through a second name, the file is read-only under its first name too. So a
// change of attributes meant for one name reaches every name of the file.
TEST(create_hard_link, attributes_set_through_one_name_show_under_every_name) {
    const scratch_folder folder;
    ASSERT_NO_FATAL_FAILURE(make_file_with_two_names(folder, "file"));

    ASSERT_TRUE(SetFileAttributesA((folder / "second.txt").c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_NE(GetFileAttributesA((folder / "file.txt").c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
    ASSERT_TRUE(SetFileAttributesA((folder / "file.txt").c_str(), FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(GetFileAttributesA((folder / "second.txt").c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
}

TEST(create_hard_link, refuses_a_name_that_is_taken) {
    const scratch_folder folder;
    write_file(folder / "file.txt", "file");
    write_file(folder / "taken.txt", "taken");
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(
        CreateHardLinkA((folder / "taken.txt").c_str(), (folder / "file.txt").c_str(), nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(read_file(folder / "taken.txt"), "taken");
}

}  // namespace
