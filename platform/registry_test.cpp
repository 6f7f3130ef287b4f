// What the system relies on of the registry calls, and what the tests seed
// through them, written against the door alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/scoped_handle.hpp"
#include "platform/test_scratch_key.hpp"
#include "platform/win32.hpp"

namespace {

struct queried_value {
    LSTATUS status = ERROR_SUCCESS;
    DWORD type = REG_NONE;
    std::string bytes;
};

// A size query, then a data query into a buffer of exactly that size.
queried_value query(HKEY key, const std::wstring& name) {
    queried_value value;
    DWORD size = 0;
    value.status = RegQueryValueExW(key, name.c_str(), nullptr, &value.type, nullptr, &size);
    if (value.status != ERROR_SUCCESS) {
        return value;
    }
    std::vector<BYTE> buffer(size);
    DWORD filled = size;
    value.status = RegQueryValueExW(key, name.c_str(), nullptr, nullptr, buffer.data(), &filled);
    EXPECT_EQ(filled, size);
    value.bytes.assign(buffer.begin(), buffer.end());
    return value;
}

LSTATUS open_key(HKEY parent, const std::wstring& path, REGSAM access,
                 platform::registry_key& opened) {
    return RegOpenKeyExW(parent, path.c_str(), 0, access, opened.receive());
}

LSTATUS set_value(HKEY key, const std::wstring& name, DWORD type, const std::string& bytes) {
    const std::string given = behind_a_unit_that_is_not_zero(bytes);
    return RegSetValueExW(key, name.c_str(), 0, type, reinterpret_cast<const BYTE*>(given.data()),
                          static_cast<DWORD>(bytes.size()));
}

TEST(registry_values, come_back_with_their_type_and_exact_bytes) {
    struct row {
        const char* name;
        DWORD type;
        std::string bytes;
    };
    const row rows[] = {
        {"text with its terminator", REG_SZ, utf16_bytes(L"DE")},
        {"text without a terminator", REG_SZ, utf16_bytes(L"DE", 0)},
        {"text with two terminators", REG_SZ, utf16_bytes(L"DE", 2)},
        {"text of an odd byte count", REG_SZ, std::string("D\0E", 3)},
        {"empty text", REG_SZ, ""},
        {"expandable text", REG_EXPAND_SZ, utf16_bytes(L"%TEMP%\\x")},
        {"number", REG_DWORD, std::string("\x07\x04\0\0", 4)},
        {"raw bytes", REG_BINARY, std::string("\0\xFF\x80\x01", 4)},
        {"list of texts", REG_MULTI_SZ, utf16_bytes(L"a") + utf16_bytes(L"b", 2)},
    };
    const scratch_key key;
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const std::wstring name(r.name, r.name + std::char_traits<char>::length(r.name));
        ASSERT_EQ(set_value(key.get(), name, r.type, r.bytes), ERROR_SUCCESS);
        const queried_value value = query(key.get(), name);
        EXPECT_EQ(value.status, ERROR_SUCCESS);
        EXPECT_EQ(value.type, r.type);
        EXPECT_EQ(value.bytes, r.bytes);
    }
}

