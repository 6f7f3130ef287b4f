// The store of named objects: its folder, the file of each name, joining and
// leaving an object, and this process's table of the objects it has open.
#include "platform/posix/named_objects.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <map>
#include <mutex>

#include "platform/posix/descriptor_io.hpp"
#include "platform/posix/last_error.hpp"
#include "platform/posix/security.hpp"
#include "platform/posix/switches.hpp"

namespace win32_posix {

namespace {

constexpr off_t meta_byte = 0;
constexpr off_t presence_byte = 1;
constexpr off_t kind_offset = 0;

constexpr const char* default_store = "/tmp/win32-posix-named-objects";

// Makes the store folder when it is missing. The default one is shared by
// every user, with the sticky bit as /tmp has it.
bool prepare_store(const std::string& folder, bool shared) {
    if (::mkdir(folder.c_str(), 0777) == 0) {
        if (shared && ::chmod(folder.c_str(), 01777) != 0) {
            return fail_from_errno(false);
        }
        return true;
    }
    if (errno != EEXIST) {
        return fail_from_errno(false);
    }
    struct stat status {};
    if (::lstat(folder.c_str(), &status) != 0) {
        return fail_from_errno(false);
    }
    return S_ISDIR(status.st_mode) ? true : fail(ERROR_PATH_NOT_FOUND, false);
}

bool starts_with(const std::string& text, const char* prefix) {
    return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

// Letters, digits, '.', '_' and '-' stand for themselves; every other byte
// is %XX.
std::string escaped(const std::string& name) {
    static const char hex_digits[] = "0123456789ABCDEF";
    std::string result;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
            (byte >= '0' && byte <= '9') || c == '.' || c == '_' || c == '-') {
            result += c;
        } else {
            result += '%';
            result += hex_digits[byte >> 4];
            result += hex_digits[byte & 0xF];
        }
    }
    return result;
}

// The file of the object called name, or "" with the last error set.
std::string object_path(const char* name) {
    const char* configured = std::getenv(switches::named_objects);
    const bool configured_store = configured != nullptr && *configured != '\0';
    const std::string folder = configured_store ? configured : default_store;
    std::string rest = name;
    std::string space;
    if (starts_with(rest, "Global\\")) {
        rest.erase(0, 7);
        space = "global-";
    } else {
        if (starts_with(rest, "Local\\")) {
            rest.erase(0, 6);
        }
        space = "local-" + std::to_string(::geteuid()) + "-";
    }
    if (rest.find('\\') != std::string::npos) {
        return fail(ERROR_PATH_NOT_FOUND, std::string());
    }
    if (!prepare_store(folder, !configured_store)) {
        return {};
    }
    return folder + "/" + space + escaped(rest);
}

// Whether another open file description holds a lock on the byte.
bool held_by_others(int fd, off_t byte) {
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = byte;
    probe.l_len = 1;
    return ::fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
}

int wait_for_byte(int fd, off_t byte, short type) {
    return retry_on_interrupt([&] { return lock_byte(fd, byte, type, F_OFD_SETLKW); });
}

// Whether fd is still the file at path: a process that left an object may
// have removed its file while this one waited to join it.
bool is_file_at(int fd, const std::string& path) {
    struct stat open_file {};
    struct stat at_path {};
    return ::fstat(fd, &open_file) == 0 && ::stat(path.c_str(), &at_path) == 0 &&
           open_file.st_dev == at_path.st_dev && open_file.st_ino == at_path.st_ino;
}

// Everyone may open the object when its descriptor has a present null DACL.
mode_t file_mode(const SECURITY_ATTRIBUTES* attributes) {
    if (attributes == nullptr || attributes->lpSecurityDescriptor == nullptr) {
        return 0600;
    }
    const auto* descriptor =
        static_cast<const SECURITY_DESCRIPTOR*>(attributes->lpSecurityDescriptor);
    const bool null_dacl =
        (descriptor->Control & SE_DACL_PRESENT) != 0 && descriptor->Dacl == nullptr;
    return null_dacl ? 0666 : 0600;
}

// A new object of kind: its kind and a free owner record.
bool start_fresh(int fd, object_kind kind, mode_t mode) {
    const char record[2] = {static_cast<char>(kind), '0'};
    if (::pwrite(fd, record, sizeof record, kind_offset) != static_cast<ssize_t>(sizeof record)) {
        return fail_from_errno(false);
    }
    // A file another user made keeps its mode; only its owner may change it.
    static_cast<void>(::fchmod(fd, mode));
    return true;
}

bool has_kind(int fd, object_kind kind) {
    char recorded = 0;
    return ::pread(fd, &recorded, 1, kind_offset) == 1 && recorded == static_cast<char>(kind);
}

unique_fd no_file(DWORD error) {
    SetLastError(error);
    return unique_fd();
}

// Joins the object at path; on success the file is open with the presence
// lock held.
unique_fd join(const std::string& path, object_kind kind, bool create, mode_t mode, bool& existed) {
    for (;;) {
        const int flags = O_RDWR | O_NOFOLLOW | O_CLOEXEC | (create ? O_CREAT : 0);
        unique_fd file(::open(path.c_str(), flags, mode));
        if (!file.valid()) {
            return no_file(error_from_errno(errno));
        }
        if (wait_for_byte(file.get(), meta_byte, F_WRLCK) != 0) {
            return no_file(error_from_errno(errno));
        }
        if (!is_file_at(file.get(), path)) {
            continue;
        }
        existed = held_by_others(file.get(), presence_byte);
        if (existed && !has_kind(file.get(), kind)) {
            return no_file(ERROR_INVALID_HANDLE);
        }
        if (!existed) {
            if (!create) {
                // A file nobody holds is what an ended process left behind.
                ::unlink(path.c_str());
                return no_file(ERROR_FILE_NOT_FOUND);
            }
            if (!start_fresh(file.get(), kind, mode)) {
                return unique_fd();
            }
        }
        if (lock_byte(file.get(), presence_byte, F_RDLCK, F_OFD_SETLK) != 0) {
            return no_file(error_from_errno(errno));
        }
        lock_byte(file.get(), meta_byte, F_UNLCK, F_OFD_SETLK);
        return file;
    }
}

class object_table {
  public:
    std::shared_ptr<named_object> open(const std::string& path, object_kind kind, bool create,
                                       mode_t mode, const object_maker& make, bool& existed) {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (const std::shared_ptr<named_object> known = objects_[path].lock()) {
            existed = true;
            return known->kind() == kind ? known : fail(ERROR_INVALID_HANDLE, nullptr);
        }
        unique_fd file = join(path, kind, create, mode, existed);
        if (!file.valid()) {
            return nullptr;
        }
        std::shared_ptr<named_object> object = make(std::move(file), path);
        objects_[path] = object;
        forget_expired();
        return object;
    }

