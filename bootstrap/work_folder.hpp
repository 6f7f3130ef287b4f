// The run's work folder: its path and its creation.
#pragma once

#include <optional>

#include "package/work_folder.hpp"
#include "varnel/fs/held_entry.hpp"

namespace stubra {

// The work folder for a run starting now, in the user's temporary folder,
// named for the current calendar time (work_folder::for_run). The temporary
// folder is made sure to exist; when the system names none, a message box
// says so and "C:\Temp\" is used.
work_folder choose_work_folder();

// Creates the work folder, holds it open and makes it the current folder;
// the folder held, which the run keeps until its clean-up, or nothing when
// the folder cannot be made or entered, or is not the one this run made.
// The folder must be new: one that is already there was not made by this run
// and may have been planted under its predictable name, so the run never
// extracts into it. Between the calls, a program allowed to delete entries of
// the temporary folder can rename the new folder and put a link or a folder
// of its own in its place, so each step makes sure of what it has:
//   - the folder is opened as itself right after its creation, without delete
//     sharing, so that on Windows it can no longer be renamed or replaced,
//     and a link or anything else than a folder in its place is refused;
//   - when the process is elevated, the folder is the stub's alone
//     (work_folder_security.hpp), and the folder held must carry the owner
//     and access list the stub gave it, which a planted folder cannot;
//   - once entered, the current folder must be the folder held (volume and
//     file index).
// Throws varnel::exception when the access list cannot be built, before
// anything is created.
std::optional<varnel::fs::held_entry> enter_fresh_work_folder(const work_folder& folder);

}  // namespace stubra
