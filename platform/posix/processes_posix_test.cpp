// Processes started through ShellExecuteExA that only POSIX has: shell
// scripts as children, exit statuses and signals, inherited pipe ends,
// programs started without ShellExecuteExA, and command lines, paths and
// names that are bytes, which the wide calls read as UTF-8.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ostream>
#include <string>

#include "platform/posix/environment_strings.hpp"
#include "platform/posix/errors.hpp"
#include "platform/posix/folders.hpp"
#include "platform/posix/handles.hpp"
#include "platform/posix/process_start.hpp"
#include "platform/posix/processes.hpp"
#include "platform/posix/test_environment.hpp"
#include "platform/posix/test_failing_calls.hpp"
#include "platform/test_rows.hpp"
#include "platform/test_scratch_folder.hpp"

namespace {

using test_support::posix_form;
using test_support::scoped_ansi_code_page;
using test_support::scoped_environment;
using test_support::utf8_scratch_folder;

using test_support::read_file;
using test_support::scratch_folder;
using test_support::unicode_name;
using test_support::unicode_name_in_utf8;
using test_support::write_file;

// The program is named by a build macro; one test starts it by path and another copies its bytes
// into a folder of its own.
const std::string fake_installer = STUBRA_FAKE_INSTALLER;

// A handle to a started shell, closed at the end of the test.
class started_shell {
  public:
    // The default mask makes ShellExecuteExA fill in hProcess; a mask of 0 starts the shell
    // without a handle.
    explicit started_shell(const std::string& parameters, DWORD mask = SEE_MASK_NOCLOSEPROCESS)
        : parameters_(parameters) {
        info_.cbSize = sizeof info_;
        info_.fMask = mask;
        info_.lpFile = "/bin/sh";
        // The pointer stays valid as long as info_ does, because parameters_ is declared before
        // info_ and set in the initialiser list.
        info_.lpParameters = parameters_.c_str();
        info_.nShow = SW_SHOWNORMAL;
        // A constructor cannot stop the test, so a failed start is only recorded, with its error;
        // each test checks started() with ASSERT_TRUE before using the handle.
        started_ = ShellExecuteExA(&info_) != FALSE;
        EXPECT_TRUE(started_) << "error " << GetLastError();
    }
    // A copy would close the same process handle a second time and would point lpParameters at the
    // other object's string.
    started_shell(const started_shell&) = delete;
    started_shell& operator=(const started_shell&) = delete;
    ~started_shell() {
        // hProcess stays null when the start failed or the mask did not ask for a handle.
        if (info_.hProcess != nullptr) {
            CloseHandle(info_.hProcess);
        }
    }

    bool started() const { return started_; }
    HANDLE process() const { return info_.hProcess; }

    // Waits without a time limit before reading the code, so the result is never STILL_ACTIVE; if
    // GetExitCodeProcess fails, the test is marked failed and 0 comes back.
    DWORD exit_code_at_end() const {
        EXPECT_EQ(WaitForSingleObject(info_.hProcess, INFINITE), WAIT_OBJECT_0);
        DWORD code = 0;
        EXPECT_TRUE(GetExitCodeProcess(info_.hProcess, &code));
        return code;
    }

