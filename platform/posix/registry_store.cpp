#include "platform/posix/registry_store.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <system_error>

#include "platform/posix/descriptor_io.hpp"
#include "platform/posix/file_modes.hpp"
#include "platform/posix/paths.hpp"
#include "platform/posix/switches.hpp"

namespace win32_posix::registry {

namespace {

constexpr std::array<BYTE, 4> value_magic = {'R', 'G', 'V', '1'};
constexpr std::size_t header_size = 12;
constexpr std::size_t checksum_size = 4;
constexpr mode_t new_folder_mode = 0700;

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

// Each element holds one UTF-16 unit (platform/win32.hpp).
std::uint32_t unit_of(WCHAR element) {
    return static_cast<std::uint32_t>(element) & 0xFFFFu;
}

bool stands_for_itself(std::uint32_t unit, bool first) {
    if (unit < 0x20 || unit > 0x7E) {
        return false;
    }
    if (unit == '%' || unit == '/' || unit == '@' || unit == '\\') {
        return false;
    }
    return !(first && unit == '.');
}

std::string encode(const std::wstring& name) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string encoded;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const std::uint32_t unit = unit_of(name[i]);
        if (stands_for_itself(unit, i == 0)) {
            encoded += static_cast<char>(unit);
            continue;
        }
        encoded += '%';
        for (int shift = 12; shift >= 0; shift -= 4) {
            encoded += digits[(unit >> shift) & 0xFu];
        }
    }
    return encoded;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

// The name an entry name stands for; empty when it stands for none.
std::optional<std::wstring> decode(const std::string& encoded) {
    std::wstring name;
    for (std::size_t i = 0; i < encoded.size();) {
        const auto c = static_cast<unsigned char>(encoded[i]);
        if (c != '%') {
            if (!stands_for_itself(c, name.empty())) {
                return std::nullopt;
            }
            name += static_cast<WCHAR>(c);
            ++i;
            continue;
        }
        if (encoded.size() - i < 5) {
            return std::nullopt;
        }
        std::uint32_t unit = 0;
        for (std::size_t d = 1; d <= 4; ++d) {
            const int digit = hex_digit(encoded[i + d]);
            if (digit < 0) {
                return std::nullopt;
            }
            unit = (unit << 4) | static_cast<std::uint32_t>(digit);
        }
        name += static_cast<WCHAR>(unit);
        i += 5;
    }
    return name;
}

std::optional<std::wstring> name_of_entry(const std::string& entry, entry_kind kind) {
    const bool value_entry = !entry.empty() && entry[0] == '@';
    if (kind == entry_kind::value) {
        return value_entry ? decode(entry.substr(1)) : std::nullopt;
    }
    if (value_entry || entry.empty() || entry[0] == '.') {
        return std::nullopt;
    }
    return decode(entry);
}

WCHAR folded(WCHAR unit) {
    return unit >= L'a' && unit <= L'z' ? static_cast<WCHAR>(unit - L'a' + L'A') : unit;
}

bool same_name(const std::wstring& a, const std::wstring& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](WCHAR x, WCHAR y) {
               return folded(x) == folded(y);
           });
}

bool is_stored_as(const std::string& path, entry_kind kind) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        return false;
    }
    return kind == entry_kind::key ? S_ISDIR(status.st_mode) : S_ISREG(status.st_mode);
}

struct folder_closer {
    void operator()(DIR* folder) const { ::closedir(folder); }
};

// The names in folder, without "." and ".."; none when it cannot be read.
std::vector<std::string> entries_of(const std::string& folder) {
    std::vector<std::string> names;
    const std::unique_ptr<DIR, folder_closer> listing(::opendir(folder.c_str()));
    if (listing == nullptr) {
        return names;
    }
    while (const dirent* entry = ::readdir(listing.get())) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") {
            names.push_back(name);
        }
    }
    return names;
}

std::uint32_t crc32(const BYTE* bytes, std::size_t size) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

void append_le32(std::vector<BYTE>& bytes, std::uint32_t number) {
    for (int shift = 0; shift < 32; shift += 8) {
        bytes.push_back(static_cast<BYTE>(number >> shift));
    }
}

std::uint32_t le32_at(const std::vector<BYTE>& bytes, std::size_t at) {
    std::uint32_t number = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        number |= static_cast<std::uint32_t>(bytes[at + i]) << (8 * i);
    }
    return number;
}

std::vector<BYTE> file_bytes(const stored_value& value) {
    std::vector<BYTE> bytes(value_magic.begin(), value_magic.end());
    append_le32(bytes, value.type);
    append_le32(bytes, static_cast<std::uint32_t>(value.data.size()));
    bytes.insert(bytes.end(), value.data.begin(), value.data.end());
    append_le32(bytes, crc32(bytes.data(), bytes.size()));
    return bytes;
}

// Reads exactly size bytes from the file's current position.
bool read_exactly(int fd, BYTE* buffer, std::size_t size) {
    return read_fully(fd, buffer, size).done == size;
}

bool write_whole(int fd, const std::vector<BYTE>& bytes) {
    return write_all(fd, bytes.data(), bytes.size()).error == 0;
}

