// The warning about texts of a package that are not UTF-8.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace stubra {

// A value or file record's key and text (the value, or the file name).
struct record_texts {
    bool file = false;
    std::string key;
    std::string text;
};

// What to do about texts that are not UTF-8: give them so to the packer, or
// pack a package of an earlier packer, which stored them in a code page, again.
enum class utf8_remedy { give_utf8, pack_again };

// A warning that names the keys, values and file names of the records, in
// their order, whose bytes are not valid UTF-8, which the stub reads them as;
// nothing when all are.
std::optional<std::string> utf8_warning(const std::vector<record_texts>& records,
                                        utf8_remedy remedy);

}  // namespace stubra
