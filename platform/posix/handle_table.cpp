// The handle table.
#include "platform/posix/handle_table.hpp"

#include "platform/posix/last_error.hpp"

#include <cstdint>
#include <mutex>
#include <unordered_map>

namespace win32_posix {

namespace {

class handle_table {
  public:
    HANDLE insert(std::shared_ptr<handle_object> object) {
        const std::lock_guard<std::mutex> lock(mutex_);
        next_value_ += 4;
        objects_.emplace(next_value_, std::move(object));
        return to_handle(next_value_);
    }

    std::shared_ptr<handle_object> find(HANDLE handle) {
        const std::lock_guard<std::mutex> lock(mutex_);
        const auto it = objects_.find(to_value(handle));
        return it == objects_.end() ? nullptr : it->second;
    }

    bool erase_if(HANDLE handle, const std::function<bool(const handle_object&)>& accepts) {
        std::shared_ptr<handle_object> removed;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            const auto it = objects_.find(to_value(handle));
            if (it == objects_.end() || !accepts(*it->second)) {
                return false;
            }
            removed = std::move(it->second);
            objects_.erase(it);
        }
        // The object may be destroyed here, outside the lock: closing a file
        // or a pipe must not hold up other threads' handles.
        return true;
    }

    bool any(const std::function<bool(const handle_object&)>& matches) {
        const std::lock_guard<std::mutex> lock(mutex_);
        for (const auto& entry : objects_) {
            if (matches(*entry.second)) {
                return true;
            }
        }
        return false;
    }

  private:
    static std::uintptr_t to_value(HANDLE handle) {
        return reinterpret_cast<std::uintptr_t>(handle);
    }
    static HANDLE to_handle(std::uintptr_t value) { return reinterpret_cast<HANDLE>(value); }

    std::mutex mutex_;
    std::uintptr_t next_value_ = 0;
    std::unordered_map<std::uintptr_t, std::shared_ptr<handle_object>> objects_;
};

// Never destroyed: objects that outlive main (a process-wide log, say) may
// still close their handles while static objects are torn down.
handle_table& table() {
    static handle_table* const instance = new handle_table;
    return *instance;
}

}  // namespace

HANDLE insert_handle(std::shared_ptr<handle_object> object) {
    return table().insert(std::move(object));
}

std::shared_ptr<handle_object> find_handle_object(HANDLE handle) {
    return table().find(handle);
}

bool erase_handle_if(HANDLE handle, const std::function<bool(const handle_object&)>& accepts) {
    return table().erase_if(handle, accepts);
}

bool any_handle_object(const std::function<bool(const handle_object&)>& matches) {
    return table().any(matches);
}

}  // namespace win32_posix
