// The language option against any installer parameters, with registry
// answers the input gives. An input is texts separated by zero bytes
// (fuzz::texts_of): the parameters, then one answer for each registry lookup
// in turn. An answer that begins with '=' is a language code, the rest of it;
// one that begins with '!' fails the lookup with an exception; any other, and
// every lookup past the answers, finds nothing.
//
// Checks, each failing by abort:
// - each brand name cut out lies in the parameters behind its field, and
//   each brand a lookup asks for is one of them: nothing is read past the
//   text;
// - every lookup asks for the value "Lang", at most four of them;
// - parameters that hold "/L" come back unchanged; others get at most one
//   option in front, "/L", the LCID of the first code a lookup gave, and a
//   space, and none when no lookup gave a code.
// AddressSanitizer and the library's assertions (-D_GLIBCXX_ASSERTIONS in
// the preset fuzz) catch a read outside the texts.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "package/language_option.hpp"
#include "platform/win32.hpp"
#include "tests/fuzz/fuzz_support.hpp"
#include "tools/pack/quoted_text.hpp"
#include "varnel/unicode/unicode.hpp"

namespace {

using stubra::quoted;

const std::wstring own_brand_key = L"SOFTWARE\\Kelvane\\Plenta\\Misc";
const std::wstring own_brand_second_key = L"SOFTWARE\\Kelvane\\Orvanta\\Misc";
const std::wstring brand_key_front = L"SOFTWARE\\";
const std::wstring brand_key_back = L"\\Plenta\\Misc";
constexpr std::size_t most_lookups = 4;

std::string narrow(const std::wstring& text) {
    return varnel::unicode::to_narrow(text, CP_ACP, false);
}

// Whether the brand of a key is one cut out of the parameters (which
// check_cut finds in the text), as the ANSI code page reads it.
bool is_a_cut_brand(const std::string& parameters, const std::wstring& brand) {
    for (const std::string field : {"OLD_BRAND_NAME=", "USER_BRAND_NAME="}) {
        const std::optional<std::string> cut = stubra::cut_brand_name(parameters, field);
        try {
            if (cut && varnel::unicode::to_wide(*cut, CP_ACP) == brand) {
                return true;
            }
        } catch (const varnel::unicode::generic&) {
            // A brand the code page cannot read names no key: the other
            // field's may.
        }
    }
    return false;
}

void check_cut(const std::string& parameters, const std::string& field) {
    const std::optional<std::string> brand = stubra::cut_brand_name(parameters, field);
    const std::size_t found = parameters.find(field);
    if (brand && (brand->empty() || found == std::string::npos ||
                  parameters.find(*brand, found + field.size()) == std::string::npos)) {
        fuzz::fail("the brand " + quoted(*brand) + " cut after " + field + " in " +
                   quoted(parameters) + " is not in the text behind the field");
    }
}

// Answers each lookup from the input's answers in turn, and keeps what it
// was asked and the codes it gave.
class registry_answers {
  public:
    registry_answers(const std::string& parameters, const std::vector<std::string>& answers)
        : parameters_(parameters), answers_(answers) {}

    std::optional<std::string> look_up(const std::wstring& key, const std::wstring& value) {
        check_question(key, value);
        const std::string& answer = fuzz::text_at(answers_, ++lookups_);
        if (answer.empty() || (answer[0] != '=' && answer[0] != '!')) {
            return std::nullopt;
        }
        if (answer[0] == '!') {
            throw std::runtime_error("the registry failed");
        }
        const std::string code = answer.substr(1);
        if (!code.empty() && !first_code_) {
            first_code_ = code;
        }
        return code;
    }

    // The first language code a lookup gave.
    const std::optional<std::string>& first_code() const { return first_code_; }

  private:
    void check_question(const std::wstring& key, const std::wstring& value) const {
        if (value != L"Lang" || lookups_ == most_lookups) {
            fuzz::fail("lookup " + std::to_string(lookups_ + 1) + " of " + quoted(narrow(value)) +
                       " in " + quoted(parameters_));
        }
        if (key == own_brand_key || key == own_brand_second_key) {
            return;
        }
        const bool brand_key = key.size() > brand_key_front.size() + brand_key_back.size() &&
                               key.compare(0, brand_key_front.size(), brand_key_front) == 0 &&
                               key.compare(key.size() - brand_key_back.size(),
                                           brand_key_back.size(), brand_key_back) == 0;
        const std::wstring brand =
            brand_key ? key.substr(brand_key_front.size(),
                                   key.size() - brand_key_front.size() - brand_key_back.size())
                      : std::wstring();
        if (!brand_key || !is_a_cut_brand(parameters_, brand)) {
            fuzz::fail("a lookup under " + quoted(narrow(key)) + " for the parameters " +
                       quoted(parameters_));
        }
    }

    const std::string& parameters_;
    // The input's texts; the answers begin at index 1.
    const std::vector<std::string>& answers_;
    std::size_t lookups_ = 0;
    std::optional<std::string> first_code_;
};

void check_option(const std::string& parameters, const std::optional<std::string>& first_code,
                  const std::string& result) {
    const bool adds = first_code && parameters.find("/L") == std::string::npos;
    const std::string expected =
        adds ? "/L" + stubra::lcid_for_language(*first_code) + " " + parameters : parameters;
    if (result != expected) {
        fuzz::fail("the language option made " + quoted(parameters) + " into " + quoted(result) +
                   ", not " + quoted(expected));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string> texts = fuzz::texts_of(data, size);
    const std::string& parameters = texts.front();
    check_cut(parameters, "OLD_BRAND_NAME=");
    check_cut(parameters, "USER_BRAND_NAME=");
    registry_answers registry(parameters, texts);
    const std::string result = stubra::add_language_option(
        parameters, [&registry](const std::wstring& key, const std::wstring& value) {
            return registry.look_up(key, value);
        });
    check_option(parameters, registry.first_code(), result);
    return 0;
}
