#include "tools/pack/utf8_warning.hpp"

#include "package/utf8_text.hpp"
#include "tools/pack/quoted_text.hpp"

namespace stubra {

namespace {

// The records' texts that are not UTF-8, each as the warning names it.
std::vector<std::string> not_utf8(const std::vector<record_texts>& records) {
    std::vector<std::string> named;
    for (const record_texts& record : records) {
        if (!is_utf8(record.key)) {
            named.push_back("the key " + quoted(record.key));
        }
        if (!is_utf8(record.text)) {
            named.push_back(record.file ? "the file name " + quoted(record.text)
                                        : "the value of " + quoted(record.key));
        }
    }
    return named;
}

}  // namespace

std::optional<std::string> utf8_warning(const std::vector<record_texts>& records,
                                        utf8_remedy remedy) {
    const std::vector<std::string> named = not_utf8(records);
    if (named.empty()) {
        return std::nullopt;
    }
    std::string warning = "not valid UTF-8: ";
    for (std::size_t i = 0; i < named.size(); ++i) {
        warning += (i == 0 ? "" : ", ") + named[i];
    }
    warning +=
        ". The stub reads the package's texts as UTF-8, and on Windows 10 version 1903 and later "
        "the installer's command line and the names of its files then hold U+FFFD, the "
        "replacement character, where the bytes are not UTF-8. ";
    return warning + (remedy == utf8_remedy::give_utf8
                          ? "Give these texts in UTF-8."
                          : "Pack the package again with these texts in UTF-8.");
}

}  // namespace stubra
