// The console shows what the packer writes as UTF-8.
#pragma once

#include "platform/win32.hpp"

namespace stubra {

// While it lives, the console shows the packer's output as UTF-8, the code
// page of the package's texts and, under its manifest, of the packer's own.
// Output to a file or a pipe stays the bytes it is. The console outlives the
// packer (it is the command prompt's), so its earlier code page comes back.
class utf8_console_output {
  public:
    utf8_console_output();
    utf8_console_output(const utf8_console_output&) = delete;
    utf8_console_output& operator=(const utf8_console_output&) = delete;
    ~utf8_console_output();

  private:
    // The code page to give back; 0 for none.
    UINT earlier_ = 0;
};

}  // namespace stubra
