// Delete sharing over the handle table.
#include "platform/posix/delete_sharing.hpp"

#include "platform/posix/file_object.hpp"
#include "platform/posix/handle_table.hpp"

namespace win32_posix {

bool is_held_against_delete(const struct stat& entry) {
    return any_handle_object([&entry](const handle_object& object) {
        const auto* file = dynamic_cast<const file_object*>(&object);
        return file != nullptr && file->is_open_on(entry) && !file->shares_delete();
    });
}

bool is_held_against_delete(const std::string& path) {
    struct stat entry {};
    return ::lstat(path.c_str(), &entry) == 0 && is_held_against_delete(entry);
}

}  // namespace win32_posix
