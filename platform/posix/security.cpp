// Security identifiers, access lists and security descriptors, in the binary
// layout of Windows: a SID is its revision, its count of sub-authorities, a
// six-byte big-endian authority and the sub-authorities; an access list is its
// header followed by its entries, each entry's size in its header.
// A folder's kept security is its control bits (two bytes, then two of
// padding), its owner's SID and, where its list is present and not null, the
// list.
#include <sys/stat.h>
#include <sys/xattr.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/posix/file_object.hpp"
#include "platform/posix/files.hpp"
#include "platform/posix/kept_security.hpp"
#include "platform/posix/last_error.hpp"
#include "platform/posix/security.hpp"
#include "platform/posix/token_sids.hpp"

namespace win32_posix {

namespace {

constexpr BYTE nt_authority[6] = {0, 0, 0, 0, 0, 5};
constexpr DWORD local_system_rid = 18;
constexpr DWORD builtin_domain_rid = 32;
constexpr DWORD administrators_rid = 544;
constexpr DWORD valid_ace_flags = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE |
                                  NO_PROPAGATE_INHERIT_ACE | INHERIT_ONLY_ACE | INHERITED_ACE;
constexpr SECURITY_DESCRIPTOR_CONTROL settable_controls = SE_DACL_PROTECTED;

DWORD sid_length(BYTE sub_authorities) {
    return static_cast<DWORD>(offsetof(SID, SubAuthority) + sub_authorities * sizeof(DWORD));
}

bool is_valid_sid(const SID* sid) {
    return sid != nullptr && sid->Revision == SID_REVISION &&
           sid->SubAuthorityCount <= SID_MAX_SUB_AUTHORITIES;
}

// The sub-authorities under the NT authority of a well-known SID, or none.
struct well_known_rids {
    BYTE count;
    DWORD rids[2];
};

bool find_well_known(WELL_KNOWN_SID_TYPE type, well_known_rids* found) {
    switch (type) {
        case WinLocalSystemSid:
            *found = {1, {local_system_rid, 0}};
            return true;
        case WinBuiltinAdministratorsSid:
            *found = {2, {builtin_domain_rid, administrators_rid}};
            return true;
    }
    return false;
}

bool is_valid_acl(const ACL* acl) {
    return acl != nullptr && acl->AclRevision >= ACL_REVISION &&
           acl->AclRevision <= ACL_REVISION_DS && acl->AclSize >= sizeof(ACL);
}

BYTE* acl_bytes(PACL acl) {
    return reinterpret_cast<BYTE*>(acl);
}

// The offset of entry index, or of the free space behind the last entry when
// index is the entry count; 0 when an entry's size leads outside the list.
DWORD entry_offset(const ACL* acl, DWORD index) {
    DWORD offset = sizeof(ACL);
    for (DWORD entry = 0; entry < index; ++entry) {
        ACE_HEADER header;
        if (offset + sizeof header > acl->AclSize) {
            return 0;
        }
        std::memcpy(&header, reinterpret_cast<const BYTE*>(acl) + offset, sizeof header);
        if (header.AceSize < sizeof header || offset + header.AceSize > acl->AclSize) {
            return 0;
        }
        offset += header.AceSize;
    }
    return offset;
}

SECURITY_DESCRIPTOR* valid_descriptor(PSECURITY_DESCRIPTOR pointer) {
    auto* descriptor = static_cast<SECURITY_DESCRIPTOR*>(pointer);
    if (descriptor->Revision != SECURITY_DESCRIPTOR_REVISION) {
        return fail(ERROR_UNKNOWN_REVISION, nullptr);
    }
    return descriptor;
}

constexpr char kept_security_name[] = "user.win32_posix.security";
constexpr std::size_t kept_header_size = 4;
constexpr SECURITY_DESCRIPTOR_CONTROL kept_controls = SE_DACL_PRESENT | SE_DACL_PROTECTED;
constexpr DWORD file_generic_write = 0x00120116;
constexpr SECURITY_INFORMATION readable_information =
    OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;

// An owner, a control word and a list, as GetSecurityInfo hands them out.
struct folder_security {
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    std::vector<BYTE> owner;
    // Empty for a list that is absent or null.
    std::vector<BYTE> access_list;
};

void append(std::vector<BYTE>& bytes, const void* data, std::size_t size) {
    const auto* first = static_cast<const BYTE*>(data);
    bytes.insert(bytes.end(), first, first + size);
}

std::vector<BYTE> kept_form(const folder_security& security) {
    std::vector<BYTE> bytes(kept_header_size);
    std::memcpy(bytes.data(), &security.control, sizeof security.control);
    append(bytes, security.owner.data(), security.owner.size());
    append(bytes, security.access_list.data(), security.access_list.size());
    return bytes;
}

std::optional<folder_security> from_kept_form(const std::vector<BYTE>& bytes) {
    folder_security security;
    if (bytes.size() < kept_header_size + offsetof(SID, SubAuthority)) {
        return std::nullopt;
    }
    std::memcpy(&security.control, bytes.data(), sizeof security.control);
    const BYTE* owner = bytes.data() + kept_header_size;
    const DWORD owner_size = GetLengthSid(const_cast<BYTE*>(owner));
    if (owner_size == 0 || kept_header_size + owner_size > bytes.size()) {
        return std::nullopt;
    }
    security.owner.assign(owner, owner + owner_size);
    security.access_list.assign(owner + owner_size, bytes.data() + bytes.size());
    return security;
}

std::vector<BYTE> access_list_bytes(const ACL* list) {
    if (list == nullptr) {
        return {};
    }
    const auto* first = reinterpret_cast<const BYTE*>(list);
    return std::vector<BYTE>(first, first + list->AclSize);
}

// Read, write and execute as the file rights of those names; all three as
// full control.
DWORD access_of(mode_t bits) {
    if (bits == 7) {
        return FILE_ALL_ACCESS;
    }
    return ((bits & 4) != 0 ? FILE_GENERIC_READ : 0) | ((bits & 2) != 0 ? file_generic_write : 0) |
           ((bits & 1) != 0 ? FILE_GENERIC_EXECUTE : 0);
}

std::vector<BYTE> everyone_sid() {
    const BYTE sid[12] = {SID_REVISION, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0};
    return std::vector<BYTE>(sid, sid + sizeof sid);
}

// The list Windows reports for an entry the user made, from its permission
// bits.
std::vector<BYTE> access_list_of(const struct stat& status, std::vector<BYTE> owner) {
    const struct {
        std::vector<BYTE> sid;
        DWORD access;
    } entries[] = {{std::move(owner), access_of((status.st_mode >> 6) & 7)},
                   {everyone_sid(), access_of(status.st_mode & 7)}};
    std::vector<BYTE> list(sizeof(ACL));
    for (const auto& entry : entries) {
        list.resize(list.size() + offsetof(ACCESS_ALLOWED_ACE, SidStart) + entry.sid.size());
    }
    auto* acl = reinterpret_cast<PACL>(list.data());
    InitializeAcl(acl, static_cast<DWORD>(list.size()), ACL_REVISION);
    for (const auto& entry : entries) {
        if (entry.access != 0) {
            AddAccessAllowedAceEx(acl, ACL_REVISION, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE,
                                  entry.access, const_cast<BYTE*>(entry.sid.data()));
        }
    }
    return list;
}

std::optional<folder_security> synthesized_security(int fd) {
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        return fail_from_errno(std::optional<folder_security>());
    }
    folder_security security;
    security.control = SE_DACL_PRESENT;
    security.owner = sid_of_user(status.st_uid);
    security.access_list = access_list_of(status, security.owner);
    return security;
}

// Nothing, with the last error set, when the entry cannot be read.
std::optional<folder_security> security_of(int fd) {
    const ssize_t needed = ::fgetxattr(fd, kept_security_name, nullptr, 0);
    if (needed < 0) {
        return errno == ENODATA ? synthesized_security(fd)
                                : fail_from_errno(std::optional<folder_security>());
    }
    std::vector<BYTE> kept(static_cast<std::size_t>(needed));
    const ssize_t size = ::fgetxattr(fd, kept_security_name, kept.data(), kept.size());
    if (size < 0) {
        return fail_from_errno(std::optional<folder_security>());
    }
    kept.resize(static_cast<std::size_t>(size));
    std::optional<folder_security> security = from_kept_form(kept);
    return security ? security : fail(ERROR_INVALID_SECURITY_DESCR, security);
}

// One block the caller frees with LocalFree: the descriptor, then the owner
// and the list it points to.
SECURITY_DESCRIPTOR* handed_out(const folder_security& security) {
    const std::size_t size =
        sizeof(SECURITY_DESCRIPTOR) + security.owner.size() + security.access_list.size();
    auto* block = static_cast<BYTE*>(std::calloc(1, size));
    if (block == nullptr) {
        return fail(ERROR_NOT_ENOUGH_MEMORY, nullptr);
    }
    auto* descriptor = reinterpret_cast<SECURITY_DESCRIPTOR*>(block);
    BYTE* owner = block + sizeof(SECURITY_DESCRIPTOR);
    BYTE* list = owner + security.owner.size();
    std::memcpy(owner, security.owner.data(), security.owner.size());
    std::memcpy(list, security.access_list.data(), security.access_list.size());
    descriptor->Revision = SECURITY_DESCRIPTOR_REVISION;
    descriptor->Control = security.control;
    descriptor->Owner = owner;
    descriptor->Dacl = security.access_list.empty() ? nullptr : reinterpret_cast<PACL>(list);
    return descriptor;
}

}  // namespace

