#pragma once

#include "package/work_folder.hpp"
#include "varnel/fs/held_entry.hpp"
#include "varnel/fs/lock_retry.hpp"

namespace stubra {

// The clean-up and the log retention of one run take their waits for passing
// locks (varnel/fs/lock_retry.hpp) from one budget of this many milliseconds:
// whatever other programs hold, the two wait no longer than that together.
inline constexpr std::uint32_t clean_up_wait_limit = varnel::fs::lock_wait_limit;

// Steps out of the work folder into its parent, lets go of the folder the run
// has held since its creation, and removes it with everything the package put
// there; a removal that another program holds up for the moment is tried
// again, within what waits has left. What cannot be removed stays behind
// silently.
void clean_up_run(const work_folder& folder, varnel::fs::held_entry& held,
                  varnel::fs::wait_budget& waits);

// Keeps the installation's logs in the current folder when a log of Sundrift
// lies beside them ("Sundrift.log.txt" or "Sundrift.1.log.txt", a file or a
// folder), and deletes them otherwise: "PlentaHelper.log.txt",
// "Plenta_msi.log.txt", "Plenta_uninstall.log.txt" and the run's own
// "Stubra.log.txt", each tried again within what waits has left while another
// program holds it up. When the markers cannot be looked for, nothing is
// deleted. Never throws.
void apply_log_retention(varnel::fs::wait_budget& waits) noexcept;

}  // namespace stubra
