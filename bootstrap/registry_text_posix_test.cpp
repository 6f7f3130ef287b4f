// The language a product recorded, read under the ANSI code pages a machine
// may have: UTF-8, which the stub's manifest sets, and a Western 1252, where
// the system ignores the manifest.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "bootstrap/registry_text.hpp"
#include "platform/posix/test_environment.hpp"
#include "platform/test_scratch_key.hpp"
#include "platform/win32.hpp"
#include "varnel/unicode/unicode.hpp"

namespace stubra {

namespace {

std::string read_or_what(const std::wstring& key_path, const std::wstring& value_name) {
    try {
        return current_user_text(key_path, value_name).value_or("nothing");
    } catch (const std::exception& e) {
        return e.what();
    }
}

TEST(current_user_text_posix, reads_a_language_under_every_ansi_code_page) {
    scratch_key scratch;
    scratch.create(L"Misc");
    scratch.set(L"Misc", L"Lang", REG_SZ, utf16_bytes(L"DE"));
    scratch.set(L"Misc", L"Far", REG_SZ, utf16_bytes(L"\x65E5\x672C"));
    const std::wstring misc = scratch.path() + L"\\Misc";
    struct row {
        const char* name;
        unsigned code_page;
        const wchar_t* value_name;
        std::string expected;
    };
    const row rows[] = {
        {"a code under UTF-8", CP_UTF8, L"Lang", "DE"},
        {"a code under 1252", 1252, L"Lang", "DE"},
        {"CJK text under UTF-8", CP_UTF8, L"Far", "\xE6\x97\xA5\xE6\x9C\xAC"},
        {"CJK text under 1252", 1252, L"Far", "unicode.unmappable_character[]"},
        {"a missing value named in CJK under UTF-8", CP_UTF8, L"\x65E5", "nothing"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const test_support::scoped_ansi_code_page ansi(r.code_page);
        EXPECT_EQ(read_or_what(misc, r.value_name), r.expected);
    }
}

}  // namespace

}  // namespace stubra
