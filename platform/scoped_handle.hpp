// Owners of what the system hands out: handles, search handles, buffers,
// registry keys. One
// template, told by its traits what owns nothing and how to give a value back,
// so every kind of system resource is released the same way.
#pragma once

#include <utility>

#include "platform/win32.hpp"

namespace platform {

// Owns one value the system handed out and gives it back when the owner goes.
// Traits provide:
//   using value_type = ...;
//   static value_type invalid();      the value that owns nothing
//   static bool is_valid(value_type)  false for every value that owns nothing
//   static bool close(value_type)     gives a valid value back; false on failure
template <typename Traits>
class scoped_handle {
  public:
    using value_type = typename Traits::value_type;

    scoped_handle() = default;
    explicit scoped_handle(value_type owned) : value_(owned) {}
    scoped_handle(scoped_handle&& other) noexcept : value_(other.release()) {}
    scoped_handle& operator=(scoped_handle&& other) noexcept {
        if (this != &other) {
            reset(other.release());
        }
        return *this;
    }
    scoped_handle(const scoped_handle&) = delete;
    scoped_handle& operator=(const scoped_handle&) = delete;
    ~scoped_handle() { reset(); }

    bool is_valid() const { return Traits::is_valid(value_); }
    value_type get() const { return value_; }

    // Where a call that hands out its value through a pointer puts it; what
    // was owned before is given back first.
    value_type* receive() {
        reset();
        return &value_;
    }

    // Hands the value over to the caller, who gives it back.
    value_type release() { return std::exchange(value_, Traits::invalid()); }

    // Gives the owned value back now and owns nothing after; false when giving
    // it back failed. Owning nothing is no failure.
    bool close() {
        const value_type owned = release();
        return !Traits::is_valid(owned) || Traits::close(owned);
    }

  private:
    // A destructor or a replacement has no one to tell of a failed close;
    // callers that need to know call close() first.
    void reset(value_type owned = Traits::invalid()) {
        close();
        value_ = owned;
    }

    value_type value_ = Traits::invalid();
};

// A kernel object's handle (a file, a process, a thread), closed with
// CloseHandle. Null and INVALID_HANDLE_VALUE, the two ways calls report that
// they gave none, own nothing.
struct kernel_handle_traits {
    using value_type = HANDLE;
    static value_type invalid() { return nullptr; }
    static bool is_valid(value_type value) {
        return value != nullptr && value != INVALID_HANDLE_VALUE;
    }
    static bool close(value_type value) { return CloseHandle(value) != FALSE; }
};

// A search handle from FindFirstFileA or FindFirstFileW, closed with
// FindClose.
struct find_handle_traits {
    using value_type = HANDLE;
    static value_type invalid() { return INVALID_HANDLE_VALUE; }
    static bool is_valid(value_type value) {
        return value != nullptr && value != INVALID_HANDLE_VALUE;
    }
    static bool close(value_type value) { return FindClose(value) != FALSE; }
};

// Memory the system allocated for the caller, such as the text of
// FormatMessageA with FORMAT_MESSAGE_ALLOCATE_BUFFER, freed with LocalFree.
struct local_memory_traits {
    using value_type = HLOCAL;
    static value_type invalid() { return nullptr; }
    static bool is_valid(value_type value) { return value != nullptr; }
    static bool close(value_type value) { return LocalFree(value) == nullptr; }
};

// An open registry key, closed with RegCloseKey. Null owns nothing.
struct registry_key_traits {
    using value_type = HKEY;
    static value_type invalid() { return nullptr; }
    static bool is_valid(value_type value) { return value != nullptr; }
    static bool close(value_type value) { return RegCloseKey(value) == ERROR_SUCCESS; }
};

using kernel_handle = scoped_handle<kernel_handle_traits>;
using find_handle = scoped_handle<find_handle_traits>;
using local_memory = scoped_handle<local_memory_traits>;
using registry_key = scoped_handle<registry_key_traits>;

}  // namespace platform
