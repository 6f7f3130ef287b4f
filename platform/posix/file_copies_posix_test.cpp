// What copying and moving do with what only POSIX has: permission bits, and a
// root user whom the kernel lets replace anything.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "platform/posix/errors.hpp"
#include "platform/posix/file_copies.hpp"
#include "platform/posix/files.hpp"
#include "platform/posix/folders.hpp"
#include "platform/test_scratch_folder.hpp"

namespace {

using test_support::posix_form;

using test_support::exists;
using test_support::read_file;
using test_support::scratch_folder;
using test_support::write_file;

void set_permissions(const std::string& path, mode_t mode) {
    ASSERT_EQ(::chmod(posix_form(path).c_str(), mode), 0) << path;
}

mode_t permissions_of(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(::stat(posix_form(path).c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

TEST(copy_file, gives_the_copy_the_permission_bits_of_the_source) {
    const scratch_folder folder;
    write_file(folder / "source", "content");
    write_file(folder / "replaced", "old");
    set_permissions(folder / "source", 0750);
    ASSERT_TRUE(CopyFileA((folder / "source").c_str(), (folder / "new").c_str(), TRUE));
    ASSERT_TRUE(CopyFileA((folder / "source").c_str(), (folder / "replaced").c_str(), FALSE));
    EXPECT_EQ(permissions_of(folder / "new"), 0750u);
    EXPECT_EQ(permissions_of(folder / "replaced"), 0750u);
}

TEST(copy_file, refuses_to_replace_a_read_only_file_whoever_asks) {
    const scratch_folder folder;
    write_file(folder / "source", "new");
    write_file(folder / "target", "old");
    ASSERT_TRUE(SetFileAttributesA((folder / "target").c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_FALSE(CopyFileA((folder / "source").c_str(), (folder / "target").c_str(), FALSE));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(read_file(folder / "target"), "old");
}

TEST(copy_file, refuses_to_copy_a_file_onto_itself) {
    const scratch_folder folder;
    write_file(folder / "file", "content");
    EXPECT_FALSE(CopyFileA((folder / "file").c_str(), (folder / "file").c_str(), FALSE));
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    EXPECT_EQ(read_file(folder / "file"), "content");
}

TEST(move_file, refuses_to_replace_a_read_only_file_whoever_asks) {
    const scratch_folder folder;
    write_file(folder / "source", "new");
    write_file(folder / "target", "old");
    ASSERT_TRUE(SetFileAttributesA((folder / "target").c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_FALSE(MoveFileExA((folder / "source").c_str(), (folder / "target").c_str(),
                             MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(read_file(folder / "target"), "old");
    EXPECT_EQ(read_file(folder / "source"), "new");
}

TEST(move_file, supports_no_flag_but_replacing) {
    const scratch_folder folder;
    write_file(folder / "source", "content");
    constexpr DWORD copy_allowed = 0x2;
    EXPECT_FALSE(MoveFileExA((folder / "source").c_str(), (folder / "target").c_str(),
                             MOVEFILE_REPLACE_EXISTING | copy_allowed));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_TRUE(exists(folder / "source"));
}

}  // namespace
