// What GetSecurityInfo reads where the file system keeps no security: the
// descriptor a folder was created with, kept beside it, and for any other
// folder what Windows reports for one the user made.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstring>
#include <vector>

#include "platform/posix/errors.hpp"
#include "platform/posix/files.hpp"
#include "platform/posix/folders.hpp"
#include "platform/posix/security.hpp"
#include "platform/posix/token_sids.hpp"
#include "platform/scoped_handle.hpp"
#include "platform/test_environment.hpp"
#include "platform/test_scratch_folder.hpp"

namespace {

using test_support::posix_form;
using test_support::scratch_folder;

// Filled by read_security_of; owner and access_list point into the descriptor that kept holds, so
// they stay valid only while kept lives.
struct read_security {
    PSID owner = nullptr;
    PACL access_list = nullptr;
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    platform::local_memory kept;
};

void read_security_of(const std::string& path, read_security& read) {
    // FILE_FLAG_BACKUP_SEMANTICS lets CreateFileA open a folder, and GENERIC_READ gives the
    // readable handle that GetSecurityInfo needs.
    const platform::kernel_handle held(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ,
                                                   nullptr, OPEN_EXISTING,
                                                   FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    ASSERT_TRUE(held.is_valid());
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ASSERT_EQ(GetSecurityInfo(held.get(), SE_FILE_OBJECT,
                              OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &read.owner,
                              nullptr, &read.access_list, nullptr, &descriptor),
              static_cast<DWORD>(ERROR_SUCCESS));
    // The descriptor is handed to kept before the control is read, so it is still held if the next
    // assertion returns early.
    read.kept = platform::local_memory(descriptor);
    DWORD revision = 0;
    ASSERT_TRUE(GetSecurityDescriptorControl(descriptor, &read.control, &revision));
}

// The lengths are compared first, so memcmp reads expected.size() bytes from sid only once the SID
// is known to be that long.
bool is_sid(PSID sid, const std::vector<BYTE>& expected) {
    return GetLengthSid(sid) == expected.size() &&
           std::memcmp(sid, expected.data(), expected.size()) == 0;
}

// EXPECT rather than ASSERT, because ASSERT can only return from a void function; a failed GetAce
// gives 0, which fails any mask comparison except against 0.
DWORD access_of_entry(PACL access_list, DWORD index) {
    void* entry = nullptr;
    EXPECT_TRUE(GetAce(access_list, index, &entry));
    return entry == nullptr ? 0 : static_cast<ACCESS_ALLOWED_ACE*>(entry)->Mask;
}

TEST(security_info_posix, reads_back_what_an_elevated_run_created_a_folder_with) {
    const test_support::scoped_environment elevated("WIN32_POSIX_ELEVATED", "1");
    const scratch_folder folder;
    // One entry needs sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) - sizeof(DWORD) + GetLengthSid;
    // adding a full ACCESS_ALLOWED_ACE and SECURITY_MAX_SID_SIZE covers that with room to spare.
    std::vector<BYTE> list(sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + SECURITY_MAX_SID_SIZE);
    auto* access_list = reinterpret_cast<PACL>(list.data());
    std::vector<BYTE> system(SECURITY_MAX_SID_SIZE);
    // size goes in as the buffer's capacity and comes back as the SID's length.
    DWORD size = SECURITY_MAX_SID_SIZE;
    ASSERT_TRUE(CreateWellKnownSid(WinLocalSystemSid, nullptr, system.data(), &size));
    ASSERT_TRUE(InitializeAcl(access_list, static_cast<DWORD>(list.size()), ACL_REVISION));
    ASSERT_TRUE(
        AddAccessAllowedAceEx(access_list, ACL_REVISION, 0, FILE_ALL_ACCESS, system.data()));
    SECURITY_DESCRIPTOR descriptor;
    ASSERT_TRUE(InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION));
    ASSERT_TRUE(SetSecurityDescriptorDacl(&descriptor, TRUE, access_list, FALSE));
    ASSERT_TRUE(SetSecurityDescriptorControl(&descriptor, SE_DACL_PROTECTED, SE_DACL_PROTECTED));
    SECURITY_ATTRIBUTES attributes{sizeof attributes, &descriptor, FALSE};
    ASSERT_TRUE(CreateDirectoryA((folder / "made").c_str(), &attributes));

    read_security read;
    read_security_of(folder / "made", read);
    // The descriptor names no owner, so the folder keeps the token's default owner; under the
    // elevated switch that differs from the user's SID.
    EXPECT_TRUE(is_sid(read.owner, win32_posix::default_owner_sid()));
    EXPECT_FALSE(is_sid(read.owner, win32_posix::user_sid()));
    EXPECT_NE(read.control & SE_DACL_PROTECTED, 0u);
    ASSERT_NE(read.access_list, nullptr);
    ASSERT_EQ(read.access_list->AceCount, 1u);
    EXPECT_EQ(access_of_entry(read.access_list, 0), FILE_ALL_ACCESS);
}

// The folder is made directly, so no security attribute is kept and the reply comes from its
// permission bits.
TEST(security_info_posix, gives_a_folder_made_without_one_to_its_user_by_its_permission_bits) {
    const test_support::scoped_environment elevated("WIN32_POSIX_ELEVATED", "1");
    const scratch_folder folder;
    ASSERT_EQ(::mkdir(posix_form(folder / "planted").c_str(), 0700), 0);
    // chmod sets 0755 exactly, whatever the umask took from mkdir.
    ASSERT_EQ(::chmod(posix_form(folder / "planted").c_str(), 0755), 0);

    read_security read;
    read_security_of(folder / "planted", read);
    EXPECT_TRUE(is_sid(read.owner, win32_posix::user_sid()));
    EXPECT_EQ(read.control & SE_DACL_PROTECTED, 0u);
    ASSERT_NE(read.access_list, nullptr);
    ASSERT_EQ(read.access_list->AceCount, 2u);
    // The owner's rwx maps to FILE_ALL_ACCESS; Everyone's r-x maps to read and execute, and the
    // group's r-x gets no entry.
    EXPECT_EQ(access_of_entry(read.access_list, 0), FILE_ALL_ACCESS);
    EXPECT_EQ(access_of_entry(read.access_list, 1), FILE_GENERIC_READ | FILE_GENERIC_EXECUTE);
}

}  // namespace
