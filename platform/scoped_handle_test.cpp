#include "platform/scoped_handle.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/test_scratch_folder.hpp"
#include "platform/test_scratch_key.hpp"
#include "platform/win32.hpp"

namespace {

using test_support::scratch_folder;

// Values 1 and up own something, 0 nothing; every close is recorded.
struct recording_traits {
    using value_type = int;
    static inline std::vector<int> closed;
    static inline bool close_succeeds = true;
    static value_type invalid() { return 0; }
    static bool is_valid(value_type value) { return value > 0; }
    static bool close(value_type value) {
        closed.push_back(value);
        return close_succeeds;
    }
};

using recorded = platform::scoped_handle<recording_traits>;

class scoped_handle_test : public testing::Test {
  protected:
    void SetUp() override {
        recording_traits::closed.clear();
        recording_traits::close_succeeds = true;
    }

    static const std::vector<int>& closed() { return recording_traits::closed; }
};

TEST_F(scoped_handle_test, gives_its_value_back_once_when_it_goes) {
    {
        const recorded owner(7);
        EXPECT_TRUE(owner.is_valid());
        EXPECT_EQ(owner.get(), 7);
    }
    EXPECT_EQ(closed(), std::vector<int>{7});
}

TEST_F(scoped_handle_test, never_closes_a_value_that_owns_nothing) {
    {
        const recorded empty;
        const recorded invalid(0);
        const recorded negative(-1);
        EXPECT_FALSE(empty.is_valid());
        EXPECT_FALSE(negative.is_valid());
    }
    EXPECT_EQ(closed(), std::vector<int>{});
}

TEST_F(scoped_handle_test, a_move_hands_the_value_on_and_closes_what_the_target_held) {
    recorded first(1);
    recorded second(2);
    second = std::move(first);
    EXPECT_EQ(closed(), std::vector<int>{2});
    EXPECT_EQ(second.get(), 1);
    const recorded third(std::move(second));
    EXPECT_EQ(third.get(), 1);
    EXPECT_EQ(closed(), std::vector<int>{2});
}

TEST_F(scoped_handle_test, close_reports_the_result_and_leaves_nothing_owned) {
    recorded owner(3);
    recording_traits::close_succeeds = false;
    EXPECT_FALSE(owner.close());
    EXPECT_FALSE(owner.is_valid());
    EXPECT_TRUE(owner.close());
    EXPECT_EQ(closed(), std::vector<int>{3});
}

TEST_F(scoped_handle_test, receive_closes_the_old_value_and_owns_the_one_put_there) {
    recorded owner(4);
    *owner.receive() = 5;
    EXPECT_EQ(closed(), std::vector<int>{4});
    EXPECT_EQ(owner.get(), 5);
}

TEST_F(scoped_handle_test, release_hands_the_value_to_the_caller) {
    recorded owner(6);
    EXPECT_EQ(owner.release(), 6);
    EXPECT_FALSE(owner.is_valid());
    EXPECT_EQ(closed(), std::vector<int>{});
}

// The owners of real system values give them back.
TEST(system_value_owners, close_a_file_handle) {
    const scratch_folder folder;
    HANDLE raw = nullptr;
    {
        const platform::kernel_handle file(CreateFileA((folder / "file.txt").c_str(), GENERIC_WRITE,
                                                       0, nullptr, CREATE_ALWAYS,
                                                       FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(file.is_valid()) << GetLastError();
        raw = file.get();
    }
    EXPECT_FALSE(CloseHandle(raw));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(system_value_owners, take_neither_null_nor_invalid_handle_value_for_a_handle) {
    EXPECT_FALSE(platform::kernel_handle(nullptr).is_valid());
    EXPECT_FALSE(platform::kernel_handle(INVALID_HANDLE_VALUE).is_valid());
    EXPECT_FALSE(platform::find_handle(INVALID_HANDLE_VALUE).is_valid());
    EXPECT_FALSE(platform::local_memory(nullptr).is_valid());
    EXPECT_FALSE(platform::registry_key(nullptr).is_valid());
}

TEST(system_value_owners, close_a_registry_key) {
    scratch_key scratch;
    scratch.create(L"Misc");
    HKEY raw = nullptr;
    {
        platform::registry_key key;
        ASSERT_EQ(RegOpenKeyExW(scratch.get(), L"Misc", 0, KEY_READ, key.receive()), ERROR_SUCCESS);
        ASSERT_TRUE(key.is_valid());
        raw = key.get();
    }
    EXPECT_EQ(RegCloseKey(raw), ERROR_INVALID_HANDLE);
}

TEST(system_value_owners, free_a_buffer_the_system_allocated) {
    platform::local_memory text;
    const DWORD length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_FROM_SYSTEM,
        nullptr, ERROR_FILE_NOT_FOUND, 0x400, reinterpret_cast<LPSTR>(text.receive()), 0, nullptr);
    ASSERT_GT(length, 0u) << GetLastError();
    // The text itself is the system's own; Wine words it differently.
    EXPECT_EQ(std::strlen(static_cast<const char*>(text.get())), length);
    EXPECT_TRUE(text.close());
}

}  // namespace
