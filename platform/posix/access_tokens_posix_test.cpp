// The token's user and elevation as the POSIX layer plays them: the effective
// user id under a local domain, and WIN32_POSIX_ELEVATED.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/posix/access_tokens.hpp"
#include "platform/posix/errors.hpp"
#include "platform/posix/processes.hpp"
#include "platform/posix/security.hpp"
#include "platform/scoped_handle.hpp"
#include "platform/test_rows.hpp"

namespace {

// TOKEN_QUERY alone is what GetTokenInformation requires. A failed open is only recorded, so the
// test goes on with an empty handle.
platform::kernel_handle open_own_token() {
    platform::kernel_handle token;
    EXPECT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.receive()));
    return token;
}

TEST(access_token_user, is_the_effective_user_id_under_a_local_domain) {
    const platform::kernel_handle token = open_own_token();
    // The room for the largest possible SID lets the first call succeed, so the test needs no size
    // query.
    std::vector<BYTE> buffer(sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE);
    DWORD size = 0;
    ASSERT_TRUE(GetTokenInformation(token.get(), TokenUser, buffer.data(),
                                    static_cast<DWORD>(buffer.size()), &size));

    // Sid points into buffer, just past the TOKEN_USER record.
    const auto* sid =
        static_cast<const SID*>(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid);
    // This is an ASSERT because the checks below read sub-authorities 0 through 4.
    ASSERT_EQ(sid->SubAuthorityCount, 5);
    EXPECT_EQ(sid->IdentifierAuthority.Value[5], 5);
    const DWORD* sub_authorities = sid->SubAuthority;
    EXPECT_EQ(sub_authorities[0], 21u);
    EXPECT_EQ(sub_authorities[4], static_cast<DWORD>(::geteuid()));
}

struct elevation_case {
    const char* name;
    // An empty setting means the variable is unset for that row.
    std::optional<std::string> setting;
    // Nothing when the query fails.
    std::optional<DWORD> elevated;
};

// Only the name is printed, so failure messages identify the row.
void PrintTo(const elevation_case& row, std::ostream* os) {
    *os << row.name;
}

class elevation_test : public testing::TestWithParam<elevation_case> {
  protected:
    // The variable is removed after each row so that it cannot leak into later tests.
    void TearDown() override { unsetenv("WIN32_POSIX_ELEVATED"); }
};

TEST_P(elevation_test, follows_win32_posix_elevated) {
    if (GetParam().setting) {
        setenv("WIN32_POSIX_ELEVATED", GetParam().setting->c_str(), 1);
    } else {
        unsetenv("WIN32_POSIX_ELEVATED");
    }
    const platform::kernel_handle token = open_own_token();
    // Seven is neither answer, so a call that reports success without writing the field shows up
    // as a mismatch.
    TOKEN_ELEVATION elevation{7};
    DWORD size = 0;
    const BOOL answered =
        GetTokenInformation(token.get(), TokenElevation, &elevation, sizeof elevation, &size);

    if (GetParam().elevated) {
        // Stopping here keeps the stale 7 from being compared after a failed call.
        ASSERT_TRUE(answered) << "error " << GetLastError();
        EXPECT_EQ(elevation.TokenIsElevated, *GetParam().elevated);
    } else {
        EXPECT_FALSE(answered);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    }
}

// The last two rows compute their expectation from geteuid when the suite is instantiated, so they
// hold whether or not the tests run as root. The "yes" row shows that an unknown value behaves
// like an unset one.
INSTANTIATE_TEST_SUITE_P(
    settings, elevation_test,
    testing::Values(elevation_case{"elevated", std::string("1"), DWORD{1}},
                    elevation_case{"not_elevated", std::string("0"), DWORD{0}},
                    elevation_case{"query_fails", std::string("fail"), std::nullopt},
                    elevation_case{"unset_elevated_as_root", std::nullopt,
                                   DWORD{::geteuid() == 0 ? 1u : 0u}},
                    elevation_case{"other_value_elevated_as_root", std::string("yes"),
                                   DWORD{::geteuid() == 0 ? 1u : 0u}}),
    test_support::row_name());

}  // namespace
