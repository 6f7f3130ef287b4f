// Symbolic links, which only the POSIX build sets up in its tests: a link
// planted where the MSI log belongs keeps its target's attributes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "bootstrap/msi_log.hpp"
#include "platform/test_scratch_folder.hpp"
#include "platform/win32.hpp"

namespace {

using test_support::posix_form;
using test_support::scratch_folder;
using test_support::write_file;

TEST(make_msi_log_writable_posix, leaves_the_attributes_of_a_linked_file_alone) {
    const scratch_folder parent;
    const scratch_folder elsewhere;
    const std::string protected_file = elsewhere / "protected.dat";
    write_file(protected_file, "protected");
    ASSERT_TRUE(SetFileAttributesA(protected_file.c_str(), FILE_ATTRIBUTE_READONLY));
    ASSERT_EQ(::symlink(posix_form(protected_file).c_str(),
                        posix_form(parent / "Plenta_msi.log.txt").c_str()),
              0);
    stubra::run_plan plan;
    plan.msi_log = parent / "Plenta_msi.log.txt";

    stubra::make_msi_log_writable(plan);

    EXPECT_NE(GetFileAttributesA(protected_file.c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
}

}  // namespace