  private:
    std::string parameters_;
    SHELLEXECUTEINFOA info_{};
    bool started_ = false;
};

// A shell command that waits until the file exists.
// Waits until the file appears, or its folder is gone: a grandchild that
// outlives its test must not wait for ever once the scratch folder is removed.
std::string wait_for(const std::string& file) {
    const std::string path = posix_form(file);
    // The folder is the text before the last slash, so a scratch file gives the scratch folder,
    // and the loop also ends once that folder is removed.
    const std::string folder = path.substr(0, path.rfind('/'));
    // Polls every 10 ms.
    return "while [ ! -e '" + path + "' ] && [ -d '" + folder + "' ]; do sleep 0.01; done";
}

TEST(process_waits, see_a_running_child_until_it_ends) {
    const scratch_folder folder;
    const started_shell shell("-c \"" + wait_for(folder / "go") + "; exit 4\"");
    ASSERT_TRUE(shell.started());
    DWORD code = 0;
    // While "go" is missing, the child is still running: the exit code reads STILL_ACTIVE, and
    // waits of 0 and 20 ms both time out.
    EXPECT_TRUE(GetExitCodeProcess(shell.process(), &code));
    EXPECT_EQ(code, STILL_ACTIVE);
    EXPECT_EQ(WaitForSingleObject(shell.process(), 0), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForSingleObject(shell.process(), 20), WAIT_TIMEOUT);
    // Creating "go" ends the loop, and the script goes on to exit 4.
    write_file(folder / "go", "");
    EXPECT_EQ(shell.exit_code_at_end(), 4u);
    // The handle stays signalled after the process ends, so a later zero-timeout wait still
    // succeeds.
    EXPECT_EQ(WaitForSingleObject(shell.process(), 0), WAIT_OBJECT_0);
}

// name labels the row, script is run with sh -c, and code is the exit code the row expects.
struct status_case {
    const char* name;
    const char* script;
    DWORD code;
};

void PrintTo(const status_case& row, std::ostream* os) {
    *os << row.name;
}

class exit_code_of_a_foreign_child : public testing::TestWithParam<status_case> {};

// A normal exit gives its status of 0 to 255. A signal gives 128 plus the signal number: KILL is
// 9, so 137, and TERM is 15, so 143.
TEST_P(exit_code_of_a_foreign_child, is_its_8_bit_status_or_128_plus_its_signal) {
    const started_shell shell(std::string("-c \"") + GetParam().script + "\"");
    ASSERT_TRUE(shell.started());
    EXPECT_EQ(shell.exit_code_at_end(), GetParam().code);
}

INSTANTIATE_TEST_SUITE_P(statuses, exit_code_of_a_foreign_child,
                         testing::Values(status_case{"zero", "exit 0", 0},
                                         status_case{"seven", "exit 7", 7},
                                         status_case{"top", "exit 255", 255},
                                         status_case{"killed", "kill -KILL $$", 137},
                                         status_case{"terminated", "kill -TERM $$", 143}),
                         test_support::row_name());

TEST(process_waits, are_not_held_up_by_a_grandchild_holding_the_exit_code_channel) {
    const scratch_folder folder;
    // The subshell points its standard streams at /dev/null and runs in the background waiting for
    // "go". The shell exits 3 at once, and the wait must return while that grandchild still lives.
    const started_shell shell("-c \"(" + wait_for(folder / "go") +
                              ") >/dev/null 2>&1 </dev/null & exit 3\"");
    ASSERT_TRUE(shell.started());
    EXPECT_EQ(shell.exit_code_at_end(), 3u);
    // Lets the grandchild end now instead of when the scratch folder goes.
    write_file(folder / "go", "");
}

TEST(failing_process_calls, a_wait_fails_once_the_process_has_ended) {
    const scratch_folder folder;
    // Both calls named here fail only on the handle of the started process, with
    // ERROR_ACCESS_DENIED.
    const test_support::failing_calls failing("GetExitCodeProcess,WaitForSingleObject");
    const started_shell shell("-c \"" + wait_for(folder / "go") + "; : > '" +
                              posix_form(folder / "left") + "'\"");
    ASSERT_TRUE(shell.started());
    // A wait that does not see the end is not affected and times out as usual.
    EXPECT_EQ(WaitForSingleObject(shell.process(), 0), WAIT_TIMEOUT);
    write_file(folder / "go", "");
    // This wait sees the process end, so it reports WAIT_FAILED even though the child has
    // finished.
    EXPECT_EQ(WaitForSingleObject(shell.process(), INFINITE), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    // Because the child had ended before the failure was reported, its file is already in place.
    EXPECT_TRUE(test_support::exists(folder / "left"));
}

TEST(failing_process_calls, the_exit_code_fails_for_a_started_process_only) {
    const test_support::failing_calls failing("GetExitCodeProcess");
    const started_shell shell("-c \"exit 4\"");
    ASSERT_TRUE(shell.started());
    // Only GetExitCodeProcess is made to fail, so the wait succeeds.
    EXPECT_EQ(WaitForSingleObject(shell.process(), INFINITE), WAIT_OBJECT_0);
    DWORD code = 0;
    EXPECT_FALSE(GetExitCodeProcess(shell.process(), &code));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    // The current process is not affected, and it is still running.
    EXPECT_TRUE(GetExitCodeProcess(GetCurrentProcess(), &code));
    EXPECT_EQ(code, STILL_ACTIVE);
}

TEST(shell_execute, passes_the_arguments_split_as_windows_programs_split_them) {
    const scratch_folder folder;
    const std::string out = posix_form(folder / "arguments.txt");
    // Inside the script, $0 is the output file and the other words become the arguments, each
    // printed in brackets.
    const started_shell shell(R"(-c "for a; do printf '[%s]' \"$a\"; done > \"$0\"" )" + out +
                              R"( "b c" d\"e "" f\\g "h""i")");
    ASSERT_TRUE(shell.started());
    EXPECT_EQ(shell.exit_code_at_end(), 0u);
    // Windows splitting: "b c" stays one argument; \" gives a quote; "" gives an empty argument;
    // backslashes not followed by a quote stay as they are; and "" inside a quoted run gives a
    // quote, so "h""i" becomes h"i.
    EXPECT_EQ(read_file(folder / "arguments.txt"), R"([b c][d"e][][f\\g][h"i])");
}

TEST(shell_execute, gives_the_child_its_windows_command_line) {
    const scratch_folder folder;
    const std::string out = posix_form(folder / "command-line.txt");
    const std::string parameters = R"(-c "printf %s \"$WIN32_COMMAND_LINE\" > \"$0\"" )" + out;
    const started_shell shell(parameters);
    ASSERT_TRUE(shell.started());
    EXPECT_EQ(shell.exit_code_at_end(), 0u);
    // The child's WIN32_COMMAND_LINE is the program in quotes, a space, then the parameters
    // exactly as they were passed.
    EXPECT_EQ(read_file(folder / "command-line.txt"), "\"/bin/sh\" " + parameters);
}

