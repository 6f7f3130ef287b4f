// Signals between a test and the programs its runs start: files that appear.
#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <utility>

namespace e2e {

// Whether the file appears within the limit.
inline bool appears_within(const std::filesystem::path& file, std::chrono::seconds limit) {
    const auto give_up = std::chrono::steady_clock::now() + limit;
    while (!std::filesystem::exists(file)) {
        if (std::chrono::steady_clock::now() >= give_up) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// A file whose appearance lets a waiting program go on: given at the latest
// when the object goes, so that no program waits for a test that failed.
// Runs that wait for it are declared before it, so that their futures wait
// for them only after the signal was given.
class signal_file {
  public:
    explicit signal_file(std::filesystem::path path) : path_(std::move(path)) {}
    signal_file(const signal_file&) = delete;
    signal_file& operator=(const signal_file&) = delete;
    ~signal_file() { give(); }

    const std::filesystem::path& path() const { return path_; }
    void give() const { std::ofstream(path_) << "go\n"; }

  private:
    std::filesystem::path path_;
};

}  // namespace e2e
