#include "varnel/fs/lock_retry.hpp"

#include <algorithm>

#include "platform/win32.hpp"

namespace varnel::fs {

namespace {

constexpr std::uint32_t first_wait = 10;

}  // namespace

void wait_budget::spend(std::uint32_t milliseconds) {
    left_ -= std::min(milliseconds, left_);
}

bool is_passing_lock(std::uint32_t error) {
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
}

bool retry_while_locked(const std::function<bool()>& attempt, wait_budget& shared) {
    wait_budget own(lock_wait_limit);
    for (std::uint32_t wait = first_wait; !attempt(); wait *= 2) {
        const std::uint32_t allowed = std::min({wait, own.left(), shared.left()});
        // Sleep leaves the last error alone; nothing else runs between the
        // attempt and the return.
        if (!is_passing_lock(GetLastError()) || allowed == 0) {
            return false;
        }
        Sleep(allowed);
        own.spend(allowed);
        shared.spend(allowed);
    }
    return true;
}

bool retry_while_locked(const std::function<bool()>& attempt) {
    wait_budget unshared(lock_wait_limit);
    return retry_while_locked(attempt, unshared);
}

}  // namespace varnel::fs
