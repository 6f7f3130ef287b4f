// An open registry key.
#pragma once

#include <string>

#include "platform/scoped_handle.hpp"
#include "platform/win32.hpp"

namespace varnel::registry2 {

// Owns one open key handle, closed when the object goes. A key object exists
// only with an open handle: both constructors throw key_error when the open
// fails, and leave nothing open behind. Each open asks for reading and
// writing, and for reading alone when writing is refused.
class key {
  public:
    // A new handle to a predefined root such as HKEY_CURRENT_USER.
    explicit key(HKEY root);
    // The sub-key at path (backslash-separated) under parent. The two
    // handles are independent afterwards.
    key(const key& parent, const std::wstring& path);
    key(const key&) = delete;
    key& operator=(const key&) = delete;

    HKEY handle() const { return handle_.get(); }

  private:
    platform::registry_key handle_;
};

}  // namespace varnel::registry2
