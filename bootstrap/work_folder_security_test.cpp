#include "bootstrap/work_folder_security.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "platform/scoped_handle.hpp"
#include "platform/test_rows.hpp"
#include "platform/test_scratch_folder.hpp"
#include "platform/test_wine.hpp"
#include "platform/win32.hpp"
#include "varnel/fs/held_entry.hpp"

namespace stubra {

namespace {

using test_support::scratch_folder;

// The access list the descriptor of security holds.
PACL access_list_of(work_folder_security& security) {
    BOOL present = FALSE;
    BOOL defaulted = TRUE;
    PACL access_list = nullptr;
    EXPECT_TRUE(GetSecurityDescriptorDacl(security.attributes()->lpSecurityDescriptor, &present,
                                          &access_list, &defaulted))
        << "error " << GetLastError();
    EXPECT_TRUE(present);
    EXPECT_FALSE(defaulted);
    return access_list;
}

std::vector<BYTE> well_known_sid(WELL_KNOWN_SID_TYPE type) {
    std::vector<BYTE> sid(SECURITY_MAX_SID_SIZE);
    DWORD size = SECURITY_MAX_SID_SIZE;
    EXPECT_TRUE(CreateWellKnownSid(type, nullptr, sid.data(), &size)) << "error " << GetLastError();
    return sid;
}

// The TOKEN_USER record of this process.
std::vector<BYTE> own_token_user() {
    platform::kernel_handle token;
    EXPECT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.receive()));
    std::vector<BYTE> user(sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE);
    DWORD size = 0;
    EXPECT_TRUE(GetTokenInformation(token.get(), TokenUser, user.data(),
                                    static_cast<DWORD>(user.size()), &size))
        << "error " << GetLastError();
    return user;
}

TEST(work_folder_security, is_a_protected_list_of_three_entries) {
    work_folder_security security;
    EXPECT_EQ(security.attributes()->nLength, sizeof(SECURITY_ATTRIBUTES));
    EXPECT_FALSE(security.attributes()->bInheritHandle);

    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    ASSERT_TRUE(GetSecurityDescriptorControl(security.attributes()->lpSecurityDescriptor, &control,
                                             &revision));
    EXPECT_NE(control & SE_DACL_PROTECTED, 0);
    ACL_SIZE_INFORMATION size{};
    ASSERT_TRUE(GetAclInformation(access_list_of(security), &size, sizeof size, AclSizeInformation))
        << "error " << GetLastError();
    EXPECT_EQ(size.AceCount, 3u);
    EXPECT_EQ(size.AclBytesFree, 0u);
}

struct entry_case {
    const char* name;
    DWORD index;
    ACCESS_MASK access;
};

void PrintTo(const entry_case& row, std::ostream* os) {
    *os << row.name;
}

class work_folder_security_entry : public testing::TestWithParam<entry_case> {
  protected:
    // The SID the row's entry must name.
    PSID expected_sid() {
        if (GetParam().index == 0) {
            return system_.data();
        }
        if (GetParam().index == 1) {
            return administrators_.data();
        }
        return reinterpret_cast<TOKEN_USER*>(user_.data())->User.Sid;
    }

  private:
    std::vector<BYTE> system_ = well_known_sid(WinLocalSystemSid);
    std::vector<BYTE> administrators_ = well_known_sid(WinBuiltinAdministratorsSid);
    std::vector<BYTE> user_ = own_token_user();
};

TEST_P(work_folder_security_entry, allows_its_access_to_files_and_folders_inside) {
    work_folder_security security;
    void* found = nullptr;
    ASSERT_TRUE(GetAce(access_list_of(security), GetParam().index, &found))
        << "error " << GetLastError();

    const auto* entry = static_cast<ACCESS_ALLOWED_ACE*>(found);
    EXPECT_EQ(entry->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);
    EXPECT_EQ(entry->Header.AceFlags, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE);
    EXPECT_EQ(entry->Mask, GetParam().access);
    EXPECT_TRUE(EqualSid(const_cast<DWORD*>(&entry->SidStart), expected_sid()));
}

INSTANTIATE_TEST_SUITE_P(entries, work_folder_security_entry,
                         testing::Values(entry_case{"system_has_full_control", 0, FILE_ALL_ACCESS},
                                         entry_case{"administrators_have_full_control", 1,
                                                    FILE_ALL_ACCESS},
                                         entry_case{"the_user_reads_and_executes", 2,
                                                    FILE_GENERIC_READ | FILE_GENERIC_EXECUTE}),
                         test_support::row_name());

TEST(work_folder_security, serves_to_create_a_folder) {
    const scratch_folder folder;
    work_folder_security security;
    const std::string work_folder = folder / "ORVNT1";

    ASSERT_TRUE(CreateDirectoryA(work_folder.c_str(), security.attributes()))
        << "error " << GetLastError();
    EXPECT_EQ(GetFileAttributesA(work_folder.c_str()) & FILE_ATTRIBUTE_DIRECTORY,
              FILE_ATTRIBUTE_DIRECTORY);
}

TEST(work_folder_security, is_found_on_the_folder_it_created_and_on_no_other) {
    SKIP_WHERE_WINE_DIFFERS("Wine keeps neither the owner nor the access list of a folder");
    const scratch_folder folder;
    work_folder_security security;
    const std::string created = folder / "ORVNT1";
    const std::string planted = folder / "ORVNT2";
    ASSERT_TRUE(CreateDirectoryA(created.c_str(), security.attributes()))
        << "error " << GetLastError();
    ASSERT_TRUE(CreateDirectoryA(planted.c_str(), nullptr)) << "error " << GetLastError();

    EXPECT_TRUE(security.is_on(varnel::fs::held_entry(created).handle()));
    EXPECT_FALSE(security.is_on(varnel::fs::held_entry(planted).handle()));
}

TEST(system_is_wine, is_told_by_the_entry_only_wine_exports) {
    EXPECT_EQ(system_is_wine(), test_support::running_under_wine());
}

}  // namespace

}  // namespace stubra
