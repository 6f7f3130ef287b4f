// Conversions through CP_ACP under the ANSI code pages a machine may have: the
// POSIX layer lets a test choose the one that Windows takes from the program's
// manifest (UTF-8) or from the system's language (a Western 1252).
#include <gtest/gtest.h>

#include <string>

#include "platform/posix/test_environment.hpp"
#include "platform/win32.hpp"
#include "varnel/exception_w.hpp"
#include "varnel/unicode/unicode.hpp"

namespace {

using test_support::scoped_ansi_code_page;
using varnel::unicode::to_narrow;
using varnel::unicode::to_wide;

// The what text of the exception f throws, or what f gave.
template <typename F>
std::string outcome(F f) {
    try {
        return f();
    } catch (const std::exception& e) {
        return e.what();
    }
}

// Cyrillic, Greek and CJK text; U+1F600 as its surrogate pair.
const std::wstring mixed = L"\x0416 \x03A9 \x4E2D \xD83D\xDE00";
const std::string mixed_utf8 = "\xD0\x96 \xCE\xA9 \xE4\xB8\xAD \xF0\x9F\x98\x80";

TEST(ansi_code_page_conversions, under_utf_8_never_find_a_character_unmappable) {
    const scoped_ansi_code_page utf8(CP_UTF8);
    struct row {
        const char* name;
        std::string (*convert)();
        std::string expected;
    };
    const row rows[] = {
        {"strict narrowing", [] { return to_narrow(mixed, CP_ACP, true); }, mixed_utf8},
        {"narrowing", [] { return to_narrow(mixed, CP_ACP, false); }, mixed_utf8},
        {"widening, back again",
         [] { return to_narrow(to_wide(mixed_utf8, CP_ACP), CP_UTF8, true); }, mixed_utf8},
        {"widening invalid bytes",
         [] { return to_narrow(to_wide("a\xFF", CP_ACP), CP_UTF8, true); }, "a\xEF\xBF\xBD"},
        {"a wide exception's narrow copies",
         [] { return std::string(varnel::exception_w(mixed, L"wide").what()); },
         "wide[" + mixed_utf8 + "]"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(outcome(r.convert), r.expected);
    }
}

TEST(ansi_code_page_conversions, under_1252_detect_what_it_cannot_spell) {
    const scoped_ansi_code_page western(1252);
    struct row {
        const char* name;
        std::string (*convert)();
        std::string expected;
    };
    const row rows[] = {
        {"strict narrowing", [] { return to_narrow(mixed, CP_ACP, true); },
         "unicode.unmappable_character[]"},
        {"narrowing", [] { return to_narrow(L"caf\x00E9 \x4E2D", CP_ACP, false); }, "caf\xE9 ?"},
        {"widening", [] { return to_narrow(to_wide("caf\xE9", CP_ACP), CP_UTF8, true); },
         "caf\xC3\xA9"},
        {"a wide exception's narrow copies",
         [] { return std::string(varnel::exception_w(L"\x4E2D", L"wide").what()); }, "wide[?]"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(outcome(r.convert), r.expected);
    }
}

}  // namespace
