#include "varnel/log/file.hpp"

#include "platform/win32.hpp"
#include "varnel/call_failure_text.hpp"
#include "varnel/fs/system_error_text.hpp"
#include "varnel/log/generic.hpp"
#include "varnel/text.hpp"

namespace varnel::log {

namespace {

const std::string byte_order_mark = "\xEF\xBB\xBF";

// Every process derives the same name from the same path, so writers of one
// file share one mutex; the path as written, so two spellings of one path
// give two mutexes.
std::string mutex_name(const std::string& base_name) {
    return "log-" + replace_all(base_name, "\\", "_");
}

// A link at the path is opened as the link itself, never followed. Reading
// the attributes lets the handle tell what it holds.
HANDLE open_shared(const std::string& path, DWORD sharing) {
    return CreateFileA(path.c_str(), GENERIC_WRITE | FILE_READ_ATTRIBUTES, sharing, nullptr,
                       OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

// An elevated writer must not be led into another file: a link, or a second
// name of a file (a hard link), planted where the log belongs is refused.
void refuse_other_files(HANDLE opened) {
    BY_HANDLE_FILE_INFORMATION information{};
    if (!GetFileInformationByHandle(opened, &information)) {
        throw generic(call_failure_text("GetFileInformationByHandle", GetLastError()));
    }
    if ((information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        throw generic("the log file is a link");
    }
    if (information.nNumberOfLinks > 1) {
        throw generic(string_printf("the log file has %lu names",
                                    static_cast<unsigned long>(information.nNumberOfLinks)));
    }
}

// Others may read, write and delete the file while it is open; where delete
// sharing is refused, they may still read and write it.
platform::kernel_handle open_log_file(const std::string& path) {
    platform::kernel_handle opened(
        open_shared(path, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE));
    if (!opened.is_valid()) {
        opened = platform::kernel_handle(open_shared(path, FILE_SHARE_READ | FILE_SHARE_WRITE));
    }
    if (!opened.is_valid()) {
        throw generic("CreateFile failed: " + system_error_text(GetLastError()));
    }
    refuse_other_files(opened.get());
    return opened;
}

}  // namespace

file::file(const std::string& base_name)
    : lock_(mutex_name(base_name)), base_name_(base_name), file_(open_log_file(current_name())) {
    // Several processes may find the file empty at once; each writes the same
    // three bytes at its start, so it still holds one mark. The file pointer
    // of a file that holds data stays at its start: every line goes to the
    // end anyway.
    if (GetFileSize(file_.get(), nullptr) == 0) {
        write_bytes(byte_order_mark);
    }
}

void file::write(int, const std::string& header, const std::string& text) {
    const scope locked(&lock_);
    // A size the system cannot report reads as 0xFFFFFFFF, which starts the
    // file afresh rather than letting it grow unchecked.
    if (GetFileSize(file_.get(), nullptr) >= size_limit_) {
        if (backup_count_ > 0) {
            rotate();
        }
        empty();
    }
    // Other processes may have written since this one last did.
    SetFilePointer(file_.get(), 0, nullptr, FILE_END);
    write_bytes(header + text + "\r\n");
}

std::string file::current_name() const {
    return base_name_ + ".log.txt";
}

std::string file::backup_name(std::uint32_t number) const {
    return string_printf("%s.%u.log.txt", base_name_.c_str(), number);
}

bool file::copy_to_backup(std::uint32_t number) const {
    const std::string backup = backup_name(number);
    if (backup_count_ == 1) {
        // The one backup is replaced every time; a backup that cannot be
        // deleted makes the copy fail.
        DeleteFileA(backup.c_str());
    }
    return CopyFileA(current_name().c_str(), backup.c_str(), TRUE) != FALSE;
}

// The content goes to the lowest free number. When every number is taken, the
// backups move down by one, dropping the oldest, and the content becomes the
// newest. Each number is tried once and the backups move once: when even the
// freed newest number cannot take the copy (a backup that cannot be moved or
// deleted, a full disk, an unreadable file), the rotation gives up, so it
// ends whatever the file system does, and the file is emptied all the same
// without a backup of this content.
void file::rotate() const {
    for (std::uint32_t number = 1; number <= backup_count_; ++number) {
        if (copy_to_backup(number)) {
            return;
        }
    }
    shift_backups_down();
    copy_to_backup(backup_count_);
}

// Backup 2 replaces backup 1, 3 replaces 2, and so on, up to the first move
// that fails.
void file::shift_backups_down() const {
    for (std::uint32_t number = 1; number < backup_count_; ++number) {
        if (!MoveFileExA(backup_name(number + 1).c_str(), backup_name(number).c_str(),
                         MOVEFILE_REPLACE_EXISTING)) {
            return;
        }
    }
}

void file::empty() const {
    SetFilePointer(file_.get(), 0, nullptr, FILE_BEGIN);
    SetEndOfFile(file_.get());
    write_bytes(byte_order_mark);
}

// One WriteFile call, so that a line reaches the file whole. What cannot be
// written is lost: the log has no one to tell.
void file::write_bytes(const std::string& bytes) const {
    DWORD written = 0;
    WriteFile(file_.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

}  // namespace varnel::log
