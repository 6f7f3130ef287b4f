#include "bootstrap/work_folder_security.hpp"

#include <cstring>

#include "bootstrap/kernel32_entry.hpp"
#include "platform/scoped_handle.hpp"
#include "varnel/call_failure_text.hpp"
#include "varnel/exception.hpp"

namespace stubra {

namespace {

constexpr DWORD inherited_by_all = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE;
constexpr DWORD read_and_execute = FILE_GENERIC_READ | FILE_GENERIC_EXECUTE;

[[noreturn]] void throw_last_error(const char* call) {
    throw varnel::exception(varnel::call_failure_text(call, GetLastError()));
}

platform::kernel_handle open_own_token() {
    platform::kernel_handle token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.receive())) {
        throw_last_error("OpenProcessToken");
    }
    return token;
}

// A record of this process's token, such as TOKEN_USER with the user's SID
// behind it.
std::vector<BYTE> own_token_information(TOKEN_INFORMATION_CLASS kind) {
    const platform::kernel_handle token = open_own_token();
    DWORD size = 0;
    // Asks for the size only: fails with ERROR_INSUFFICIENT_BUFFER.
    GetTokenInformation(token.get(), kind, nullptr, 0, &size);
    std::vector<BYTE> record(size);
    if (!GetTokenInformation(token.get(), kind, record.data(), size, &size)) {
        throw_last_error("GetTokenInformation");
    }
    return record;
}

std::vector<BYTE> well_known_sid(WELL_KNOWN_SID_TYPE type) {
    std::vector<BYTE> sid(SECURITY_MAX_SID_SIZE);
    DWORD size = SECURITY_MAX_SID_SIZE;
    if (!CreateWellKnownSid(type, nullptr, sid.data(), &size)) {
        throw_last_error("CreateWellKnownSid");
    }
    sid.resize(size);
    return sid;
}

DWORD entry_size(PSID sid) {
    return static_cast<DWORD>(sizeof(ACCESS_ALLOWED_ACE) - sizeof(DWORD)) + GetLengthSid(sid);
}

void allow(PACL access_list, DWORD access, PSID sid) {
    if (!AddAccessAllowedAceEx(access_list, ACL_REVISION, inherited_by_all, access, sid)) {
        throw_last_error("AddAccessAllowedAceEx");
    }
}

bool is_protected(PSECURITY_DESCRIPTOR descriptor) {
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    return GetSecurityDescriptorControl(descriptor, &control, &revision) &&
           (control & SE_DACL_PROTECTED) != 0;
}

bool same_entry(PACL found, PACL expected, DWORD index) {
    void* found_entry = nullptr;
    void* expected_entry = nullptr;
    if (!GetAce(found, index, &found_entry) || !GetAce(expected, index, &expected_entry)) {
        return false;
    }
    const WORD size = static_cast<const ACE_HEADER*>(expected_entry)->AceSize;
    return static_cast<const ACE_HEADER*>(found_entry)->AceSize == size &&
           std::memcmp(found_entry, expected_entry, size) == 0;
}

// The same entries in the same order.
bool same_entries(PACL found, PACL expected) {
    if (found == nullptr || found->AceCount != expected->AceCount) {
        return false;
    }
    for (DWORD index = 0; index < expected->AceCount; ++index) {
        if (!same_entry(found, expected, index)) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool system_is_wine() {
    using wine_get_version = const char* (*)();
    return module_entry<wine_get_version>("ntdll", "wine_get_version") != nullptr;
}

bool process_is_elevated() {
    platform::kernel_handle token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.receive())) {
        return false;
    }
    TOKEN_ELEVATION elevation{};
    DWORD size = 0;
    return GetTokenInformation(token.get(), TokenElevation, &elevation, sizeof elevation, &size) &&
           elevation.TokenIsElevated != 0;
}

work_folder_security::work_folder_security()
    : token_user_(own_token_information(TokenUser)),
      token_owner_(own_token_information(TokenOwner)),
      system_(well_known_sid(WinLocalSystemSid)),
      administrators_(well_known_sid(WinBuiltinAdministratorsSid)) {
    PSID user = reinterpret_cast<TOKEN_USER*>(token_user_.data())->User.Sid;
    access_list_.resize(sizeof(ACL) + entry_size(system_.data()) +
                        entry_size(administrators_.data()) + entry_size(user));
    auto* access_list = reinterpret_cast<PACL>(access_list_.data());
    if (!InitializeAcl(access_list, static_cast<DWORD>(access_list_.size()), ACL_REVISION)) {
        throw_last_error("InitializeAcl");
    }
    allow(access_list, FILE_ALL_ACCESS, system_.data());
    allow(access_list, FILE_ALL_ACCESS, administrators_.data());
    allow(access_list, read_and_execute, user);
    if (!InitializeSecurityDescriptor(&descriptor_, SECURITY_DESCRIPTOR_REVISION)) {
        throw_last_error("InitializeSecurityDescriptor");
    }
    if (!SetSecurityDescriptorDacl(&descriptor_, TRUE, access_list, FALSE)) {
        throw_last_error("SetSecurityDescriptorDacl");
    }
    if (!SetSecurityDescriptorControl(&descriptor_, SE_DACL_PROTECTED, SE_DACL_PROTECTED)) {
        throw_last_error("SetSecurityDescriptorControl");
    }
    attributes_ = SECURITY_ATTRIBUTES{sizeof attributes_, &descriptor_, FALSE};
}

bool work_folder_security::is_on(HANDLE folder) const {
    PSID owner = nullptr;
    PACL access_list = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetSecurityInfo(folder, SE_FILE_OBJECT,
                        OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner, nullptr,
                        &access_list, nullptr, &descriptor) != ERROR_SUCCESS) {
        return false;
    }
    const platform::local_memory kept(descriptor);
    PSID expected_owner = reinterpret_cast<const TOKEN_OWNER*>(token_owner_.data())->Owner;
    auto* expected_list = reinterpret_cast<PACL>(const_cast<BYTE*>(access_list_.data()));
    return owner != nullptr && EqualSid(owner, expected_owner) && is_protected(descriptor) &&
           same_entries(access_list, expected_list);
}

}  // namespace stubra
