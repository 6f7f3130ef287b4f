#include "tests/fuzz/fuzz_support.hpp"

#include <cstdio>
#include <cstdlib>

namespace fuzz {

void fail(const std::string& what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what.c_str());
    std::fflush(stderr);
    std::abort();
}

std::string bytes_of(const std::uint8_t* data, std::size_t size) {
    // An empty input has no bytes to point at.
    return size == 0 ? std::string() : std::string(reinterpret_cast<const char*>(data), size);
}

std::vector<std::string> texts_of(const std::uint8_t* data, std::size_t size) {
    const std::string bytes = bytes_of(data, size);
    std::vector<std::string> texts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t zero = bytes.find('\0', start);
        texts.push_back(bytes.substr(start, zero - start));
        if (zero == std::string::npos) {
            return texts;
        }
        start = zero + 1;
    }
}

const std::string& text_at(const std::vector<std::string>& texts, std::size_t index) {
    static const std::string none;
    return index < texts.size() ? texts[index] : none;
}

}  // namespace fuzz