TEST(shell_execute, starts_without_a_handle_when_none_is_asked_for) {
    // With a mask of 0, the start still succeeds but gives no handle, and the destructor has
    // nothing to close.
    const started_shell shell("-c \"exit 0\"", 0);
    EXPECT_TRUE(shell.started());
    EXPECT_EQ(shell.process(), nullptr);
}

TEST(shell_execute, refuses_a_missing_working_folder) {
    const scratch_folder folder;
    const std::string missing = folder / "missing";
    SHELLEXECUTEINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.lpFile = "/bin/sh";
    info.lpDirectory = missing.c_str();
    EXPECT_FALSE(ShellExecuteExA(&info));
    // A missing working folder gives ERROR_DIRECTORY, and hProcess is left null.
    EXPECT_EQ(GetLastError(), ERROR_DIRECTORY);
    EXPECT_EQ(info.hProcess, nullptr);
}

struct unstartable_case {
    const char* name;
    // mode is used only for a file and goes to chmod; error is what ShellExecuteExA must report.
    const char* content;  // nullptr: a folder
    mode_t mode;
    DWORD error;
};

void PrintTo(const unstartable_case& row, std::ostream* os) {
    *os << row.name;
}

class unstartable_file : public testing::TestWithParam<unstartable_case> {};

TEST_P(unstartable_file, fails_at_once_with_the_reason) {
    const unstartable_case& c = GetParam();
    const scratch_folder folder;
    const std::string path = folder / "program";
    if (c.content == nullptr) {
        ASSERT_TRUE(CreateDirectoryA(path.c_str(), nullptr));
    } else {
        write_file(path, c.content);
        // chmod needs the POSIX form of the path.
        ASSERT_EQ(::chmod(posix_form(path).c_str(), c.mode), 0);
    }
    SHELLEXECUTEINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.lpFile = path.c_str();
    EXPECT_FALSE(ShellExecuteExA(&info));
    EXPECT_EQ(GetLastError(), c.error);
    EXPECT_EQ(info.hProcess, nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    files, unstartable_file,
    testing::Values(unstartable_case{"not_executable", "#!/bin/sh\n", 0644, ERROR_ACCESS_DENIED},
                    unstartable_case{"folder", nullptr, 0, ERROR_ACCESS_DENIED},
                    unstartable_case{"no_program_format", "plain text\n", 0755,
                                     ERROR_BAD_EXE_FORMAT}),
    test_support::row_name());

TEST(shell_execute, fails_with_path_not_found_for_a_missing_folder_in_the_program_path) {
    const scratch_folder folder;
    // The backslash makes "missing" a folder on the program path, so the error is
    // ERROR_PATH_NOT_FOUND rather than one for a missing file.
    const std::string path = folder / "missing\\setup.exe";
    SHELLEXECUTEINFOA info{};
    info.cbSize = sizeof info;
    info.lpFile = path.c_str();
    EXPECT_FALSE(ShellExecuteExA(&info));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

// Started from a shell instead of through ShellExecuteExA, a program of ours
// sees its arguments as typed, and its exit code keeps only 8 bits.
TEST(entry, builds_the_command_line_from_the_arguments_as_typed) {
    const scratch_folder folder;
    // The child inherits these variables at start, so they can be cleared as soon as the shell has
    // been started.
    SetEnvironmentVariableA("STUBRA_FAKE_INSTALLER_REPORT", (folder / "report.txt").c_str());
    SetEnvironmentVariableA("STUBRA_FAKE_INSTALLER_EXIT_CODE", "0x80000105");
    // Unsetting WIN32_COMMAND_LINE and WIN32_EXIT_CODE_FD takes away what ShellExecuteExA gave, so
    // the program must build its command line from argv and report its exit code as a plain
    // status.
    const started_shell shell(R"(-c "unset WIN32_COMMAND_LINE WIN32_EXIT_CODE_FD; )"
                              R"(exec \"$0\" /S '/V\"A=1 B=2\"'" )" +
                              fake_installer);
    SetEnvironmentVariableA("STUBRA_FAKE_INSTALLER_REPORT", nullptr);
    SetEnvironmentVariableA("STUBRA_FAKE_INSTALLER_EXIT_CODE", nullptr);
    ASSERT_TRUE(shell.started());
    // 0x80000105 keeps only its low 8 bits, 0x05, so the code is 5.
    EXPECT_EQ(shell.exit_code_at_end(), 5u);
    const std::string report = read_file(folder / "report.txt");
    EXPECT_NE(report.find("\ncommand line: /S /V\"A=1 B=2\"\n"), std::string::npos) << report;
}

