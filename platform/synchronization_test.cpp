// Critical sections, named mutexes and events, through the door.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "platform/scoped_handle.hpp"
#include "platform/test_scratch_folder.hpp"
#include "platform/win32.hpp"

namespace {

using test_support::unique_name;

// Calls f on a thread of its own and waits for that thread to end.
template <typename F>
void on_other_thread(F f) {
    std::thread other(f);
    other.join();
}

void wait_until(const std::atomic<bool>& flag) {
    while (!flag.load()) {
        std::this_thread::yield();
    }
}

TEST(critical_section, is_reentrant_for_its_owner_and_keeps_other_threads_out) {
    CRITICAL_SECTION section;
    InitializeCriticalSection(&section);
    EnterCriticalSection(&section);
    EnterCriticalSection(&section);
    std::atomic<bool> entered{false};
    std::thread other([&] {
        EnterCriticalSection(&section);
        entered = true;
        LeaveCriticalSection(&section);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(entered.load());
    LeaveCriticalSection(&section);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(entered.load()) << "entered once more than left";
    LeaveCriticalSection(&section);
    other.join();
    EXPECT_TRUE(entered.load());
    DeleteCriticalSection(&section);
}

TEST(named_mutex, is_created_for_a_new_name_and_opened_for_a_known_one) {
    const std::string name = unique_name("create");
    const platform::kernel_handle created(CreateMutexA(nullptr, FALSE, name.c_str()));
    ASSERT_NE(created.get(), nullptr) << "error " << GetLastError();
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    const platform::kernel_handle again(CreateMutexA(nullptr, FALSE, name.c_str()));
    ASSERT_NE(again.get(), nullptr) << "error " << GetLastError();
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_NE(again.get(), created.get());
    const platform::kernel_handle opened(
        OpenMutexA(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, name.c_str()));
    EXPECT_NE(opened.get(), nullptr) << "error " << GetLastError();
}

TEST(named_mutex, is_reentrant_and_released_once_per_wait) {
    const platform::kernel_handle mutex(
        CreateMutexA(nullptr, FALSE, unique_name("reentrant").c_str()));
    ASSERT_NE(mutex.get(), nullptr);
    EXPECT_EQ(WaitForSingleObject(mutex.get(), 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(mutex.get(), INFINITE), WAIT_OBJECT_0);
    EXPECT_TRUE(ReleaseMutex(mutex.get()));
    EXPECT_TRUE(ReleaseMutex(mutex.get()));
    EXPECT_FALSE(ReleaseMutex(mutex.get()));
    EXPECT_EQ(GetLastError(), ERROR_NOT_OWNER);
}

TEST(named_mutex, handles_of_one_name_are_one_mutex) {
    const std::string name = unique_name("two-handles");
    const platform::kernel_handle first(CreateMutexA(nullptr, FALSE, name.c_str()));
    const platform::kernel_handle second(CreateMutexA(nullptr, FALSE, name.c_str()));
    ASSERT_NE(first.get(), nullptr);
    ASSERT_NE(second.get(), nullptr);
    ASSERT_EQ(WaitForSingleObject(first.get(), 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(second.get(), 0), WAIT_OBJECT_0);
    on_other_thread([&] { EXPECT_EQ(WaitForSingleObject(second.get(), 0), WAIT_TIMEOUT); });
    EXPECT_TRUE(ReleaseMutex(second.get()));
    EXPECT_TRUE(ReleaseMutex(first.get()));
    on_other_thread([&] {
        EXPECT_EQ(WaitForSingleObject(first.get(), 0), WAIT_OBJECT_0);
        EXPECT_TRUE(ReleaseMutex(second.get()));
    });
}

TEST(named_mutex, cannot_be_released_by_a_thread_that_does_not_own_it) {
    const platform::kernel_handle mutex(
        CreateMutexA(nullptr, FALSE, unique_name("not-owner").c_str()));
    ASSERT_NE(mutex.get(), nullptr);
    ASSERT_EQ(WaitForSingleObject(mutex.get(), 0), WAIT_OBJECT_0);
    on_other_thread([&] {
        EXPECT_FALSE(ReleaseMutex(mutex.get()));
        EXPECT_EQ(GetLastError(), ERROR_NOT_OWNER);
    });
    EXPECT_TRUE(ReleaseMutex(mutex.get()));
}

TEST(named_mutex, a_wait_times_out_while_another_thread_holds_it_and_succeeds_once_released) {
    const platform::kernel_handle mutex(
        CreateMutexA(nullptr, FALSE, unique_name("timeout").c_str()));
    ASSERT_NE(mutex.get(), nullptr);
    std::atomic<bool> held{false};
    std::atomic<bool> may_release{false};
    std::thread holder([&] {
        EXPECT_EQ(WaitForSingleObject(mutex.get(), INFINITE), WAIT_OBJECT_0);
        held = true;
        wait_until(may_release);
        EXPECT_TRUE(ReleaseMutex(mutex.get()));
    });
    wait_until(held);
    EXPECT_EQ(WaitForSingleObject(mutex.get(), 0), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForSingleObject(mutex.get(), 20), WAIT_TIMEOUT);
    may_release = true;
    EXPECT_EQ(WaitForSingleObject(mutex.get(), INFINITE), WAIT_OBJECT_0);
    EXPECT_TRUE(ReleaseMutex(mutex.get()));
    holder.join();
}

TEST(named_mutex, is_abandoned_by_a_thread_that_ends_owning_it) {
    const platform::kernel_handle mutex(
        CreateMutexA(nullptr, FALSE, unique_name("abandoned").c_str()));
    ASSERT_NE(mutex.get(), nullptr);
    on_other_thread([&] { EXPECT_EQ(WaitForSingleObject(mutex.get(), 0), WAIT_OBJECT_0); });
    EXPECT_EQ(WaitForSingleObject(mutex.get(), 0), WAIT_ABANDONED);
    EXPECT_TRUE(ReleaseMutex(mutex.get()));
    EXPECT_EQ(WaitForSingleObject(mutex.get(), 0), WAIT_OBJECT_0);
    EXPECT_TRUE(ReleaseMutex(mutex.get()));
}

TEST(named_mutex, ceases_to_exist_with_its_last_handle) {
    const std::string name = unique_name("last-handle");
    HANDLE mutex = CreateMutexA(nullptr, FALSE, name.c_str());
    ASSERT_NE(mutex, nullptr);
    EXPECT_TRUE(CloseHandle(mutex));
    EXPECT_EQ(OpenMutexA(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, name.c_str()), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    const platform::kernel_handle created(CreateMutexA(nullptr, FALSE, name.c_str()));
    ASSERT_NE(created.get(), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
}

TEST(named_mutex, takes_names_in_the_global_and_local_name_spaces) {
    const std::string name = unique_name("spaces");
    const platform::kernel_handle plain(CreateMutexA(nullptr, FALSE, name.c_str()));
    ASSERT_NE(plain.get(), nullptr);
    const platform::kernel_handle local(CreateMutexA(nullptr, FALSE, ("Local\\" + name).c_str()));
    ASSERT_NE(local.get(), nullptr) << "error " << GetLastError();
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS) << "a plain name is a local one";
    const platform::kernel_handle global(CreateMutexA(nullptr, FALSE, ("Global\\" + name).c_str()));
    ASSERT_NE(global.get(), nullptr) << "error " << GetLastError();
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS) << "the global name space is another one";
}

TEST(named_mutex, refuses_a_name_in_a_name_space_that_does_not_exist) {
    EXPECT_EQ(CreateMutexA(nullptr, FALSE, "stubra-no-such-space\\x"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST(named_mutex, refuses_the_name_of_an_event) {
    const std::string name = unique_name("event");
    const platform::kernel_handle event(CreateEventA(nullptr, TRUE, FALSE, name.c_str()));
    ASSERT_NE(event.get(), nullptr) << "error " << GetLastError();
    EXPECT_EQ(CreateMutexA(nullptr, FALSE, name.c_str()), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(OpenMutexA(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, name.c_str()), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(named_event, refuses_the_name_of_a_mutex) {
    const std::string name = unique_name("mutex");
    const platform::kernel_handle mutex(CreateMutexA(nullptr, FALSE, name.c_str()));
    ASSERT_NE(mutex.get(), nullptr);
    EXPECT_EQ(CreateEventA(nullptr, TRUE, FALSE, name.c_str()), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

// The state an event without a name starts in; a wait on a signalled
// automatic one ends and resets it, a manual one stays signalled.
TEST(event_without_a_name, starts_as_told_and_a_wait_resets_only_an_automatic_one) {
    const platform::kernel_handle unsignalled(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    const platform::kernel_handle manual(CreateEventA(nullptr, TRUE, TRUE, nullptr));
    const platform::kernel_handle automatic(CreateEventA(nullptr, FALSE, TRUE, nullptr));
    ASSERT_TRUE(unsignalled.is_valid() && manual.is_valid() && automatic.is_valid())
        << "error " << GetLastError();

    EXPECT_EQ(WaitForSingleObject(unsignalled.get(), 10), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_EQ(WaitForSingleObject(manual.get(), 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(manual.get(), 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(automatic.get(), 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(automatic.get(), 0), static_cast<DWORD>(WAIT_TIMEOUT));
}

TEST(sleep, waits_at_least_about_the_time_asked) {
    const auto start = std::chrono::steady_clock::now();
    Sleep(60);
    // Windows wakes on its timer's ticks, up to a tick early.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(40));
}

}  // namespace
