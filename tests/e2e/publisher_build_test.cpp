// A publisher's own build with Stubra installed: the CMake package's
// stubra_pack() hands the packer every record as it was written, shows the
// packer's warnings and packs again when a source changes; the example
// publisher project (examples/publisher) configures, builds, checks its
// package with stubra-pack list, and the setup it made runs its installer on
// the target. Stubra is installed from the native build
// (STUBRA_E2E_NATIVE_BUILD) into a fresh prefix, with the target's stub as
// share/stubra/stubra.exe: the host packer beside the stub, as the Linux
// bundle holds them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/folder_contents.hpp"
#include "tests/e2e/installer_run.hpp"
#include "tests/e2e/process.hpp"
#include "tests/e2e/target.hpp"

namespace e2e {

namespace {

namespace stdfs = std::filesystem;

// The lines of text, without their line ends.
std::vector<std::string> lines_of(const std::string& text) {
    // Each line end closes one line and the search resumes just past it, so text after the last
    // line end is dropped: "a\nb\n" gives {"a", "b"}, "a\nb" gives {"a"}, and empty text gives no
    // lines.
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end = text.find('\n'); end != std::string::npos;
         end = text.find('\n', start)) {
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// Gives each test a fresh root folder under the temporary folder, named by target, suite and test,
// holding a Stubra installation at root/stubra; the folder is kept when the test failed.
class publisher_build : public testing::Test {
  protected:
    void SetUp() override {
        // Set first, because the root folder's name uses the target's name.
        on_ = target_from_environment();
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        root_ = stdfs::temp_directory_path() / ("stubra-e2e-" + on_->name() + "-publisher-" +
                                                info->test_suite_name() + "-" + info->name());
        // Removes whatever a failed earlier run of the same test kept, so each test starts empty.
        stdfs::remove_all(root_);
        stdfs::create_directories(root_ / "project");
        install_stubra();
    }
    void TearDown() override {
        // A failed test keeps its folder for inspection; SetUp removes it on the next run.
        if (!HasFailure()) {
            stdfs::remove_all(root_);
        }
    }

    // The packer and its CMake package from the native build, and the
    // target's stub where the bundle has it.
    void install_stubra() const {
        // Installs the native build into the prefix; a failing install throws with the tool's
        // output and ends the test in SetUp.
        run_tool_or_fail({"cmake", "--install", required_environment("STUBRA_E2E_NATIVE_BUILD"),
                          "--prefix", prefix().string()});
        stdfs::create_directories(prefix() / "share/stubra");
        // The stub sits in share/stubra of the prefix, as in the Linux bundle, where stubra_pack()
        // takes it when no STUB is given.
        stdfs::copy_file(on_->stub(), bundled_stub());
    }

    stdfs::path prefix() const { return root_ / "stubra"; }
    stdfs::path bundled_stub() const { return prefix() / "share/stubra/stubra.exe"; }
    stdfs::path build_folder() const { return root_ / "build"; }

    process_result configure(const stdfs::path& source,
                             const std::vector<std::string>& definitions = {}) const {
        // Ninja is named because the rebuild test looks for Ninja's "no work to do" text;
        // CMAKE_PREFIX_PATH lets find_package(Stubra) find the package just installed.
        std::vector<std::string> command = {"cmake",
                                            "-S",
                                            source.string(),
                                            "-B",
                                            build_folder().string(),
                                            "-G",
                                            "Ninja",
                                            "-DCMAKE_PREFIX_PATH=" + prefix().string()};
        // Extra -D definitions follow the fixed arguments.
        command.insert(command.end(), definitions.begin(), definitions.end());
        return run_tool_or_fail(command);
    }
    process_result build() const {
        return run_tool_or_fail({"cmake", "--build", build_folder().string()});
    }

    // stubra-pack list of the packed file, with the installed packer.
    process_result list(const stdfs::path& packed) const {
        process_request request;
        // The installed packer by its full path, not looked up in PATH; run_process throws on
        // nothing else, so the caller checks the exit code.
        request.arguments = {(prefix() / "bin/stubra-pack").string(), "list", packed.string()};
        return run_process(request);
    }

    std::unique_ptr<target> on_;
    stdfs::path root_;
};

// A project of the test's own: find_package(Stubra), then the given calls.
class stubra_pack_function : public publisher_build {
  protected:
    void write_project(const std::string& calls) const {
        // LANGUAGES NONE means configuring needs no compiler; only stubra_pack() targets are
        // built.
        std::ofstream(root_ / "project/CMakeLists.txt") << "cmake_minimum_required(VERSION 3.25)\n"
                                                           "project(packages LANGUAGES NONE)\n"
                                                           "find_package(Stubra REQUIRED)\n"
                                                        << calls;
        // Binary mode keeps the CR LF as written, so the file is exactly 10 bytes: 8 of "Read me."
        // and 2 of line end, the size the tables expect.
        std::ofstream(root_ / "project/readme.txt", std::ios::binary) << "Read me.\r\n";
    }
    process_result configure_and_build(const std::string& calls) const {
        write_project(calls);
        configure(root_ / "project");
        return build();
    }

    // The records of the packed file, as stubra-pack list shows them: nearest
    // the end of the file first, between the marker and the stub record.
    std::vector<std::string> records_of(const std::string& packed) const {
        // A valid listing has at least 3 lines: the marker first, then the records, then the stub
        // line and "valid"; 5 lines leave the 2 records at indices 1 and 2.
        const process_result listed = list(build_folder() / packed);
        EXPECT_EQ(listed.exit_code, 0u) << listed.standard_output << listed.standard_error;
        std::vector<std::string> lines = lines_of(listed.standard_output);
        if (lines.size() < 3 || lines.front() != "marker, md5 ok" ||
            lines[lines.size() - 2] != "stub, chunk 0 bytes, md5 ok" || lines.back() != "valid") {
            ADD_FAILURE() << "not a valid package:\n" << listed.standard_output;
            // Returns every line so that the caller's comparison fails too and shows the listing.
            return lines;
        }
        return std::vector<std::string>(lines.begin() + 1, lines.end() - 2);
    }
};

// One stubra_pack() call and the records its package must hold, in the listing's order.
struct records_row {
    std::string name;
    std::string arguments;  // of stubra_pack() after OUTPUT, in CMake's syntax
    std::vector<std::string> records;
};

TEST_F(stubra_pack_function, hands_the_packer_every_record_as_written) {
    // All rows share one project, so one configure and one build pack them all; records are listed
    // from the end of the file, so the last one given comes first, as the last row shows.
    const std::vector<records_row> rows = {
        {"a_file_with_an_empty_key",
         R"(FILE "" readme.txt readme.txt)",
         {R"(file key "", name "readme.txt", content 10 bytes, md5 ok)"}},
        {"a_value_holding_semicolons",
         R"(VALUE "parameters=/S /V\"A=1;B=2\" " VALUE "list=;a;;b;")",
         {R"(value key "list", value ";a;;b;" (6 bytes), md5 ok)",
          R"(value key "parameters", value "/S /V\"A=1;B=2\" " (15 bytes), md5 ok)"}},
        {"an_empty_value_and_a_value_with_an_empty_key",
         R"(VALUE "note=" VALUE "=x")",
         {R"(value key "", value "x" (1 bytes), md5 ok)",
          R"(value key "note", value "" (0 bytes), md5 ok)"}},
        {"values_holding_brackets_and_a_backslash_at_the_end",
         R"(VALUE "folder=C:\\Setup [x86]\\" VALUE "text=]=] [[ ]]")",
         {R"(value key "text", value "]=] [[ ]]" (9 bytes), md5 ok)",
          R"(value key "folder", value "C:\\Setup [x86]\\" (15 bytes), md5 ok)"}},
        {"a_generator_expression_in_a_source",
         R"(FILE "" readme.txt ${CMAKE_CURRENT_SOURCE_DIR}/$<LOWER_CASE:README.TXT>)",
         {R"(file key "", name "readme.txt", content 10 bytes, md5 ok)"}},
        {"records_in_the_order_given",
         R"(VALUE a=1 FILE setup setup.exe readme.txt VALUE executable32=%setup%)",
         {R"(value key "executable32", value "%setup%" (7 bytes), md5 ok)",
          R"(file key "setup", name "setup.exe", content 10 bytes, md5 ok)",
          R"(value key "a", value "1" (1 bytes), md5 ok)"}},
    };
    std::string calls;
    for (const records_row& row : rows) {
        // Each row's name is both its target and its output file's stem.
        calls +=
            "stubra_pack(" + row.name + " OUTPUT " + row.name + ".exe " + row.arguments + ")\n";
    }
    configure_and_build(calls);

    for (const records_row& row : rows) {
        // Names the row in any failure of the comparison below.
        SCOPED_TRACE(row.name);
        EXPECT_EQ(records_of(row.name + ".exe"), row.records);
    }
}