TEST(command_line_wide, reads_the_recorded_command_line_as_utf8_whatever_the_ansi_code_page) {
    // Under code page 1252, the UTF-8 bytes of the name would not read back whole if the call went
    // through CP_ACP.
    const scoped_ansi_code_page code_page(1252);
    const std::string own = GetCommandLineA();
    const std::wstring before = GetCommandLineW();
    win32_posix::record_command_line("\"C:\\setup.exe\" /V\"INSTALLDIR=C:\\" +
                                     unicode_name_in_utf8 + "\"");
    const std::wstring recorded = GetCommandLineW();
    // Restores the process's own command line before checking, so that a failed check cannot leave
    // the recorded one changed for later tests.
    win32_posix::record_command_line(own);
    EXPECT_EQ(recorded, L"\"C:\\setup.exe\" /V\"INSTALLDIR=C:\\" + unicode_name + L"\"");
    EXPECT_EQ(GetCommandLineW(), before);
}

// A program in a folder named beyond code page 1252, with such an argument
// and such a neighbour, reports them whole under that code page: its wide
// calls read the file system, its arguments and its environment as UTF-8.
TEST(fake_installer, reports_utf8_names_whole_under_code_page_1252) {
    const utf8_scratch_folder folder;
    const std::string named = folder / unicode_name_in_utf8;
    ASSERT_TRUE(CreateDirectoryA(named.c_str(), nullptr));
    // The installer's bytes are copied into a folder with a Unicode name. A neighbour file with
    // that same name is added, so the listing in the report has to show it.
    write_file(named + "\\setup.exe", read_file(fake_installer));
    write_file(named + "\\" + unicode_name_in_utf8, "");
    const std::string report = folder / unicode_name_in_utf8 + ".txt";
    const scoped_environment report_path("STUBRA_FAKE_INSTALLER_REPORT", report.c_str());
    const std::string argument = "/V\"INSTALLDIR=C:\\" + unicode_name_in_utf8 + "\"";
    const started_shell shell(R"(-c "unset WIN32_COMMAND_LINE WIN32_EXIT_CODE_FD; )"
                              R"(cd \"$0\" && WIN32_POSIX_ACP=1252 exec ./setup.exe \"$1\"" ")" +
                              posix_form(named) + R"(" "/V\"INSTALLDIR=C:\)" +
                              unicode_name_in_utf8 + R"(\"")");
    ASSERT_TRUE(shell.started());
    EXPECT_EQ(shell.exit_code_at_end(), 0u);
    // The report gives the program and working folder in Windows form, then one "file:" line for
    // each entry in that folder, and all of them must come back as the same UTF-8 bytes.
    EXPECT_EQ(read_file(report), "program: " + named + "\\setup.exe\ncommand line: " + argument +
                                     "\nworking folder: " + named +
                                     "\nfile: setup.exe\nfile: " + unicode_name_in_utf8 + "\n");
}

}  // namespace
