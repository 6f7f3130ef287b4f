// Scratch folders and small file helpers for the platform tests. Written
// against the platform door alone, so the tests that use them run unchanged
// against Windows itself. Narrow paths are text in the ANSI code page, as the
// A calls take it; wide paths reach names that the code page cannot spell.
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
    // The same path in UTF-16.
    const std::wstring& wide_path() const { return wide_path_; }

    // The path of an entry in the folder.
    std::string operator/(const std::string& name) const { return path_ + "\\" + name; }
    std::wstring operator/(const std::wstring& name) const { return wide_path_ + L"\\" + name; }

  private:
    std::string path_;
    std::wstring wide_path_;
};

// The current folder as GetCurrentDirectoryA gives it; empty when it cannot.
std::string current_folder();

// Makes a folder the current one for as long as the object lives, and goes
// back to the folder that was current before.
class current_folder_change {
  public:
    explicit current_folder_change(const std::string& folder);
    explicit current_folder_change(const std::wstring& folder);
    current_folder_change(const current_folder_change&) = delete;
    current_folder_change& operator=(const current_folder_change&) = delete;
    ~current_folder_change();

  private:
    std::string previous_;
};

// Creates or replaces the file with the given content; throws on failure.
void write_file(const std::string& path, const std::string& content);
void write_file(const std::wstring& path, const std::string& content);

// The whole content of the file; throws on failure.
std::string read_file(const std::string& path);
std::string read_file(const std::wstring& path);

// Whether something exists at the path.
bool exists(const std::string& path);

// A name of kernel objects or files that no other test, and no other run of
// this one, uses; what says what it is for.
std::string unique_name(const char* what);

// The path with slashes for backslashes, for the native build's tests that
// reach past the door to POSIX calls.
std::string posix_form(std::string path);

// The names in a folder (given with its trailing backslash), sorted by byte
// value, without "." and "..": as the A calls give them for a narrow folder,
// in UTF-8 for a wide one.
std::vector<std::string> folder_entries(const std::string& folder);
std::vector<std::string> folder_entries(const std::wstring& folder);

// The text in UTF-8; throws on failure.
std::string utf8(const std::wstring& text);

// A name that no single-byte ANSI code page spells whole: a Cyrillic word
// (U+0417 ...), two CJK characters (U+4E0B U+8F7D) and a character outside the
// Basic Multilingual Plane (U+1F600, a surrogate pair in UTF-16), separated by
// spaces. The second is the same name in UTF-8, byte by byte.
extern const std::wstring unicode_name;
extern const std::string unicode_name_in_utf8;

}  // namespace test_support
