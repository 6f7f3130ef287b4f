// The access to an elevated run's work folder: the folder is the stub's
// alone, so no program the user runs without elevation may change what the
// elevated run extracts, starts and removes in it.
#pragma once

#include <vector>

#include "platform/win32.hpp"

namespace stubra {

// Whether this process runs elevated; false when its token cannot tell (as
// before Windows Vista, which has no elevation).
bool process_is_elevated();

// Whether the system is Wine, which keeps neither a folder's owner nor its
// access list: it reports both from the Unix permission bits, the user as the
// owner whatever the token says, and enforces no list. Wine's ntdll exports
// wine_get_version, which Windows' does not.
bool system_is_wine();

// A security descriptor with a protected access list: full control for SYSTEM
// and for the Administrators group, read and execute for the user who runs the
// stub, each inherited by the files and folders inside. Being protected, the
// list takes nothing from the folder around it, so the temporary folder's own
// entries never reach the work folder. Owns the descriptor and the buffers it
// points into, so it neither copies nor moves.
class work_folder_security {
  public:
    // Throws varnel::exception naming the call that failed and its error code.
    work_folder_security();
    work_folder_security(const work_folder_security&) = delete;
    work_folder_security& operator=(const work_folder_security&) = delete;

    // For CreateDirectoryA; not inherited by child processes.
    SECURITY_ATTRIBUTES* attributes() { return &attributes_; }

    // Whether the folder held by the handle is one this process created with
    // these attributes: its owner is the owner the token gives what the
    // process creates (the Administrators group for an elevated
    // administrator; a folder the user planted is the user's, who cannot give
    // it away), and its access list is this one, protected. False also when
    // the folder's security cannot be read.
    bool is_on(HANDLE folder) const;

  private:
    std::vector<BYTE> token_user_;
    std::vector<BYTE> token_owner_;
    std::vector<BYTE> system_;
    std::vector<BYTE> administrators_;
    std::vector<BYTE> access_list_;
    SECURITY_DESCRIPTOR descriptor_{};
    SECURITY_ATTRIBUTES attributes_{};
};

}  // namespace stubra
