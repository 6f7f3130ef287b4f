// The registry calls on the store of registry_store.hpp. A handle names its
// key by the key's folder and keeps the access it was opened with, which
// every call checks as Windows does; the read-only check on a key's folder is
// made when a key is opened. Registry calls report through their result and
// leave the last error alone.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/posix/handle_table.hpp"
#include "platform/posix/last_error.hpp"
#include "platform/posix/registry.hpp"
#include "platform/posix/registry_store.hpp"

namespace win32_posix {

namespace {

using registry::entry_kind;

// The rights that change a key or what it holds.
constexpr REGSAM write_rights =
    KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_CREATE_LINK | DELETE | WRITE_DAC | WRITE_OWNER;
// There is one view of the registry: the WOW64 view flags select nothing.
constexpr REGSAM view_flags = KEY_WOW64_32KEY | KEY_WOW64_64KEY;

struct key_place {
    std::string hive;    // the folder of the key's root
    std::string folder;  // the key's own folder
};

class key_object final : public handle_object {
  public:
    key_object(key_place place, REGSAM access) : place_(std::move(place)), access_(access) {}
    const key_place& place() const { return place_; }
    REGSAM access() const { return access_; }

  private:
    key_place place_;
    REGSAM access_;
};

// What a handle stands for, or the error a call on it reports.
struct resolved_key {
    LSTATUS error = ERROR_SUCCESS;
    key_place place;
    REGSAM access = 0;
    bool root = false;
};

LSTATUS status(DWORD code) {
    return static_cast<LSTATUS>(code);
}

LSTATUS status_from_errno() {
    return status(error_from_errno(errno));
}

bool is_folder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

resolved_key resolve(HKEY key) {
    resolved_key resolved;
    if (key == HKEY_CURRENT_USER) {
        const std::string hive = registry::current_user_folder();
        if (hive.empty()) {
            resolved.error = status(ERROR_PATH_NOT_FOUND);
        }
        resolved.place = {hive, hive};
        resolved.access = KEY_ALL_ACCESS;
        resolved.root = true;
        return resolved;
    }
    const auto object = find_handle<key_object>(reinterpret_cast<HANDLE>(key));
    if (object == nullptr) {
        resolved.error = status(ERROR_INVALID_HANDLE);
        return resolved;
    }
    resolved.place = object->place();
    resolved.access = object->access();
    // A key deleted behind an open handle of it.
    if (!is_folder(resolved.place.folder)) {
        resolved.error = status(ERROR_KEY_DELETED);
    }
    return resolved;
}

// The names along a sub-key path, separated by backslashes: none for a null
// or empty path, and none for the empty texts around a backslash that ends
// the path or doubles another. A path that begins with a backslash names
// nothing.
std::optional<std::vector<std::wstring>> path_names(LPCWSTR path) {
    std::vector<std::wstring> names;
    if (path == nullptr) {
        return names;
    }
    if (*path == L'\\') {
        return std::nullopt;
    }
    const std::wstring text = path;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = std::min(text.find(L'\\', start), text.size());
        if (end > start) {
            names.push_back(text.substr(start, end - start));
        }
        start = end + 1;
    }
    return names;
}

// The key a call starts from and the names of the path below it, or the
// status that ends the call: a handle that stands for no key, or a path
// that names none.
struct key_path {
    LSTATUS error = ERROR_SUCCESS;
    resolved_key parent;
    std::vector<std::wstring> names;
};

key_path resolve_path(HKEY key, LPCWSTR path) {
    key_path resolved;
    resolved.parent = resolve(key);
    if (resolved.parent.error != ERROR_SUCCESS) {
        resolved.error = resolved.parent.error;
        return resolved;
    }
    std::optional<std::vector<std::wstring>> names = path_names(path);
    if (!names) {
        resolved.error = status(ERROR_BAD_PATHNAME);
        return resolved;
    }
    resolved.names = std::move(*names);
    return resolved;
}

// Follows names down from folder to an existing key.
LSTATUS find_key(std::string& folder, const std::vector<std::wstring>& names) {
    for (const std::wstring& name : names) {
        const std::optional<std::string> entry =
            registry::find_entry(folder, name, entry_kind::key);
        if (!entry) {
            return status(ERROR_FILE_NOT_FOUND);
        }
        folder += "/" + *entry;
    }
    return status(ERROR_SUCCESS);
}

LSTATUS check_access(const std::string& folder, REGSAM desired) {
    if ((desired & write_rights) != 0 && registry::refuses_writing(folder)) {
        return status(ERROR_ACCESS_DENIED);
    }
    return status(ERROR_SUCCESS);
}

HKEY new_key_handle(key_place place, REGSAM desired) {
    return reinterpret_cast<HKEY>(
        insert_handle(std::make_shared<key_object>(std::move(place), desired & ~view_flags)));
}

// Opens or creates each name below folder in turn; created tells whether the
// last one was made.
LSTATUS find_or_create_key(std::string& folder, const std::vector<std::wstring>& names,
                           REGSAM parent_access, bool& created) {
    created = false;
    for (const std::wstring& name : names) {
        const std::optional<std::string> entry =
            registry::find_entry(folder, name, entry_kind::key);
        if (entry) {
            folder += "/" + *entry;
            created = false;
            continue;
        }
        if ((parent_access & KEY_CREATE_SUB_KEY) == 0 || registry::refuses_writing(folder)) {
            return status(ERROR_ACCESS_DENIED);
        }
        folder += "/" + registry::entry_name(name, entry_kind::key);
        if (::mkdir(folder.c_str(), 0700) != 0) {
            return status_from_errno();
        }
        created = true;
    }
    return status(ERROR_SUCCESS);
}

}  // namespace

}  // namespace win32_posix

