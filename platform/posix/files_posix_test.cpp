// Where the POSIX file system lets a file end: beyond 4 GiB without writing
// the bytes in between; and how the layer refuses a handle without write
// access, as Windows does.
#include <gtest/gtest.h>

#include <string>

#include "platform/posix/errors.hpp"
#include "platform/posix/files.hpp"
#include "platform/scoped_handle.hpp"
#include "platform/test_scratch_folder.hpp"

namespace {

using test_support::scratch_folder;
using test_support::write_file;

TEST(set_end_of_file, extends_a_file_beyond_4_gib_at_a_64_bit_pointer) {
    const scratch_folder folder;
    const platform::kernel_handle file(CreateFileA((folder / "large").c_str(), GENERIC_WRITE, 0,
                                                   nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                                   nullptr));
    ASSERT_NE(file.get(), INVALID_HANDLE_VALUE);
    LONG high = 1;
    ASSERT_EQ(SetFilePointer(file.get(), 16, &high, FILE_BEGIN), 16u);
    ASSERT_TRUE(SetEndOfFile(file.get()));
    DWORD size_high = 0;
    EXPECT_EQ(GetFileSize(file.get(), &size_high), 16u);
    EXPECT_EQ(size_high, 1u);
}

TEST(set_end_of_file, refuses_a_handle_opened_for_reading_only_with_access_denied) {
    const scratch_folder folder;
    const std::string path = folder / "file.txt";
    write_file(path, "0123456789");
    const platform::kernel_handle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ,
                                                   nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                                   nullptr));
    EXPECT_FALSE(SetEndOfFile(file.get()));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

}  // namespace
