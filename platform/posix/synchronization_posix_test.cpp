// What only our named objects have: the object store folder and its files,
// processes that end without a word, and events that are names only; and the
// switch that makes events fail.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/posix/errors.hpp"
#include "platform/posix/handles.hpp"
#include "platform/posix/processes.hpp"
#include "platform/posix/security.hpp"
#include "platform/posix/synchronization.hpp"
#include "platform/posix/test_failing_calls.hpp"

namespace {

// Points the object store at a fresh folder for the length of a test.
class object_store : public testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/stubra-object-store-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder_ = pattern;
        ASSERT_EQ(::setenv("WIN32_POSIX_NAMED_OBJECTS", folder_.c_str(), 1), 0);
    }
    void TearDown() override {
        ::unsetenv("WIN32_POSIX_NAMED_OBJECTS");
        EXPECT_EQ(::rmdir(folder_.c_str()), 0) << "the store keeps a file";
    }

    std::string file_of(const std::string& name) const {
        return folder_ + "/local-" + std::to_string(::geteuid()) + "-" + name;
    }
    static std::string global_file_of(const std::string& folder, const std::string& name) {
        return folder + "/global-" + name;
    }
    const std::string& folder() const { return folder_; }

  private:
    std::string folder_;
};

bool exists(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0;
}

mode_t permissions(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

TEST_F(object_store, holds_a_file_per_object_while_a_handle_is_open) {
    HANDLE local = CreateMutexA(nullptr, FALSE, "Local\\a/b c");
    HANDLE global = CreateMutexA(nullptr, FALSE, "Global\\x");
    ASSERT_NE(local, nullptr);
    ASSERT_NE(global, nullptr);
    EXPECT_TRUE(exists(file_of("a%2Fb%20c")));
    EXPECT_TRUE(exists(global_file_of(folder(), "x")));
    EXPECT_TRUE(CloseHandle(local));
    EXPECT_TRUE(CloseHandle(global));
    EXPECT_FALSE(exists(file_of("a%2Fb%20c")));
    EXPECT_FALSE(exists(global_file_of(folder(), "x")));
}

TEST_F(object_store, opens_an_object_to_every_user_only_for_a_null_access_list) {
    SECURITY_DESCRIPTOR descriptor;
    ASSERT_TRUE(InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION));
    ASSERT_TRUE(SetSecurityDescriptorDacl(&descriptor, TRUE, nullptr, FALSE));
    SECURITY_ATTRIBUTES attributes{sizeof attributes, &descriptor, FALSE};
    HANDLE open_to_all = CreateMutexA(&attributes, FALSE, "all");
    HANDLE private_one = CreateMutexA(nullptr, FALSE, "mine");
    ASSERT_NE(open_to_all, nullptr);
    ASSERT_NE(private_one, nullptr);
    EXPECT_EQ(permissions(file_of("all")), 0666u);
    EXPECT_EQ(permissions(file_of("mine")), 0600u);
    EXPECT_TRUE(CloseHandle(open_to_all));
    EXPECT_TRUE(CloseHandle(private_one));
}

// A child process that takes the mutex and is killed while it owns it.
void kill_an_owner(const char* name) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        HANDLE mutex = CreateMutexA(nullptr, FALSE, name);
        const char taken = mutex != nullptr && WaitForSingleObject(mutex, 0) == WAIT_OBJECT_0;
        static_cast<void>(::write(ready[1], &taken, 1));
        ::pause();
        ::_exit(0);
    }
    ::close(ready[1]);
    char taken = 0;
    EXPECT_EQ(::read(ready[0], &taken, 1), 1);
    ::close(ready[0]);
    EXPECT_TRUE(taken);
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
}

TEST_F(object_store, a_killed_owner_leaves_the_mutex_abandoned_to_a_process_with_a_handle) {
    HANDLE mutex = CreateMutexA(nullptr, FALSE, "killed-owner");
    ASSERT_NE(mutex, nullptr);
    kill_an_owner("killed-owner");
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_ABANDONED);
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_TRUE(CloseHandle(mutex));
}

TEST_F(object_store, a_killed_owner_leaves_no_lock_behind_for_the_next_process) {
    kill_an_owner("crashed");
    HANDLE mutex = CreateMutexA(nullptr, FALSE, "crashed");
    ASSERT_NE(mutex, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS) << "a new mutex, not the ended process's";
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_TRUE(CloseHandle(mutex));
}

TEST_F(object_store, events_are_names_that_cannot_be_waited_for) {
    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, "event");
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_TRUE(CloseHandle(event));
}

TEST_F(object_store, refuses_unnamed_and_initially_owned_mutexes) {
    EXPECT_EQ(CreateMutexA(nullptr, FALSE, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
    EXPECT_EQ(CreateMutexA(nullptr, TRUE, "owned"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
}

TEST(event_posix, cannot_be_had_while_win32_posix_fail_names_create_event) {
    HANDLE event = nullptr;
    DWORD error = ERROR_SUCCESS;
    {
        const test_support::failing_calls failing("GetExitCodeProcess,CreateEventA");
        event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        error = GetLastError();
    }

    EXPECT_EQ(event, nullptr);
    EXPECT_EQ(error, ERROR_ACCESS_DENIED);
}

}  // namespace
