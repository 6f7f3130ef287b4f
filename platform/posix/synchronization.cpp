// Critical sections, the named mutexes and events of the object store, and
// the events of this process alone.
//
// Within this process a mutex's owner is a thread, kept here; between
// processes the owning process holds the ownership byte of the object's file.
// The owner record in the file says '1' while an owner holds the mutex and
// '0' once it released it, so an owner that ended without releasing leaves
// '1' behind: the next process or thread to take the mutex finds it abandoned.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/posix/event_object.hpp"
#include "platform/posix/failure_switch.hpp"
#include "platform/posix/handle_table.hpp"
#include "platform/posix/handles.hpp"
#include "platform/posix/last_error.hpp"
#include "platform/posix/named_objects.hpp"
#include "platform/posix/synchronization.hpp"

namespace win32_posix {

namespace {

using clock = std::chrono::steady_clock;

// How long a bounded wait for another process's mutex sleeps between tries.
constexpr std::chrono::milliseconds poll_interval(2);

class named_mutex;

// The mutexes the calling thread owns; those it still owns when it ends are
// abandoned.
class owned_mutexes {
  public:
    owned_mutexes() = default;
    owned_mutexes(const owned_mutexes&) = delete;
    owned_mutexes& operator=(const owned_mutexes&) = delete;
    ~owned_mutexes();

    void add(std::shared_ptr<named_mutex> mutex) { mutexes_.push_back(std::move(mutex)); }
    void remove(const named_mutex* mutex) {
        mutexes_.erase(std::find_if(mutexes_.begin(), mutexes_.end(),
                                    [mutex](const auto& owned) { return owned.get() == mutex; }));
    }

  private:
    std::vector<std::shared_ptr<named_mutex>> mutexes_;
};

thread_local owned_mutexes this_thread_owns;

enum class take_result { taken, timed_out, failed };

class named_mutex final : public named_object, public std::enable_shared_from_this<named_mutex> {
  public:
    using named_object::named_object;

    object_kind kind() const override { return object_kind::mutex; }

    DWORD wait(DWORD milliseconds) {
        const auto deadline = clock::now() + std::chrono::milliseconds(milliseconds);
        std::unique_lock<std::mutex> lock(mutex_);
        const std::thread::id me = std::this_thread::get_id();
        if (owner_ == me) {
            ++count_;
            return WAIT_OBJECT_0;
        }
        const auto free_here = [this] { return owner_ == std::thread::id() && !taking_; };
        if (milliseconds == INFINITE) {
            changed_.wait(lock, free_here);
        } else if (!changed_.wait_until(lock, deadline, free_here)) {
            return WAIT_TIMEOUT;
        }
        // Another thread of this process may wait meanwhile; it sees the
        // mutex busy until this one is done with the other processes.
        taking_ = true;
        lock.unlock();
        const take_result taken = take_from_other_processes(milliseconds, deadline);
        lock.lock();
        taking_ = false;
        DWORD result = taken == take_result::timed_out ? WAIT_TIMEOUT : WAIT_FAILED;
        if (taken == take_result::taken) {
            result = become_owner(me);
        }
        changed_.notify_all();
        return result;
    }

    BOOL release() {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (owner_ != std::this_thread::get_id()) {
            return fail(ERROR_NOT_OWNER, FALSE);
        }
        if (count_ > 1) {
            --count_;
            return TRUE;
        }
        if (!write_owner_record('0')) {
            return FALSE;
        }
        lock_byte(fd(), ownership_byte, F_UNLCK, F_OFD_SETLK);
        owner_ = std::thread::id();
        count_ = 0;
        this_thread_owns.remove(this);
        changed_.notify_all();
        return TRUE;
    }

    // The owning thread ends: the owner record stays '1'.
    void abandon() {
        const std::lock_guard<std::mutex> lock(mutex_);
        lock_byte(fd(), ownership_byte, F_UNLCK, F_OFD_SETLK);
        owner_ = std::thread::id();
        count_ = 0;
        changed_.notify_all();
    }

  private:
    take_result take_from_other_processes(DWORD milliseconds, clock::time_point deadline) {
        const int command = milliseconds == INFINITE ? F_OFD_SETLKW : F_OFD_SETLK;
        for (;;) {
            if (lock_byte(fd(), ownership_byte, F_WRLCK, command) == 0) {
                return take_result::taken;
            }
            if (errno == EINTR) {
                continue;
            }
            if (errno != EAGAIN && errno != EACCES) {
                return fail_from_errno(take_result::failed);
            }
            const auto now = clock::now();
            if (now >= deadline) {
                return take_result::timed_out;
            }
            std::this_thread::sleep_for(std::min<clock::duration>(deadline - now, poll_interval));
        }
    }

    // Called with the ownership byte held: reads and sets the owner record.
    DWORD become_owner(std::thread::id me) {
        char record = '0';
        if (::pread(fd(), &record, 1, owner_record_offset) != 1 || !write_owner_record('1')) {
            const DWORD error = errno != 0 ? error_from_errno(errno) : ERROR_INVALID_FUNCTION;
            lock_byte(fd(), ownership_byte, F_UNLCK, F_OFD_SETLK);
            return fail(error, WAIT_FAILED);
        }
        owner_ = me;
        count_ = 1;
        this_thread_owns.add(shared_from_this());
        return record == '1' ? WAIT_ABANDONED : WAIT_OBJECT_0;
    }

