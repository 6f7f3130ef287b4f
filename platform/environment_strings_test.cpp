// What the system and its test programs rely on of the environment's values
// in wide text, ExpandEnvironmentStringsW and GetEnvironmentVariableW, of
// SetEnvironmentVariableW, and of the narrow reads and writes that the tests
// make, written against the door alone.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/test_environment.hpp"
#include "platform/test_scratch_folder.hpp"
#include "platform/win32.hpp"

namespace {

using test_support::scoped_environment;
using test_support::scoped_wide_environment;
using test_support::unicode_name;
using test_support::utf8;

struct expansion {
    DWORD result = 0;
    std::wstring text;
};

expansion expand(const std::wstring& source) {
    std::vector<WCHAR> buffer(32768);
    expansion expanded;
    expanded.result =
        ExpandEnvironmentStringsW(source.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
    if (expanded.result != 0) {
        expanded.text.assign(buffer.data(), expanded.result - 1);
    }
    return expanded;
}

std::string narrow(const std::wstring& text) {
    return std::string(text.begin(), text.end());
}

TEST(expand_environment_strings, puts_values_in_place_of_the_references) {
    const scoped_environment product("STUBRA_EXPAND_PRODUCT", "Plenta");
    const scoped_environment empty("STUBRA_EXPAND_EMPTY", "");
    struct row {
        const wchar_t* source;
        const wchar_t* expanded;
    };
    const row rows[] = {
        {L"%STUBRA_EXPAND_PRODUCT%\\Misc", L"Plenta\\Misc"},
        {L"a%stubra_expand_product%b", L"aPlentab"},
        {L"%STUBRA_EXPAND_PRODUCT%%STUBRA_EXPAND_PRODUCT%", L"PlentaPlenta"},
        {L"[%STUBRA_EXPAND_EMPTY%]", L"[]"},
        {L"%STUBRA_EXPAND_UNSET%", L"%STUBRA_EXPAND_UNSET%"},
        {L"%STUBRA_EXPAND_UNSET%STUBRA_EXPAND_PRODUCT%",
         L"%STUBRA_EXPAND_UNSET%STUBRA_EXPAND_PRODUCT%"},
        {L"%STUBRA_EXPAND_UNSET%%STUBRA_EXPAND_PRODUCT%", L"%STUBRA_EXPAND_UNSET%Plenta"},
        {L"100%", L"100%"},
        {L"%%", L"%%"},
        {L"no references", L"no references"},
        {L"", L""},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(narrow(r.source));
        const expansion expanded = expand(r.source);
        EXPECT_EQ(narrow(expanded.text), narrow(r.expanded));
        EXPECT_EQ(expanded.result, expanded.text.size() + 1);
    }
}

TEST(expand_environment_strings, tells_the_size_it_needs_when_the_buffer_is_short) {
    const scoped_environment product("STUBRA_EXPAND_PRODUCT", "Plenta");
    const std::wstring source = L"%STUBRA_EXPAND_PRODUCT%\\Misc";
    EXPECT_EQ(ExpandEnvironmentStringsW(source.c_str(), nullptr, 0), 12u);
    WCHAR buffer[4] = {};
    EXPECT_EQ(ExpandEnvironmentStringsW(source.c_str(), buffer, 4), 12u);
}

// The value, or nothing with the last error when the call gives none.
struct variable_read {
    DWORD result = 0;
    std::wstring value;
    DWORD error = ERROR_SUCCESS;
};

variable_read read_variable(const std::wstring& name) {
    variable_read read;
    WCHAR buffer[256];
    SetLastError(ERROR_INVALID_FUNCTION);
    read.result = GetEnvironmentVariableW(name.c_str(), buffer, 256);
    read.error = GetLastError();
    if (read.result > 0 && read.result < 256) {
        read.value.assign(buffer, read.result);
    }
    return read;
}

TEST(environment_variable_wide, keeps_names_and_values_that_the_ansi_code_page_cannot_spell) {
    const std::wstring name = L"STUBRA_ENVIRONMENT_\x0417\x4E0B\xD83D\xDE00";
    const scoped_wide_environment variable(name, unicode_name.c_str());
    const variable_read read = read_variable(name);
    EXPECT_EQ(read.result, unicode_name.size());
    EXPECT_EQ(utf8(read.value), utf8(unicode_name));
    EXPECT_EQ(utf8(expand(L"[%" + name + L"%]").text), "[" + utf8(unicode_name) + "]");
}

TEST(environment_variable_wide, finds_the_name_in_any_case_whichever_call_set_it) {
    const scoped_environment narrow("STUBRA_ENVIRONMENT_NARROW", "Plenta");
    const scoped_wide_environment wide(L"STUBRA_ENVIRONMENT_WIDE", L"Kelvane");
    EXPECT_EQ(utf8(read_variable(L"stubra_environment_narrow").value), "Plenta");
    EXPECT_EQ(utf8(read_variable(L"Stubra_Environment_Wide").value), "Kelvane");
}

TEST(environment_variable_wide, tells_the_size_it_needs_when_the_buffer_is_short) {
    const scoped_wide_environment product(L"STUBRA_ENVIRONMENT_PRODUCT", L"Plenta");
    EXPECT_EQ(GetEnvironmentVariableW(L"STUBRA_ENVIRONMENT_PRODUCT", nullptr, 0), 7u);
    WCHAR small[6] = {};
    EXPECT_EQ(GetEnvironmentVariableW(L"STUBRA_ENVIRONMENT_PRODUCT", small, 6), 7u);
    WCHAR exact[7] = {};
    EXPECT_EQ(GetEnvironmentVariableW(L"STUBRA_ENVIRONMENT_PRODUCT", exact, 7), 6u);
    EXPECT_EQ(std::wstring(exact), L"Plenta");
}

// An empty value has the length 0 and needs room for its terminator.
TEST(environment_variable_wide, is_not_found_when_unset_or_removed_and_empty_when_set_empty) {
    const std::wstring name = L"STUBRA_ENVIRONMENT_" + unicode_name;
    const variable_read unset = read_variable(name);
    EXPECT_EQ(unset.result, 0u);
    EXPECT_EQ(unset.error, ERROR_ENVVAR_NOT_FOUND);
    {
        const scoped_wide_environment empty(name, L"");
        EXPECT_EQ(read_variable(name).result, 0u);
        EXPECT_EQ(GetEnvironmentVariableW(name.c_str(), nullptr, 0), 1u);
    }
    const variable_read removed = read_variable(name);
    EXPECT_EQ(removed.result, 0u);
    EXPECT_EQ(removed.error, ERROR_ENVVAR_NOT_FOUND);
}

TEST(environment_variable_narrow, gives_the_value_or_the_size_it_needs) {
    const scoped_environment product("STUBRA_ENVIRONMENT_NARROW", "Plenta");
    EXPECT_EQ(GetEnvironmentVariableA("STUBRA_ENVIRONMENT_NARROW", nullptr, 0), 7u);
    char small[6] = {};
    EXPECT_EQ(GetEnvironmentVariableA("STUBRA_ENVIRONMENT_NARROW", small, 6), 7u);
    char exact[7] = {};
    EXPECT_EQ(GetEnvironmentVariableA("stubra_environment_narrow", exact, 7), 6u);
    EXPECT_EQ(std::string(exact), "Plenta");
}

TEST(environment_variable_narrow, is_not_found_when_unset) {
    char value[8] = {};
    EXPECT_EQ(GetEnvironmentVariableA("STUBRA_ENVIRONMENT_NEVER_SET", value, 8), 0u);
    EXPECT_EQ(GetLastError(), ERROR_ENVVAR_NOT_FOUND);
}

// What a test changes in the environment is as it was once the test is done:
// a variable that was set has its value again, one that was not is gone.
TEST(scoped_environment, gives_back_the_value_before_or_the_absence) {
    const std::wstring name = L"STUBRA_ENVIRONMENT_SCOPED_" + unicode_name;
    {
        const scoped_environment narrow("STUBRA_ENVIRONMENT_SCOPED", "before");
        {
            const scoped_environment removed("STUBRA_ENVIRONMENT_SCOPED", nullptr);
            EXPECT_EQ(read_variable(L"STUBRA_ENVIRONMENT_SCOPED").error, ERROR_ENVVAR_NOT_FOUND);
        }
        EXPECT_EQ(utf8(read_variable(L"STUBRA_ENVIRONMENT_SCOPED").value), "before");
        {
            const scoped_wide_environment wide(name, L"during");
            EXPECT_EQ(utf8(read_variable(name).value), "during");
        }
    }
    EXPECT_EQ(read_variable(L"STUBRA_ENVIRONMENT_SCOPED").error, ERROR_ENVVAR_NOT_FOUND);
    EXPECT_EQ(read_variable(name).error, ERROR_ENVVAR_NOT_FOUND);
}

}  // namespace
