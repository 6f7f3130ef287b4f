// The MSI log file of an earlier run, made writable for the installer of this
// one.
#pragma once

#include "package/value_map.hpp"
#include "package/work_folder.hpp"

namespace stubra {

// When the package asks for the MSI log, clears the attributes of the MSI log
// file (the work folder's msi_log_path) when that is a plain file with one
// name: no link, no hard link. A missing file stays missing. Never throws.
void make_msi_log_writable(value_map& values, const work_folder& folder) noexcept;

}  // namespace stubra
