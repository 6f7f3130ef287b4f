// Security identifiers, access lists and security descriptors.
//
// A security identifier (SID) and an access list (ACL) have the binary layout
// they have on Windows, so callers size their buffers the documented way:
// GetLengthSid for a SID, and for an access list sizeof(ACL) plus, per entry,
// sizeof(ACCESS_ALLOWED_ACE) - sizeof(DWORD) + GetLengthSid of its SID.
// Supported: the well-known SIDs of SYSTEM and of the Administrators group,
// access lists of allowing entries, and absolute descriptors whose
// discretionary access list is absent, present and null, or present.
//
// The layer enforces no access list: named objects and folders take their
// permission bits from their own rules (platform/posix/synchronization.hpp,
// platform/posix/folders.hpp).
//
// A folder's owner and access list are what GetSecurityInfo reads on a handle
// to it. CreateDirectoryA and CreateDirectoryW given a descriptor keep them in
// the folder's extended attribute "user.win32_posix.security": the
// descriptor's owner, or else the token's default owner (access_tokens.hpp),
// its access list and whether that list is protected. For any other entry the
// call reports what Windows reports for what the user made: the file's owner
// as the user's SID, and an access list taken from the permission bits, one
// entry for the owner's and one for Everyone (S-1-1-0) for the others' (where
// they grant anything), read, write and execute each mapped to the file
// rights of that name and all three to FILE_ALL_ACCESS, inherited inside and
// not protected. The group's bits have no entry.
#pragma once

#include "platform/posix/types.hpp"

using ACCESS_MASK = DWORD;
using SECURITY_DESCRIPTOR_CONTROL = WORD;
using PSECURITY_DESCRIPTOR_CONTROL = SECURITY_DESCRIPTOR_CONTROL*;
using PSECURITY_DESCRIPTOR = void*;

struct SID_IDENTIFIER_AUTHORITY {
    BYTE Value[6];
};

// Followed by SubAuthorityCount - 1 more sub-authorities.
struct SID {
    BYTE Revision;
    BYTE SubAuthorityCount;
    SID_IDENTIFIER_AUTHORITY IdentifierAuthority;
    DWORD SubAuthority[1];
};

#define SID_REVISION 1u
#define SID_MAX_SUB_AUTHORITIES 15u
#define SECURITY_MAX_SID_SIZE 68u

enum WELL_KNOWN_SID_TYPE {
    WinLocalSystemSid = 22,
    WinBuiltinAdministratorsSid = 26,
};

// The header of an access list; its entries follow it.
struct ACL {
    BYTE AclRevision;
    BYTE Sbz1;
    WORD AclSize;
    WORD AceCount;
    WORD Sbz2;
};
using PACL = ACL*;

struct ACE_HEADER {
    BYTE AceType;
    BYTE AceFlags;
    WORD AceSize;
};

// The entry's SID starts at SidStart.
struct ACCESS_ALLOWED_ACE {
    ACE_HEADER Header;
    ACCESS_MASK Mask;
    DWORD SidStart;
};

enum ACL_INFORMATION_CLASS {
    AclRevisionInformation = 1,
    AclSizeInformation = 2,
};

struct ACL_SIZE_INFORMATION {
    DWORD AceCount;
    DWORD AclBytesInUse;
    DWORD AclBytesFree;
};

#define ACL_REVISION 2u
#define ACL_REVISION_DS 4u
#define ACCESS_ALLOWED_ACE_TYPE 0u
#define OBJECT_INHERIT_ACE 0x01u
#define CONTAINER_INHERIT_ACE 0x02u
#define NO_PROPAGATE_INHERIT_ACE 0x04u
#define INHERIT_ONLY_ACE 0x08u
#define INHERITED_ACE 0x10u

struct SECURITY_DESCRIPTOR {
    BYTE Revision;
    BYTE Sbz1;
    SECURITY_DESCRIPTOR_CONTROL Control;
    PSID Owner;
    PSID Group;
    PACL Sacl;
    PACL Dacl;
};