TEST_F(stubra_pack_function, packs_the_stub_of_the_install_unless_given_another) {
    // The other stub is the installed stub followed by "another stub", so both outputs begin with
    // the installed stub and only the longer prefix tells given.exe apart.
    std::ofstream(root_ / "project/other-stub.exe", std::ios::binary)
        << contents_of(on_->stub()) << "another stub";
    configure_and_build(
        "stubra_pack(default OUTPUT default.exe VALUE a=1)\n"
        "stubra_pack(given OUTPUT given.exe STUB other-stub.exe VALUE a=1)\n");

    const std::string stub = contents_of(bundled_stub());
    // rfind with position 0 tries only the start of the text, so it returns 0 exactly when the
    // file begins with the stub.
    EXPECT_EQ(contents_of(build_folder() / "default.exe").rfind(stub, 0), 0u)
        << "default.exe does not begin with " << bundled_stub();
    EXPECT_EQ(contents_of(build_folder() / "given.exe").rfind(stub + "another stub", 0), 0u)
        << "given.exe does not begin with other-stub.exe";
}

TEST_F(stubra_pack_function, shows_the_packers_warnings_in_the_build) {
    const process_result built =
        configure_and_build("stubra_pack(setup OUTPUT setup.exe VALUE parameters=/S)\n");

    // "/S" holds no /V and ends without a space, which the packer warns about; the warning must
    // reach the build's own output.
    EXPECT_NE(built.standard_output.find(
                  "stubra-pack: warning: \"parameters\" holds no /V and does not end in a space"),
              std::string::npos)
        << built.standard_output;
}

