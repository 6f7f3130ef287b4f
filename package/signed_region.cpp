#include "package/signed_region.hpp"

#include <array>
#include <cstddef>
#include <string_view>

#include "package/package_format.hpp"

namespace stubra {

namespace {

// Offsets in the PE format: the DOS header's pointer to the PE header, the
// PE header's optional header with its data directories, of which the fifth
// (index 4) is the security directory. Its entry holds the certificate
// table's file offset and size.
constexpr std::uint32_t pe_header_pointer = 0x3C;
constexpr std::uint32_t coff_header_size = 20;
constexpr std::uint32_t optional_header_size_field = 16;  // within the COFF header
constexpr std::uint16_t pe32_magic = 0x10B;
constexpr std::uint16_t pe32_plus_magic = 0x20B;
constexpr std::uint32_t pe32_directory_count_field = 92;
constexpr std::uint32_t pe32_plus_directory_count_field = 108;
constexpr std::uint32_t security_directory = 4;
constexpr std::uint32_t directory_entry_size = 8;

// Reads size bytes at offset; false when the file holds fewer.
bool read_at(HANDLE file, std::uint32_t offset, void* bytes, DWORD size) {
    LONG high = 0;
    if (SetFilePointer(file, static_cast<LONG>(offset), &high, FILE_BEGIN) ==
            INVALID_SET_FILE_POINTER &&
        GetLastError() != ERROR_SUCCESS) {
        return false;
    }
    DWORD delivered = 0;
    return ReadFile(file, bytes, size, &delivered, nullptr) != FALSE && delivered == size;
}

bool read_u16(HANDLE file, std::uint32_t offset, std::uint16_t& value) {
    std::array<unsigned char, 2> bytes{};
    if (!read_at(file, offset, bytes.data(), 2)) {
        return false;
    }
    value = static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
    return true;
}

bool read_u32(HANDLE file, std::uint32_t offset, std::uint32_t& value) {
    std::array<char, 4> bytes{};
    if (!read_at(file, offset, bytes.data(), 4)) {
        return false;
    }
    value = package_format::decode_length(std::string_view(bytes.data(), bytes.size()));
    return true;
}

// Where the PE header begins, when the file starts with a DOS header that
// points to one.
bool find_pe_header(HANDLE file, std::uint32_t& pe_header) {
    std::array<char, 2> dos_magic{};
    std::array<char, 4> pe_signature{};
    return read_at(file, 0, dos_magic.data(), 2) && dos_magic == std::array<char, 2>{'M', 'Z'} &&
           read_u32(file, pe_header_pointer, pe_header) &&
           read_at(file, pe_header, pe_signature.data(), 4) &&
           pe_signature == std::array<char, 4>{'P', 'E', '\0', '\0'};
}

// The file offset and size of the certificate table, when the image's
// header names one.
bool certificate_table(HANDLE file, std::uint32_t& offset, std::uint32_t& size) {
    std::uint32_t pe_header = 0;
    if (!find_pe_header(file, pe_header)) {
        return false;
    }
    const std::uint64_t coff = std::uint64_t{pe_header} + 4;
    const std::uint64_t optional = coff + coff_header_size;
    std::uint16_t optional_size = 0;
    std::uint16_t magic = 0;
    if (optional > package_format::max_file_size ||
        !read_u16(file, static_cast<std::uint32_t>(coff + optional_header_size_field),
                  optional_size) ||
        !read_u16(file, static_cast<std::uint32_t>(optional), magic) ||
        (magic != pe32_magic && magic != pe32_plus_magic)) {
        return false;
    }
    const std::uint32_t count_field =
        magic == pe32_magic ? pe32_directory_count_field : pe32_plus_directory_count_field;
    const std::uint32_t entry = count_field + 4 + security_directory * directory_entry_size;
    std::uint32_t directory_count = 0;
    return entry + directory_entry_size <= optional_size &&
           read_u32(file, static_cast<std::uint32_t>(optional + count_field), directory_count) &&
           directory_count > security_directory &&
           read_u32(file, static_cast<std::uint32_t>(optional + entry), offset) &&
           read_u32(file, static_cast<std::uint32_t>(optional + entry + 4), size);
}

}  // namespace

bool is_pe_image(HANDLE file) {
    std::uint32_t pe_header = 0;
    return find_pe_header(file, pe_header);
}

std::uint32_t signed_region_end(HANDLE file) {
    DWORD high = 0;
    const DWORD file_size = GetFileSize(file, &high);
    std::uint32_t offset = 0;
    std::uint32_t size = 0;
    const bool inside = certificate_table(file, offset, size) && offset != 0 && size != 0 &&
                        std::uint64_t{offset} + size <= file_size && high == 0;
    return inside ? offset : file_size;
}

bool is_signed_image(HANDLE file) {
    DWORD high = 0;
    const std::uint32_t region_end = signed_region_end(file);
    return region_end < GetFileSize(file, &high);
}

}  // namespace stubra
