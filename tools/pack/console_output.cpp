#include "tools/pack/console_output.hpp"

namespace stubra {

utf8_console_output::utf8_console_output() {
    // 0: no console, the output goes to a file or a pipe as it is.
    const UINT earlier = GetConsoleOutputCP();
    if (earlier == 0 || earlier == CP_UTF8) {
        return;
    }
    // A console that refuses UTF-8 shows the bytes in its own code page: the
    // ASCII of every listing stays readable, and nothing else depends on it.
    if (SetConsoleOutputCP(CP_UTF8)) {
        earlier_ = earlier;
    }
}

utf8_console_output::~utf8_console_output() {
    if (earlier_ != 0) {
        // Nothing is left to tell a console that takes its own code page back
        // no more.
        SetConsoleOutputCP(earlier_);
    }
}

}  // namespace stubra
