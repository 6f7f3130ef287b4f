// A process that holds a varnel::real_mutex for the mutex tests:
//
//   stubra-mutex-holder hold|abandon NAME FOLDER
//
// Takes the mutex NAME, then writes the file FOLDER\held. With hold it waits
// until the file FOLDER\release appears, releases the mutex and ends with 0;
// with abandon it ends at once, still owning the mutex. It ends with 2 for a
// command line it does not understand and with 3 when the mutex is not free.
#include <chrono>
#include <string>
#include <thread>

#include "platform/test_scratch_folder.hpp"
#include "platform/win32.hpp"
#include "varnel/mutex.hpp"

namespace {

using test_support::exists;
using test_support::write_file;

struct request {
    std::string mode;
    std::string name;
    std::string folder;
};

bool parse(const std::string& line, request& parsed) {
    const std::size_t first = line.find(' ');
    const std::size_t second = first == std::string::npos ? first : line.find(' ', first + 1);
    if (second == std::string::npos) {
        return false;
    }
    parsed.mode = line.substr(0, first);
    parsed.name = line.substr(first + 1, second - first - 1);
    parsed.folder = line.substr(second + 1);
    return parsed.mode == "hold" || parsed.mode == "abandon";
}

void wait_for_file(const std::string& path) {
    while (!exists(path)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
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
    varnel::real_mutex mutex(parsed.name);
    if (!mutex.wait(0)) {
        return 3;
    }
    write_file(parsed.folder + "\\held", "");
    if (parsed.mode == "hold") {
        wait_for_file(parsed.folder + "\\release");
        mutex.unlock();
    }
    return 0;
}
