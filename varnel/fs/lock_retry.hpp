// Another program may hold a file for a moment: a scanner reading a file just
// written, a search indexer, a backup. While it does, Windows refuses what
// conflicts with the sharing it allowed (ERROR_SHARING_VIOLATION) or with a
// range it locked (ERROR_LOCK_VIOLATION). A call refused so is tried again
// after a short wait, 10 ms and then twice as long each time, until it goes
// through or the waits allowed are spent. The first try waits for nothing, so
// a call that nobody holds up costs no time.
#pragma once

#include <cstdint>
#include <functional>

namespace varnel::fs {

// The most one call waits for passing locks, all its waits together, in
// milliseconds.
inline constexpr std::uint32_t lock_wait_limit = 2000;

// Milliseconds that calls may still wait for passing locks, all together:
// shared by the calls of one task, so that the task as a whole waits no
// longer than it was given.
class wait_budget {
  public:
    explicit wait_budget(std::uint32_t milliseconds) : left_(milliseconds) {}

    std::uint32_t left() const { return left_; }
    void spend(std::uint32_t milliseconds);

  private:
    std::uint32_t left_;
};

// Whether the Win32 error says that another program holds the file for the
// moment.
bool is_passing_lock(std::uint32_t error);

// Calls attempt, which tells whether it went through and leaves the last
// error set when it did not, until it goes through, fails for another reason
// than a passing lock, or may wait no longer: lock_wait_limit for this call,
// and no more than shared has left, which its waits use up. True when an
// attempt went through; otherwise the last error is the last attempt's.
bool retry_while_locked(const std::function<bool()>& attempt, wait_budget& shared);

// The same for a call that shares its waits with no other.
bool retry_while_locked(const std::function<bool()>& attempt);

}  // namespace varnel::fs
