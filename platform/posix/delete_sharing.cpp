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

}  // namespace win32_posix
