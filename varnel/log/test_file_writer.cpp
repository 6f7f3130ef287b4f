// A process that writes to a log file for the log file tests:
//
//   stubra-log-writer START WRITER COUNT BASE
//
// Writes the file BASE.ready.WRITER, waits until it can take the named mutex
// START (and lets go of it at once), then writes COUNT entries through a
// varnel::log::file with base name BASE, the i-th with the text
// "writer WRITER entry i" and some padding. Ends with 0, or with 2 for a
// command line it does not understand.
#include <cstdlib>
#include <string>

#include "platform/test_scratch_folder.hpp"
#include "platform/win32.hpp"
#include "varnel/log/file.hpp"
#include "varnel/mutex.hpp"

namespace {

using test_support::write_file;

struct request {
    std::string start;
    std::string writer;
    int count = 0;
    std::string base;
};

bool parse(const std::string& line, request& parsed) {
    const std::size_t first = line.find(' ');
    const std::size_t second = first == std::string::npos ? first : line.find(' ', first + 1);
    const std::size_t third = second == std::string::npos ? second : line.find(' ', second + 1);
    if (third == std::string::npos) {
        return false;
    }
    parsed.start = line.substr(0, first);
    parsed.writer = line.substr(first + 1, second - first - 1);
    parsed.count = std::atoi(line.substr(second + 1, third - second - 1).c_str());
    parsed.base = line.substr(third + 1);
    return parsed.count > 0;
}

}  // namespace

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nShowCmd) {
    static_cast<void>(hInstance);
    static_cast<void>(hPrevInstance);
    static_cast<void>(nShowCmd);
    request parsed;
    if (!parse(lpCmdLine, parsed)) {
        return 2;
    }
    varnel::log::file listener(parsed.base);
    write_file(parsed.base + ".ready." + parsed.writer, "");
    {
        varnel::real_mutex start(parsed.start);
        const varnel::scope started(&start);
    }
    const std::string padding(80, '.');
    for (int i = 0; i < parsed.count; ++i) {
        listener.write(1, "2009/03/05 07:08:09    ",
                       "writer " + parsed.writer + " entry " + std::to_string(i) + " " + padding);
    }
    return 0;
}
