// What only our registry has: the store on disk, where it is, what its files
// hold, and how it meets damage and permission bits.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/posix/errors.hpp"
#include "platform/posix/registry.hpp"
#include "platform/posix/test_environment.hpp"
#include "platform/scoped_handle.hpp"
#include "platform/test_scratch_folder.hpp"
#include "platform/test_scratch_key.hpp"

namespace {

using test_support::posix_form;
using test_support::scoped_environment;

using test_support::exists;
using test_support::folder_entries;
using test_support::scratch_folder;

std::string file_content(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void replace_file(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

// A registry of the test's own, in a scratch folder.
class registry_store : public testing::Test {
  protected:
    std::string hive() const { return posix_form(folder_.path()) + "/HKEY_CURRENT_USER"; }

    // Creates HKEY_CURRENT_USER\path and stores a text value in it.
    void store_text(const std::wstring& path, const std::wstring& name, const std::wstring& text) {
        platform::registry_key key;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                  nullptr, key.receive(), nullptr),
                  ERROR_SUCCESS);
        const std::string bytes = utf16_bytes(text);
        ASSERT_EQ(RegSetValueExW(key.get(), name.c_str(), 0, REG_SZ,
                                 reinterpret_cast<const BYTE*>(bytes.data()),
                                 static_cast<DWORD>(bytes.size())),
                  ERROR_SUCCESS);
    }

    LSTATUS query_size(const std::wstring& path, const std::wstring& name) {
        platform::registry_key key;
        const LSTATUS opened =
            RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, key.receive());
        if (opened != ERROR_SUCCESS) {
            return opened;
        }
        DWORD size = 0;
        return RegQueryValueExW(key.get(), name.c_str(), nullptr, nullptr, nullptr, &size);
    }

    scratch_folder folder_;
    scoped_environment store_{"WIN32_POSIX_REGISTRY", posix_form(folder_.path()).c_str()};
};

TEST_F(registry_store, keeps_a_value_in_the_file_the_layout_names) {
    store_text(L"Software\\Kelvane", L"Lang", L"DE");
    const std::string content = file_content(hive() + "/Software/Kelvane/@Lang");
    const std::string expected_start =
        std::string("RGV1\x01\0\0\0\x06\0\0\0", 12) + utf16_bytes(L"DE");
    ASSERT_EQ(content.size(), expected_start.size() + 4);
    EXPECT_EQ(content.substr(0, expected_start.size()), expected_start);
    EXPECT_EQ(content.substr(expected_start.size()), std::string("\xF4\x3B\xB3\xCD"));
}

TEST_F(registry_store, writes_names_beyond_printable_ascii_and_its_own_marks_escaped) {
    struct row {
        const wchar_t* name;
        const char* file;
    };
    const row rows[] = {
        {L"Spr\x00E4"
         L"che",
         "@Spr%00E4che"},
        {L"50% off/@", "@50%0025 off%002F%0040"},
        {L".hidden", "@%002Ehidden"},
        {L"a\\b", "@a%005Cb"},
        {L"", "@"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.file);
        store_text(L"Software", r.name, L"x");
        EXPECT_TRUE(exists(hive() + "/Software/" + r.file));
    }
}

TEST_F(registry_store, finds_keys_and_values_written_by_hand_in_another_case) {
    store_text(L"Software\\Kelvane\\Plenta\\Misc", L"Lang", L"DE");
    ASSERT_EQ(
        ::rename((hive() + "/Software/Kelvane").c_str(), (hive() + "/Software/KELVANE").c_str()),
        0);
    ASSERT_EQ(::rename((hive() + "/Software/KELVANE/Plenta/Misc/@Lang").c_str(),
                       (hive() + "/Software/KELVANE/Plenta/Misc/@lang").c_str()),
              0);
    EXPECT_EQ(query_size(L"Software\\Kelvane\\Plenta\\Misc", L"Lang"), ERROR_SUCCESS);
}