    bool write_owner_record(char record) {
        if (::pwrite(fd(), &record, 1, owner_record_offset) != 1) {
            return fail_from_errno(false);
        }
        return true;
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::thread::id owner_;
    unsigned long count_ = 0;
    bool taking_ = false;
};

owned_mutexes::~owned_mutexes() {
    for (const std::shared_ptr<named_mutex>& mutex : mutexes_) {
        mutex->abandon();
    }
}

class named_event final : public named_object {
  public:
    using named_object::named_object;
    object_kind kind() const override { return object_kind::event; }
};

class mutex_handle final : public waitable_object {
  public:
    explicit mutex_handle(std::shared_ptr<named_mutex> mutex) : mutex_(std::move(mutex)) {}
    DWORD wait(DWORD milliseconds) override { return mutex_->wait(milliseconds); }
    BOOL release() { return mutex_->release(); }

  private:
    std::shared_ptr<named_mutex> mutex_;
};

class event_handle final : public kernel_object {
  public:
    explicit event_handle(std::shared_ptr<named_object> event) : event_(std::move(event)) {}

  private:
    std::shared_ptr<named_object> event_;
};

template <typename Object>
std::shared_ptr<named_object> make_object(unique_fd file, std::string path) {
    return std::make_shared<Object>(std::move(file), std::move(path));
}

HANDLE open_mutex(const char* name, bool create, const SECURITY_ATTRIBUTES* attributes) {
    bool existed = false;
    const std::shared_ptr<named_object> object = open_named_object(
        name, object_kind::mutex, create, attributes, make_object<named_mutex>, existed);
    if (object == nullptr) {
        return nullptr;
    }
    const HANDLE handle = insert_handle(
        std::make_shared<mutex_handle>(std::static_pointer_cast<named_mutex>(object)));
    SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return handle;
}

}  // namespace

DWORD event_object::wait(DWORD milliseconds) {
    std::unique_lock<std::mutex> lock(mutex_);
    const auto is_signalled = [this] { return signalled_; };
    if (milliseconds == INFINITE) {
        changed_.wait(lock, is_signalled);
    } else if (!changed_.wait_for(lock, std::chrono::milliseconds(milliseconds), is_signalled)) {
        return WAIT_TIMEOUT;
    }
    signalled_ = manual_reset_;
    return WAIT_OBJECT_0;
}

void event_object::set() {
    const std::lock_guard<std::mutex> lock(mutex_);
    signalled_ = true;
    changed_.notify_all();
}

void event_object::reset() {
    const std::lock_guard<std::mutex> lock(mutex_);
    signalled_ = false;
}

}  // namespace win32_posix

// A recursive pthread mutex without error checking allocates nothing and
// cannot fail to initialise, lock or unlock on Linux.
void WINAPI InitializeCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&lpCriticalSection->mutex, &attributes);
    pthread_mutexattr_destroy(&attributes);
}

void WINAPI DeleteCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
    pthread_mutex_destroy(&lpCriticalSection->mutex);
}

void WINAPI EnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
    pthread_mutex_lock(&lpCriticalSection->mutex);
}

void WINAPI LeaveCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
    pthread_mutex_unlock(&lpCriticalSection->mutex);
}

HANDLE WINAPI CreateMutexA(LPSECURITY_ATTRIBUTES lpMutexAttributes, BOOL bInitialOwner,
                           LPCSTR lpName) {
    using namespace win32_posix;
    if (bInitialOwner || lpName == nullptr) {
        return fail(ERROR_NOT_SUPPORTED, HANDLE{nullptr});
    }
    return open_mutex(lpName, true, lpMutexAttributes);
}

// Access rights are not modelled: every handle may wait and release.
HANDLE WINAPI OpenMutexA(DWORD dwDesiredAccess, BOOL bInheritHandle, LPCSTR lpName) {
    using namespace win32_posix;
    static_cast<void>(dwDesiredAccess);
    static_cast<void>(bInheritHandle);  // no process started by the layer inherits handles
    if (lpName == nullptr) {
        return fail(ERROR_INVALID_PARAMETER, HANDLE{nullptr});
    }
    return open_mutex(lpName, false, nullptr);
}

BOOL WINAPI ReleaseMutex(HANDLE hMutex) {
    using namespace win32_posix;
    const auto mutex = find_handle<mutex_handle>(hMutex);
    if (mutex == nullptr) {
        return fail(ERROR_INVALID_HANDLE, FALSE);
    }
    return mutex->release();
}

// A named event is a name only (see synchronization.hpp), so its state is
// unused; an event without a name lives in this process alone.
HANDLE WINAPI CreateEventA(LPSECURITY_ATTRIBUTES lpEventAttributes, BOOL bManualReset,
                           BOOL bInitialState, LPCSTR lpName) {
    using namespace win32_posix;
    if (const std::optional<DWORD> error = injected_failure("CreateEventA")) {
        return fail(*error, HANDLE{nullptr});
    }
    if (lpName == nullptr) {
        const HANDLE handle = insert_handle(
            std::make_shared<event_object>(bManualReset != FALSE, bInitialState != FALSE));
        SetLastError(ERROR_SUCCESS);
        return handle;
    }
    bool existed = false;
    const std::shared_ptr<named_object> event = open_named_object(
        lpName, object_kind::event, true, lpEventAttributes, make_object<named_event>, existed);
    if (event == nullptr) {
        return nullptr;
    }
    const HANDLE handle = insert_handle(std::make_shared<event_handle>(event));
    SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return handle;
}

// The last error is left as it was, as Windows leaves it.
void WINAPI Sleep(DWORD dwMilliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(dwMilliseconds));
}