// Makes folder and every missing folder above it.
bool make_folders(const std::string& folder) {
    struct stat status {};
    if (::stat(folder.c_str(), &status) == 0) {
        if (!S_ISDIR(status.st_mode)) {
            errno = ENOTDIR;
            return false;
        }
        return true;
    }
    const std::string parent = parent_of(folder);
    if (parent != folder && !make_folders(parent)) {
        return false;
    }
    return ::mkdir(folder.c_str(), new_folder_mode) == 0 || errno == EEXIST;
}

// Keeps errno across the clean-up of a failed step.
template <typename CleanUp>
bool failed_after(CleanUp clean_up) {
    const int error = errno;
    clean_up();
    errno = error;
    return false;
}

}  // namespace

std::string current_user_folder() {
    std::string store = environment(switches::registry);
    if (store.empty()) {
        const std::string data_home = environment("XDG_DATA_HOME");
        const std::string home = environment("HOME");
        if (!data_home.empty()) {
            store = data_home + "/win32-posix/registry";
        } else if (!home.empty()) {
            store = home + "/.local/share/win32-posix/registry";
        } else {
            return std::string();
        }
    }
    return without_trailing_slashes(store) + "/HKEY_CURRENT_USER";
}

std::string entry_name(const std::wstring& name, entry_kind kind) {
    return kind == entry_kind::value ? "@" + encode(name) : encode(name);
}

std::optional<std::string> find_entry(const std::string& folder, const std::wstring& name,
                                      entry_kind kind) {
    const std::string exact = entry_name(name, kind);
    if (is_stored_as(folder + "/" + exact, kind)) {
        return exact;
    }
    std::vector<std::string> entries = entries_of(folder);
    std::sort(entries.begin(), entries.end());
    for (const std::string& entry : entries) {
        const std::optional<std::wstring> stored = name_of_entry(entry, kind);
        if (stored && same_name(*stored, name) && is_stored_as(folder + "/" + entry, kind)) {
            return entry;
        }
    }
    return std::nullopt;
}

bool has_sub_keys(const std::string& folder) {
    const std::vector<std::string> entries = entries_of(folder);
    return std::any_of(entries.begin(), entries.end(), [&folder](const std::string& entry) {
        return name_of_entry(entry, entry_kind::key) &&
               is_stored_as(folder + "/" + entry, entry_kind::key);
    });
}

bool refuses_writing(const std::string& folder) {
    struct stat status {};
    return ::stat(folder.c_str(), &status) == 0 && is_read_only(status.st_mode);
}

std::optional<stored_value> read_value(const std::string& file) {
    const unique_fd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat status {};
    if (!fd.valid() || ::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return std::nullopt;
    }
    const auto file_size = static_cast<std::uint64_t>(status.st_size);
    std::vector<BYTE> bytes(header_size);
    if (file_size < header_size + checksum_size ||
        !read_exactly(fd.get(), bytes.data(), header_size) ||
        !std::equal(value_magic.begin(), value_magic.end(), bytes.begin())) {
        return std::nullopt;
    }
    const std::uint32_t data_size = le32_at(bytes, 8);
    if (file_size != header_size + std::uint64_t{data_size} + checksum_size) {
        return std::nullopt;
    }
    bytes.resize(header_size + data_size + checksum_size);
    if (!read_exactly(fd.get(), bytes.data() + header_size, data_size + checksum_size) ||
        crc32(bytes.data(), header_size + data_size) != le32_at(bytes, header_size + data_size)) {
        return std::nullopt;
    }
    stored_value value;
    value.type = le32_at(bytes, 4);
    value.data.assign(bytes.begin() + header_size, bytes.begin() + header_size + data_size);
    return value;
}

bool write_value(const std::string& folder, const std::string& file, const stored_value& value) {
    std::string temporary = folder + "/.new-XXXXXX";
    const unique_fd fd(::mkostemp(temporary.data(), O_CLOEXEC));
    if (!fd.valid()) {
        return false;
    }
    const auto remove_temporary = [&temporary] { ::unlink(temporary.c_str()); };
    if (!write_whole(fd.get(), file_bytes(value)) ||
        ::rename(temporary.c_str(), (folder + "/" + file).c_str()) != 0) {
        return failed_after(remove_temporary);
    }
    return true;
}

bool remove_key(const std::string& folder) {
    std::string away = parent_of(folder) + "/.gone-XXXXXX";
    if (::mkdtemp(away.data()) == nullptr) {
        return false;
    }
    // A folder may be renamed over an empty one.
    if (::rename(folder.c_str(), away.c_str()) != 0) {
        return failed_after([&away] { ::rmdir(away.c_str()); });
    }
    // The key is gone for every reader now; what cannot be removed of it
    // stays behind under its hidden name, which no reader looks at.
    std::error_code ignored;
    std::filesystem::remove_all(away, ignored);
    return true;
}

writer_lock::writer_lock(const std::string& hive_folder) {
    if (!make_folders(hive_folder)) {
        return;
    }
    unique_fd lock_file(
        ::open((hive_folder + "/.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR));
    if (!lock_file.valid()) {
        return;
    }
    if (retry_on_interrupt([&] { return ::flock(lock_file.get(), LOCK_EX); }) == 0) {
        lock_file_ = std::move(lock_file);
    }
}

}  // namespace win32_posix::registry