  private:
    void forget_expired() {
        for (auto it = objects_.begin(); it != objects_.end();) {
            it = it->second.expired() ? objects_.erase(it) : std::next(it);
        }
    }

    std::mutex mutex_;
    std::map<std::string, std::weak_ptr<named_object>> objects_;
};

// Never destroyed: handles may be closed while static objects are torn down.
object_table& table() {
    static object_table* const instance = new object_table;
    return *instance;
}

}  // namespace

int lock_byte(int fd, off_t byte, short type, int command) {
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = byte;
    range.l_len = 1;
    return ::fcntl(fd, command, &range);
}

named_object::named_object(unique_fd file, std::string path)
    : file_(std::move(file)), path_(std::move(path)) {}

// Leaving cannot report a failure. If the meta lock cannot be had, the file
// stays: the next process to create the object starts it afresh.
named_object::~named_object() {
    if (wait_for_byte(fd(), meta_byte, F_WRLCK) != 0) {
        return;
    }
    lock_byte(fd(), presence_byte, F_UNLCK, F_OFD_SETLK);
    if (!held_by_others(fd(), presence_byte)) {
        // In the shared store another user's file may refuse removal; it is
        // started afresh when the name is next created.
        ::unlink(path_.c_str());
    }
}

std::shared_ptr<named_object> open_named_object(const char* name, object_kind kind, bool create,
                                                const SECURITY_ATTRIBUTES* attributes,
                                                const object_maker& make, bool& existed) {
    const std::string path = object_path(name);
    if (path.empty()) {
        return nullptr;
    }
    return table().open(path, kind, create, file_mode(attributes), make, existed);
}

}  // namespace win32_posix
