// The records of a packed file as the stub's walk reads them, for the
// packer's list and explain.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "package/package_walk.hpp"

namespace stubra {

struct package_record {
    enum class kind { marker, value, file, other, stub };
    kind type = kind::marker;
    std::string key;  // value, file and other records
    // value: the value; file: the file name; other: the tag, empty when it is
    // longer than a block and was only verified
    std::string text;
    // value: the value's bytes; file: the content's; other: the tag's; stub:
    // its chunk's
    std::uint64_t size = 0;
};

struct package_reading {
    // In the order the stub reads them, from the end of the file; every one
    // verified against its digest.
    std::vector<package_record> records;
    walk_result walk;
    // Why the stub refuses the package; empty when it accepts it. A file
    // record whose name the stub could not extract ends the walk, as it ends
    // the stub's extraction, and is the last record.
    std::string refusal;
    // The warning about the records' keys, values and file names that are not
    // UTF-8: a package of an earlier packer, to be packed again.
    std::optional<std::string> utf8_warning;
};

// Reads the package of the file at path as the stub's walk does, and writes
// nothing. Throws pack_error when the file cannot be opened.
package_reading read_package(const std::string& path);

}  // namespace stubra
