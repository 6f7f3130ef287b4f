#include "tools/reg/reg_cli.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/test_environment.hpp"
#include "platform/test_scratch_folder.hpp"

namespace {

using test_support::exists;
using test_support::posix_form;
using test_support::read_file;
using test_support::scoped_environment;
using test_support::scratch_folder;

struct reg_run {
    int status = 0;
    std::string out;
    std::string err;
};

// stubra-reg on a registry in a scratch folder of the test's own.
class stubra_reg : public testing::Test {
  protected:
    static reg_run run(const std::vector<std::string>& arguments) {
        std::ostringstream out;
        std::ostringstream err;
        reg_run result;
        result.status = reg_main(arguments, out, err);
        result.out = out.str();
        result.err = err.str();
        return result;
    }

    scratch_folder folder_;
    const scoped_environment store_{"WIN32_POSIX_REGISTRY", posix_form(folder_.path()).c_str()};
};

const std::string misc = "HKCU\\SOFTWARE\\Kelvane\\Plenta\\Misc";

TEST_F(stubra_reg, adds_values_that_query_shows_as_they_were_given) {
    struct row {
        const char* name;
        std::vector<std::string> add;
        std::string shown;
    };
    const row rows[] = {
        {"text", {"/v", "Lang", "/d", "DE"}, "Lang\tREG_SZ\tDE\n"},
        {"text in the default type, beyond ASCII",
         {"/v", "Name", "/d", "\xC3\xA9t\xC3\xA9"},
         "Name\tREG_SZ\t\xC3\xA9t\xC3\xA9\n"},
        {"expandable text",
         {"/v", "Path", "/t", "REG_EXPAND_SZ", "/d", "%TEMP%\\x"},
         "Path\tREG_EXPAND_SZ\t%TEMP%\\x\n"},
        {"decimal number",
         {"/v", "Count", "/t", "REG_DWORD", "/d", "4294967295"},
         "Count\tREG_DWORD\t0xffffffff\n"},
        {"hexadecimal number",
         {"/v", "Count", "/t", "reg_dword", "/d", "0x1F"},
         "Count\tREG_DWORD\t0x1f\n"},
        {"bytes", {"/v", "Raw", "/t", "REG_BINARY", "/d", "00ff7A"}, "Raw\tREG_BINARY\t00FF7A\n"},
        {"default value", {"/ve", "/d", "x", "/f"}, "\tREG_SZ\tx\n"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        std::vector<std::string> add = {"add", misc};
        add.insert(add.end(), r.add.begin(), r.add.end());
        EXPECT_EQ(run(add).status, reg_success);
        std::vector<std::string> query = {"query",
                                          "HKEY_CURRENT_USER\\software\\kelvane\\plenta\\misc"};
        query.insert(query.end(), r.add.begin(), r.add.begin() + (r.add[0] == "/ve" ? 1 : 2));
        const reg_run shown = run(query);
        EXPECT_EQ(shown.status, reg_success) << shown.err;
        EXPECT_EQ(shown.out, r.shown);
    }
}

TEST_F(stubra_reg, stores_text_as_utf16_with_its_terminator) {
    ASSERT_EQ(run({"add", misc, "/v", "Lang", "/d", "DE"}).status, reg_success);
    const std::string file =
        folder_.path() + "\\HKEY_CURRENT_USER\\SOFTWARE\\Kelvane\\Plenta\\Misc\\@Lang";
    EXPECT_EQ(read_file(file).substr(8, 10), std::string("\x06\0\0\0D\0E\0\0\0", 10));
}

TEST_F(stubra_reg, deletes_a_key_without_sub_keys) {
    ASSERT_EQ(run({"add", misc, "/v", "Lang", "/d", "DE"}).status, reg_success);
    EXPECT_EQ(run({"delete", "HKCU\\SOFTWARE\\Kelvane\\Plenta"}).status, reg_failure);
    EXPECT_EQ(run({"delete", misc, "/f"}).status, reg_success);
    const reg_run query = run({"query", misc, "/v", "Lang"});
    EXPECT_EQ(query.status, reg_failure);
    EXPECT_EQ(query.err,
              "stubra-reg: RegOpenKeyExW failed: The system cannot find the file specified. (2)\n");
}

TEST_F(stubra_reg, refuses_what_it_does_not_understand) {
    struct row {
        const char* name;
        std::vector<std::string> arguments;
    };
    const row rows[] = {
        {"nothing", {}},
        {"no key", {"add"}},
        {"another command", {"copy", misc}},
        {"another root", {"add", "HKLM\\SOFTWARE"}},
        {"another type", {"add", misc, "/v", "x", "/t", "REG_MULTI_SZ", "/d", "x"}},
        {"a number too large", {"add", misc, "/v", "x", "/t", "REG_DWORD", "/d", "4294967296"}},
        {"a negative number", {"add", misc, "/v", "x", "/t", "REG_DWORD", "/d", "-1"}},
        {"not a number", {"add", misc, "/v", "x", "/t", "REG_DWORD", "/d", "7 days"}},
        {"odd hexadecimal digits", {"add", misc, "/v", "x", "/t", "REG_BINARY", "/d", "abc"}},
        {"not hexadecimal", {"add", misc, "/v", "x", "/t", "REG_BINARY", "/d", "zz"}},
        {"an option without its value", {"add", misc, "/v"}},
        {"an unknown option", {"add", misc, "/s"}},
        {"a query without a value", {"query", misc}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const reg_run refused = run(r.arguments);
        EXPECT_EQ(refused.status, reg_usage_error);
        EXPECT_NE(refused.err.find("Try 'stubra-reg --help'."), std::string::npos);
    }
    EXPECT_FALSE(exists(folder_ / "HKEY_CURRENT_USER\\SOFTWARE"));
}

TEST_F(stubra_reg, tells_its_usage) {
    const reg_run help = run({"--help"});
    EXPECT_EQ(help.status, reg_success);
    EXPECT_EQ(help.out.rfind("Usage: stubra-reg add KEY", 0), 0u);
}

}  // namespace