bool keep_folder_security(const std::string& path, const SECURITY_ATTRIBUTES* attributes) {
    if (attributes == nullptr || attributes->lpSecurityDescriptor == nullptr) {
        return true;
    }
    const auto* descriptor =
        static_cast<const SECURITY_DESCRIPTOR*>(attributes->lpSecurityDescriptor);
    folder_security security;
    security.control = descriptor->Control & kept_controls;
    security.owner = descriptor->Owner != nullptr
                         ? std::vector<BYTE>(static_cast<const BYTE*>(descriptor->Owner),
                                             static_cast<const BYTE*>(descriptor->Owner) +
                                                 GetLengthSid(descriptor->Owner))
                         : default_owner_sid();
    if ((descriptor->Control & SE_DACL_PRESENT) != 0) {
        security.access_list = access_list_bytes(descriptor->Dacl);
    }
    const std::vector<BYTE> kept = kept_form(security);
    if (::lsetxattr(path.c_str(), kept_security_name, kept.data(), kept.size(), 0) != 0) {
        return fail_from_errno(false);
    }
    return true;
}

}  // namespace win32_posix

// The domain SID is not needed for the SIDs supported.
BOOL WINAPI CreateWellKnownSid(WELL_KNOWN_SID_TYPE WellKnownSidType, PSID DomainSid, PSID pSid,
                               DWORD* cbSid) {
    using namespace win32_posix;
    static_cast<void>(DomainSid);
    well_known_rids rids{};
    if (!find_well_known(WellKnownSidType, &rids) || cbSid == nullptr) {
        return fail(ERROR_INVALID_PARAMETER, FALSE);
    }
    const DWORD length = sid_length(rids.count);
    if (pSid == nullptr || *cbSid < length) {
        *cbSid = length;
        return fail(ERROR_INSUFFICIENT_BUFFER, FALSE);
    }
    auto* sid = static_cast<SID*>(pSid);
    sid->Revision = SID_REVISION;
    sid->SubAuthorityCount = rids.count;
    std::memcpy(sid->IdentifierAuthority.Value, nt_authority, sizeof nt_authority);
    std::memcpy(sid->SubAuthority, rids.rids, rids.count * sizeof(DWORD));
    *cbSid = length;
    return TRUE;
}

