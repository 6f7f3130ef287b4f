#include "bootstrap/msi_log.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/scoped_handle.hpp"
#include "platform/test_scratch_folder.hpp"
#include "platform/win32.hpp"

namespace stubra {

namespace {

using test_support::scratch_folder;
using test_support::write_file;

DWORD attributes_of(const std::string& path) {
    WIN32_FIND_DATAA data;
    const platform::find_handle search(FindFirstFileA(path.c_str(), &data));
    EXPECT_NE(search.get(), INVALID_HANDLE_VALUE) << path;
    if (!search.is_valid()) {
        return INVALID_FILE_ATTRIBUTES;
    }
    return data.dwFileAttributes;
}

// The plan of a run in parent\ORVNT1\ whose package sets "msilog". Whether
// the package loaded does not matter to the MSI log.
run_plan plan_of_package_setting_msilog(const scratch_folder& parent, const char* msilog) {
    package_outcome package;
    package.values.subscript("msilog") = msilog;
    const auto no_language = [](const std::wstring&, const std::wstring&) {
        return std::optional<std::string>();
    };
    return plan_run({"", work_folder(parent / "ORVNT1\\"), windows_width::bits_32, no_language},
                    package);
}

// A read-only MSI log of an earlier run in parent.
std::string read_only_log(const scratch_folder& parent) {
    const std::string log = parent / "Plenta_msi.log.txt";
    write_file(log, "earlier run");
    EXPECT_TRUE(SetFileAttributesA(log.c_str(), FILE_ATTRIBUTE_READONLY));
    return log;
}

TEST(make_msi_log_writable, makes_a_read_only_log_writable_again) {
    const scratch_folder parent;
    const std::string log = read_only_log(parent);

    make_msi_log_writable(plan_of_package_setting_msilog(parent, "ON"));

    EXPECT_EQ(attributes_of(log) & FILE_ATTRIBUTE_READONLY, 0u);
}

TEST(make_msi_log_writable, leaves_the_log_alone_unless_the_package_asks_for_it) {
    const scratch_folder parent;
    const std::string log = read_only_log(parent);

    make_msi_log_writable(plan_of_package_setting_msilog(parent, "on"));

    EXPECT_NE(attributes_of(log) & FILE_ATTRIBUTE_READONLY, 0u);
}

// The attack: a second name of a read-only file elsewhere, planted where the
// MSI log belongs, would let the elevated run make that file writable.
TEST(make_msi_log_writable, leaves_the_attributes_of_a_file_with_a_second_name_alone) {
    const scratch_folder parent;
    const scratch_folder elsewhere;
    const std::string protected_file = elsewhere / "protected.dat";
    write_file(protected_file, "protected");
    const std::string log = parent / "Plenta_msi.log.txt";
    ASSERT_TRUE(CreateHardLinkA(log.c_str(), protected_file.c_str(), nullptr)) << GetLastError();
    ASSERT_TRUE(SetFileAttributesA(protected_file.c_str(), FILE_ATTRIBUTE_READONLY));

    make_msi_log_writable(plan_of_package_setting_msilog(parent, "ON"));

    EXPECT_NE(attributes_of(protected_file) & FILE_ATTRIBUTE_READONLY, 0u);
}

}  // namespace

}  // namespace stubra
