#include "bootstrap/work_folder_security.hpp"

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

// The TOKEN_USER record of this process, with the user's SID behind it.
std::vector<BYTE> own_token_user() {
    const platform::kernel_handle token = open_own_token();
    DWORD size = 0;
    // Asks for the size only: fails with ERROR_INSUFFICIENT_BUFFER.
    GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
    std::vector<BYTE> user(size);
    if (!GetTokenInformation(token.get(), TokenUser, user.data(), size, &size)) {
        throw_last_error("GetTokenInformation");
    }
    return user;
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

}  // namespace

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
    : token_user_(own_token_user()),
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

}  // namespace stubra
