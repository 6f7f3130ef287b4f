#include "package/run_plan.hpp"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "package/test_recorded_languages.hpp"
#include "platform/test_rows.hpp"
#include "platform/win32.hpp"
#include "varnel/fs/system_error_text.hpp"

namespace stubra {

namespace {

using test_support::recorded_languages;

// The work folder of the rows, whose parent C:\T is where the installer
// starts and gets its MSI log.
const work_folder folder("C:\\T\\ORVNT1\\");

const std::wstring plenta = L"SOFTWARE\\Kelvane\\Plenta\\Misc";

using boxes = std::vector<std::pair<std::string, std::string>>;
using value_list = std::vector<std::pair<std::string, std::string>>;

boxes captions_and_texts(const std::vector<message>& messages) {
    boxes shown;
    for (const message& box : messages) {
        shown.emplace_back(box.caption, box.text);
    }
    return shown;
}

const std::pair<std::string, std::string> invalid_archive = {
    "Invalid Archive!",
    "We are sorry, but your installation / update did not complete due to unexpected download "
    "errors.\r\nPlease download full version of the program"};
const std::pair<std::string, std::string> spawn_failure = {"ShellExecuteEx failed",
                                                           "Unable to spawn process"};

package_outcome package_of(const value_list& values, bool loaded) {
    package_outcome package;
    for (const auto& [key, value] : values) {
        package.values.insert_if_absent(key, value);
    }
    package.loaded = loaded;
    return package;
}

struct plan_case {
    const char* name;
    // Given.
    const char* command_line;
    value_list package;
    bool loaded;
    windows_width width;
    std::map<std::wstring, std::string> recorded;
    // Planned: the installer's file, nullptr when the run gets no start as
    // far as that, its parameters and working folder, the message boxes and
    // the exit code (nothing: the installer's).
    const char* file;
    const char* parameters;
    const char* working_folder;
    boxes message_boxes;
    std::optional<std::uint32_t> exit_code;
};

void PrintTo(const plan_case& row, std::ostream* out) {
    *out << row.name;
}

class run_plan_table : public testing::TestWithParam<plan_case> {};

TEST_P(run_plan_table, starts_the_installer_or_says_why_not) {
    const plan_case& row = GetParam();
    recorded_languages registry(row.recorded);

    const run_plan plan = plan_run({row.command_line, folder, row.width, registry.lookup()},
                                   package_of(row.package, row.loaded));

    ASSERT_EQ(plan.installer.has_value(), row.file != nullptr);
    if (plan.installer) {
        EXPECT_EQ(plan.installer->file, row.file);
        EXPECT_EQ(plan.installer->parameters, row.parameters);
        EXPECT_EQ(plan.installer->working_folder, row.working_folder);
    }
    EXPECT_EQ(captions_and_texts(plan.message_boxes), row.message_boxes);
    EXPECT_EQ(plan.exit_code, row.exit_code);
    EXPECT_EQ(plan.starts_installer(), !row.exit_code);
}

INSTANTIATE_TEST_SUITE_P(
    rows, run_plan_table,
    testing::Values(
        plan_case{"the_worked_example",
                  "/V\"A=1\"",
                  {{"parameters", "/s /V\"/qn\""}, {"msilog", "ON"}, {"executable32", "setup.exe"}},
                  true,
                  windows_width::bits_32,
                  {},
                  "C:\\T\\ORVNT1\\setup.exe",
                  " /s /V\"/l*v \\\"C:\\T\\Plenta_msi.log.txt\\\" A=1 /qn\"",
                  "C:\\T",
                  {},
                  std::nullopt},
        plan_case{"the_32_bit_executable_on_32_bit_windows",
                  "",
                  {{"executable32", "setup32.exe"}, {"executable64", "setup64.exe"}},
                  true,
                  windows_width::bits_32,
                  {},
                  "C:\\T\\ORVNT1\\setup32.exe",
                  " /V\"\"",
                  "C:\\T",
                  {},
                  std::nullopt},
        plan_case{"the_64_bit_executable_on_64_bit_windows",
                  "",
                  {{"executable32", "setup32.exe"}, {"executable64", "setup64.exe"}},
                  true,
                  windows_width::bits_64,
                  {},
                  "C:\\T\\ORVNT1\\setup64.exe",
                  " /V\"\"",
                  "C:\\T",
                  {},
                  std::nullopt},
        plan_case{"no_executable_for_the_width_starts_nothing",
                  "",
                  {{"executable32", "setup32.exe"}},
                  true,
                  windows_width::bits_64,
                  {},
                  "",
                  " /V\"\"",
                  "C:\\T",
                  {spawn_failure},
                  1},
        plan_case{"an_executable_expanding_to_nothing_starts_nothing",
                  "",
                  {{"executable32", "%empty%"}, {"empty", ""}},
                  true,
                  windows_width::bits_32,
                  {},
                  "",
                  " /V\"\"",
                  "C:\\T",
                  {spawn_failure},
                  1},
        plan_case{"a_package_that_did_not_load_starts_nothing",
                  "/S",
                  {{"executable32", "setup.exe"}, {"parameters", "/qn"}},
                  false,
                  windows_width::bits_32,
                  {{plenta, "DE"}},
                  nullptr,
                  nullptr,
                  nullptr,
                  {invalid_archive},
                  1},
        plan_case{"the_language_a_product_recorded_in_front",
                  "",
                  {{"executable32", "setup.exe"}},
                  true,
                  windows_width::bits_32,
                  {{plenta, "DE"}},
                  "C:\\T\\ORVNT1\\setup.exe",
                  "/L1031  /V\"\"",
                  "C:\\T",
                  {},
                  std::nullopt},
        plan_case{"the_rest_of_the_command_line_in_front",
                  "/S /V\"A=1\" /qn",
                  {{"parameters", "/V\"/qn\""}, {"executable32", "setup.exe"}},
                  true,
                  windows_width::bits_32,
                  {},
                  "C:\\T\\ORVNT1\\setup.exe",
                  "/S  /qn /V\"A=1 /qn\"",
                  "C:\\T",
                  {},
                  std::nullopt},
        plan_case{"the_partner_identity_taken_out",
                  "/V\"A=1 USER_PARTNER_IDENTITY=p1\"",
                  {{"parameters", "/V\"/qn\""}, {"executable32", "setup.exe"}},
                  true,
                  windows_width::bits_32,
                  {},
                  "C:\\T\\ORVNT1\\setup.exe",
                  " /V\"A=1  /qn\"",
                  "C:\\T",
                  {},
                  std::nullopt},
        plan_case{"the_partner_identity_kept_by_a_virgin_package",
                  "/V\"A=1 USER_PARTNER_IDENTITY=p1\"",
                  {{"parameters", "VIRGIN=1 /V\"/qn\""}, {"executable32", "setup.exe"}},
                  true,
                  windows_width::bits_32,
                  {},
                  "C:\\T\\ORVNT1\\setup.exe",
                  " VIRGIN=1 /V\"A=1 USER_PARTNER_IDENTITY=p1 /qn\"",
                  "C:\\T",
                  {},
                  std::nullopt},
        plan_case{"package_values_never_replace_the_seeds",
                  "/S",
                  {{"source", "D:\\elsewhere"},
                   {"commandline", "/evil"},
                   {"executable32", "%source%\\setup.exe"},
                   {"parameters", "%commandline%"}},
                  true,
                  windows_width::bits_32,
                  {},
                  "C:\\T\\ORVNT1\\C:\\T\\ORVNT1\\setup.exe",
                  "/S /S/V\"\"",
                  "C:\\T",
                  {},
                  std::nullopt},
        // The MSI log's rule reads "msilog" as the run reads its values, adding
        // it empty when the package set none.
        plan_case{"a_reference_to_an_msilog_the_package_did_not_set_expands_to_nothing",
                  "",
                  {{"parameters", "/qn [%msilog%]"}, {"executable32", "setup.exe"}},
                  true,
                  windows_width::bits_32,
                  {},
                  "C:\\T\\ORVNT1\\setup.exe",
                  " /qn []/V\"\"",
                  "C:\\T",
                  {},
                  std::nullopt},
        // The parameters are expanded before the executable value is chosen,
        // which adds it empty when the package set none.
        plan_case{"a_reference_to_the_missing_executable_value_stays",
                  "",
                  {{"parameters", "[%executable64%]"}, {"executable32", "setup.exe"}},
                  true,
                  windows_width::bits_64,
                  {},
                  "",
                  " [%executable64%]/V\"\"",
                  "C:\\T",
                  {spawn_failure},
                  1}),
    test_support::row_name());

TEST(run_plan, gives_the_values_as_they_stand_once_the_package_is_read) {
    recorded_languages registry({});

    const run_plan plan = plan_run(
        {"/S /V\"A=1\"", folder, windows_width::bits_32, registry.lookup()},
        package_of({{"parameters", "/V\"/qn\""}, {"source", "D:\\elsewhere"}, {"readme", "r.txt"}},
                   true));

    const value_list expected = {{"commandline", "/S "},
                                 {"parameters", "/V\"/qn\""},
                                 {"readme", "r.txt"},
                                 {"source", "C:\\T\\ORVNT1"}};
    EXPECT_EQ(value_list(plan.values.begin(), plan.values.end()), expected);
}

TEST(run_plan, names_the_msi_log_only_when_the_package_asks_for_it) {
    struct row {
        const char* name;
        const char* msilog;
        bool loaded;
        std::optional<std::string> msi_log;
    };
    const row rows[] = {
        {"asked", "ON", true, "C:\\T\\Plenta_msi.log.txt"},
        {"asked by a package that did not load", "ON", false, "C:\\T\\Plenta_msi.log.txt"},
        {"lower case", "on", true, std::nullopt},
        {"with a space", "ON ", true, std::nullopt},
        {"not set", nullptr, true, std::nullopt},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        recorded_languages registry({});
        value_list values = {{"executable32", "setup.exe"}};
        if (r.msilog != nullptr) {
            values.emplace_back("msilog", r.msilog);
        }

        const run_plan plan = plan_run({"", folder, windows_width::bits_32, registry.lookup()},
                                       package_of(values, r.loaded));

        EXPECT_EQ(plan.msi_log, r.msi_log);
    }
}

TEST(run_plan, tells_the_language_option_and_asks_each_key_as_the_rules_do) {
    recorded_languages registry({{L"SOFTWARE\\Kelvane\\Orvanta\\Misc", "IT"}});

    const run_plan plan =
        plan_run({"", folder, windows_width::bits_32, registry.lookup()},
                 package_of({{"executable32", "setup.exe"}, {"parameters", "/qn"}}, true));

    EXPECT_EQ(plan.language_option, "/L1040 ");
    EXPECT_EQ(registry.asked(), (std::vector<std::string>{"SOFTWARE\\Kelvane\\Plenta\\Misc",
                                                          "SOFTWARE\\Kelvane\\Orvanta\\Misc"}));
}

TEST(run_plan, asks_the_registry_nothing_for_a_package_that_did_not_load) {
    recorded_languages registry({{plenta, "DE"}});

    const run_plan plan = plan_run({"", folder, windows_width::bits_32, registry.lookup()},
                                   package_of({{"executable32", "setup.exe"}}, false));

    EXPECT_EQ(registry.asked(), std::vector<std::string>{});
    EXPECT_EQ(plan.language_option, std::nullopt);
}

struct extraction_case {
    const char* name;
    walk_end end;
    bool valid;
    DWORD error;
    std::optional<file_failure> failed_file;
    boxes expected;
};

void PrintTo(const extraction_case& row, std::ostream* out) {
    *out << row.name;
}

class extraction_messages_table : public testing::TestWithParam<extraction_case> {};

TEST_P(extraction_messages_table, name_the_file_and_the_error) {
    const extraction_case& row = GetParam();
    walk_result walk;
    walk.end = row.end;
    walk.valid = row.valid;
    walk.error = row.error;

    EXPECT_EQ(captions_and_texts(extraction_messages("C:\\D\\setup.exe", walk, row.failed_file)),
              row.expected);
}

std::string file_failure_text(const std::string& path, DWORD error) {
    return "File: " + path + "\rError: " + varnel::system_error_text(error);
}

INSTANTIATE_TEST_SUITE_P(
    rows, extraction_messages_table,
    testing::Values(
        extraction_case{"a_package_file_that_cannot_be_opened",
                        walk_end::cannot_open,
                        false,
                        ERROR_FILE_NOT_FOUND,
                        std::nullopt,
                        {{"Failed to open archive!",
                          file_failure_text("C:\\D\\setup.exe", ERROR_FILE_NOT_FOUND)}}},
        extraction_case{"no_marker",
                        walk_end::no_marker,
                        false,
                        ERROR_NEGATIVE_SEEK,
                        std::nullopt,
                        {{"Failed to initialize archive!",
                          file_failure_text("C:\\D\\setup.exe", ERROR_NEGATIVE_SEEK)}}},
        extraction_case{"a_file_that_could_not_be_written",
                        walk_end::stopped,
                        false,
                        ERROR_SUCCESS,
                        file_failure{"C:\\T\\ORVNT1\\data\\x.txt", ERROR_PATH_NOT_FOUND},
                        {{"Failed to extract file!",
                          file_failure_text("C:\\T\\ORVNT1\\data\\x.txt", ERROR_PATH_NOT_FOUND)}}},
        extraction_case{"a_digest_that_does_not_match",
                        walk_end::digest_mismatch,
                        false,
                        ERROR_SUCCESS,
                        std::nullopt,
                        {}},
        extraction_case{"a_chunk_that_cannot_be_read",
                        walk_end::chunk_unreadable,
                        false,
                        ERROR_SUCCESS,
                        std::nullopt,
                        {}},
        extraction_case{"a_package_that_loaded",
                        walk_end::stub_reached,
                        true,
                        ERROR_SUCCESS,
                        std::nullopt,
                        {}}),
    test_support::row_name());

}  // namespace

}  // namespace stubra
