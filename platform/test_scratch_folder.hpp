// Scratch folders and small file helpers for the platform tests. Written
// against the platform door alone, so the tests that use them run unchanged
// against Windows itself.
#pragma once

#include <string>
#include <vector>

#include "platform/win32.hpp"

namespace test_support {

// A fresh folder under the temporary folder, removed with everything in it
// when the object goes (read-only files included; links are removed as links,
// never followed).
class scratch_folder {
  public:
    scratch_folder();
    scratch_folder(const scratch_folder&) = delete;
    scratch_folder& operator=(const scratch_folder&) = delete;
    ~scratch_folder();

    // The folder's path, without a trailing backslash.
    const std::string& path() const { return path_; }

    // The path of an entry in the folder.
    std::string operator/(const std::string& name) const { return path_ + "\\" + name; }

  private:
    std::string path_;
};

// The current folder as GetCurrentDirectoryA gives it; empty when it cannot.
std::string current_folder();

// Makes a folder the current one for as long as the object lives, and goes
// back to the folder that was current before.
class current_folder_change {
  public:
    explicit current_folder_change(const std::string& folder);
    current_folder_change(const current_folder_change&) = delete;
    current_folder_change& operator=(const current_folder_change&) = delete;
    ~current_folder_change();

  private:
    std::string previous_;
};

// Creates or replaces the file with the given content; throws on failure.
void write_file(const std::string& path, const std::string& content);

// The whole content of the file; throws on failure.
std::string read_file(const std::string& path);

// Whether something exists at the path.
bool exists(const std::string& path);

// A name of kernel objects or files that no other test, and no other run of
// this one, uses; what says what it is for.
std::string unique_name(const char* what);

// The path with slashes for backslashes, for the native build's tests that
// reach past the door to POSIX calls.
std::string posix_form(std::string path);

// The names in a folder (given with its trailing backslash), sorted by byte
// value, without "." and "..".
std::vector<std::string> folder_entries(const std::string& folder);

}  // namespace test_support
