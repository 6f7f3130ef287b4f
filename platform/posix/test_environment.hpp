// The environment of the native tests that play a machine through the
// layer's switches (switches.hpp).
#pragma once

#include <string>

#include "platform/posix/switches.hpp"
#include "platform/test_environment.hpp"
#include "platform/test_scratch_folder.hpp"

namespace test_support {

// The ANSI code page CP_ACP stands for, while the object lives.
class scoped_ansi_code_page : public scoped_environment {
  public:
    explicit scoped_ansi_code_page(unsigned code_page)
        : scoped_environment(win32_posix::switches::ansi_code_page,
                             std::to_string(code_page).c_str()) {}
};

// A scratch folder made and removed with UTF-8 as the ANSI code page, in
// which the narrow calls reach every name, whatever code page a test plays
// while it lives.
class utf8_scratch_folder : private scoped_environment, public scratch_folder {
  public:
    utf8_scratch_folder() : scoped_environment(win32_posix::switches::ansi_code_page, "65001") {}
};

}  // namespace test_support
