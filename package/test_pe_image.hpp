// The headers of PE images for tests of what reads them: whether a file is
// an executable, and where its code signature begins.
#pragma once

#include <cstdint>
#include <string>

#include "package/package_format.hpp"

namespace test_support {

inline constexpr std::uint16_t pe32 = 0x10B;
inline constexpr std::uint16_t pe32_plus = 0x20B;

inline void put_u32(std::string& image, std::size_t at, std::uint32_t value) {
    image.replace(at, 4, stubra::package_format::encode_length(value));
}

inline void put_u16(std::string& image, std::size_t at, std::uint16_t value) {
    image[at] = static_cast<char>(value & 0xFF);
    image[at + 1] = static_cast<char>(value >> 8);
}

// The headers of a PE image, 512 bytes, as far as a signature's certificate
// table is concerned: the DOS header's pointer, the PE signature, the COFF
// header's optional header size and the optional header's directories, the
// security directory naming the table given.
struct pe_headers {
    std::uint16_t magic = pe32;
    std::uint32_t table_offset = 0;
    std::uint32_t table_size = 0;
    std::uint32_t directory_count = 16;
    bool short_optional_header = false;

    std::string image() const {
        std::string image(512, '\0');
        image.replace(0, 2, "MZ");
        constexpr std::size_t pe_header = 0x40;
        put_u32(image, 0x3C, pe_header);
        image.replace(pe_header, 4, std::string("PE\0\0", 4));
        const std::size_t coff = pe_header + 4;
        const std::size_t optional = coff + 20;
        const std::size_t directories = optional + (magic == pe32_plus ? 112 : 96);
        const std::size_t full_size = directories - optional + 16 * 8;
        put_u16(image, coff + 16,
                static_cast<std::uint16_t>(short_optional_header ? full_size - 128 : full_size));
        put_u16(image, optional, magic);
        put_u32(image, directories - 4, directory_count);
        put_u32(image, directories + 4 * 8, table_offset);
        put_u32(image, directories + 4 * 8 + 4, table_size);
        return image;
    }
};

}  // namespace test_support
