#include "varnel/fs/lock_retry.hpp"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "platform/scoped_handle.hpp"
#include "platform/test_scratch_folder.hpp"
#include "platform/win32.hpp"

namespace {

using varnel::fs::lock_wait_limit;
using varnel::fs::retry_while_locked;
using varnel::fs::wait_budget;

// A call that the system refuses with error for its first refusals tries,
// then lets through; it counts its tries.
class refused_call {
  public:
    refused_call(DWORD error, int refusals) : error_(error), refusals_(refusals) {}

    bool operator()() {
        if (++tries_ <= refusals_) {
            SetLastError(error_);
            return false;
        }
        return true;
    }
    int tries() const { return tries_; }

  private:
    DWORD error_;
    int refusals_;
    int tries_ = 0;
};

bool retried(refused_call& call, wait_budget& shared) {
    return retry_while_locked([&call] { return call(); }, shared);
}

TEST(retry_while_locked, tries_a_call_held_up_by_a_passing_lock_again_until_it_goes_through) {
    const DWORD passing_locks[] = {ERROR_SHARING_VIOLATION, ERROR_LOCK_VIOLATION};
    for (const DWORD error : passing_locks) {
        SCOPED_TRACE("error " + std::to_string(error));
        refused_call call(error, 3);
        wait_budget shared(lock_wait_limit);

        EXPECT_TRUE(retried(call, shared));
        EXPECT_EQ(call.tries(), 4);
        EXPECT_EQ(shared.left(), lock_wait_limit - (10 + 20 + 40));
    }
}

TEST(retry_while_locked, waits_for_nothing_before_the_first_try) {
    refused_call call(ERROR_SHARING_VIOLATION, 0);
    wait_budget shared(lock_wait_limit);

    EXPECT_TRUE(retried(call, shared));
    EXPECT_EQ(call.tries(), 1);
    EXPECT_EQ(shared.left(), lock_wait_limit);
}

TEST(retry_while_locked, gives_up_at_once_on_any_other_error) {
    refused_call call(ERROR_ACCESS_DENIED, 100);
    wait_budget shared(lock_wait_limit);

    EXPECT_FALSE(retried(call, shared));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(call.tries(), 1);
    EXPECT_EQ(shared.left(), lock_wait_limit);
}

// 10, 20, 40, ... 640 ms, then the 730 ms left of the limit: nine tries.
TEST(retry_while_locked, waits_for_one_call_no_longer_than_the_limit) {
    refused_call call(ERROR_SHARING_VIOLATION, 100);
    wait_budget shared(3 * lock_wait_limit);

    EXPECT_FALSE(retried(call, shared));
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    EXPECT_EQ(call.tries(), 9);
    EXPECT_EQ(shared.left(), 2 * lock_wait_limit);
}

// 10, 20, 40, then the 30 ms left; a later call finds nothing left to wait.
TEST(retry_while_locked, waits_no_longer_than_the_shared_budget_has_left) {
    refused_call first(ERROR_LOCK_VIOLATION, 100);
    wait_budget shared(100);

    EXPECT_FALSE(retried(first, shared));
    EXPECT_EQ(first.tries(), 5);
    EXPECT_EQ(shared.left(), 0u);

    refused_call second(ERROR_SHARING_VIOLATION, 1);
    EXPECT_FALSE(retried(second, shared));
    EXPECT_EQ(second.tries(), 1);
}

// The deletion waits for the handle to go: Windows and Wine refuse to delete
// a file held without delete sharing, and so does the POSIX layer while the
// handle is one of its own.
TEST(retry_while_locked, deletes_a_file_once_a_handle_without_delete_sharing_is_closed) {
    const test_support::scratch_folder folder;
    const std::string path = folder / "scanned.exe";
    test_support::write_file(path, "MZ");
    platform::kernel_handle held(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(held.is_valid()) << GetLastError();
    std::thread scanner([&held] {
        Sleep(100);
        held.close();
    });

    EXPECT_TRUE(retry_while_locked([&path] { return DeleteFileA(path.c_str()) != FALSE; }))
        << GetLastError();
    scanner.join();
    EXPECT_FALSE(test_support::exists(path));
}

}  // namespace
