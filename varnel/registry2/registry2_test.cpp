// Registry access through the platform door: natively against our registry,
// under Wine against Wine's own.
#include <gtest/gtest.h>

#include <string>
#include <type_traits>

#include "platform/test_environment.hpp"
#include "platform/test_scratch_key.hpp"
#include "platform/win32.hpp"
#include "varnel/registry2/exceptions.hpp"
#include "varnel/registry2/key.hpp"
#include "varnel/registry2/values.hpp"
#include "varnel/unicode/unicode.hpp"

namespace {

using test_support::scoped_environment;
using varnel::registry2::key;
using varnel::registry2::read_string;
using varnel::registry2::read_string_ansi;

// UTF-16 units as numbers, so that a failure shows them.
std::vector<unsigned> units(const std::wstring& text) {
    return std::vector<unsigned>(text.begin(), text.end());
}

// What the caller sees of a read: the text, or the what text of the exception.
template <typename Read>
std::string what_of(Read read) {
    try {
        read();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "(nothing thrown)";
}

TEST(registry2_exceptions, each_names_itself_below_registry2) {
    struct row {
        const char* name;
        const varnel::registry2::generic& thrown;
        const char* what;
    };
    const varnel::registry2::generic generic("abc");
    const varnel::registry2::key_error key_error("abc");
    const varnel::registry2::value_error value_error("abc");
    const varnel::registry2::type_mismatch type_mismatch("abc");
    const varnel::registry2::size_mismatch size_mismatch("abc");
    const row rows[] = {
        {"generic", generic, "registry2[abc]"},
        {"key_error", key_error, "registry2.key_error[abc]"},
        {"value_error", value_error, "registry2.value_error[abc]"},
        {"type_mismatch", type_mismatch, "registry2.type_mismatch[abc]"},
        {"size_mismatch", size_mismatch, "registry2.size_mismatch[abc]"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_STREQ(r.thrown.what(), r.what);
    }
    static_assert(
        !std::is_base_of_v<varnel::registry2::value_error, varnel::registry2::type_mismatch>);
    static_assert(
        !std::is_base_of_v<varnel::registry2::value_error, varnel::registry2::size_mismatch>);
}

TEST(read_string, gives_the_text_without_one_terminating_zero_unit) {
    const scoped_environment product("STUBRA_REGISTRY_PRODUCT", "Plenta");
    struct row {
        const char* name;
        DWORD type;
        std::string bytes;
        std::wstring text;
    };
    const row rows[] = {
        {"with its terminator", REG_SZ, utf16_bytes(L"DE"), L"DE"},
        {"without a terminator", REG_SZ, utf16_bytes(L"DE", 0), L"DE"},
        {"with two terminators", REG_SZ, utf16_bytes(L"DE", 2), std::wstring(L"DE\0", 3)},
        {"of no bytes", REG_SZ, "", L""},
        {"of the terminator alone", REG_SZ, utf16_bytes(L""), L""},
        {"of an odd byte count", REG_SZ, std::string("D\0E", 3), L"D"},
        {"expandable", REG_EXPAND_SZ, utf16_bytes(L"[%STUBRA_REGISTRY_PRODUCT%]"), L"[Plenta]"},
        {"expandable, naming no variable", REG_EXPAND_SZ, utf16_bytes(L"%STUBRA_REGISTRY_UNSET%"),
         L"%STUBRA_REGISTRY_UNSET%"},
        {"with a reference, not expandable", REG_SZ, utf16_bytes(L"[%STUBRA_REGISTRY_PRODUCT%]"),
         L"[%STUBRA_REGISTRY_PRODUCT%]"},
        {"beyond ASCII", REG_SZ, utf16_bytes(L"\x00E9t\x00E9 \x65E5"), L"\x00E9t\x00E9 \x65E5"},
    };
    scratch_key scratch;
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        scratch.set(L"", L"Lang", r.type, r.bytes);
        const key root(HKEY_CURRENT_USER);
        const key misc(root, scratch.path());
        EXPECT_EQ(units(read_string(misc, L"Lang")), units(r.text));
    }
}

TEST(read_string, refuses_what_is_not_text_and_what_is_not_there) {
    scratch_key scratch;
    scratch.set(L"", L"Number", REG_DWORD, std::string("\x07\0\0\0", 4));
    scratch.set(L"", L"Bytes", REG_BINARY, "\x01\x02");
    scratch.set(L"", L"List", REG_MULTI_SZ, utf16_bytes(L"a") + utf16_bytes(L"b", 2));
    const key root(HKEY_CURRENT_USER);
    const key misc(root, scratch.path());
    struct row {
        const char* value;
        std::string what;
    };
    const row rows[] = {
        {"Number", "registry2.type_mismatch[Type mismatch: value \"Number\" expected 1 found 4]"},
        {"Bytes", "registry2.type_mismatch[Type mismatch: value \"Bytes\" expected 1 found 3]"},
        {"List", "registry2.type_mismatch[Type mismatch: value \"List\" expected 1 found 7]"},
        {"Lang", "registry2.value_error[Not found: value \"Lang\"]"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.value);
        const std::wstring name(r.value, r.value + std::char_traits<char>::length(r.value));
        EXPECT_EQ(what_of([&] { read_string(misc, name); }), r.what);
    }
}

TEST(read_string, refuses_an_expansion_that_does_not_fit_its_room) {
    const scoped_environment long_text("STUBRA_REGISTRY_LONG", std::string(20000, 'x').c_str());
    scratch_key scratch;
    scratch.set(L"", L"Path", REG_EXPAND_SZ,
                utf16_bytes(L"%STUBRA_REGISTRY_LONG%%STUBRA_REGISTRY_LONG%"));
    const key root(HKEY_CURRENT_USER);
    const key misc(root, scratch.path());
    EXPECT_THROW(read_string(misc, L"Path"), varnel::registry2::value_error);
}

// CJK text, which the ANSI code page of a Western system cannot spell, and
// UTF-8, the one the stub's manifest asks for, can.
bool ansi_code_page_spells_cjk() {
    return GetACP() == CP_UTF8;
}

TEST(read_string, names_a_missing_value_that_the_ansi_code_page_cannot_spell_as_unmappable) {
    const scratch_key scratch;
    const key root(HKEY_CURRENT_USER);
    const key misc(root, scratch.path());
    if (ansi_code_page_spells_cjk()) {
        EXPECT_THROW(read_string(misc, L"Lang \x65E5\x672C"), varnel::registry2::value_error);
    } else {
        EXPECT_THROW(read_string(misc, L"Lang \x65E5\x672C"),
                     varnel::unicode::unmappable_character);
    }
}

TEST(read_string_ansi, gives_the_text_in_the_ansi_code_page) {
    scratch_key scratch;
    scratch.set(L"", L"Lang", REG_SZ, utf16_bytes(L"DE"));
    scratch.set(L"", L"Far", REG_SZ, utf16_bytes(L"\x65E5\x672C"));
    const key root(HKEY_CURRENT_USER);
    const key misc(root, scratch.path());
    EXPECT_EQ(read_string_ansi(misc, L"Lang"), "DE");
    if (ansi_code_page_spells_cjk()) {
        EXPECT_EQ(read_string_ansi(misc, L"Far"), "\xE6\x97\xA5\xE6\x9C\xAC");
    } else {
        EXPECT_THROW(read_string_ansi(misc, L"Far"), varnel::unicode::unmappable_character);
    }
}

TEST(registry2_key, opens_a_sub_key_under_the_current_user_root) {
    scratch_key scratch;
    scratch.create(L"Plenta\\Misc");
    scratch.set(L"Plenta\\Misc", L"Lang", REG_SZ, utf16_bytes(L"IT"));
    const key root(HKEY_CURRENT_USER);
    const key misc(root, scratch.path() + L"\\Plenta\\Misc");
    EXPECT_EQ(read_string_ansi(misc, L"Lang"), "IT");
}

TEST(registry2_key, that_is_not_there_throws_with_its_path_and_the_code) {
    const scratch_key scratch;
    const key root(HKEY_CURRENT_USER);
    const std::wstring path = scratch.path() + L"\\Missing";
    EXPECT_EQ(what_of([&] { key missing(root, path); }),
              "registry2.key_error[RegOpenKeyEx() failed: key \"" +
                  std::string(path.begin(), path.end()) + "\" (2)]");
}

TEST(registry2_key, of_a_root_that_is_not_one_throws_with_its_number_and_the_code) {
    const HKEY not_a_root = reinterpret_cast<HKEY>(static_cast<LONG_PTR>(LONG{-2147483495}));
    EXPECT_EQ(what_of([&] { key root(not_a_root); }),
              "registry2.key_error[RegOpenKeyEx() failed: handle -2147483495 (6)]");
}

}  // namespace
