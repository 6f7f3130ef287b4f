#include <iostream>
#include <string>
#include <vector>

#include "tools/pack/console_output.hpp"
#include "tools/pack/pack_cli.hpp"

int main(int argc, char** argv) {
    const stubra::utf8_console_output console;
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    const int status = stubra::pack_main(arguments, std::cout, std::cerr);
    // Out before the console's code page goes back.
    std::cout.flush();
    return status;
}
