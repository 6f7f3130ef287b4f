// Scratch registry keys for tests, through the platform door alone: the same
// tests run against our POSIX registry and against Windows' own.
#pragma once

#include <string>
#include <vector>

#include "platform/scoped_handle.hpp"
#include "platform/win32.hpp"

// A fresh key under HKEY_CURRENT_USER\Software\Stubra tests, opened with
// every right and deleted with the keys made through it when the object goes.
class scratch_key {
  public:
    scratch_key();
    scratch_key(const scratch_key&) = delete;
    scratch_key& operator=(const scratch_key&) = delete;
    ~scratch_key();

    HKEY get() const { return key_.get(); }
    // The key's path under HKEY_CURRENT_USER.
    const std::wstring& path() const { return path_; }

    // Creates the sub-key path (backslash-separated, each key along it new)
    // below this key, to be deleted with it; throws on failure.
    void create(const std::wstring& sub_key_path);

    // Stores exactly the given bytes as a value of the key at sub_key_path
    // ("" for this key itself); throws on failure.
    void set(const std::wstring& sub_key_path, const std::wstring& name, DWORD type,
             const std::string& bytes);

  private:
    std::wstring path_;
    platform::registry_key key_;
    std::vector<std::wstring> made_;
};

// bytes followed by a UTF-16 unit that is not zero. Windows stores one zero
// unit more than given when text ends without one and the unit right behind
// the given bytes is zero; what is given with this behind it is stored as it
// is.
std::string behind_a_unit_that_is_not_zero(const std::string& bytes);

// The UTF-16 bytes of text as the registry stores them (little-endian),
// followed by the given number of zero units.
std::string utf16_bytes(const std::wstring& text, std::size_t terminators = 1);
