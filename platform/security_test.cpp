// Security identifiers, access lists and security descriptors, through the
// door.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "platform/scoped_handle.hpp"
#include "platform/test_rows.hpp"
#include "platform/test_scratch_folder.hpp"
#include "platform/win32.hpp"

namespace {

TEST(security_descriptor, with_a_null_access_list_serves_to_make_a_named_mutex) {
    SECURITY_DESCRIPTOR descriptor;
    ASSERT_TRUE(InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION));
    ASSERT_TRUE(SetSecurityDescriptorDacl(&descriptor, TRUE, nullptr, FALSE));
    SECURITY_ATTRIBUTES attributes{sizeof attributes, &descriptor, FALSE};
    const std::string name =
        "stubra-test-open-to-all-" +
        std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
    const platform::kernel_handle mutex(CreateMutexA(&attributes, FALSE, name.c_str()));
    ASSERT_NE(mutex.get(), nullptr) << "error " << GetLastError();
    EXPECT_EQ(WaitForSingleObject(mutex.get(), 0), WAIT_OBJECT_0);
    EXPECT_TRUE(ReleaseMutex(mutex.get()));
}

TEST(security_descriptor, refuses_an_unknown_revision) {
    SECURITY_DESCRIPTOR descriptor;
    EXPECT_FALSE(InitializeSecurityDescriptor(&descriptor, 2));
    EXPECT_EQ(GetLastError(), ERROR_UNKNOWN_REVISION);
}

std::vector<BYTE> well_known_sid(WELL_KNOWN_SID_TYPE type) {
    std::vector<BYTE> sid(SECURITY_MAX_SID_SIZE);
    DWORD size = SECURITY_MAX_SID_SIZE;
    EXPECT_TRUE(CreateWellKnownSid(type, nullptr, sid.data(), &size)) << "error " << GetLastError();
    sid.resize(size);
    return sid;
}

struct well_known_case {
    const char* name;
    WELL_KNOWN_SID_TYPE type;
    std::vector<DWORD> sub_authorities;
};

void PrintTo(const well_known_case& row, std::ostream* os) {
    *os << row.name;
}

class well_known_sid_table : public testing::TestWithParam<well_known_case> {};

TEST_P(well_known_sid_table, is_made_in_a_buffer_of_the_size_first_asked) {
    DWORD size = 0;
    EXPECT_FALSE(CreateWellKnownSid(GetParam().type, nullptr, nullptr, &size));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    const DWORD expected_size = 8 + 4 * static_cast<DWORD>(GetParam().sub_authorities.size());
    ASSERT_EQ(size, expected_size);

    std::vector<BYTE> sid(size);
    ASSERT_TRUE(CreateWellKnownSid(GetParam().type, nullptr, sid.data(), &size))
        << "error " << GetLastError();
    EXPECT_TRUE(IsValidSid(sid.data()));
    EXPECT_EQ(GetLengthSid(sid.data()), expected_size);
    const BYTE nt_authority[6] = {0, 0, 0, 0, 0, 5};
    EXPECT_EQ(std::memcmp(sid.data() + 2, nt_authority, sizeof nt_authority), 0);
    std::vector<DWORD> sub_authorities(GetParam().sub_authorities.size());
    std::memcpy(sub_authorities.data(), sid.data() + 8, sub_authorities.size() * sizeof(DWORD));
    EXPECT_EQ(sub_authorities, GetParam().sub_authorities);
}

INSTANTIATE_TEST_SUITE_P(sids, well_known_sid_table,
                         testing::Values(well_known_case{"local_system", WinLocalSystemSid, {18}},
                                         well_known_case{"builtin_administrators",
                                                         WinBuiltinAdministratorsSid,
                                                         {32, 544}}),
                         test_support::row_name());

TEST(sid, equals_a_copy_of_itself_and_no_other) {
    std::vector<BYTE> system = well_known_sid(WinLocalSystemSid);
    std::vector<BYTE> copy = system;
    std::vector<BYTE> administrators = well_known_sid(WinBuiltinAdministratorsSid);

    EXPECT_TRUE(EqualSid(system.data(), copy.data()));
    EXPECT_FALSE(EqualSid(system.data(), administrators.data()));
}

// An access list sized the documented way for the SIDs given.
std::vector<BYTE> access_list_buffer(const std::vector<std::vector<BYTE>*>& sids) {
    DWORD size = sizeof(ACL);
    for (std::vector<BYTE>* sid : sids) {
        size += static_cast<DWORD>(sizeof(ACCESS_ALLOWED_ACE) - sizeof(DWORD)) +
                GetLengthSid(sid->data());
    }
    return std::vector<BYTE>(size);
}