// Options are not looked at; a null or empty path opens a new handle to the
// key itself.
LSTATUS WINAPI RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD ulOptions, REGSAM samDesired,
                             PHKEY phkResult) {
    using namespace win32_posix;
    static_cast<void>(ulOptions);
    if (phkResult == nullptr) {
        return status(ERROR_INVALID_PARAMETER);
    }
    *phkResult = nullptr;
    const key_path path = resolve_path(hKey, lpSubKey);
    if (path.error != ERROR_SUCCESS) {
        return path.error;
    }
    const resolved_key& parent = path.parent;
    key_place place = parent.place;
    if (const LSTATUS found = find_key(place.folder, path.names); found != ERROR_SUCCESS) {
        return found;
    }
    if (const LSTATUS allowed = check_access(place.folder, samDesired); allowed != ERROR_SUCCESS) {
        return allowed;
    }
    *phkResult = new_key_handle(std::move(place), samDesired);
    return status(ERROR_SUCCESS);
}

// Creates every missing key along the path. A new key needs KEY_CREATE_SUB_KEY
// on the handle given and a parent that allows writing. The class, the
// options (a volatile key is kept like any other) and the security attributes
// are not looked at.
LSTATUS WINAPI RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD Reserved, LPWSTR lpClass,
                               DWORD dwOptions, REGSAM samDesired,
                               LPSECURITY_ATTRIBUTES lpSecurityAttributes, PHKEY phkResult,
                               LPDWORD lpdwDisposition) {
    using namespace win32_posix;
    static_cast<void>(Reserved);
    static_cast<void>(lpClass);
    static_cast<void>(dwOptions);
    static_cast<void>(lpSecurityAttributes);
    if (phkResult == nullptr) {
        return status(ERROR_INVALID_PARAMETER);
    }
    *phkResult = nullptr;
    const key_path path = resolve_path(hKey, lpSubKey);
    if (path.error != ERROR_SUCCESS) {
        return path.error;
    }
    const resolved_key& parent = path.parent;
    const registry::writer_lock lock(parent.place.hive);
    if (!lock.held()) {
        return status_from_errno();
    }
    key_place place = parent.place;
    bool created = false;
    if (const LSTATUS made = find_or_create_key(place.folder, path.names, parent.access, created);
        made != ERROR_SUCCESS) {
        return made;
    }
    if (const LSTATUS allowed = check_access(place.folder, samDesired); allowed != ERROR_SUCCESS) {
        return allowed;
    }
    *phkResult = new_key_handle(std::move(place), samDesired);
    if (lpdwDisposition != nullptr) {
        *lpdwDisposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    }
    return status(ERROR_SUCCESS);
}