#define SECURITY_DESCRIPTOR_REVISION 1u
#define SE_DACL_PRESENT 0x0004u
#define SE_DACL_DEFAULTED 0x0008u
#define SE_DACL_PROTECTED 0x1000u

enum SE_OBJECT_TYPE {
    SE_UNKNOWN_OBJECT_TYPE = 0,
    SE_FILE_OBJECT = 1,
};

using SECURITY_INFORMATION = DWORD;
#define OWNER_SECURITY_INFORMATION 0x00000001u
#define DACL_SECURITY_INFORMATION 0x00000004u

#define ERROR_UNKNOWN_REVISION 1305u
#define ERROR_INVALID_ACL 1336u
#define ERROR_INVALID_SID 1337u
#define ERROR_INVALID_SECURITY_DESCR 1338u
#define ERROR_ALLOTTED_SPACE_EXCEEDED 1344u

BOOL WINAPI CreateWellKnownSid(WELL_KNOWN_SID_TYPE WellKnownSidType, PSID DomainSid, PSID pSid,
                               DWORD* cbSid);
BOOL WINAPI IsValidSid(PSID pSid);
DWORD WINAPI GetLengthSid(PSID pSid);
BOOL WINAPI EqualSid(PSID pSid1, PSID pSid2);

BOOL WINAPI InitializeAcl(PACL pAcl, DWORD nAclLength, DWORD dwAclRevision);
BOOL WINAPI AddAccessAllowedAceEx(PACL pAcl, DWORD dwAceRevision, DWORD AceFlags, DWORD AccessMask,
                                  PSID pSid);
BOOL WINAPI GetAclInformation(PACL pAcl, LPVOID pAclInformation, DWORD nAclInformationLength,
                              ACL_INFORMATION_CLASS dwAclInformationClass);
BOOL WINAPI GetAce(PACL pAcl, DWORD dwAceIndex, LPVOID* pAce);

BOOL WINAPI InitializeSecurityDescriptor(PSECURITY_DESCRIPTOR pSecurityDescriptor,
                                         DWORD dwRevision);
BOOL WINAPI SetSecurityDescriptorDacl(PSECURITY_DESCRIPTOR pSecurityDescriptor, BOOL bDaclPresent,
                                      PACL pDacl, BOOL bDaclDefaulted);
BOOL WINAPI GetSecurityDescriptorDacl(PSECURITY_DESCRIPTOR pSecurityDescriptor,
                                      LPBOOL lpbDaclPresent, PACL* pDacl, LPBOOL lpbDaclDefaulted);
// Of the control bits, only SE_DACL_PROTECTED may be set or cleared.
BOOL WINAPI SetSecurityDescriptorControl(PSECURITY_DESCRIPTOR pSecurityDescriptor,
                                         SECURITY_DESCRIPTOR_CONTROL ControlBitsOfInterest,
                                         SECURITY_DESCRIPTOR_CONTROL ControlBitsToSet);
BOOL WINAPI GetSecurityDescriptorControl(PSECURITY_DESCRIPTOR pSecurityDescriptor,
                                         PSECURITY_DESCRIPTOR_CONTROL pControl,
                                         LPDWORD lpdwRevision);

// On a file or folder handle (files.hpp) that can be read (not a link opened
// as itself), for OWNER_SECURITY_INFORMATION and DACL_SECURITY_INFORMATION.
// Returns an error code, ERROR_SUCCESS (0) on success; the owner and the list
// point into the descriptor, which the caller frees with LocalFree. The group
// and the system list come back null.
DWORD WINAPI GetSecurityInfo(HANDLE handle, SE_OBJECT_TYPE ObjectType,
                             SECURITY_INFORMATION SecurityInfo, PSID* ppsidOwner, PSID* ppsidGroup,
                             PACL* ppDacl, PACL* ppSacl,
                             PSECURITY_DESCRIPTOR* ppSecurityDescriptor);