TEST(access_list, holds_its_entries_in_the_order_added) {
    std::vector<BYTE> system = well_known_sid(WinLocalSystemSid);
    std::vector<BYTE> administrators = well_known_sid(WinBuiltinAdministratorsSid);
    std::vector<BYTE> buffer = access_list_buffer({&system, &administrators});
    auto* acl = reinterpret_cast<PACL>(buffer.data());
    ASSERT_TRUE(InitializeAcl(acl, static_cast<DWORD>(buffer.size()), ACL_REVISION))
        << "error " << GetLastError();
    ASSERT_TRUE(AddAccessAllowedAceEx(acl, ACL_REVISION, OBJECT_INHERIT_ACE, FILE_ALL_ACCESS,
                                      system.data()))
        << "error " << GetLastError();
    ASSERT_TRUE(AddAccessAllowedAceEx(acl, ACL_REVISION, CONTAINER_INHERIT_ACE, FILE_GENERIC_READ,
                                      administrators.data()))
        << "error " << GetLastError();

    ACL_SIZE_INFORMATION size{};
    ASSERT_TRUE(GetAclInformation(acl, &size, sizeof size, AclSizeInformation))
        << "error " << GetLastError();
    EXPECT_EQ(size.AceCount, 2u);
    EXPECT_EQ(size.AclBytesInUse, buffer.size());
    EXPECT_EQ(size.AclBytesFree, 0u);

    void* entry = nullptr;
    ASSERT_TRUE(GetAce(acl, 1, &entry)) << "error " << GetLastError();
    const auto* second = static_cast<const ACCESS_ALLOWED_ACE*>(entry);
    EXPECT_EQ(second->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);
    EXPECT_EQ(second->Header.AceFlags, CONTAINER_INHERIT_ACE);
    EXPECT_EQ(second->Mask, static_cast<ACCESS_MASK>(FILE_GENERIC_READ));
    EXPECT_TRUE(EqualSid(const_cast<DWORD*>(&second->SidStart), administrators.data()));
    EXPECT_FALSE(GetAce(acl, 2, &entry));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(access_list, refuses_an_entry_it_has_no_room_for) {
    std::vector<BYTE> system = well_known_sid(WinLocalSystemSid);
    std::vector<BYTE> buffer = access_list_buffer({&system});
    auto* acl = reinterpret_cast<PACL>(buffer.data());
    ASSERT_TRUE(InitializeAcl(acl, static_cast<DWORD>(buffer.size()), ACL_REVISION));
    ASSERT_TRUE(AddAccessAllowedAceEx(acl, ACL_REVISION, 0, FILE_ALL_ACCESS, system.data()));

    EXPECT_FALSE(AddAccessAllowedAceEx(acl, ACL_REVISION, 0, FILE_ALL_ACCESS, system.data()));
    EXPECT_EQ(GetLastError(), ERROR_ALLOTTED_SPACE_EXCEEDED);
}

TEST(access_list, needs_room_for_its_header) {
    ACL acl{};
    EXPECT_FALSE(InitializeAcl(&acl, sizeof acl - 1, ACL_REVISION));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
}

TEST(security_descriptor, hands_back_its_protected_access_list) {
    std::vector<BYTE> system = well_known_sid(WinLocalSystemSid);
    std::vector<BYTE> buffer = access_list_buffer({&system});
    auto* acl = reinterpret_cast<PACL>(buffer.data());
    ASSERT_TRUE(InitializeAcl(acl, static_cast<DWORD>(buffer.size()), ACL_REVISION));
    ASSERT_TRUE(AddAccessAllowedAceEx(acl, ACL_REVISION, 0, FILE_ALL_ACCESS, system.data()));
    SECURITY_DESCRIPTOR descriptor;
    ASSERT_TRUE(InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION));
    ASSERT_TRUE(SetSecurityDescriptorDacl(&descriptor, TRUE, acl, FALSE))
        << "error " << GetLastError();
    ASSERT_TRUE(SetSecurityDescriptorControl(&descriptor, SE_DACL_PROTECTED, SE_DACL_PROTECTED))
        << "error " << GetLastError();

    BOOL present = FALSE;
    BOOL defaulted = TRUE;
    PACL found = nullptr;
    ASSERT_TRUE(GetSecurityDescriptorDacl(&descriptor, &present, &found, &defaulted))
        << "error " << GetLastError();
    EXPECT_TRUE(present);
    EXPECT_FALSE(defaulted);
    EXPECT_EQ(found, acl);
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    ASSERT_TRUE(GetSecurityDescriptorControl(&descriptor, &control, &revision));
    EXPECT_EQ(control & (SE_DACL_PRESENT | SE_DACL_PROTECTED), SE_DACL_PRESENT | SE_DACL_PROTECTED);
    EXPECT_EQ(revision, SECURITY_DESCRIPTOR_REVISION);
}

TEST(security_descriptor, refuses_to_set_the_presence_of_its_access_list_as_a_control_bit) {
    SECURITY_DESCRIPTOR descriptor;
    ASSERT_TRUE(InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION));

    EXPECT_FALSE(SetSecurityDescriptorControl(&descriptor, SE_DACL_PRESENT, SE_DACL_PRESENT));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(security_info, gives_the_owner_and_the_access_list_of_a_folder) {
    const test_support::scratch_folder folder;
    const platform::kernel_handle held(
        CreateFileA(folder.path().c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    ASSERT_TRUE(held.is_valid()) << "error " << GetLastError();
    PSID owner = nullptr;
    PACL access_list = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;

    ASSERT_EQ(GetSecurityInfo(held.get(), SE_FILE_OBJECT,
                              OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner,
                              nullptr, &access_list, nullptr, &descriptor),
              static_cast<DWORD>(ERROR_SUCCESS));
    const platform::local_memory kept(descriptor);
    EXPECT_TRUE(IsValidSid(owner));
    ASSERT_NE(access_list, nullptr);
    EXPECT_GT(access_list->AceCount, 0u);
}

TEST(security_info, refuses_a_handle_that_is_not_open) {
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    EXPECT_EQ(GetSecurityInfo(nullptr, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr,
                              nullptr, nullptr, &descriptor),
              static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

}  // namespace
