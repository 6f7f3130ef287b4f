// One end-to-end scenario: a package to pack into the stub, the command line
// the stub is started with, and what the user must see. The same table runs
// against the native stub and against stubra.exe under Wine.
//
// Expected texts may hold placeholders, filled in per run in the syntax of the
// target (backslash paths; a drive letter under Wine):
//   {temp}   the temporary folder without its trailing backslash (the
//            installer's working folder)
//   {work}   the run's work folder without its trailing backslash
//   {stub}   the packed stub's own path
//   {stub_name} the packed stub's file name
// A message box text that ends with "{any}" matches any text that begins with
// what stands before it (for system error texts that differ by system).
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/message_box_record.hpp"

namespace e2e {

using platform::message_box;

// The files a scenario can pack.
enum class content {
    installer,  // the fake installer program
    readme,     // a small text file
};

struct packed_file {
    std::string key;
    std::string name;
    content source;
};

// What is done to the packed stub after packing.
enum class mutation {
    none,
    unpacked_stub,    // the stub as built, nothing appended
    corrupt_payload,  // one byte of the last file's content flipped
    trailing_bytes,   // bytes appended behind the marker, as a signature would be
    unchecked_names,  // written with the package writer alone, so that file names the
                      // packer refuses reach the stub, as from a hostile packer
    file_of_1_gib,    // written with the package writer alone, with a file record
                      // "data.bin" nearest the marker whose content is 1 GiB of zero
                      // bytes (a hole in a sparse file): more than a 32-bit process
                      // holds in one piece.
};

// What lies beside the packed stub under its own file name and ".local"
// when it starts: on a machine with DLL redirection enabled, a place the
// loader would take DLLs from.
enum class dll_redirection { none, local_file, local_folder };

// A text value (REG_SZ) stored in the current user's registry before the
// run, as an installed product records its language.
struct registry_value {
    std::string key;  // the path under HKEY_CURRENT_USER
    std::string name;
    std::string data;
};

// A folder whose name the row's ANSI code page cannot spell.
struct unspelled_folder {
    std::string name;     // on disk, in UTF-8
    std::string spelled;  // as the ANSI calls spell it: the default character
                          // for each character the code page lacks
    // The 8.3 name the volume keeps for it, made a second name of the folder;
    // empty: the volume keeps none.
    std::string short_name;
};

// The machine the stub runs on: plain 32-bit Windows, or 64-bit Windows
// where the 32-bit stub runs under WoW64.
enum class machine { windows_32, windows_64 };

struct expectation {
    std::uint32_t exit_code = 0;
    std::vector<message_box> message_boxes;
    // The installer's command line after its own program path; empty
    // optional: the installer must not have run.
    std::optional<std::string> installer_command_line;
    // Names in the installer's own folder, sorted.
    std::vector<std::string> installer_folder;
    // The name of the packed installer that was started, and where.
    std::string started = "setup.exe";
    // What a 64-bit build of the stub starts instead, where that differs: it
    // is no WoW64 process, so IsWow64Process says no on 64-bit Windows too.
    std::optional<std::string> started_by_64_bit_stub;
    std::string working_folder = "{temp}";
    bool work_folder_removed = true;
    // The names left in the run's work folder, sorted, when it is not
    // removed; empty optional: not looked at.
    std::optional<std::vector<std::string>> work_folder_left;
    // Names that must not exist in the temporary folder after the run.
    std::vector<std::string> absent_from_temp;
    // Names that must still exist in the temporary folder after the run.
    std::vector<std::string> present_in_temp;
    // The texts of the entries of the run's log, "Stubra.log.txt" in the
    // temporary folder, in order: as the installer found it when it started,
    // and as it is after the run. Each entry is a line of the file behind one
    // byte-order mark: a header with the local time and the mark of level 1,
    // the text, CR LF. Empty optional: not looked at.
    std::optional<std::vector<std::string>> log_at_launch;
    std::optional<std::vector<std::string>> log_after_run;
    // Dialogs the Windows shell shows of its own before the stub's, when
    // ShellExecuteExA fails (the launch record does not ask for
    // SEE_MASK_FLAG_NO_UI). Expected on Windows targets only: the POSIX
    // layer has no shell dialogs.
    std::vector<message_box> shell_message_boxes;
};

struct scenario {
    std::string name;
    std::vector<std::pair<std::string, std::string>> values;
    std::vector<packed_file> files;
    mutation after_packing = mutation::none;
    std::string command_line;
    std::uint32_t installer_exit_code = 0;
    machine on = machine::windows_32;
    // Work folders planted in the temporary folder under the names of the
    // next seconds, each holding a file, before the stub starts.
    bool planted_work_folders = false;
    dll_redirection beside_stub = dll_redirection::none;
    // A temporary folder longer than GetTempPathA can return, so that the
    // stub falls back to C:\Temp\. Windows targets only: the POSIX layer
    // has no drive C:.
    bool temp_path_too_long = false;
    // Files (holding a line of text) and folders made in the temporary
    // folder before the first run.
    std::vector<std::string> files_in_temp;
    std::vector<std::string> folders_in_temp;
    // Runs of the same packed stub, one after the other, in the same
    // temporary folder; what is expected is of the last one.
    int runs = 1;
    // Values in the current user's registry while the stub runs; the
    // registry holds none of the table's brands' keys otherwise.
    std::vector<registry_value> registry;
    // The ANSI code page of a Windows that ignores the manifest's UTF-8 code
    // page, as WIN32_POSIX_ACP names it (empty: the layer's own), and the
    // folders on the stub's way that it cannot spell: the one the packed stub
    // is started from, and the temporary folder. Native target only: the
    // layer's WIN32_POSIX_ACP and WIN32_POSIX_SHORT_NAMES play the code page
    // and a volume that keeps 8.3 names; Wine makes no short names.
    std::string ansi_code_page;
    std::optional<unspelled_folder> stub_folder;
    std::optional<unspelled_folder> temp_folder;
    // Calls that fail for the stub, named as WIN32_POSIX_FAIL names them
    // (platform/posix/failure_switch.hpp). Native target only: Wine offers no
    // switch to make them fail.
    std::string failing_calls;
    // A file of the work folder that another program opens once the stub has
    // written it, sharing reading alone, as a scanner does, and holds until a
    // second after the installer has started; the installer waits until it is
    // held, so that the clean-up meets it held. Empty: none. Wine enforces the
    // sharing; the POSIX layer does not, so natively the stub never finds it
    // held.
    std::string held_file;
    // What of the run stubra-pack explain cannot foretell from the packed
    // file and the options it takes, which leaves the row out of the
    // comparison with explain; empty when explain foretells the whole run.
    std::string beyond_explain;
    expectation expected;
};

const std::vector<scenario>& all_scenarios();

// Test names already say which row runs; prints just its name.
void PrintTo(const scenario& row, std::ostream* out);

}  // namespace e2e
