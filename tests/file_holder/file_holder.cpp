// stubra-file-holder: plays a scanner that opens each new file a moment after
// it was written and keeps others from deleting it while it reads.
//
//   stubra-file-holder TEMP NAME READY HELD MILLISECONDS
//
// Waits until a work folder in TEMP (a folder whose name begins with "ORVNT")
// holds a file NAME that opens for reading while sharing reading alone, which
// it does not while the stub still writes it. Then, once the file READY
// exists, creates the file HELD, keeps NAME open for MILLISECONDS more and
// closes it. It gives up waiting after five minutes, so that a test that died
// leaves no holder behind for long. Exit code 0, or 2 with what failed on
// standard error.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/scoped_handle.hpp"
#include "platform/win32.hpp"

namespace {

platform::kernel_handle open_shared_for_reading(const std::string& path) {
    return platform::kernel_handle(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

// NAME in the first work folder of TEMP where it opens; nothing yet when it
// opens in none.
platform::kernel_handle open_in_a_work_folder(const std::string& temp, const std::string& name) {
    WIN32_FIND_DATAA data{};
    const platform::find_handle search(FindFirstFileA((temp + "\\ORVNT*").c_str(), &data));
    if (!search.is_valid()) {
        return platform::kernel_handle();
    }
    do {
        platform::kernel_handle file =
            open_shared_for_reading(temp + "\\" + data.cFileName + "\\" + name);
        if (file.is_valid()) {
            return file;
        }
    } while (FindNextFileA(search.get(), &data));
    return platform::kernel_handle();
}

bool appears_before(const char* path, std::chrono::steady_clock::time_point give_up) {
    while (GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES) {
        if (std::chrono::steady_clock::now() >= give_up) {
            return false;
        }
        Sleep(2);
    }
    return true;
}

int failed(const std::string& what) {
    std::fprintf(stderr, "stubra-file-holder: %s\n", what.c_str());
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: stubra-file-holder TEMP NAME READY HELD MILLISECONDS\n");
        return 2;
    }
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    platform::kernel_handle file;
    while (!(file = open_in_a_work_folder(argv[1], argv[2])).is_valid()) {
        if (std::chrono::steady_clock::now() >= give_up) {
            return failed(std::string(argv[2]) + " never opened in a work folder of " + argv[1]);
        }
        Sleep(2);
    }
    if (!appears_before(argv[3], give_up)) {
        return failed(std::string(argv[3]) + " never appeared");
    }
    const platform::kernel_handle held(CreateFileA(argv[4], GENERIC_WRITE, 0, nullptr,
                                                   CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!held.is_valid()) {
        return failed(std::string("CreateFileA ") + argv[4] + " failed with error " +
                      std::to_string(GetLastError()));
    }
    Sleep(static_cast<DWORD>(std::strtoul(argv[5], nullptr, 10)));
    return 0;
}
