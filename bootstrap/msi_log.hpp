// The MSI log file of an earlier run, made writable for the installer of this
// one.
#pragma once

#include "package/run_plan.hpp"

namespace stubra {

// When the plan names the MSI log (the package asks for it), clears the
// attributes of that file when it is a plain file with one name: no link, no
// hard link. A missing file stays missing, and whatever fails leaves the
// attributes as they are.
void make_msi_log_writable(const run_plan& plan);

}  // namespace stubra
