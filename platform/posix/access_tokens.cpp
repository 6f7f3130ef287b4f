// Access tokens of the calling process: a token is a kernel object that keeps
// the rights it was opened with; its user, owner and elevation are read at
// each query.
#include "platform/posix/access_tokens.hpp"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/posix/current_process.hpp"
#include "platform/posix/handle_table.hpp"
#include "platform/posix/last_error.hpp"
#include "platform/posix/security.hpp"
#include "platform/posix/switches.hpp"
#include "platform/posix/token_sids.hpp"

namespace win32_posix {

namespace {

// A token holds nothing but the access mask it was opened with, and may_query tests only its
// TOKEN_QUERY bit. The user, owner and elevation are worked out again at every GetTokenInformation
// call, so two queries on one token can differ if the environment changes between them.
class access_token : public kernel_object {
  public:
    // The mask is stored as given and never checked here, so any value, including 0, opens a
    // token; a token without TOKEN_QUERY is refused later, at query time.
    explicit access_token(DWORD access) : access_(access) {}
    bool may_query() const { return (access_ & TOKEN_QUERY) != 0; }

  private:
    DWORD access_;
};

constexpr BYTE user_sub_authorities = 5;
// sid_of_user writes an 8-byte header and then the five sub-authorities, so this size only matches
// while SubAuthority starts at offset 8 of SID.
constexpr DWORD user_sid_size = offsetof(SID, SubAuthority) + user_sub_authorities * sizeof(DWORD);

// failure is not a state of the token: it makes the TokenElevation query fail.
enum class elevation { elevated, limited, failure };

// The match is exact, so values such as "1 " or "true" fall through to the root check, the same as
// an unset variable.
elevation elevation_from_environment() {
    const char* value = std::getenv(switches::elevated);
    if (value != nullptr && std::strcmp(value, "1") == 0) {
        return elevation::elevated;
    }
    if (value != nullptr && std::strcmp(value, "0") == 0) {
        return elevation::limited;
    }
    if (value != nullptr && std::strcmp(value, "fail") == 0) {
        return elevation::failure;
    }
    return ::geteuid() == 0 ? elevation::elevated : elevation::limited;
}

// The length is reported whether or not the information fits.
BOOL fits(DWORD needed, DWORD length, PDWORD return_length) {
    *return_length = needed;
    // return_length has already been set, so a caller whose buffer is too small learns the size to
    // retry with.
    if (length < needed) {
        return fail(ERROR_INSUFFICIENT_BUFFER, FALSE);
    }
    return TRUE;
}

// A record that points to the SID right behind it.
template <typename Record, typename Fill>
BOOL record_with_sid(const std::vector<BYTE>& sid, LPVOID information, DWORD length,
                     PDWORD return_length, Fill fill) {
    // The needed size is the record plus the SID's bytes, so a SID of n bytes needs sizeof(Record)
    // + n.
    if (!fits(static_cast<DWORD>(sizeof(Record) + sid.size()), length, return_length)) {
        return FALSE;
    }
    // The SID is copied into the caller's buffer right behind the record, so the pointer the
    // record holds stays valid as long as that buffer does.
    BYTE* copy = static_cast<BYTE*>(information) + sizeof(Record);
    std::memcpy(copy, sid.data(), sid.size());
    // fill runs only after the copy, so the record points at bytes that are already in place.
    fill(static_cast<Record*>(information), copy);
    return TRUE;
}

BOOL token_user(LPVOID information, DWORD length, PDWORD return_length) {
    return record_with_sid<TOKEN_USER>(user_sid(), information, length, return_length,
                                       [](TOKEN_USER* user, PSID sid) {
                                           user->User = SID_AND_ATTRIBUTES{sid, 0};
                                       });
}

// Which SID is returned depends on elevation; while WIN32_POSIX_ELEVATED is "fail", this query
// still succeeds and gives the user SID.
BOOL token_owner(LPVOID information, DWORD length, PDWORD return_length) {
    return record_with_sid<TOKEN_OWNER>(default_owner_sid(), information, length, return_length,
                                        [](TOKEN_OWNER* owner, PSID sid) { owner->Owner = sid; });
}

BOOL token_elevation(LPVOID information, DWORD length, PDWORD return_length) {
    // Elevation is read before the size check, so "fail" fails the call even with a buffer that is
    // too small, and ReturnLength is then left unwritten.
    const elevation answer = elevation_from_environment();
    if (answer == elevation::failure) {
        return fail(ERROR_INVALID_PARAMETER, FALSE);
    }
    if (!fits(sizeof(TOKEN_ELEVATION), length, return_length)) {
        return FALSE;
    }
    static_cast<TOKEN_ELEVATION*>(information)->TokenIsElevated =
        answer == elevation::elevated ? 1 : 0;
    return TRUE;
}

}  // namespace

// The bytes are the revision, the count 5, and a six-byte authority whose last byte is 5. After
// them come the sub-authorities 21, 0, 0, 0 and the user id, each stored in host byte order.
std::vector<BYTE> sid_of_user(uid_t user) {
    const BYTE header[8] = {SID_REVISION, user_sub_authorities, 0, 0, 0, 0, 0, 5};
    const DWORD sub_authorities[user_sub_authorities] = {21, 0, 0, 0, static_cast<DWORD>(user)};
    std::vector<BYTE> sid(user_sid_size);
    std::memcpy(sid.data(), header, sizeof header);
    std::memcpy(sid.data() + sizeof header, sub_authorities, sizeof sub_authorities);
    return sid;
}

// The effective id is used, so a process whose effective and real ids differ reports its effective
// user.
std::vector<BYTE> user_sid() {
    return sid_of_user(::geteuid());
}

std::vector<BYTE> default_owner_sid() {
    // Any answer other than elevated, including failure, gives the owner as the user SID.
    if (elevation_from_environment() != elevation::elevated) {
        return user_sid();
    }
    std::vector<BYTE> administrators(SECURITY_MAX_SID_SIZE);
    DWORD size = SECURITY_MAX_SID_SIZE;
    // size is passed in as the buffer's capacity and holds the SID's length afterwards.
    CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, administrators.data(), &size);
    // The vector is trimmed to the SID's real length, because record_with_sid copies and counts
    // every byte of it.
    administrators.resize(size);
    return administrators;
}

}  // namespace win32_posix