BOOL WINAPI IsValidSid(PSID pSid) {
    using namespace win32_posix;
    if (!is_valid_sid(static_cast<const SID*>(pSid))) {
        return fail(ERROR_INVALID_SID, FALSE);
    }
    return TRUE;
}

// As on Windows, the length of what is not a valid SID is undefined; here 0.
DWORD WINAPI GetLengthSid(PSID pSid) {
    using namespace win32_posix;
    const auto* sid = static_cast<const SID*>(pSid);
    return is_valid_sid(sid) ? sid_length(sid->SubAuthorityCount) : 0;
}

BOOL WINAPI EqualSid(PSID pSid1, PSID pSid2) {
    using namespace win32_posix;
    const auto* first = static_cast<const SID*>(pSid1);
    const auto* second = static_cast<const SID*>(pSid2);
    if (!is_valid_sid(first) || !is_valid_sid(second)) {
        return fail(ERROR_INVALID_SID, FALSE);
    }
    const DWORD length = GetLengthSid(pSid1);
    return length == GetLengthSid(pSid2) && std::memcmp(first, second, length) == 0;
}

BOOL WINAPI InitializeAcl(PACL pAcl, DWORD nAclLength, DWORD dwAclRevision) {
    using namespace win32_posix;
    if (nAclLength < sizeof(ACL)) {
        return fail(ERROR_INSUFFICIENT_BUFFER, FALSE);
    }
    if (dwAclRevision < ACL_REVISION || dwAclRevision > ACL_REVISION_DS || nAclLength > 0xFFFF) {
        return fail(ERROR_INVALID_PARAMETER, FALSE);
    }
    *pAcl = ACL{static_cast<BYTE>(dwAclRevision), 0, static_cast<WORD>(nAclLength), 0, 0};
    return TRUE;
}

