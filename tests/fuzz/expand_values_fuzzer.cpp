// The %name% expansion against any text and any values, references to
// themselves and to each other included. An input is texts separated by zero
// bytes (fuzz::texts_of): the text to expand, then each value's name and its
// text in turn; a name without a text names the empty value, and of two
// values with one name the first counts, as in the package.
//
// Checks, each failing by abort:
// - it ends: a value that refers to itself, or re-forms a reference to
//   itself, would recur or grow without end (the fuzzer's -timeout catches
//   one that takes too long);
// - it throws nothing;
// - the result is no longer than the text or the bound of an expansion,
//   whichever is longer;
// - a text without '%' comes back unchanged;
// - the values are left as they were.
// AddressSanitizer and the library's assertions (-D_GLIBCXX_ASSERTIONS in
// the preset fuzz) catch a read outside the texts.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "package/expand_values.hpp"
#include "package/value_map.hpp"
#include "tests/fuzz/fuzz_support.hpp"
#include "tools/pack/quoted_text.hpp"

namespace {

using stubra::quoted;

using value_list = std::vector<std::pair<std::string, std::string>>;

stubra::value_map values_of(const std::vector<std::string>& texts) {
    stubra::value_map values;
    for (std::size_t name = 1; name < texts.size(); name += 2) {
        values.insert_if_absent(texts[name], fuzz::text_at(texts, name + 1));
    }
    return values;
}

value_list contents(const stubra::value_map& values) {
    return value_list(values.begin(), values.end());
}

void check_expansion(const std::string& text, const stubra::value_map& values) {
    const value_list before = contents(values);
    const std::string expanded = stubra::expand_values(text, values);
    if (expanded.size() > std::max(text.size(), stubra::max_expanded_size)) {
        fuzz::fail("the expansion of " + quoted(text) + " gave " + std::to_string(expanded.size()) +
                   " bytes");
    }
    if (text.find('%') == std::string::npos && expanded != text) {
        fuzz::fail("the text " + quoted(text) + " without references became " + quoted(expanded));
    }
    if (contents(values) != before) {
        fuzz::fail("the expansion of " + quoted(text) + " changed the values");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string> texts = fuzz::texts_of(data, size);
    try {
        check_expansion(texts.front(), values_of(texts));
    } catch (const std::exception& error) {
        fuzz::fail(std::string("the expansion threw: ") + error.what());
    }
    return 0;
}