BOOL WINAPI OpenProcessToken(HANDLE ProcessHandle, DWORD DesiredAccess, PHANDLE TokenHandle) {
    using namespace win32_posix;
    // Only the exact pseudo-handle value is accepted; any other handle fails.
    if (ProcessHandle != current_process_handle) {
        return fail(ERROR_INVALID_HANDLE, FALSE);
    }
    *TokenHandle = insert_handle(std::make_shared<access_token>(DesiredAccess));
    return TRUE;
}

BOOL WINAPI GetTokenInformation(HANDLE TokenHandle, TOKEN_INFORMATION_CLASS TokenInformationClass,
                                LPVOID TokenInformation, DWORD TokenInformationLength,
                                PDWORD ReturnLength) {
    using namespace win32_posix;
    const auto token = find_handle<access_token>(TokenHandle);
    if (token == nullptr) {
        return fail(ERROR_INVALID_HANDLE, FALSE);
    }
    // Access is checked before the class, so a token without TOKEN_QUERY gets ERROR_ACCESS_DENIED
    // even for an unsupported class.
    if (!token->may_query()) {
        return fail(ERROR_ACCESS_DENIED, FALSE);
    }
    switch (TokenInformationClass) {
        case TokenUser:
            return token_user(TokenInformation, TokenInformationLength, ReturnLength);
        case TokenOwner:
            return token_owner(TokenInformation, TokenInformationLength, ReturnLength);
        case TokenElevation:
            return token_elevation(TokenInformation, TokenInformationLength, ReturnLength);
    }
    // Any other class value fails without writing ReturnLength.
    return fail(ERROR_INVALID_PARAMETER, FALSE);
}