// Hands over exactly the bytes that were stored: text values get no
// terminator added. Without a data buffer, only the type and the size.
LSTATUS WINAPI RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType,
                                LPBYTE lpData, LPDWORD lpcbData) {
    using namespace win32_posix;
    if (lpReserved != nullptr || (lpData != nullptr && lpcbData == nullptr)) {
        return status(ERROR_INVALID_PARAMETER);
    }
    const resolved_key key = resolve(hKey);
    if (key.error != ERROR_SUCCESS) {
        return key.error;
    }
    if ((key.access & KEY_QUERY_VALUE) == 0) {
        return status(ERROR_ACCESS_DENIED);
    }
    const std::wstring name = lpValueName == nullptr ? std::wstring() : std::wstring(lpValueName);
    const auto entry = registry::find_entry(key.place.folder, name, entry_kind::value);
    const auto value = entry ? registry::read_value(key.place.folder + "/" + *entry) : std::nullopt;
    if (!value) {
        return status(ERROR_FILE_NOT_FOUND);
    }
    if (lpType != nullptr) {
        *lpType = value->type;
    }
    const auto size = static_cast<DWORD>(value->data.size());
    if (lpData != nullptr) {
        if (*lpcbData < size) {
            *lpcbData = size;
            return status(ERROR_MORE_DATA);
        }
        std::copy(value->data.begin(), value->data.end(), lpData);
    }
    if (lpcbData != nullptr) {
        *lpcbData = size;
    }
    return status(ERROR_SUCCESS);
}

// Stores the bytes as given, whatever the type says of them; a null name is
// the key's default value. (Windows also stores one zero unit more than given
// when text of a string type ends without one and the unit right behind the
// given bytes is zero; this layer never reads past the bytes given.)
LSTATUS WINAPI RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD Reserved, DWORD dwType,
                              const BYTE* lpData, DWORD cbData) {
    using namespace win32_posix;
    static_cast<void>(Reserved);
    const resolved_key key = resolve(hKey);
    if (key.error != ERROR_SUCCESS) {
        return key.error;
    }
    if ((key.access & KEY_SET_VALUE) == 0) {
        return status(ERROR_ACCESS_DENIED);
    }
    if (lpData == nullptr && cbData != 0) {
        return status(ERROR_NOACCESS);
    }
    const registry::writer_lock lock(key.place.hive);
    if (!lock.held()) {
        return status_from_errno();
    }
    const std::wstring name = lpValueName == nullptr ? std::wstring() : std::wstring(lpValueName);
    const std::string file = registry::find_entry(key.place.folder, name, entry_kind::value)
                                 .value_or(registry::entry_name(name, entry_kind::value));
    registry::stored_value value;
    value.type = dwType;
    value.data.assign(lpData, lpData + cbData);
    if (!registry::write_value(key.place.folder, file, value)) {
        return status_from_errno();
    }
    return status(ERROR_SUCCESS);
}

// Deletes a key that has no sub-keys, with its values; an empty path deletes
// the key of the handle itself. A key with sub-keys, a key that refuses
// writing and a root are refused with ERROR_ACCESS_DENIED.
LSTATUS WINAPI RegDeleteKeyW(HKEY hKey, LPCWSTR lpSubKey) {
    using namespace win32_posix;
    if (lpSubKey == nullptr) {
        return status(ERROR_INVALID_PARAMETER);
    }
    const key_path path = resolve_path(hKey, lpSubKey);
    if (path.error != ERROR_SUCCESS) {
        return path.error;
    }
    const resolved_key& parent = path.parent;
    if (parent.root && path.names.empty()) {
        return status(ERROR_ACCESS_DENIED);
    }
    const registry::writer_lock lock(parent.place.hive);
    if (!lock.held()) {
        return status_from_errno();
    }
    std::string folder = parent.place.folder;
    if (const LSTATUS found = find_key(folder, path.names); found != ERROR_SUCCESS) {
        return found;
    }
    if (registry::refuses_writing(folder) || registry::has_sub_keys(folder)) {
        return status(ERROR_ACCESS_DENIED);
    }
    if (!registry::remove_key(folder)) {
        return status_from_errno();
    }
    return status(ERROR_SUCCESS);
}

// Closing a predefined root is allowed and does nothing.
LSTATUS WINAPI RegCloseKey(HKEY hKey) {
    using namespace win32_posix;
    if (hKey == HKEY_CURRENT_USER) {
        return status(ERROR_SUCCESS);
    }
    if (!erase_handle<key_object>(reinterpret_cast<HANDLE>(hKey))) {
        return status(ERROR_INVALID_HANDLE);
    }
    return status(ERROR_SUCCESS);
}
