#include "package/signed_region.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>

#include "package/package_fixture.hpp"
#include "package/package_format.hpp"
#include "package/test_pe_image.hpp"
#include "platform/scoped_handle.hpp"
#include "platform/win32.hpp"

namespace stubra {

namespace {

using test_support::package_fixture;
using test_support::pe32;
using test_support::pe32_plus;
using test_support::pe_headers;
using test_support::write_file;

class signed_region_test : public package_fixture {
  protected:
    std::uint32_t region_end_of(const std::string& bytes) {
        write_file(package_, bytes);
        const platform::kernel_handle file(CreateFileA(package_.c_str(), GENERIC_READ,
                                                       FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                                       FILE_ATTRIBUTE_NORMAL, nullptr));
        EXPECT_TRUE(file.is_valid());
        return signed_region_end(file.get());
    }

    bool is_pe_image_file(const std::string& bytes) {
        write_file(package_, bytes);
        const platform::kernel_handle file(CreateFileA(package_.c_str(), GENERIC_READ,
                                                       FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                                       FILE_ATTRIBUTE_NORMAL, nullptr));
        EXPECT_TRUE(file.is_valid());
        return is_pe_image(file.get());
    }
};

TEST_F(signed_region_test, tells_a_pe_image_from_other_files) {
    std::string wrong_signature = pe_headers{pe32, 0, 0}.image();
    wrong_signature[0x41] = 'X';
    const struct {
        const char* name;
        std::string bytes;
        bool expected;
    } cases[] = {
        {"pe32", pe_headers{pe32, 0, 0}.image(), true},
        {"pe32_plus_signed", pe_headers{pe32_plus, 900, 100}.image(), true},
        {"empty", "", false},
        {"dos_magic_alone", "MZ", false},
        {"text", "Release notes\n", false},
        {"wrong_pe_signature", wrong_signature, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(is_pe_image_file(c.bytes), c.expected);
    }
}

TEST_F(signed_region_test, ends_at_a_certificate_table_inside_the_file) {
    struct region_case {
        const char* name;
        pe_headers headers;
        std::uint32_t expected_end;
    };
    // Each file is the 512 header bytes and 488 more: 1000 bytes.
    const region_case cases[] = {
        {"pe32_signed", {pe32, 900, 100}, 900},
        {"pe32_plus_signed", {pe32_plus, 900, 100}, 900},
        {"table_with_bytes_behind_it", {pe32, 600, 100}, 600},
        {"unsigned", {pe32, 0, 0}, 1000},
        {"table_without_size", {pe32, 900, 0}, 1000},
        {"table_past_the_end", {pe32, 900, 101}, 1000},
        {"table_offset_past_the_end", {pe32, 0xFFFFFFF0u, 0x20}, 1000},
        {"no_security_directory", {pe32, 900, 100, 4}, 1000},
        {"optional_header_without_it", {pe32, 900, 100, 16, true}, 1000},
        {"unknown_optional_header", {0x107, 900, 100}, 1000},
    };
    for (const region_case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(region_end_of(c.headers.image() + std::string(488, 'x')), c.expected_end);
    }
}

TEST_F(signed_region_test, a_file_that_is_no_pe_image_is_scanned_from_its_end) {
    for (const std::string& bytes : {std::string(), std::string("M"), std::string("MZ"),
                                     std::string(100, '\x7F'), std::string("MZ") + "x" + "x"}) {
        SCOPED_TRACE(testing::PrintToString(bytes));
        EXPECT_EQ(region_end_of(bytes), bytes.size());
    }
    std::string wrong_signature = pe_headers{pe32, 900, 100}.image() + std::string(488, 'x');
    wrong_signature[0x41] = 'X';
    EXPECT_EQ(region_end_of(wrong_signature), 1000u);
}

// A signed package with a second, complete package appended behind its
// signature: only what the signature covers is read.
TEST_F(signed_region_test, a_package_appended_behind_the_signature_is_not_read) {
    const auto signed_part = [](std::uint32_t table_offset) {
        std::ostringstream bytes;
        package_writer writer(bytes);
        writer.bytes(pe_headers{pe32, table_offset, 64}.image());
        writer.stub_record();
        writer.value_record("parameters", "signed");
        writer.marker();
        return bytes.str();
    };
    const std::string covered = signed_part(0);
    std::ostringstream appended;
    package_writer writer(appended);
    writer.bytes(std::string(64, 'c'));
    writer.stub_record();
    writer.value_record("parameters", "appended");
    writer.value_record("executable32", "planted.exe");
    writer.marker();
    write_file(package_, signed_part(static_cast<std::uint32_t>(covered.size())) + appended.str());

    EXPECT_TRUE(extract());
    EXPECT_EQ(values_.subscript("parameters"), "signed");
    EXPECT_EQ(values_.find("executable32"), nullptr);
}

}  // namespace

}  // namespace stubra