TEST_F(stubra_pack_function, packs_again_when_a_source_changes_and_only_then) {
    configure_and_build("stubra_pack(setup OUTPUT setup.exe FILE \"\" readme.txt readme.txt)\n");

    // A build right after the first, with no source changed, must not pack again.
    EXPECT_NE(build().standard_output.find("ninja: no work to do."), std::string::npos);

    // 16 bytes now: 14 of "Read me twice." and 2 of CR LF, which the listing below checks to show
    // the new content was packed.
    std::ofstream(root_ / "project/readme.txt", std::ios::binary) << "Read me twice.\r\n";
    EXPECT_NE(build().standard_output.find("Packing setup.exe"), std::string::npos);
    EXPECT_EQ(records_of("setup.exe"), std::vector<std::string>{R"(file key "", )"
                                                                R"(name "readme.txt", )"
                                                                R"(content 16 bytes, md5 ok)"});
}

// Builds the example project shipped with the sources rather than a project of the test's own.
class publisher_example : public publisher_build {};

// On the target, what a user of the example's setup sees.
TEST_F(publisher_example, configures_builds_checks_its_package_and_its_setup_runs) {
    const stdfs::path source = required_environment("STUBRA_E2E_SOURCE");
    // SETUP_PROGRAM hands the example the target's installer program to pack.
    configure(source / "examples/publisher", {"-DSETUP_PROGRAM=" + on_->installer()});
    build();
    // run_tool rather than run_tool_or_fail, so a failing check is reported with its output and
    // the setup still runs.
    const process_result checked =
        run_tool({"ctest", "--test-dir", build_folder().string(), "--output-on-failure"});
    EXPECT_EQ(checked.exit_code, 0u) << checked.standard_output << checked.standard_error;

    const installer_run run =
        run_with_the_installer(*on_, (build_folder() / "ExampleSetup.exe").string(), root_);
    // The command line the example's setup must hand its installer after the program path.
    expect_the_installer_ran(*on_, run, " /S /V\"\"");
    ASSERT_TRUE(run.report.has_value());
    // The report lists what was found in the installer's folder: the example's packed readme and
    // setup.
    EXPECT_EQ(run.report->files, (std::vector<std::string>{"readme.txt", "setup.exe"}));
}

}  // namespace

}  // namespace e2e
