// Opening a key that refuses writing, which only our registry can be told to
// do from a test: through the permission bits of the key's folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "platform/test_environment.hpp"
#include "platform/test_scratch_folder.hpp"
#include "platform/test_scratch_key.hpp"
#include "platform/win32.hpp"
#include "varnel/registry2/key.hpp"
#include "varnel/registry2/values.hpp"

namespace {

using test_support::posix_form;
using test_support::scoped_environment;
using test_support::scratch_folder;

LSTATUS store_text(HKEY key, const std::wstring& text) {
    const std::string bytes = utf16_bytes(text);
    return RegSetValueExW(key, L"Lang", 0, REG_SZ, reinterpret_cast<const BYTE*>(bytes.data()),
                          static_cast<DWORD>(bytes.size()));
}

class registry2_store : public testing::Test {
  protected:
    scratch_folder folder_;
    const scoped_environment store_{"WIN32_POSIX_REGISTRY", posix_form(folder_.path()).c_str()};
};

TEST_F(registry2_store, opens_a_key_for_reading_and_writing_when_it_allows_both) {
    scratch_key scratch;
    scratch.create(L"Misc");
    const varnel::registry2::key root(HKEY_CURRENT_USER);
    const varnel::registry2::key misc(root, scratch.path() + L"\\Misc");
    EXPECT_EQ(store_text(misc.handle(), L"DE"), ERROR_SUCCESS);
    EXPECT_EQ(varnel::registry2::read_string_ansi(misc, L"Lang"), "DE");
}

TEST_F(registry2_store, opens_a_key_that_refuses_writing_for_reading_alone) {
    scratch_key scratch;
    scratch.create(L"Misc");
    scratch.set(L"Misc", L"Lang", REG_SZ, utf16_bytes(L"FR"));
    const std::string misc_folder =
        posix_form(folder_.path()) + "/HKEY_CURRENT_USER/" +
        posix_form(std::string(scratch.path().begin(), scratch.path().end())) + "/Misc";
    ASSERT_EQ(::chmod(misc_folder.c_str(), 0555), 0);
    {
        const varnel::registry2::key root(HKEY_CURRENT_USER);
        const varnel::registry2::key misc(root, scratch.path() + L"\\Misc");
        EXPECT_EQ(varnel::registry2::read_string_ansi(misc, L"Lang"), "FR");
        EXPECT_EQ(store_text(misc.handle(), L"DE"), ERROR_ACCESS_DENIED);
    }
    ::chmod(misc_folder.c_str(), 0700);
}

}  // namespace
