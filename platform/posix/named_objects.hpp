// The store of named objects shared by every process of the machine (see
// synchronization.hpp for where it lives and what names mean).
//
// Each object is a file. Its first byte records the object's kind; a mutex
// keeps its owner record in the second. Open-file-description locks on single
// bytes of the file, which the kernel drops when a process ends:
// - the meta byte: held exclusively for a moment while a process joins or
//   leaves the object, so that joining, leaving and removing never overlap;
// - the presence byte: held shared by every process with the object open;
//   an object nobody holds it for no longer exists;
// - the ownership byte: held exclusively by the process that owns a mutex.
#pragma once

#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/posix/types.hpp"
#include "platform/posix/unique_fd.hpp"

namespace win32_posix {

enum class object_kind : char { mutex = 'M', event = 'E' };

constexpr off_t ownership_byte = 2;
constexpr off_t owner_record_offset = 1;

// Sets (F_WRLCK, F_RDLCK) or clears (F_UNLCK) an open-file-description lock on
// one byte with F_OFD_SETLK or F_OFD_SETLKW; the fcntl result, errno on -1.
int lock_byte(int fd, off_t byte, short type, int command);

// This process's side of one named object, for as long as handles (or, for a
// mutex, an owning thread) refer to it. Its file is open with the presence
// lock held; the destructor lets go of the object and removes its file when
// no other process has it open.
class named_object {
  public:
    named_object(unique_fd file, std::string path);
    named_object(const named_object&) = delete;
    named_object& operator=(const named_object&) = delete;
    virtual ~named_object();

    virtual object_kind kind() const = 0;

  protected:
    int fd() const { return file_.get(); }

  private:
    unique_fd file_;
    std::string path_;
};

// Makes this process's side of an object of the right kind for its open file.
using object_maker = std::function<std::shared_ptr<named_object>(unique_fd, std::string)>;

// The object called name, of the given kind, opened or (with create) made
// when it does not exist; nullptr with the last error set when it cannot be
// had. existed tells whether it was there already. Every handle to one name
// in this process shares one object. attributes, when given, may open the
// object to every user (see security.hpp).
std::shared_ptr<named_object> open_named_object(const char* name, object_kind kind, bool create,
                                                const SECURITY_ATTRIBUTES* attributes,
                                                const object_maker& make, bool& existed);

}  // namespace win32_posix
