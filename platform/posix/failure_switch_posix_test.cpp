// The switch that makes calls fail (WIN32_POSIX_FAIL): which calls, with
// which error, how many times, on which paths.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/posix/errors.hpp"
#include "platform/posix/files.hpp"
#include "platform/posix/folders.hpp"
#include "platform/posix/synchronization.hpp"
#include "platform/posix/test_failing_calls.hpp"
#include "platform/scoped_handle.hpp"
#include "platform/test_rows.hpp"
#include "platform/test_scratch_folder.hpp"

namespace {

using test_support::failing_calls;
using test_support::scratch_folder;

enum class call { create_file, delete_file, remove_directory, create_event };

// A call and the error it must end with; ERROR_SUCCESS for none.
struct step {
    call made;
    const char* name;  // of the entry it is made on
    DWORD error;
};

struct switch_case {
    const char* name;
    const char* entries;
    std::vector<step> steps;
};

void PrintTo(const switch_case& row, std::ostream* os) {
    *os << row.name;
}

// Makes the call on an entry of folder that is there to be opened or
// removed, and gives its error.
DWORD make(const step& made, const scratch_folder& folder) {
    const std::string path = folder / made.name;
    switch (made.made) {
        case call::create_file: {
            const platform::kernel_handle file(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr,
                                                           CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                                           nullptr));
            return file.is_valid() ? ERROR_SUCCESS : GetLastError();
        }
        case call::delete_file:
            test_support::write_file(path, "");
            return DeleteFileA(path.c_str()) ? ERROR_SUCCESS : GetLastError();
        case call::remove_directory:
            CreateDirectoryA(path.c_str(), nullptr);
            return RemoveDirectoryA((path + "\\").c_str()) ? ERROR_SUCCESS : GetLastError();
        case call::create_event: {
            const platform::kernel_handle event(CreateEventA(nullptr, TRUE, FALSE, nullptr));
            return event.is_valid() ? ERROR_SUCCESS : GetLastError();
        }
    }
    return ERROR_INVALID_FUNCTION;
}

class failure_switch : public testing::TestWithParam<switch_case> {};

TEST_P(failure_switch, fails_the_calls_it_names_as_often_as_it_says) {
    const switch_case& row = GetParam();
    const scratch_folder folder;
    const failing_calls failing(row.entries);
    for (std::size_t i = 0; i < row.steps.size(); ++i) {
        SCOPED_TRACE("call " + std::to_string(i));
        EXPECT_EQ(make(row.steps[i], folder), row.steps[i].error);
    }
}

constexpr DWORD ok = ERROR_SUCCESS;
constexpr DWORD shared = ERROR_SHARING_VIOLATION;
constexpr DWORD locked = ERROR_LOCK_VIOLATION;
constexpr DWORD denied = ERROR_ACCESS_DENIED;

INSTANTIATE_TEST_SUITE_P(
    entries, failure_switch,
    testing::Values(
        switch_case{"a_bare_call_fails_every_time_with_access_denied",
                    "CreateEventA",
                    {{call::create_event, "", denied}, {call::create_event, "", denied}}},
        switch_case{"a_count_fails_that_many_times_with_the_error_given",
                    "CreateFileA:32:2",
                    {{call::create_file, "a", shared},
                     {call::create_file, "b", shared},
                     {call::create_file, "a", ok},
                     {call::create_file, "b", ok}}},
        switch_case{"an_error_without_a_count_fails_every_time",
                    "DeleteFileA:33",
                    {{call::delete_file, "a", locked}, {call::delete_file, "a", locked}}},
        switch_case{"a_name_counts_only_the_calls_on_paths_of_that_name",
                    "DeleteFileA@setup.exe:32:1",
                    {{call::delete_file, "readme.txt", ok},
                     {call::delete_file, "setup.exe", shared},
                     {call::delete_file, "setup.exe", ok}}},
        switch_case{
            "a_name_matches_a_folder_given_with_its_trailing_separator",
            "RemoveDirectoryA@work:32:1",
            {{call::remove_directory, "work", shared}, {call::remove_directory, "work", ok}}},
        switch_case{"other_calls_go_on",
                    "RemoveDirectoryA:32,CreateEventA:5:1",
                    {{call::create_file, "a", ok},
                     {call::delete_file, "a", ok},
                     {call::create_event, "", denied},
                     {call::create_event, "", ok}}},
        switch_case{"the_first_entry_with_failures_left_decides",
                    "CreateFileA:32:1,CreateFileA@a:33:1,CreateFileA:5:1",
                    {{call::create_file, "a", shared},
                     {call::create_file, "a", locked},
                     {call::create_file, "a", denied},
                     {call::create_file, "a", ok}}}),
    test_support::row_name{});

TEST(failure_switch_counts, start_afresh_when_the_value_changes) {
    const scratch_folder folder;
    const step create{call::create_file, "a", shared};
    {
        const failing_calls failing("CreateFileA:32:1");
        EXPECT_EQ(make(create, folder), shared);
        EXPECT_EQ(make(create, folder), ok);
    }
    EXPECT_EQ(make(create, folder), ok);
    const failing_calls failing("CreateFileA:32:1");
    EXPECT_EQ(make(create, folder), shared);
}

TEST(failure_switch_death, ends_the_process_at_an_entry_it_cannot_read) {
    for (const char* entries : {"CreateFileA:x", "CreateFileA:32:3:1", "CreateFileA@:32", ":32"}) {
        SCOPED_TRACE(entries);
        EXPECT_DEATH(
            {
                const failing_calls failing(entries);
                CreateEventA(nullptr, TRUE, FALSE, nullptr);
            },
            "WIN32_POSIX_FAIL: cannot read the entry");
    }
}

}  // namespace
