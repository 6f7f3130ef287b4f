// The switches: environment variables through which a test plays a machine
// that the layer's own machine is not. Each is read anew at every call that
// heeds it, and a child started with ShellExecuteExA inherits it. What each
// value means, the header of its area says.
#pragma once

namespace win32_posix::switches {

// The ANSI code page that CP_ACP stands for, by its number; unset, UTF-8
// (code_pages.hpp).
constexpr char ansi_code_page[] = "WIN32_POSIX_ACP";

// Whether the process runs elevated: "1", "0", or "fail" for a query that
// fails; unset, when its effective user is root (access_tokens.hpp).
constexpr char elevated[] = "WIN32_POSIX_ELEVATED";

// Calls made to fail, with which error and how many times
// (failure_switch.hpp).
constexpr char failing_calls[] = "WIN32_POSIX_FAIL";

// The folder of the store of named mutexes and events, shared by the
// processes that name the same one (synchronization.hpp).
constexpr char named_objects[] = "WIN32_POSIX_NAMED_OBJECTS";

// The folder that keeps HKEY_CURRENT_USER (registry_store.hpp).
constexpr char registry[] = "WIN32_POSIX_REGISTRY";

// A folder that another program replaces between two calls: after
// CreateDirectoryA makes it or before SetCurrentDirectoryA enters it, by a
// link or by a plain folder of its own (folders.hpp).
constexpr char replaced_folder[] = "WIN32_POSIX_REPLACE_FOLDER";

// The short names of a volume that keeps them (folders.hpp).
constexpr char short_names[] = "WIN32_POSIX_SHORT_NAMES";

// Whether IsWow64Process is there and what it answers: "1", "0", or "fail";
// unset, it is missing (modules.hpp).
constexpr char wow64[] = "WIN32_POSIX_WOW64";

}  // namespace win32_posix::switches
