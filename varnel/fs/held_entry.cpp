#include "varnel/fs/held_entry.hpp"

namespace varnel::fs {

namespace {

bool is_reparse_point(DWORD attributes) {
    return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

}  // namespace

held_entry::held_entry(const std::string& path)
    : handle_(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                          OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS,
                          nullptr)) {
    known_ = handle_.is_valid() && GetFileInformationByHandle(handle_.get(), &information_);
}

bool held_entry::is_link() const {
    return known_ && is_reparse_point(information_.dwFileAttributes);
}

bool held_entry::is_plain_folder() const {
    return known_ && (information_.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
           !is_reparse_point(information_.dwFileAttributes);
}

bool held_entry::is_same_as(const held_entry& other) const {
    return known_ && other.known_ &&
           information_.dwVolumeSerialNumber == other.information_.dwVolumeSerialNumber &&
           information_.nFileIndexHigh == other.information_.nFileIndexHigh &&
           information_.nFileIndexLow == other.information_.nFileIndexLow;
}

}  // namespace varnel::fs