// The entry goes behind the last one.
BOOL WINAPI AddAccessAllowedAceEx(PACL pAcl, DWORD dwAceRevision, DWORD AceFlags, DWORD AccessMask,
                                  PSID pSid) {
    using namespace win32_posix;
    if (!is_valid_acl(pAcl) || dwAceRevision < ACL_REVISION || dwAceRevision > ACL_REVISION_DS) {
        return fail(ERROR_INVALID_ACL, FALSE);
    }
    if (!is_valid_sid(static_cast<const SID*>(pSid))) {
        return fail(ERROR_INVALID_SID, FALSE);
    }
    if ((AceFlags & ~valid_ace_flags) != 0) {
        return fail(ERROR_INVALID_PARAMETER, FALSE);
    }
    const DWORD offset = entry_offset(pAcl, pAcl->AceCount);
    if (offset == 0) {
        return fail(ERROR_INVALID_ACL, FALSE);
    }
    const DWORD sid_size = GetLengthSid(pSid);
    const DWORD size = static_cast<DWORD>(offsetof(ACCESS_ALLOWED_ACE, SidStart)) + sid_size;
    if (offset + size > pAcl->AclSize) {
        return fail(ERROR_ALLOTTED_SPACE_EXCEEDED, FALSE);
    }
    const ACE_HEADER header{ACCESS_ALLOWED_ACE_TYPE, static_cast<BYTE>(AceFlags),
                            static_cast<WORD>(size)};
    BYTE* entry = acl_bytes(pAcl) + offset;
    std::memcpy(entry, &header, sizeof header);
    std::memcpy(entry + offsetof(ACCESS_ALLOWED_ACE, Mask), &AccessMask, sizeof AccessMask);
    std::memcpy(entry + offsetof(ACCESS_ALLOWED_ACE, SidStart), pSid, sid_size);
    ++pAcl->AceCount;
    return TRUE;
}

BOOL WINAPI GetAclInformation(PACL pAcl, LPVOID pAclInformation, DWORD nAclInformationLength,
                              ACL_INFORMATION_CLASS dwAclInformationClass) {
    using namespace win32_posix;
    if (dwAclInformationClass != AclSizeInformation) {
        return fail(ERROR_INVALID_PARAMETER, FALSE);
    }
    if (nAclInformationLength < sizeof(ACL_SIZE_INFORMATION)) {
        return fail(ERROR_INSUFFICIENT_BUFFER, FALSE);
    }
    const DWORD in_use = is_valid_acl(pAcl) ? entry_offset(pAcl, pAcl->AceCount) : 0;
    if (in_use == 0) {
        return fail(ERROR_INVALID_ACL, FALSE);
    }
    *static_cast<ACL_SIZE_INFORMATION*>(pAclInformation) =
        ACL_SIZE_INFORMATION{pAcl->AceCount, in_use, pAcl->AclSize - in_use};
    return TRUE;
}

BOOL WINAPI GetAce(PACL pAcl, DWORD dwAceIndex, LPVOID* pAce) {
    using namespace win32_posix;
    if (!is_valid_acl(pAcl) || dwAceIndex >= pAcl->AceCount) {
        return fail(ERROR_INVALID_PARAMETER, FALSE);
    }
    // Every entry up to this one must lie inside the list.
    if (entry_offset(pAcl, dwAceIndex + 1) == 0) {
        return fail(ERROR_INVALID_ACL, FALSE);
    }
    *pAce = acl_bytes(pAcl) + entry_offset(pAcl, dwAceIndex);
    return TRUE;
}

BOOL WINAPI InitializeSecurityDescriptor(PSECURITY_DESCRIPTOR pSecurityDescriptor,
                                         DWORD dwRevision) {
    using namespace win32_posix;
    if (dwRevision != SECURITY_DESCRIPTOR_REVISION) {
        return fail(ERROR_UNKNOWN_REVISION, FALSE);
    }
    auto* descriptor = static_cast<SECURITY_DESCRIPTOR*>(pSecurityDescriptor);
    std::memset(descriptor, 0, sizeof *descriptor);
    descriptor->Revision = SECURITY_DESCRIPTOR_REVISION;
    return TRUE;
}

