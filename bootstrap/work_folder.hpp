// The run's work folder: its path and its creation.
#pragma once

#include "package/work_folder.hpp"

namespace stubra {

// The work folder for a run starting now, in the user's temporary folder,
// named for the current calendar time (work_folder::for_run). The temporary
// folder is made sure to exist; when the system names none, a message box
// says so and "C:\Temp\" is used.
work_folder choose_work_folder();

// Creates the work folder and makes it the current folder; false when either
// fails. The folder must be new: one that is already there was not made by
// this run and may have been planted under its predictable name, so the run
// never extracts into it. When the process is elevated, the folder is the
// stub's alone (work_folder_security.hpp); throws varnel::exception when its
// access list cannot be built, before anything is created.
bool enter_fresh_work_folder(const work_folder& folder);

}  // namespace stubra
