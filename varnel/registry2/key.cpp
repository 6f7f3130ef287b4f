#include "varnel/registry2/key.hpp"

#include "varnel/registry2/exceptions.hpp"
#include "varnel/text.hpp"
#include "varnel/unicode/unicode.hpp"

namespace varnel::registry2 {

namespace {

// Opens for reading and writing, or for reading alone when writing is
// refused; null when the open failed, with its code in result.
HKEY open(HKEY parent, const wchar_t* path, LSTATUS& result) {
    HKEY opened = nullptr;
    result = RegOpenKeyExW(parent, path, 0, KEY_READ | KEY_WRITE, &opened);
    if (result == ERROR_ACCESS_DENIED) {
        result = RegOpenKeyExW(parent, path, 0, KEY_READ, &opened);
    }
    return result == ERROR_SUCCESS ? opened : nullptr;
}

// A root handle's value as a signed number: HKEY_CURRENT_USER is
// -2147483647.
int handle_number(HKEY root) {
    return static_cast<int>(reinterpret_cast<LONG_PTR>(root));
}

}  // namespace

key::key(HKEY root) {
    LSTATUS result = ERROR_SUCCESS;
    handle_ = platform::registry_key(open(root, nullptr, result));
    if (!handle_.is_valid()) {
        throw key_error(string_printf("RegOpenKeyEx() failed: handle %i (%i)", handle_number(root),
                                      static_cast<int>(result)));
    }
}

key::key(const key& parent, const std::wstring& path) {
    LSTATUS result = ERROR_SUCCESS;
    handle_ = platform::registry_key(open(parent.handle(), path.c_str(), result));
    if (!handle_.is_valid()) {
        throw key_error(string_printf("RegOpenKeyEx() failed: key \"%s\" (%i)",
                                      unicode::to_narrow(path, CP_ACP, true).c_str(),
                                      static_cast<int>(result)));
    }
}

}  // namespace varnel::registry2
