// How the stub talks to the user: a message box without owner window, with
// an OK button alone, shown until the user presses it. Every caption and text
// the stub shows is written once, here.
#pragma once

#include <cstdint>
#include <string>

namespace stubra {

void show_message(const char* caption, const char* text);

// A message box's caption and text.
struct message {
    std::string caption;
    std::string text;
};

void show_message(const message& shown);

// "<own file>.local", a file or a folder, lies beside the program: the run
// refuses to start. own_file_name is the program's file name, without its
// folder.
message dll_redirection_message(const std::string& own_file_name);

// Another stub holds the single-instance guard.
message already_running_message();

// The system names no temporary folder; the run goes on in a fixed one.
message temp_folder_failure_message();

// The work folder could not be created or entered.
message work_folder_failure_message();

// The extraction's failures. Each text is "File: ", the path, "\rError: "
// and the system's text for the error code.
message archive_open_failure(const std::string& package_path, std::uint32_t error);
message archive_scan_failure(const std::string& package_path, std::uint32_t error);
message file_extraction_failure(const std::string& path, std::uint32_t error);

// A package that did not load, after any message of the extraction.
message invalid_archive_message();

// No file to start, or the installer could not be started.
message spawn_failure_message();

// The wait for the installer failed.
message wait_failure_message();

// The installer's exit code could not be had.
message exit_code_failure_message();

// An exception escaped the run: its description is the caption of this text.
// Any other exception has a caption of its own. Plain texts, so that showing
// them needs no memory, which may be what ran out.
inline constexpr const char* unhandled_exception_text = "Unhandled Exception";
inline constexpr const char* unknown_exception_caption = "No context available";

}  // namespace stubra
