// What the fuzz targets share: the failed check, which keeps the input, and
// the texts an input stands for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fuzz {

// Reports what failed and ends the process with abort(), which the fuzzer
// reports as a crash, keeping the input that caused it.
[[noreturn]] void fail(const std::string& what);

// The input's bytes.
std::string bytes_of(const std::uint8_t* data, std::size_t size);

// The texts of an input that stands for several: its bytes split at each zero
// byte, so that "a\0\0b" gives "a", "" and "b", and no bytes give one empty
// text. No text holds a zero byte, as no command line or registry text does.
std::vector<std::string> texts_of(const std::uint8_t* data, std::size_t size);

// The text at index, or the empty text when the input has fewer.
const std::string& text_at(const std::vector<std::string>& texts, std::size_t index);

}  // namespace fuzz