TEST(registry_values, a_size_query_gives_type_and_size_and_a_short_buffer_more_data) {
    const scratch_key key;
    const std::string bytes = utf16_bytes(L"FR");
    ASSERT_EQ(set_value(key.get(), L"Lang", REG_SZ, bytes), ERROR_SUCCESS);

    DWORD type = REG_NONE;
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExW(key.get(), L"Lang", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(size, bytes.size());

    BYTE buffer[4] = {};
    size = sizeof buffer;
    EXPECT_EQ(RegQueryValueExW(key.get(), L"Lang", nullptr, nullptr, buffer, &size),
              ERROR_MORE_DATA);
    EXPECT_EQ(size, bytes.size());
}

TEST(registry_values, an_empty_value_fills_no_bytes_of_a_buffer) {
    const scratch_key key;
    ASSERT_EQ(set_value(key.get(), L"Empty", REG_BINARY, ""), ERROR_SUCCESS);
    BYTE buffer[2] = {0x5A, 0x5A};
    DWORD size = sizeof buffer;
    DWORD type = REG_NONE;
    EXPECT_EQ(RegQueryValueExW(key.get(), L"Empty", nullptr, &type, buffer, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(buffer[0], 0x5A);
}

TEST(registry_values, a_value_that_is_not_there_is_file_not_found) {
    const scratch_key key;
    DWORD type = REG_NONE;
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExW(key.get(), L"Lang", nullptr, &type, nullptr, &size),
              ERROR_FILE_NOT_FOUND);
}

TEST(registry_values, names_match_in_either_case_and_a_new_value_replaces_the_old) {
    const scratch_key key;
    ASSERT_EQ(set_value(key.get(), L"Lang", REG_SZ, utf16_bytes(L"DE")), ERROR_SUCCESS);
    ASSERT_EQ(set_value(key.get(), L"LANG", REG_DWORD, std::string("\x01\0\0\0", 4)),
              ERROR_SUCCESS);
    const queried_value value = query(key.get(), L"lang");
    EXPECT_EQ(value.type, REG_DWORD);
    EXPECT_EQ(value.bytes, std::string("\x01\0\0\0", 4));
}

TEST(registry_values, the_null_name_and_the_empty_name_are_the_default_value) {
    const scratch_key key;
    const std::string bytes = utf16_bytes(L"default");
    ASSERT_EQ(
        RegSetValueExW(key.get(), nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(bytes.data()),
                       static_cast<DWORD>(bytes.size())),
        ERROR_SUCCESS);
    EXPECT_EQ(query(key.get(), L"").bytes, bytes);
}

TEST(registry_values, names_beyond_ascii_are_kept) {
    const scratch_key key;
    const std::wstring name =
        L"Spr\x00E4"
        L"che \x65E5\x672C";
    const std::string bytes = utf16_bytes(L"\x00E9t\x00E9");
    ASSERT_EQ(set_value(key.get(), name, REG_SZ, bytes), ERROR_SUCCESS);
    EXPECT_EQ(query(key.get(), name).bytes, bytes);
}

TEST(registry_keys, a_key_and_a_value_may_share_a_name) {
    scratch_key key;
    key.create(L"Misc");
    ASSERT_EQ(set_value(key.get(), L"Misc", REG_SZ, utf16_bytes(L"value")), ERROR_SUCCESS);
    platform::registry_key misc;
    EXPECT_EQ(open_key(key.get(), L"Misc", KEY_READ, misc), ERROR_SUCCESS);
    EXPECT_EQ(query(key.get(), L"Misc").bytes, utf16_bytes(L"value"));
}

TEST(registry_keys, are_found_in_either_case_along_a_path_with_or_without_a_trailing_backslash) {
    scratch_key key;
    key.create(L"Plenta\\Misc");
    key.set(L"Plenta\\Misc", L"Lang", REG_SZ, utf16_bytes(L"IT"));
    for (const std::wstring path : {L"Plenta\\Misc", L"PLENTA\\misc", L"Plenta\\Misc\\"}) {
        SCOPED_TRACE(std::string(path.begin(), path.end()));
        platform::registry_key misc;
        ASSERT_EQ(open_key(key.get(), path, KEY_READ, misc), ERROR_SUCCESS);
        EXPECT_EQ(query(misc.get(), L"Lang").bytes, utf16_bytes(L"IT"));
    }
}

TEST(registry_keys, a_path_may_double_a_backslash_but_not_begin_with_one) {
    scratch_key key;
    key.create(L"Plenta\\Misc");
    platform::registry_key misc;
    EXPECT_EQ(open_key(key.get(), L"Plenta\\\\Misc", KEY_READ, misc), ERROR_SUCCESS);
    EXPECT_EQ(open_key(HKEY_CURRENT_USER, L"\\" + key.path(), KEY_READ, misc), ERROR_BAD_PATHNAME);
}

TEST(registry_keys, a_key_that_is_not_there_is_file_not_found_and_no_handle) {
    const scratch_key key;
    platform::registry_key missing;
    EXPECT_EQ(open_key(key.get(), L"Plenta\\Misc", KEY_READ, missing), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(missing.get(), nullptr);
}

TEST(registry_keys, the_current_user_root_opens_a_new_handle_to_itself) {
    const scratch_key key;
    platform::registry_key root;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, nullptr, 0, KEY_READ | KEY_WRITE, root.receive()),
              ERROR_SUCCESS);
    platform::registry_key found;
    EXPECT_EQ(open_key(root.get(), key.path(), KEY_READ, found), ERROR_SUCCESS);
}

TEST(registry_keys, creating_makes_the_keys_along_the_path_and_says_whether_it_made_the_last) {
    const scratch_key key;
    platform::registry_key made;
    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyExW(key.get(), L"Orvanta\\Misc", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              made.receive(), &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
    ASSERT_EQ(RegCreateKeyExW(key.get(), L"orvanta\\MISC", 0, nullptr, 0, KEY_READ, nullptr,
                              made.receive(), &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
    made.close();
    EXPECT_EQ(RegDeleteKeyW(key.get(), L"Orvanta\\Misc"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyW(key.get(), L"Orvanta"), ERROR_SUCCESS);
}

TEST(registry_keys, a_handle_allows_only_what_it_was_opened_for) {
    scratch_key key;
    key.create(L"Misc");
    platform::registry_key reading;
    ASSERT_EQ(open_key(key.get(), L"Misc", KEY_READ, reading), ERROR_SUCCESS);
    EXPECT_EQ(set_value(reading.get(), L"Lang", REG_SZ, utf16_bytes(L"DE")), ERROR_ACCESS_DENIED);

    platform::registry_key writing;
    ASSERT_EQ(open_key(key.get(), L"Misc", KEY_SET_VALUE, writing), ERROR_SUCCESS);
    EXPECT_EQ(set_value(writing.get(), L"Lang", REG_SZ, utf16_bytes(L"DE")), ERROR_SUCCESS);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExW(writing.get(), L"Lang", nullptr, nullptr, nullptr, &size),
              ERROR_ACCESS_DENIED);
    EXPECT_EQ(query(reading.get(), L"Lang").bytes, utf16_bytes(L"DE"));
}

TEST(registry_keys, deleting_takes_a_key_without_sub_keys_with_its_values) {
    scratch_key key;
    key.create(L"Plenta\\Misc");
    key.set(L"Plenta\\Misc", L"Lang", REG_SZ, utf16_bytes(L"DE"));
    EXPECT_EQ(RegDeleteKeyW(key.get(), L"Plenta"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteKeyW(key.get(), L"Plenta\\Misc"), ERROR_SUCCESS);
    platform::registry_key gone;
    EXPECT_EQ(open_key(key.get(), L"Plenta\\Misc", KEY_READ, gone), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteKeyW(key.get(), L"Plenta\\Misc"), ERROR_FILE_NOT_FOUND);
}

TEST(registry_keys, a_closed_handle_is_invalid) {
    const scratch_key key;
    HKEY opened = nullptr;
    ASSERT_EQ(RegOpenKeyExW(key.get(), nullptr, 0, KEY_READ, &opened), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(opened), ERROR_SUCCESS);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExW(opened, L"Lang", nullptr, nullptr, nullptr, &size),
              ERROR_INVALID_HANDLE);
}

}  // namespace
