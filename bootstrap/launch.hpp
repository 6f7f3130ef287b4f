#pragma once

#include <cstdint>

#include "package/run_plan.hpp"

namespace stubra {

// Starts the installer's file, which is not empty, with its parameters in its
// working folder, waits for it without a time limit and returns its exit
// code. Every failure shows its message box and gives 1.
std::uint32_t launch_installer(const installer_start& installer);

}  // namespace stubra