// The descriptor points to the caller's access list, which must outlive it.
BOOL WINAPI SetSecurityDescriptorDacl(PSECURITY_DESCRIPTOR pSecurityDescriptor, BOOL bDaclPresent,
                                      PACL pDacl, BOOL bDaclDefaulted) {
    using namespace win32_posix;
    SECURITY_DESCRIPTOR* descriptor = valid_descriptor(pSecurityDescriptor);
    if (descriptor == nullptr) {
        return FALSE;
    }
    descriptor->Control =
        static_cast<WORD>(descriptor->Control & ~(SE_DACL_PRESENT | SE_DACL_DEFAULTED));
    descriptor->Dacl = nullptr;
    if (bDaclPresent) {
        descriptor->Control = static_cast<WORD>(descriptor->Control | SE_DACL_PRESENT);
        if (bDaclDefaulted) {
            descriptor->Control = static_cast<WORD>(descriptor->Control | SE_DACL_DEFAULTED);
        }
        descriptor->Dacl = pDacl;
    }
    return TRUE;
}

BOOL WINAPI GetSecurityDescriptorDacl(PSECURITY_DESCRIPTOR pSecurityDescriptor,
                                      LPBOOL lpbDaclPresent, PACL* pDacl, LPBOOL lpbDaclDefaulted) {
    using namespace win32_posix;
    const SECURITY_DESCRIPTOR* descriptor = valid_descriptor(pSecurityDescriptor);
    if (descriptor == nullptr) {
        return FALSE;
    }
    *lpbDaclPresent = (descriptor->Control & SE_DACL_PRESENT) != 0 ? TRUE : FALSE;
    if (*lpbDaclPresent) {
        *pDacl = descriptor->Dacl;
        *lpbDaclDefaulted = (descriptor->Control & SE_DACL_DEFAULTED) != 0 ? TRUE : FALSE;
    }
    return TRUE;
}

BOOL WINAPI SetSecurityDescriptorControl(PSECURITY_DESCRIPTOR pSecurityDescriptor,
                                         SECURITY_DESCRIPTOR_CONTROL ControlBitsOfInterest,
                                         SECURITY_DESCRIPTOR_CONTROL ControlBitsToSet) {
    using namespace win32_posix;
    SECURITY_DESCRIPTOR* descriptor = valid_descriptor(pSecurityDescriptor);
    if (descriptor == nullptr) {
        return FALSE;
    }
    if ((ControlBitsOfInterest & ~settable_controls) != 0 ||
        (ControlBitsToSet & ~settable_controls) != 0) {
        return fail(ERROR_INVALID_PARAMETER, FALSE);
    }
    descriptor->Control = static_cast<WORD>((descriptor->Control & ~ControlBitsOfInterest) |
                                            (ControlBitsToSet & ControlBitsOfInterest));
    return TRUE;
}

BOOL WINAPI GetSecurityDescriptorControl(PSECURITY_DESCRIPTOR pSecurityDescriptor,
                                         PSECURITY_DESCRIPTOR_CONTROL pControl,
                                         LPDWORD lpdwRevision) {
    using namespace win32_posix;
    const SECURITY_DESCRIPTOR* descriptor = valid_descriptor(pSecurityDescriptor);
    if (descriptor == nullptr) {
        return FALSE;
    }
    *pControl = descriptor->Control;
    *lpdwRevision = descriptor->Revision;
    return TRUE;
}

DWORD WINAPI GetSecurityInfo(HANDLE handle, SE_OBJECT_TYPE ObjectType,
                             SECURITY_INFORMATION SecurityInfo, PSID* ppsidOwner, PSID* ppsidGroup,
                             PACL* ppDacl, PACL* ppSacl,
                             PSECURITY_DESCRIPTOR* ppSecurityDescriptor) {
    using namespace win32_posix;
    const auto file = find_file(handle);
    if (file == nullptr) {
        return ERROR_INVALID_HANDLE;
    }
    if (ObjectType != SE_FILE_OBJECT || (SecurityInfo & ~readable_information) != 0 ||
        ppSecurityDescriptor == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    const std::optional<folder_security> security = security_of(file->fd());
    SECURITY_DESCRIPTOR* descriptor = security ? handed_out(*security) : nullptr;
    if (descriptor == nullptr) {
        return GetLastError();
    }
    if (ppsidOwner != nullptr && (SecurityInfo & OWNER_SECURITY_INFORMATION) != 0) {
        *ppsidOwner = descriptor->Owner;
    }
    if (ppDacl != nullptr && (SecurityInfo & DACL_SECURITY_INFORMATION) != 0) {
        *ppDacl = descriptor->Dacl;
    }
    if (ppsidGroup != nullptr) {
        *ppsidGroup = nullptr;
    }
    if (ppSacl != nullptr) {
        *ppSacl = nullptr;
    }
    *ppSecurityDescriptor = descriptor;
    return ERROR_SUCCESS;
}
