// Packs a real stub with the real packer for every row of the scenario table,
// runs it on the target the environment names and checks what a user sees:
// the exit code, the message boxes in order, the installer's command line,
// working folder and neighbours, and that the work folder is gone.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "tests/e2e/folder_contents.hpp"
#include "tests/e2e/installer_report.hpp"
#include "tests/e2e/run_scenario.hpp"
#include "tests/e2e/scenario.hpp"
#include "tests/e2e/target.hpp"
#include "tests/e2e/text_pattern.hpp"

namespace e2e {

namespace {

namespace stdfs = std::filesystem;

// Whether the line begins with a header of the run's log: "yyyy/mm/dd
// hh:mm:ss", a space, the mark of level 1 (a space) and two spaces.
constexpr std::size_t log_header_size = 23;
bool has_log_header(const std::string& line) {
    const std::string form = "0000/00/00 00:00:00    ";
    if (line.size() < form.size()) {
        return false;
    }
    for (std::size_t i = 0; i < form.size(); ++i) {
        const bool digit = line[i] >= '0' && line[i] <= '9';
        if (form[i] == '0' ? !digit : line[i] != form[i]) {
            return false;
        }
    }
    return true;
}

// The texts of a log's entries, each behind its header on a line of its own,
// after one byte-order mark; lines end with CR LF.
std::vector<std::string> log_entries(const std::string& content) {
    const std::string mark = "\xEF\xBB\xBF";
    std::vector<std::string> entries;
    EXPECT_EQ(content.rfind(mark, 0), 0u) << "no byte-order mark at the start";
    EXPECT_EQ(content.find(mark, 1), std::string::npos) << "a second byte-order mark";
    std::size_t start = content.rfind(mark, 0) == 0 ? mark.size() : 0;
    for (std::size_t end = content.find("\r\n", start); end != std::string::npos;
         end = content.find("\r\n", start)) {
        const std::string line = content.substr(start, end - start);
        EXPECT_PRED1(has_log_header, line);
        entries.push_back(has_log_header(line) ? line.substr(log_header_size) : line);
        start = end + 2;
    }
    EXPECT_EQ(start, content.size()) << "the log does not end with a whole line";
    return entries;
}

void expect_log_entries(const std::vector<std::string>& expected, const stdfs::path& log,
                        const run_paths& paths) {
    SCOPED_TRACE(log.string());
    ASSERT_TRUE(stdfs::is_regular_file(log));
    const std::vector<std::string> entries = log_entries(contents_of(log));
    ASSERT_EQ(entries.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("entry " + std::to_string(i));
        EXPECT_PRED3(matches, expected[i], entries[i], paths);
    }
}

std::string file_name_of(const std::string& windows_path) {
    return windows_path.substr(windows_path.find_last_of('\\') + 1);
}

class scenario_run : public scenario_test {
  protected:
    scenario_run() : scenario_test("stubra-e2e") {}
};

TEST_P(scenario_run, shows_the_user_what_the_table_expects) {
    const scenario& row = GetParam();
    const expectation& expected = row.expected;
    if (const std::optional<std::string> reason = unrunnable_on(row, *on_)) {
        GTEST_SKIP() << *reason;
    }
    std::vector<message_box> expected_boxes = expected.message_boxes;
    if (!on_->runs_over_posix_layer()) {
        expected_boxes.insert(expected_boxes.begin(), expected.shell_message_boxes.begin(),
                              expected.shell_message_boxes.end());
    }

    const scenario_result result = run_scenario(row, *on_, root_);
    const run_request& request = result.request;
    const run_outcome& outcome = result.outcome;
    SCOPED_TRACE("the run printed:\n" + outcome.output);

    const run_paths& paths = result.paths;
    EXPECT_EQ(outcome.exit_code, expected.exit_code);

    ASSERT_EQ(outcome.message_boxes.size(), expected_boxes.size());
    for (std::size_t i = 0; i < expected_boxes.size(); ++i) {
        SCOPED_TRACE("message box " + std::to_string(i));
        EXPECT_EQ(outcome.message_boxes[i].caption, expected_boxes[i].caption);
        EXPECT_PRED3(matches, expected_boxes[i].text, outcome.message_boxes[i].text, paths);
    }

    const std::optional<installer_report> report = read_installer_report(request.report_file);
    ASSERT_EQ(report.has_value(), expected.installer_command_line.has_value());
    if (report) {
        EXPECT_PRED3(matches, *expected.installer_command_line, report->command_line, paths);
        EXPECT_PRED3(matches, expected.working_folder, report->working_folder, paths);
        EXPECT_EQ(report->files, expected.installer_folder);
        const bool started_differs = on_->stub_is_64_bit() && expected.started_by_64_bit_stub;
        EXPECT_EQ(file_name_of(report->program),
                  started_differs ? *expected.started_by_64_bit_stub : expected.started)
            << (started_differs ? "a 64-bit stub is no WoW64 process" : "");
    }

    const stdfs::path temp = temp_folder_of(row, root_);
    if (expected.work_folder_removed) {
        EXPECT_EQ(work_folders_in(temp), std::vector<std::string>{});
    }
    if (expected.work_folder_left) {
        const std::vector<std::string> left = work_folders_in(temp);
        ASSERT_EQ(left.size(), 1u);
        EXPECT_EQ(names_in(temp / left[0]), *expected.work_folder_left);
    }
    for (const stdfs::path& file : result.planted) {
        EXPECT_TRUE(stdfs::exists(file)) << file;
    }
    for (const std::string& name : expected.absent_from_temp) {
        EXPECT_FALSE(stdfs::exists(temp / name)) << name;
        EXPECT_FALSE(stdfs::exists(root_ / name)) << name;
    }
    for (const std::string& name : expected.present_in_temp) {
        EXPECT_TRUE(stdfs::exists(temp / name)) << name;
    }
    if (expected.log_at_launch) {
        expect_log_entries(*expected.log_at_launch, request.report_file + ".snapshot", paths);
    }
    if (expected.log_after_run) {
        expect_log_entries(*expected.log_after_run, temp / run_log_name, paths);
    }
}

INSTANTIATE_TEST_SUITE_P(table, scenario_run, testing::ValuesIn(all_scenarios()),
                         [](const testing::TestParamInfo<scenario>& row) {
                             return row.param.name;
                         });

}  // namespace

}  // namespace e2e
