#include "tools/pack/pack_cli.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "package/extract_package.hpp"
#include "package/md5.hpp"
#include "package/package_writer.hpp"
#include "package/read_chunk.hpp"
#include "package/test_pe_image.hpp"
#include "platform/win32.hpp"
#include "tools/pack/json_writer.hpp"
#include "tools/pack/quoted_text.hpp"
#include "varnel/fs/system_error_text.hpp"

namespace stubra {

namespace {

namespace stdfs = std::filesystem;

using arguments = std::vector<std::string>;

// An unsigned PE image, as far as the packer looks at one.
const std::string stub_image = test_support::pe_headers{}.image() + std::string(100, '\0');

void write_bytes(const stdfs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string read_bytes(const stdfs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct pack_run {
    int status;
    std::string out;
    std::string err;
};

pack_run pack(const arguments& args) {
    std::ostringstream out;
    std::ostringstream err;
    const int status = pack_main(args, out, err);
    return {status, out.str(), err.str()};
}

// The warning about the texts named that are not UTF-8, with build's remedy
// or with that of list and explain for a package of an earlier packer.
constexpr const char* give_utf8 = "Give these texts in UTF-8.";
constexpr const char* pack_again = "Pack the package again with these texts in UTF-8.";

std::string expected_utf8_warning(const std::string& named, const char* remedy) {
    return "not valid UTF-8: " + named +
           ". The stub reads the package's texts as UTF-8, and on Windows 10 version 1903 and "
           "later the installer's command line and the names of its files then hold U+FFFD, the "
           "replacement character, where the bytes are not UTF-8. " +
           remedy;
}

// The first members of a JSON document: the packed file as its bytes and as
// its text.
std::string json_file_members(const std::string& path) {
    return "  \"file\": " + json_string(path) +
           ",\n  \"file_text\": " + json_utf8_string(path).value() + ",\n";
}

// A folder of the test's own holding an executable stub and two sources.
class pack_cli_test : public testing::Test {
  protected:
    void SetUp() override {
        std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        // A random suffix keeps runs of the same test at the same time apart.
        std::random_device random;
        folder_ = stdfs::temp_directory_path() /
                  ("stubra-pack-cli-" + name + "-" + std::to_string(random()));
        ASSERT_TRUE(stdfs::create_directory(folder_)) << folder_;
        write_bytes(path("stub.exe"), stub_image);
        stdfs::permissions(path("stub.exe"), stdfs::perms::owner_all | stdfs::perms::group_read |
                                                 stdfs::perms::group_exec);
        write_bytes(path("installer.exe"), std::string("MZ installer\0\r\n", 15));
        write_bytes(path("readme.txt"), "read me");
        original_entries_ = entries();
    }

    void TearDown() override { stdfs::remove_all(folder_); }

    std::string path(const std::string& name) const { return (folder_ / name).string(); }

    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& entry : stdfs::directory_iterator(folder_)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    // The folder holds what it held before the test, and the names given.
    void expect_entries_besides_originals(std::vector<std::string> added) const {
        added.insert(added.end(), original_entries_.begin(), original_entries_.end());
        std::sort(added.begin(), added.end());
        EXPECT_EQ(entries(), added);
    }

    struct usage_case {
        arguments args;
        std::string message;
    };

    // Each call is refused as a usage error with its message, and leaves the
    // folder as it was.
    void expect_usage_errors(const std::vector<usage_case>& cases) const {
        const std::vector<std::string> before = entries();
        for (const usage_case& c : cases) {
            SCOPED_TRACE(c.message);
            const pack_run run = pack(c.args);

            EXPECT_EQ(run.status, pack_usage_error);
            EXPECT_EQ(run.err, "stubra-pack: " + c.message + "\nTry 'stubra-pack --help'.\n");
            EXPECT_EQ(run.out, "");
            EXPECT_EQ(entries(), before);
        }
    }

    arguments build_arguments(const arguments& records) const {
        arguments args = {"build", "--stub", path("stub.exe"), "--output", path("out.exe")};
        args.insert(args.end(), records.begin(), records.end());
        return args;
    }

    // As build_arguments, with a file to start on either width, so that the
    // packer warns of nothing else.
    arguments build_arguments_with_executables(const arguments& records) const {
        arguments args = build_arguments(records);
        args.insert(args.end(),
                    {"--value", "executable32=setup.exe", "--value", "executable64=setup.exe"});
        return args;
    }

    stdfs::path folder_;
    std::vector<std::string> original_entries_;
};

TEST_F(pack_cli_test, builds_the_stub_record_the_records_in_order_and_the_marker) {
    const pack_run run =
        pack(build_arguments({"--value", "parameters=/qn ALLUSERS=1", "--file", "executable32",
                              "setup.exe", path("installer.exe"), "--value", "msilog=", "--file",
                              "", "readme.txt", path("readme.txt")}));

    EXPECT_EQ(run.status, pack_success);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(
        run.err,
        "stubra-pack: warning: the package names no \"executable64\", so the stub starts "
        "nothing on 64-bit Windows: every run there ends with \"ShellExecuteEx failed\"\n"
        "stubra-pack: warning: \"parameters\" holds no /V and does not end in a space, so the "
        "stub appends its /V option right behind it: with an empty command line and no MSI "
        "log option the installer receives /qn ALLUSERS=1/V\"\" (the user's /V text goes between "
        "the "
        "quotes) and may not recognise ALLUSERS=1. End \"parameters\" with a space to keep "
        "them apart: \"/qn ALLUSERS=1 \".\n");
    std::ostringstream expected;
    package_writer writer(expected);
    writer.bytes(stub_image);
    writer.stub_record();
    writer.value_record("parameters", "/qn ALLUSERS=1");
    writer.file_record("executable32", "setup.exe", read_bytes(path("installer.exe")));
    writer.value_record("msilog", "");
    writer.file_record("", "readme.txt", "read me");
    writer.marker();
    EXPECT_EQ(read_bytes(path("out.exe")), expected.str());
    EXPECT_EQ(stdfs::status(path("out.exe")).permissions(),
              stdfs::status(path("stub.exe")).permissions());
    expect_entries_besides_originals({"out.exe"});
}

// Texts in UTF-8 are shown as text; the bytes of texts that are not, and of
// controls, as escapes.
TEST_F(pack_cli_test, lists_what_it_built_as_the_stub_reads_it) {
    ASSERT_EQ(pack(build_arguments(
                       {"--value", "parameters=/qn", "--file", "executable32", "setup.exe",
                        path("installer.exe"), "--value", "note=\"quoted\" \\ and \x01", "--value",
                        "publisher=Soci\xC3\xA9t\xC3\xA9 G\xC3\xA9n\xC3\xA9rale", "--file", "",
                        "\xD0\xA7\xD0\xB8\xD1\x82\xD0\xB0\xD0\xB9.txt", path("readme.txt")}))
                  .status,
              pack_success);

    const pack_run run = pack({"list", path("out.exe")});

    EXPECT_EQ(run.status, pack_success);
    EXPECT_EQ(run.out,
              "marker, md5 ok\n"
              "file key \"\", name \"\xD0\xA7\xD0\xB8\xD1\x82\xD0\xB0\xD0\xB9.txt\", content 7 "
              "bytes, md5 ok\n"
              "value key \"publisher\", value \"Soci\xC3\xA9t\xC3\xA9 G\xC3\xA9n\xC3\xA9rale\" "
              "(20 bytes), md5 ok\n"
              "value key \"note\", value \"\\\"quoted\\\" \\\\ and \\x01\" (16 bytes), md5 ok\n"
              "file key \"executable32\", name \"setup.exe\", content 15 bytes, md5 ok\n"
              "value key \"parameters\", value \"/qn\" (3 bytes), md5 ok\n"
              "stub, chunk 0 bytes, md5 ok\n"
              "valid\n");
    EXPECT_EQ(run.err, "");
}

// Each text comes as its bytes, and as its characters or null when the bytes
// are not UTF-8.
TEST_F(pack_cli_test, lists_what_it_built_as_one_json_document) {
    ASSERT_EQ(pack(build_arguments({"--value", "note=\"quoted\" \\ and \x01", "--value",
                                    "publisher=Soci\xC3\xA9t\xC3\xA9", "--file", "executable32",
                                    "\xD0\xA7\xD0\xB8.exe", path("installer.exe"), "--value",
                                    "western=caf\xE9"}))
                  .status,
              pack_success);

    const pack_run run = pack({"list", "--json", path("out.exe")});

    EXPECT_EQ(run.status, pack_success);
    const std::string warning =
        json_string(expected_utf8_warning("the value of \"western\"", pack_again));
    EXPECT_EQ(run.out, "{\n" + json_file_members(path("out.exe")) +
                           "  \"records\": [\n"
                           "    {\n"
                           "      \"type\": \"marker\"\n"
                           "    },\n"
                           "    {\n"
                           "      \"type\": \"value\",\n"
                           "      \"key\": \"western\",\n"
                           "      \"key_text\": \"western\",\n"
                           "      \"value\": \"caf\\u00e9\",\n"
                           "      \"value_text\": null\n"
                           "    },\n"
                           "    {\n"
                           "      \"type\": \"file\",\n"
                           "      \"key\": \"executable32\",\n"
                           "      \"key_text\": \"executable32\",\n"
                           "      \"name\": \"\\u00d0\\u00a7\\u00d0\\u00b8.exe\",\n"
                           "      \"name_text\": \"\\u0427\\u0438.exe\",\n"
                           "      \"size\": 15\n"
                           "    },\n"
                           "    {\n"
                           "      \"type\": \"value\",\n"
                           "      \"key\": \"publisher\",\n"
                           "      \"key_text\": \"publisher\",\n"
                           "      \"value\": \"Soci\\u00c3\\u00a9t\\u00c3\\u00a9\",\n"
                           "      \"value_text\": \"Soci\\u00e9t\\u00e9\"\n"
                           "    },\n"
                           "    {\n"
                           "      \"type\": \"value\",\n"
                           "      \"key\": \"note\",\n"
                           "      \"key_text\": \"note\",\n"
                           "      \"value\": \"\\\"quoted\\\" \\\\ and \\u0001\",\n"
                           "      \"value_text\": \"\\\"quoted\\\" \\\\ and \\u0001\"\n"
                           "    },\n"
                           "    {\n"
                           "      \"type\": \"stub\",\n"
                           "      \"size\": 0\n"
                           "    }\n"
                           "  ],\n"
                           "  \"valid\": true,\n"
                           "  \"reason\": null,\n"
                           "  \"reason_text\": null,\n"
                           "  \"warnings\": [\n"
                           "    " +
                           warning +
                           "\n"
                           "  ],\n"
                           "  \"warnings_text\": [\n"
                           "    " +
                           warning +
                           "\n"
                           "  ]\n"
                           "}\n");
    EXPECT_EQ(run.err, "");
}

// The stub reads the package's texts as UTF-8: the packer names each key,
// value and file name that is not, and packs them all the same, byte for byte.
TEST_F(pack_cli_test, warns_of_texts_that_are_not_utf8_and_packs_them_as_given) {
    struct text_case {
        const char* name;
        arguments records;
        std::string named;  // what the warning names, or empty for none
        // What list names, in the order the stub reads the records: last
        // given first.
        std::string listed;
    };
    const text_case cases[] = {
        {"utf8 everywhere",
         {"--value", "publisher=Soci\xC3\xA9t\xC3\xA9", "--file", "\xC3\xA9", "\xD0\xA7.txt",
          path("readme.txt")},
         "",
         ""},
        {"a value in the Western code page",
         {"--value", "publisher=Soci\xE9t\xE9", "--value", "parameters=/S "},
         "the value of \"publisher\"",
         "the value of \"publisher\""},
        {"a file name in the Western code page",
         {"--file", "readme", "caf\xE9.txt", path("readme.txt")},
         "the file name \"caf\\xe9.txt\"",
         "the file name \"caf\\xe9.txt\""},
        {"keys cut short",
         {"--value", "caf\xC3=1", "--file", "\xE4\xB8", "a.txt", path("readme.txt")},
         "the key \"caf\\xc3\", the key \"\\xe4\\xb8\"",
         "the key \"\\xe4\\xb8\", the key \"caf\\xc3\""},
        {"a surrogate and an overlong form, in the order given",
         {"--file", "", "\xED\xA0\x80.txt", path("readme.txt"), "--value", "dots=\xC0\xAE\xC0\xAE"},
         "the file name \"\\xed\\xa0\\x80.txt\", the value of \"dots\"",
         "the value of \"dots\", the file name \"\\xed\\xa0\\x80.txt\""},
    };
    for (const text_case& c : cases) {
        SCOPED_TRACE(c.name);
        const pack_run run = pack(build_arguments_with_executables(c.records));

        EXPECT_EQ(run.status, pack_success);
        if (c.named.empty()) {
            EXPECT_EQ(run.err, "");
        } else {
            EXPECT_EQ(run.err,
                      "stubra-pack: warning: " + expected_utf8_warning(c.named, give_utf8) + "\n");
        }
        // Read back, the package holds the same bytes, and list names the same
        // texts.
        const std::string listed = pack({"list", path("out.exe")}).out;
        if (c.named.empty()) {
            EXPECT_EQ(listed.find("warning: "), std::string::npos) << listed;
        } else {
            EXPECT_NE(
                listed.find("\nwarning: " + expected_utf8_warning(c.listed, pack_again) + "\n"),
                std::string::npos)
                << listed;
        }
    }
}

// The stub appends its /V option right behind parameters that hold none, so
// /S would reach the installer as /S/V"": the package is built, with a
// warning, as long as the "parameters" the stub keeps runs into it.
TEST_F(pack_cli_test, warns_of_parameters_that_run_into_the_v_option) {
    struct warning_case {
        const char* name;
        arguments records;
        bool warns;
    };
    const warning_case cases[] = {
        {"no /V and no space at the end", {"--value", "parameters=/S"}, true},
        {"the kept value, given last, runs in",
         {"--value", "parameters=/S ", "--value", "parameters=/S"},
         true},
        {"the kept value, given last, ends in a space",
         {"--value", "parameters=/S", "--value", "parameters=/S "},
         false},
        {"a /V of its own", {"--value", "parameters=/S /V\"/qn\""}, false},
        {"no parameters", {"--value", "msilog=ON"}, false},
    };
    for (const warning_case& c : cases) {
        SCOPED_TRACE(c.name);
        const pack_run run = pack(build_arguments_with_executables(c.records));

        EXPECT_EQ(run.status, pack_success);
        EXPECT_EQ(run.err.rfind("stubra-pack: warning: ", 0) == 0, c.warns) << run.err;
        EXPECT_EQ(run.err.find("the installer receives /S/V\"\" ") != std::string::npos, c.warns)
            << run.err;
        expect_entries_besides_originals({"out.exe"});
    }
}

TEST_F(pack_cli_test, warns_of_a_width_on_which_the_stub_starts_nothing) {
    const std::string ending = ": every run there ends with \"ShellExecuteEx failed\"\n";
    const struct {
        const char* name;
        arguments records;
        std::string warning;
    } cases[] = {
        {"neither",
         {"--value", "parameters=/S "},
         "the package names no file to start, neither \"executable32\" nor \"executable64\", so "
         "the stub starts nothing on 32-bit or 64-bit Windows" +
             ending},
        {"a value for 32-bit Windows alone",
         {"--value", "executable32=%installer%", "--value", "parameters=/S "},
         "the package names no \"executable64\", so the stub starts nothing on 64-bit Windows" +
             ending},
        {"a file for 64-bit Windows alone",
         {"--file", "executable64", "setup.exe", path("installer.exe"), "--value",
          "parameters=/S "},
         "the package names no \"executable32\", so the stub starts nothing on 32-bit Windows" +
             ending},
        {"both",
         {"--file", "executable64", "setup.exe", path("installer.exe"), "--value",
          "executable32=setup.exe", "--value", "parameters=/S "},
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const pack_run run = pack(build_arguments(c.records));
        EXPECT_EQ(run.status, pack_success);
        EXPECT_EQ(run.err, c.warning.empty() ? "" : "stubra-pack: warning: " + c.warning);
        expect_entries_besides_originals({"out.exe"});
    }
}

TEST_F(pack_cli_test, builds_what_the_stub_extracts) {
    ASSERT_EQ(pack(build_arguments({"--value", "parameters=/first", "--value", "parameters=/second",
                                    "--file", "executable32", "setup.exe", path("installer.exe")}))
                  .status,
              pack_success);
    stdfs::create_directory(folder_ / "work");
    value_map values;

    EXPECT_TRUE(extract_package(path("out.exe"), path("work") + "/", values));
    EXPECT_EQ(*values.find("parameters"), "/second");
    EXPECT_EQ(*values.find("executable32"), "setup.exe");
    EXPECT_EQ(read_bytes(folder_ / "work" / "setup.exe"), read_bytes(path("installer.exe")));
}

// Nothing of the moment goes into the output: not the time, not the sources'
// times, not the output's name, not the temporary name it is written under.
TEST_F(pack_cli_test, packs_the_same_inputs_into_the_same_bytes) {
    const arguments records = {"--value",    "parameters=/qn",      "--file", "executable32",
                               "setup.exe",  path("installer.exe"), "--file", "",
                               "readme.txt", path("readme.txt")};
    ASSERT_EQ(pack(build_arguments(records)).status, pack_success);
    stdfs::rename(path("out.exe"), path("first.exe"));
    for (const char* source : {"stub.exe", "installer.exe", "readme.txt"}) {
        stdfs::last_write_time(path(source),
                               stdfs::last_write_time(path(source)) - std::chrono::hours(25));
    }

    arguments second = {"build", "--stub", path("stub.exe"), "--output", path("second.exe")};
    second.insert(second.end(), records.begin(), records.end());
    ASSERT_EQ(pack(second).status, pack_success);

    EXPECT_EQ(read_bytes(path("second.exe")), read_bytes(path("first.exe")));
}

TEST_F(pack_cli_test, prints_its_usage_on_request) {
    struct help_case {
        const char* name;
        arguments args;
    };
    const help_case cases[] = {
        {"--help", {"--help"}},
        {"-h", {"-h"}},
        {"build --help", {"build", "--help"}},
        {"list --help", {"list", "--help"}},
    };
    for (const help_case& c : cases) {
        SCOPED_TRACE(c.name);
        const pack_run run = pack(c.args);

        EXPECT_EQ(run.status, pack_success);
        EXPECT_EQ(run.out.rfind("Usage: stubra-pack build --stub STUB --output OUT", 0), 0u);
        EXPECT_NE(run.out.find("at most 2147483644 bytes"), std::string::npos);
        EXPECT_NE(run.out.find("It has no\n  folder part either"), std::string::npos);
        EXPECT_EQ(run.err, "");
    }
}

TEST_F(pack_cli_test, names_the_argument_it_does_not_understand) {
    const std::string stub = path("stub.exe");
    const std::string out = path("out.exe");
    expect_usage_errors({
        {{}, "missing command: build, list or explain"},
        {{"pack"}, "unknown command 'pack'"},
        {{"build", "--output", out}, "build needs --stub STUB"},
        {{"build", "--stub", stub}, "build needs --output OUT"},
        {{"build", "--stub"}, "--stub needs STUB"},
        {{"build", "--stub", "", "--output", out}, "--stub needs a non-empty STUB"},
        {{"build", "--stub", stub, "--stub", stub}, "--stub given twice"},
        {{"build", "--stub", stub, "--output", out, "--verbose"},
         "build: unknown argument '--verbose'"},
        {{"build", "--stub", stub, "--output", out, "--value", "parameters"},
         "--value needs KEY=VALUE, not 'parameters'"},
        {{"build", "--stub", stub, "--output", out, "--value"}, "--value needs KEY=VALUE"},
        {{"build", "--stub", stub, "--output", out, "--file", "key", "name"},
         "--file needs KEY NAME SOURCE"},
        {{"list"}, "list needs the packed file"},
        {{"list", out, "other.exe"}, "list takes one file, not also 'other.exe'"},
    });
}

TEST_F(pack_cli_test, names_the_input_it_cannot_use_and_leaves_nothing_behind) {
    struct failure_case {
        arguments records;
        std::string message;
    };
    stdfs::create_directory(folder_ / "folder");
    original_entries_ = entries();
    const failure_case cases[] = {
        {{"--file", "k", "setup.exe", path("missing.bin")},
         "cannot read '" + path("missing.bin") + "': No such file or directory"},
        {{"--file", "k", "setup.exe", path("folder")},
         "cannot read '" + path("folder") + "': Is a directory"},
        {{"--file", "k", "..\\setup.exe", path("installer.exe")},
         "refused file name '..\\setup.exe': a \"..\" component; the stub would not extract it"},
        {{"--value", "a=1", "--file", "k", "C:\\setup.exe", path("installer.exe")},
         "refused file name 'C:\\setup.exe': a drive or stream colon; the stub would not extract "
         "it"},
        {{"--file", "k", "/etc/setup.exe", path("installer.exe")},
         "refused file name '/etc/setup.exe': a rooted path; the stub would not extract it"},
        {{"--file", "k", "NUL", path("installer.exe")},
         "refused file name 'NUL': a device name; the stub would not extract it"},
        {{"--file", "k", "", path("installer.exe")},
         "refused file name '': an empty name; the stub would not extract it"},
        {{"--file", "k", "data\\setup.exe", path("installer.exe")},
         "refused file name 'data\\setup.exe': a folder part, and the stub creates no folders; "
         "the stub would not extract it"},
    };
    for (const failure_case& c : cases) {
        SCOPED_TRACE(c.message);
        const pack_run run = pack(build_arguments(c.records));

        EXPECT_EQ(run.status, pack_failure);
        EXPECT_EQ(run.err, "stubra-pack: " + c.message + "\n");
        expect_entries_besides_originals({});
    }
}

TEST_F(pack_cli_test, names_a_missing_stub) {
    const pack_run run =
        pack({"build", "--stub", path("missing.exe"), "--output", path("out.exe")});

    EXPECT_EQ(run.status, pack_failure);
    EXPECT_EQ(run.err, "stubra-pack: cannot read '" + path("missing.exe") +
                           "': No such file or directory\n");
    expect_entries_besides_originals({});
}

TEST_F(pack_cli_test, refuses_a_stub_no_user_could_run_once_packed) {
    // Signed: the certificate table makes up the last 100 bytes.
    write_bytes(path("signed.exe"), test_support::pe_headers{test_support::pe32, 512, 100}.image() +
                                        std::string(100, '\x30'));
    write_bytes(path("notes.txt"), "Release notes for 1.0\n");
    write_bytes(path("empty.exe"), "");
    ASSERT_EQ(pack(build_arguments({"--value", "parameters=/S "})).status, pack_success);
    stdfs::rename(path("out.exe"), path("packed.exe"));
    original_entries_ = entries();
    const struct {
        const char* stub;
        std::string message;
    } cases[] = {
        {"signed.exe",
         "the stub is already signed; pack the unsigned stub, then sign the packed file"},
        {"packed.exe",
         "the stub already carries a package; pack the stub as it was built, without one"},
        {"notes.txt", "the stub '" + path("notes.txt") +
                          "' is no Windows executable: it begins with \"Release notes fo\""},
        {"empty.exe", "the stub '" + path("empty.exe") + "' is no Windows executable: it is empty"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stub);
        const pack_run run = pack({"build", "--stub", path(c.stub), "--output", path("out.exe"),
                                   "--value", "parameters=/S "});
        EXPECT_EQ(run.status, pack_failure);
        EXPECT_EQ(run.err, "stubra-pack: " + c.message + "\n");
        expect_entries_besides_originals({});
    }
}

TEST_F(pack_cli_test, packs_the_native_stub_too) {
    write_bytes(path("stub.exe"),
                "\x7F"
                "ELF" +
                    std::string(100, '\0'));
    const pack_run run = pack(build_arguments({"--value", "parameters=/S "}));
    EXPECT_EQ(run.status, pack_success) << run.err;
    expect_entries_besides_originals({"out.exe"});
}

TEST_F(pack_cli_test, names_an_output_it_cannot_write) {
    const std::string output = path("no-such-folder") + "/out.exe";
    const pack_run run = pack({"build", "--stub", path("stub.exe"), "--output", output});

    EXPECT_EQ(run.status, pack_failure);
    EXPECT_EQ(run.err.rfind("stubra-pack: cannot write '" + output + ".tmp-", 0), 0u) << run.err;
    EXPECT_NE(run.err.find("': No such file or directory\n"), std::string::npos) << run.err;
    expect_entries_besides_originals({});
}

// Sparse files stand for the large inputs: the sizes are refused before a
// byte of them is read.
TEST_F(pack_cli_test, refuses_a_payload_a_chunk_cannot_hold) {
    stdfs::resize_file(path("readme.txt"), 0x7FFFFFFDu);
    const pack_run run = pack(build_arguments({"--file", "k", "big.bin", path("readme.txt")}));

    EXPECT_EQ(run.status, pack_failure);
    EXPECT_EQ(run.err, "stubra-pack: '" + path("readme.txt") +
                           "': a payload of 2147483645 bytes is more than a chunk holds "
                           "(2147483644 bytes)\n");
    expect_entries_besides_originals({});
}

TEST_F(pack_cli_test, refuses_a_packed_file_of_4_gib_or_more) {
    stdfs::resize_file(path("readme.txt"), 0x7FFFFFFCu);
    stdfs::resize_file(path("installer.exe"), 0x7FFFFFFCu);
    const pack_run run = pack(build_arguments({"--file", "a", "a.bin", path("readme.txt"), "--file",
                                               "b", "b.bin", path("installer.exe")}));

    EXPECT_EQ(run.status, pack_failure);
    EXPECT_NE(run.err.find("stubra-pack: '" + path("out.exe") + "': a packed file of "),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("more than 32-bit file positions reach (4294967295 bytes)\n"),
              std::string::npos)
        << run.err;
    expect_entries_besides_originals({});
}

class pack_list_test : public pack_cli_test {
  protected:
    void write_package(void (*build)(package_writer&)) {
        std::ofstream out(path("packed.exe"), std::ios::binary);
        package_writer writer(out);
        build(writer);
    }
};

TEST_F(pack_list_test, tells_why_a_package_is_invalid) {
    struct list_case {
        void (*build)(package_writer&);
        std::string lines;
        int status;
    };
    const list_case cases[] = {
        {[](package_writer& writer) { writer.bytes(stub_image); }, "invalid: no marker found\n",
         pack_failure},
        // Signed, then packed: the certificate table lies in front of the
        // package.
        {[](package_writer& writer) {
             writer.bytes(test_support::pe_headers{test_support::pe32, 512, 100}.image() +
                          std::string(100, '\x30'));
             writer.stub_record();
             writer.value_record("parameters", "/S ");
             writer.marker();
         },
         "invalid: no marker found in front of the code signature (a stub signed before it was "
         "packed has its package behind the signature, where the stub never looks: pack the "
         "unsigned stub, then sign the packed file)\n",
         pack_failure},
        {[](package_writer& writer) {
             writer.bytes(stub_image);
             writer.stub_record();
             writer.chunk_with_digest("/qn", std::string(16, '\0'));
             writer.chunk("parameters");
             writer.chunk("value");
             writer.marker();
         },
         "marker, md5 ok\ninvalid: md5 mismatch in the value chunk ending at offset " +
             std::to_string(stub_image.size() + 20 + 24 + 23) + "\n",
         pack_failure},
        {[](package_writer& writer) {
             writer.bytes(stub_image);
             writer.stub_record();
             writer.file_record("", "..\\x.txt", "x");
             writer.marker();
         },
         "marker, md5 ok\n"
         "file key \"\", name \"..\\\\x.txt\", content 1 bytes, md5 ok\n"
         "invalid: file name \"..\\\\x.txt\" is refused: a \"..\" component\n",
         pack_failure},
        {[](package_writer& writer) {
             writer.bytes(stub_image);
             writer.stub_record();
             writer.file_record("", "data\\x.txt", "x");
             writer.marker();
         },
         "marker, md5 ok\n"
         "file key \"\", name \"data\\\\x.txt\", content 1 bytes, md5 ok\n"
         "invalid: file name \"data\\\\x.txt\" is refused: a folder part, and the stub creates no "
         "folders\n",
         pack_failure},
        {[](package_writer& writer) {
             writer.bytes(stub_image);
             writer.stub_record();
             writer.file_record("", ".\\x.txt", "x");
             writer.marker();
         },
         "marker, md5 ok\n"
         "file key \"\", name \".\\\\x.txt\", content 1 bytes, md5 ok\n"
         "stub, chunk 0 bytes, md5 ok\n"
         "valid\n",
         pack_success},
        {[](package_writer& writer) {
             writer.bytes(stub_image);
             writer.stub_record();
             writer.chunk_with_digest(std::string(block_size + 1, 'x'), std::string(16, '\0'));
             writer.chunk("big.bin");
             writer.chunk("");
             writer.chunk("file");
             writer.marker();
         },
         "marker, md5 ok\ninvalid: md5 mismatch in the content chunk ending at offset " +
             std::to_string(stub_image.size() + 20 + 24 + block_size + 1 + 20) + "\n",
         pack_failure},
        {[](package_writer& writer) {
             writer.bytes(std::string(30, 'x'));
             writer.record("comment", "k");
             writer.marker();
         },
         "marker, md5 ok\n"
         "other tag \"comment\", key \"k\", skipped, md5 ok\n"
         "invalid: the tag chunk ending at offset 30 cannot be read, before the stub record\n",
         pack_failure},
    };
    for (const list_case& c : cases) {
        SCOPED_TRACE(c.lines);
        write_package(c.build);
        const pack_run run = pack({"list", path("packed.exe")});

        EXPECT_EQ(run.out, c.lines);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.err, "");
    }
}

// Content, the stub record's chunk and a tag longer than a block are only
// verified, a block at a time: the listing shows their lengths.
TEST_F(pack_list_test, shows_payloads_longer_than_a_block_by_their_length) {
    write_package([](package_writer& writer) {
        writer.bytes(stub_image);
        writer.chunk(std::string(block_size + 1, 's'));
        writer.chunk("stub");
        writer.chunk("k");
        writer.chunk(std::string(block_size + 2, 't'));
        writer.file_record("big", "big.bin", std::string(2 * block_size + 3, 'c'));
        writer.marker();
    });

    const pack_run run = pack({"list", path("packed.exe")});

    EXPECT_EQ(run.out,
              "marker, md5 ok\n"
              "file key \"big\", name \"big.bin\", content 2097155 bytes, md5 ok\n"
              "other tag of 1048578 bytes, key \"k\", skipped, md5 ok\n"
              "stub, chunk 1048577 bytes, md5 ok\n"
              "valid\n");
    EXPECT_EQ(run.status, pack_success);
}

TEST_F(pack_list_test, gives_the_reason_of_an_invalid_package_in_json) {
    write_package([](package_writer& writer) {
        writer.bytes(stub_image);
        writer.stub_record();
        writer.file_record("", "..\\x.txt", "x");
        writer.marker();
    });

    const pack_run run = pack({"list", path("packed.exe"), "--json"});

    EXPECT_EQ(run.status, pack_failure);
    EXPECT_NE(run.out.find("  ],\n"
                           "  \"valid\": false,\n"
                           "  \"reason\": \"file name \\\"..\\\\\\\\x.txt\\\" is refused: a "
                           "\\\"..\\\" component\",\n"
                           "  \"reason_text\": \"file name \\\"..\\\\\\\\x.txt\\\" is refused: a "
                           "\\\"..\\\" component\",\n"
                           "  \"warnings\": [],\n"
                           "  \"warnings_text\": []\n"
                           "}\n"),
              std::string::npos)
        << run.out;
}

// A package of an earlier packer, which stored texts in the code page of the
// machine it ran on: list shows their bytes, names them, and tells to pack
// the package again.
TEST_F(pack_list_test, names_the_texts_of_an_earlier_packer_that_are_not_utf8) {
    write_package([](package_writer& writer) {
        writer.bytes(stub_image);
        writer.stub_record();
        writer.value_record("publisher", "Soci\xE9t\xE9 G\xE9n\xE9rale");
        writer.file_record("readme", "lisez-moi \xE9t\xE9.txt", "x");
        writer.value_record("brand", "Kelvane\xC2\xAE");
        writer.marker();
    });

    const pack_run run = pack({"list", path("packed.exe")});

    EXPECT_EQ(run.status, pack_success);
    EXPECT_EQ(run.out,
              "marker, md5 ok\n"
              "value key \"brand\", value \"Kelvane\xC2\xAE\" (9 bytes), md5 ok\n"
              "file key \"readme\", name \"lisez-moi \\xe9t\\xe9.txt\", content 1 bytes, md5 ok\n"
              "value key \"publisher\", value \"Soci\\xe9t\\xe9 G\\xe9n\\xe9rale\" (16 bytes), md5 "
              "ok\n"
              "stub, chunk 0 bytes, md5 ok\n"
              "warning: " +
                  expected_utf8_warning(
                      "the file name \"lisez-moi \\xe9t\\xe9.txt\", the value of \"publisher\"",
                      pack_again) +
                  "\n"
                  "valid\n");
    EXPECT_EQ(run.err, "");
}

TEST_F(pack_list_test, names_a_file_it_cannot_open) {
    const pack_run run = pack({"list", path("missing.exe")});

    EXPECT_EQ(run.status, pack_failure);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "stubra-pack: cannot open '" + path("missing.exe") +
                           "': CreateFileA failed: " +
                           varnel::system_error_text(ERROR_FILE_NOT_FOUND) + " (2)\n");
}

class pack_explain_test : public pack_list_test {
  protected:
    // A package with both widths' executables, a readme, parameters with a
    // quoted /V option and the MSI log.
    void build_installer_package() {
        ASSERT_EQ(
            pack(build_arguments({"--value", "parameters=/s /V\"/qn\"", "--value", "msilog=ON",
                                  "--file", "executable32", "setup.exe", path("installer.exe"),
                                  "--file", "readme", "readme.txt", path("readme.txt"), "--value",
                                  "executable64=%source%\\x64\\setup.exe"}))
                .status,
            pack_success);
    }

    pack_run explain(const arguments& options) {
        arguments args = {"explain", path("out.exe")};
        args.insert(args.end(), options.begin(), options.end());
        return pack(args);
    }
};

TEST_F(pack_explain_test, foretells_the_run_on_both_widths) {
    build_installer_package();

    const pack_run run =
        explain({"--temp", "C:\\T", "--time", "1236236889", "--lang-value",
                 "HKCU\\Software\\kelvane\\plenta\\misc\\LANG=DE", "--", "/S", "/V\"A=1\""});

    EXPECT_EQ(run.status, pack_success);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out,
              "packed file: " + quoted(path("out.exe")) +
                  "\n"
                  "command line: \"/S /V\\\"A=1\\\"\"\n"
                  "temporary folder: \"C:\\\\T\\\\\"\n"
                  "work folder: \"C:\\\\T\\\\ORVNT1236236889\" (start time 1236236889)\n"
                  "the stub's own path: {stub}\n"
                  "package: accepted\n"
                  "files written into the work folder, in this order:\n"
                  "  \"readme.txt\", 7 bytes, key \"readme\"\n"
                  "  \"setup.exe\", 15 bytes, key \"executable32\"\n"
                  "values after the walk:\n"
                  "  \"commandline\" = \"/S \"\n"
                  "  \"executable32\" = \"setup.exe\"\n"
                  "  \"executable64\" = \"%source%\\\\x64\\\\setup.exe\"\n"
                  "  \"msilog\" = \"ON\"\n"
                  "  \"parameters\" = \"/s /V\\\"/qn\\\"\"\n"
                  "  \"readme\" = \"readme.txt\"\n"
                  "  \"source\" = \"C:\\\\T\\\\ORVNT1236236889\"\n"
                  "language lookups:\n"
                  "  key \"HKEY_CURRENT_USER\\\\SOFTWARE\\\\Kelvane\\\\Plenta\\\\Misc\", value "
                  "\"Lang\": \"DE\"\n"
                  "language option: \"/L1031 \"\n"
                  "on 32-bit Windows:\n"
                  "  starts: \"C:\\\\T\\\\ORVNT1236236889\\\\setup.exe\"\n"
                  "  parameters: \"/L1031 /S  /s /V\\\"/l*v \\\\\\\"C:\\\\T\\\\Plenta_msi.log.txt"
                  "\\\\\\\" A=1 /qn\\\"\"\n"
                  "  in folder: \"C:\\\\T\"\n"
                  "  message boxes: none\n"
                  "  exit code: the installer's\n"
                  "on 64-bit Windows (the 32-bit stub under WoW64):\n"
                  "  starts: \"C:\\\\T\\\\ORVNT1236236889\\\\C:\\\\T\\\\ORVNT1236236889\\\\x64\\\\"
                  "setup.exe\"\n"
                  "  parameters: \"/L1031 /S  /s /V\\\"/l*v \\\\\\\"C:\\\\T\\\\Plenta_msi.log.txt"
                  "\\\\\\\" A=1 /qn\\\"\"\n"
                  "  in folder: \"C:\\\\T\"\n"
                  "  message boxes: none\n"
                  "  exit code: the installer's\n");
}

// For a user named in Cyrillic: each text as its bytes and as its characters.
TEST_F(pack_explain_test, foretells_the_run_as_one_json_document) {
    build_installer_package();

    const pack_run run =
        explain({"--json", "--width", "64", "--temp",
                 "C:\\Users\\\xD0\x94\xD0\xBC\xD0\xB8\xD1\x82\xD1\x80\xD0\xB8\xD0\xB9\\AppData\\"
                 "Local\\Temp",
                 "--lang-value", "SOFTWARE\\Kelvane\\Plenta\\Misc\\Lang=de", "--", "/V\"A=1\""});

    EXPECT_EQ(run.status, pack_success);
    EXPECT_EQ(run.err, "");
    // The user's name, Дмитрий, as its bytes and as its characters.
    const std::string user_bytes =
        "\\u00d0\\u0094\\u00d0\\u00bc\\u00d0\\u00b8\\u00d1\\u0082\\u00d1\\u0080\\u00d0\\u00b8\\u00d"
        "0"
        "\\u00b9";
    const std::string user_text = "\\u0414\\u043c\\u0438\\u0442\\u0440\\u0438\\u0439";
    const auto temp = [](const std::string& user) {
        return "C:\\\\Users\\\\" + user + "\\\\AppData\\\\Local\\\\Temp";
    };
    const auto parameters = [&](const std::string& user) {
        return "/L2057  /s /V\\\"/l*v \\\\\\\"" + temp(user) +
               "\\\\Plenta_msi.log.txt\\\\\\\" A=1 /qn\\\"";
    };
    const std::string values =
        "    \"commandline\": \"\",\n"
        "    \"executable32\": \"setup.exe\",\n"
        "    \"executable64\": \"%source%\\\\x64\\\\setup.exe\",\n"
        "    \"msilog\": \"ON\",\n"
        "    \"parameters\": \"/s /V\\\"/qn\\\"\",\n"
        "    \"readme\": \"readme.txt\",\n"
        "    \"source\": \"{work}\"\n";
    EXPECT_EQ(run.out, "{\n" + json_file_members(path("out.exe")) +
                           "  \"command_line\": \"/V\\\"A=1\\\"\",\n"
                           "  \"command_line_text\": \"/V\\\"A=1\\\"\",\n"
                           "  \"temporary_folder\": \"" +
                           temp(user_bytes) +
                           "\\\\\",\n"
                           "  \"temporary_folder_text\": \"" +
                           temp(user_text) +
                           "\\\\\",\n"
                           "  \"temporary_folder_given\": true,\n"
                           "  \"start_time\": null,\n"
                           "  \"work_folder\": \"{work}\",\n"
                           "  \"work_folder_text\": \"{work}\",\n"
                           "  \"stub_path\": \"{stub}\",\n"
                           "  \"stub_path_text\": \"{stub}\",\n"
                           "  \"package\": {\n"
                           "    \"accepted\": true,\n"
                           "    \"reason\": null,\n"
                           "    \"reason_text\": null\n"
                           "  },\n"
                           "  \"files\": [\n"
                           "    {\n"
                           "      \"name\": \"readme.txt\",\n"
                           "      \"name_text\": \"readme.txt\",\n"
                           "      \"size\": 7,\n"
                           "      \"key\": \"readme\",\n"
                           "      \"key_text\": \"readme\",\n"
                           "      \"written\": true\n"
                           "    },\n"
                           "    {\n"
                           "      \"name\": \"setup.exe\",\n"
                           "      \"name_text\": \"setup.exe\",\n"
                           "      \"size\": 15,\n"
                           "      \"key\": \"executable32\",\n"
                           "      \"key_text\": \"executable32\",\n"
                           "      \"written\": true\n"
                           "    }\n"
                           "  ],\n"
                           "  \"values\": {\n" +
                           values +
                           "  },\n"
                           "  \"values_text\": {\n" +
                           values +
                           "  },\n"
                           "  \"warnings\": [],\n"
                           "  \"warnings_text\": [],\n"
                           "  \"language\": {\n"
                           "    \"lookups\": [\n"
                           "      {\n"
                           "        \"key\": \"SOFTWARE\\\\Kelvane\\\\Plenta\\\\Misc\",\n"
                           "        \"key_text\": \"SOFTWARE\\\\Kelvane\\\\Plenta\\\\Misc\",\n"
                           "        \"name\": \"Lang\",\n"
                           "        \"name_text\": \"Lang\",\n"
                           "        \"data\": \"de\",\n"
                           "        \"data_text\": \"de\"\n"
                           "      }\n"
                           "    ],\n"
                           "    \"option\": \"/L2057 \",\n"
                           "    \"option_text\": \"/L2057 \"\n"
                           "  },\n"
                           "  \"runs\": [\n"
                           "    {\n"
                           "      \"width\": 64,\n"
                           "      \"installer\": \"{work}\\\\{work}\\\\x64\\\\setup.exe\",\n"
                           "      \"installer_text\": \"{work}\\\\{work}\\\\x64\\\\setup.exe\",\n"
                           "      \"parameters\": \"" +
                           parameters(user_bytes) +
                           "\",\n"
                           "      \"parameters_text\": \"" +
                           parameters(user_text) +
                           "\",\n"
                           "      \"working_folder\": \"" +
                           temp(user_bytes) +
                           "\",\n"
                           "      \"working_folder_text\": \"" +
                           temp(user_text) +
                           "\",\n"
                           "      \"message_boxes\": [],\n"
                           "      \"exit_code\": \"installer\"\n"
                           "    }\n"
                           "  ]\n"
                           "}\n");
}

// A package with a value in UTF-8 and one in the Western code page: the text
// shows the one as text and the other's bytes, and warns about the other.
TEST_F(pack_explain_test, shows_utf8_as_text_and_warns_of_texts_that_are_not) {
    write_package([](package_writer& writer) {
        writer.bytes(stub_image);
        writer.stub_record();
        writer.file_record("executable32", "\xE5\xAE\x89\xE8\xA3\x85.exe", "MZ");
        writer.value_record("parameters", "PUBLISHER=Soci\xC3\xA9t\xC3\xA9 /S ");
        writer.value_record("western", "Soci\xE9t\xE9");
        writer.marker();
    });

    const pack_run text = pack({"explain", path("packed.exe"), "--width", "32"});
    const pack_run json = pack({"explain", path("packed.exe"), "--width", "32", "--json"});

    EXPECT_EQ(text.status, pack_success);
    const std::string warning = expected_utf8_warning("the value of \"western\"", pack_again);
    for (const std::string& line : {
             std::string("  \"\xE5\xAE\x89\xE8\xA3\x85.exe\", 2 bytes, key \"executable32\"\n"),
             std::string("  \"parameters\" = \"PUBLISHER=Soci\xC3\xA9t\xC3\xA9 /S \"\n"),
             std::string("  \"western\" = \"Soci\\xe9t\\xe9\"\n"),
             "warning: " + warning + "\n",
             std::string("  starts: \"{work}\\\\\xE5\xAE\x89\xE8\xA3\x85.exe\"\n"
                         "  parameters: \" PUBLISHER=Soci\xC3\xA9t\xC3\xA9 /S /V\\\"\\\"\"\n"),
         }) {
        EXPECT_NE(text.out.find(line), std::string::npos) << line << "\nnot in\n" << text.out;
    }
    for (const std::string& part : {
             std::string("  \"values_text\": {\n"
                         "    \"commandline\": \"\",\n"
                         "    \"executable32\": \"\\u5b89\\u88c5.exe\",\n"
                         "    \"parameters\": \"PUBLISHER=Soci\\u00e9t\\u00e9 /S \",\n"
                         "    \"source\": \"{work}\",\n"
                         "    \"western\": null\n"
                         "  },\n"),
             "  \"warnings_text\": [\n    " + json_string(warning) + "\n  ],\n",
             std::string("      \"installer_text\": \"{work}\\\\\\u5b89\\u88c5.exe\",\n"),
         }) {
        EXPECT_NE(json.out.find(part), std::string::npos) << part << "\nnot in\n" << json.out;
    }
}

TEST_F(pack_explain_test, gives_the_stubs_own_exit_code_and_message_boxes_in_json) {
    write_package([](package_writer& writer) {
        writer.bytes(stub_image);
        writer.stub_record();
        writer.file_record("", "..\\x.txt", "x");
        writer.marker();
    });

    const pack_run run = pack({"explain", path("packed.exe"), "--json", "--width", "32"});

    EXPECT_EQ(run.status, pack_failure);
    const std::string reason =
        "\"file name \\\"..\\\\\\\\x.txt\\\" is refused: a \\\"..\\\" component\"";
    const std::string box_text =
        "\"File: {work}\\\\..\\\\x.txt\\rError: " + varnel::system_error_text(ERROR_INVALID_NAME) +
        "\"";
    for (const std::string& part :
         std::vector<std::string>{"  \"package\": {\n"
                                  "    \"accepted\": false,\n"
                                  "    \"reason\": " +
                                      reason +
                                      ",\n"
                                      "    \"reason_text\": " +
                                      reason +
                                      "\n"
                                      "  },\n"
                                      "  \"files\": [\n"
                                      "    {\n"
                                      "      \"name\": \"..\\\\x.txt\",\n"
                                      "      \"name_text\": \"..\\\\x.txt\",\n"
                                      "      \"size\": 1,\n"
                                      "      \"key\": \"\",\n"
                                      "      \"key_text\": \"\",\n"
                                      "      \"written\": false\n"
                                      "    }\n"
                                      "  ],\n",
                                  "      \"installer\": null,\n"
                                  "      \"installer_text\": null,\n"
                                  "      \"parameters\": null,\n"
                                  "      \"parameters_text\": null,\n"
                                  "      \"working_folder\": null,\n"
                                  "      \"working_folder_text\": null,\n"
                                  "      \"message_boxes\": [\n"
                                  "        {\n"
                                  "          \"caption\": \"Failed to extract file!\",\n"
                                  "          \"caption_text\": \"Failed to extract file!\",\n"
                                  "          \"text\": " +
                                      box_text +
                                      ",\n"
                                      "          \"text_text\": " +
                                      box_text +
                                      "\n"
                                      "        },\n"
                                      "        {\n"
                                      "          \"caption\": \"Invalid Archive!\",\n",
                                  "      \"exit_code\": 1\n"}) {
        EXPECT_NE(run.out.find(part), std::string::npos) << part << "\nnot in\n" << run.out;
    }
}

TEST_F(pack_explain_test, says_what_it_assumes_and_stands_for_the_work_folder_without_a_time) {
    build_installer_package();

    const pack_run run = explain({"--width", "32"});

    EXPECT_EQ(run.status, pack_success);
    for (const char* line :
         {"command line: \"\"\n",
          "temporary folder: \"C:\\\\Users\\\\user\\\\AppData\\\\Local\\\\Temp\\\\\" (the default; "
          "--temp gives the user's)\n",
          "work folder: {work}, the temporary folder, \"ORVNT\" and the start time (--time gives "
          "it)\n",
          "  \"source\" = \"{work}\"\n", "on 32-bit Windows:\n  starts: \"{work}\\\\setup.exe\"\n",
          "  parameters: \" /s /V\\\"/l*v "
          "\\\\\\\"C:\\\\Users\\\\user\\\\AppData\\\\Local\\\\Temp\\\\"
          "Plenta_msi.log.txt\\\\\\\"  /qn\\\"\"\n",
          "language lookups:\n"
          "  key \"HKEY_CURRENT_USER\\\\SOFTWARE\\\\Kelvane\\\\Plenta\\\\Misc\", value \"Lang\": "
          "none\n"
          "  key \"HKEY_CURRENT_USER\\\\SOFTWARE\\\\Kelvane\\\\Orvanta\\\\Misc\", value \"Lang\": "
          "none\n"
          "language option: none\n"}) {
        SCOPED_TRACE(line);
        EXPECT_NE(run.out.find(line), std::string::npos) << run.out;
    }
    EXPECT_EQ(run.out.find("64-bit"), std::string::npos) << run.out;
}

// Of two values given for one name the later one counts; key paths and value
// names match whatever the case of their ASCII letters.
TEST_F(pack_explain_test, reads_the_language_from_the_values_given) {
    build_installer_package();

    const pack_run run = explain({"--width", "32", "--lang-value",
                                  "HKEY_CURRENT_USER\\software\\KELVANE\\Orvanta\\Misc\\Lang=IT",
                                  "--lang-value", "SOFTWARE\\Kelvane\\Orvanta\\Misc\\lang=PL"});

    EXPECT_NE(run.out.find("Orvanta\\\\Misc\", value \"Lang\": \"PL\"\n"
                           "language option: \"/L1045 \"\n"),
              std::string::npos)
        << run.out;
}

TEST_F(pack_explain_test, starts_nothing_where_the_package_names_no_executable) {
    ASSERT_EQ(pack(build_arguments({"--file", "executable32", "setup.exe", path("installer.exe")}))
                  .status,
              pack_success);

    const pack_run run = explain({"--width", "64"});

    EXPECT_EQ(run.status, pack_success);
    EXPECT_NE(run.out.find("on 64-bit Windows (the 32-bit stub under WoW64):\n"
                           "  starts nothing\n"
                           "  message boxes:\n"
                           "    \"ShellExecuteEx failed\": \"Unable to spawn process\"\n"
                           "  exit code: 1\n"),
              std::string::npos)
        << run.out;
}

TEST_F(pack_explain_test, tells_the_message_boxes_of_a_package_the_stub_refuses) {
    const std::string invalid_archive =
        "    \"Invalid Archive!\": \"We are sorry, but your installation / update did not "
        "complete due to unexpected download errors.\\x0d\\x0aPlease download full version of "
        "the program\"\n";
    // The message boxes before "Invalid Archive!", as far as they are given.
    struct refusal_case {
        const char* name;
        void (*build)(package_writer&);
        std::string package_line;
        std::string message_boxes;
    };
    const refusal_case cases[] = {
        // The system's text for whatever error the scan met.
        {"no marker", [](package_writer& writer) { writer.bytes(stub_image); },
         "package: refused: no marker found\n",
         "    \"Failed to initialize archive!\": \"File: {stub}\\x0dError: "},
        {"a digest that does not match",
         [](package_writer& writer) {
             writer.bytes(stub_image);
             writer.stub_record();
             writer.file_record("executable32", "setup.exe", "MZ");
             writer.chunk_with_digest("/qn", std::string(16, '\0'));
             writer.chunk("parameters");
             writer.chunk("value");
             writer.marker();
         },
         "package: refused: md5 mismatch in the value chunk ending at offset " +
             std::to_string(stub_image.size() + 20 + 24 + 22 + 29 + 32 + 24 + 23) + "\n",
         ""},
        {"a name leaving the work folder",
         [](package_writer& writer) {
             writer.bytes(stub_image);
             writer.stub_record();
             writer.file_record("executable32", "setup.exe", "MZ");
             writer.file_record("", "..\\x.txt", "x");
             writer.marker();
         },
         "package: refused: file name \"..\\\\x.txt\" is refused: a \"..\" component\n",
         "    \"Failed to extract file!\": \"File: {work}\\\\..\\\\x.txt\\x0dError: " +
             varnel::system_error_text(ERROR_INVALID_NAME) + "\"\n"},
        {"a name with a folder part",
         [](package_writer& writer) {
             writer.bytes(stub_image);
             writer.stub_record();
             writer.file_record("", "data\\x.txt", "x");
             writer.marker();
         },
         "package: refused: file name \"data\\\\x.txt\" is refused: a folder part, and the stub "
         "creates no folders\n",
         "    \"Failed to extract file!\": \"File: {work}\\\\data\\\\x.txt\\x0dError: " +
             varnel::system_error_text(ERROR_PATH_NOT_FOUND) + "\"\n"},
    };
    for (const refusal_case& c : cases) {
        SCOPED_TRACE(c.name);
        write_package(c.build);
        const pack_run run = pack({"explain", path("packed.exe")});

        EXPECT_EQ(run.status, pack_failure);
        EXPECT_EQ(run.err, "");
        EXPECT_NE(run.out.find(c.package_line), std::string::npos) << run.out;
        for (const char* windows :
             {"on 32-bit Windows:\n", "on 64-bit Windows (the 32-bit stub under WoW64):\n"}) {
            const std::size_t boxes = run.out.find(
                std::string(windows) + "  starts nothing\n  message boxes:\n" + c.message_boxes);
            EXPECT_NE(boxes, std::string::npos) << run.out;
            EXPECT_NE(run.out.find(invalid_archive + "  exit code: 1\n", boxes), std::string::npos)
                << run.out;
        }
    }
}

TEST_F(pack_explain_test, names_the_option_it_does_not_understand) {
    const std::string out = path("out.exe");
    expect_usage_errors({
        {{"explain"}, "explain needs the packed file"},
        {{"explain", "--width", "32"}, "explain needs the packed file"},
        {{"explain", out, "other.exe"}, "explain: unknown argument 'other.exe'"},
        {{"explain", out, "--verbose"}, "explain: unknown argument '--verbose'"},
        {{"explain", out, "--width", "48"}, "--width needs 32 or 64, not '48'"},
        {{"explain", out, "--width", "32", "--width", "64"}, "--width given twice"},
        {{"explain", out, "--time", "soon"}, "--time needs SECONDS, a whole number, not 'soon'"},
        {{"explain", out, "--time", "12s"}, "--time needs SECONDS, a whole number, not '12s'"},
        {{"explain", out, "--time", "99999999999999999999"},
         "--time needs SECONDS, a whole number, not '99999999999999999999'"},
        {{"explain", out, "--time"}, "--time needs SECONDS"},
        {{"explain", out, "--temp", ""}, "--temp needs a non-empty DIR"},
        {{"explain", out, "--lang-value", "Lang=DE"},
         "--lang-value needs KEY\\NAME=DATA, not 'Lang=DE'"},
        {{"explain", out, "--lang-value", "SOFTWARE\\Kelvane\\Lang"},
         "--lang-value needs KEY\\NAME=DATA, not 'SOFTWARE\\Kelvane\\Lang'"},
        {{"explain", out, "--lang-value", "HKCU\\Lang=DE"},
         "--lang-value needs KEY\\NAME=DATA, not 'HKCU\\Lang=DE'"},
        {{"explain", out, "--lang-value", "SOFTWARE\\Misc\\=DE"},
         "--lang-value needs KEY\\NAME=DATA, not 'SOFTWARE\\Misc\\=DE'"},
    });
}

}  // namespace

}  // namespace stubra