TEST_F(registry_store, lies_where_the_environment_says) {
    const scratch_folder data_home_folder;
    const scratch_folder home_folder;
    const std::string data_home = posix_form(data_home_folder.path());
    const std::string home = posix_form(home_folder.path());
    struct row {
        const char* name;
        std::string data_home;
        std::string expected_hive;
    };
    const row rows[] = {
        {"XDG_DATA_HOME", data_home, data_home + "/win32-posix/registry/HKEY_CURRENT_USER"},
        {"HOME", "", home + "/.local/share/win32-posix/registry/HKEY_CURRENT_USER"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const scoped_environment store("WIN32_POSIX_REGISTRY", "");
        const scoped_environment data("XDG_DATA_HOME", r.data_home.c_str());
        const scoped_environment user_home("HOME", home.c_str());
        store_text(L"Software", L"Lang", L"DE");
        EXPECT_TRUE(exists(r.expected_hive + "/Software/@Lang"));
    }
}

TEST_F(registry_store, without_a_place_for_it_is_not_there) {
    const scoped_environment store("WIN32_POSIX_REGISTRY", nullptr);
    const scoped_environment data("XDG_DATA_HOME", nullptr);
    const scoped_environment home("HOME", nullptr);
    platform::registry_key key;
    EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Software", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, key.receive(), nullptr),
              ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, nullptr, 0, KEY_READ, key.receive()),
              ERROR_PATH_NOT_FOUND);
}

TEST_F(registry_store, reads_a_damaged_value_as_missing) {
    const std::string good_start = std::string("RGV1\x01\0\0\0\x06\0\0\0", 12) + utf16_bytes(L"DE");
    struct row {
        const char* name;
        std::string content;
    };
    const row rows[] = {
        {"empty", ""},
        {"cut inside the header", "RGV1\x01\0"},
        {"cut inside the data", good_start.substr(0, 14)},
        {"without its checksum", good_start},
        {"a data byte changed",
         good_start.substr(0, 12) + "E" + good_start.substr(13) + std::string("\xF4\x3B\xB3\xCD")},
        {"a size larger than the file", std::string("RGV1\x01\0\0\0\xFF\xFF\xFF\xFF", 12) + "...."},
        {"another format", "Windows Registry Editor Version 5.00\r\n"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        store_text(L"Software", L"Lang", L"DE");
        replace_file(hive() + "/Software/@Lang", r.content);
        EXPECT_EQ(query_size(L"Software", L"Lang"), ERROR_FILE_NOT_FOUND);
    }
}

TEST_F(registry_store, reads_what_is_not_a_key_or_value_of_its_own_as_missing) {
    store_text(L"Software", L"Lang", L"DE");
    ASSERT_EQ(::mkdir((hive() + "/Software/@Folder").c_str(), 0700), 0);
    replace_file(hive() + "/Software/Plain", "a file where a key would be");
    replace_file(hive() + "/Software/.new-123456", "a value being written");
    replace_file(hive() + "/Software/@bad%zzname", "a name that does not decode");
    EXPECT_EQ(query_size(L"Software", L"Folder"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(query_size(L"Software\\Plain", L"Lang"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(query_size(L"Software", L".new-123456"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(query_size(L"Software", L"Lang"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, L"Software"), ERROR_SUCCESS);
}

// Root included: the layer refuses what the bits refuse, as Windows refuses
// what a key's security refuses.
TEST_F(registry_store, a_key_without_write_bits_opens_for_reading_only) {
    store_text(L"Software\\Locked", L"Lang", L"DE");
    const std::string locked = hive() + "/Software/Locked";
    ASSERT_EQ(::chmod(locked.c_str(), 0555), 0);
    platform::registry_key key;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Locked", 0, KEY_READ | KEY_WRITE,
                            key.receive()),
              ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Locked\\Sub", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, key.receive(), nullptr),
              ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\Locked"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(query_size(L"Software\\Locked", L"Lang"), ERROR_SUCCESS);
    ::chmod(locked.c_str(), 0700);
}

TEST_F(registry_store, a_handle_to_a_deleted_key_reports_it) {
    store_text(L"Software\\Gone", L"Lang", L"DE");
    platform::registry_key key;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Gone", 0, KEY_ALL_ACCESS, key.receive()),
              ERROR_SUCCESS);
    ASSERT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\Gone"), ERROR_SUCCESS);
    EXPECT_FALSE(exists(hive() + "/Software/Gone"));
    EXPECT_EQ(folder_entries(folder_ / "HKEY_CURRENT_USER\\Software\\"),
              std::vector<std::string>{});
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExW(key.get(), L"Lang", nullptr, nullptr, nullptr, &size),
              ERROR_KEY_DELETED);
}

}  // namespace
