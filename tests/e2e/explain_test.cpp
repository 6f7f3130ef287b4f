// Runs every row of the scenario table twice over: through stubra-pack
// explain, which foretells the run from the packed file and the options that
// stand for the machine, and for real on the target. What explain foretold
// must be what the run showed: the exit code, the message boxes in order,
// the installer's file, parameters and working folder, the work folder
// matched through its placeholder. Each row says the width of the stub that
// ran it and the width of Windows explain was asked about.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/e2e/installer_report.hpp"
#include "tests/e2e/process.hpp"
#include "tests/e2e/run_scenario.hpp"
#include "tests/e2e/scenario.hpp"
#include "tests/e2e/target.hpp"
#include "tests/e2e/text_pattern.hpp"
#include "tools/pack/json_value.hpp"

namespace e2e {

namespace {

namespace stdfs = std::filesystem;
using stubra::json_value;

// The width of Windows as the stub sees it: only a 32-bit stub on 64-bit
// Windows runs under WoW64 and takes executable64.
int explained_width(const scenario& row, const target& on) {
    return row.on == machine::windows_64 && !on.stub_is_64_bit() ? 64 : 32;
}

// explain's arguments for the run: the temporary folder the run has, the
// width, the row's registry values and its command line.
std::vector<std::string> explain_arguments(const scenario& row, const target& on,
                                           const scenario_result& result) {
    std::vector<std::string> arguments = on.packer();
    arguments.insert(arguments.end(), {"explain", on.packer_path(result.packed_stub_for_tools),
                                       "--json", "--temp", result.paths.temp + "\\", "--width",
                                       std::to_string(explained_width(row, on))});
    for (const registry_value& value : row.registry) {
        arguments.insert(arguments.end(),
                         {"--lang-value", value.key + "\\" + value.name + "=" + value.data});
    }
    if (!row.command_line.empty()) {
        arguments.insert(arguments.end(), {"--", row.command_line});
    }
    return arguments;
}

json_value explain(const std::vector<std::string>& arguments) {
    process_request request;
    request.arguments = arguments;
    const process_result result = run_process(request);
    // 1 is also a package the stub refuses, which explain has explained.
    if (result.exit_code > 1 || result.standard_output.empty()) {
        throw std::runtime_error("stubra-pack explain failed with " +
                                 std::to_string(result.exit_code) + ": " + result.standard_error);
    }
    return json_value::parse(result.standard_output);
}

// A text explain foretold, or none for its null.
std::optional<std::string> foretold(const json_value& value) {
    return value.is_null() ? std::nullopt : std::optional<std::string>(value.text());
}

class explain_prediction : public scenario_test {
  protected:
    explain_prediction() : scenario_test("stubra-e2e-explain") {}
};

TEST_P(explain_prediction, is_what_the_run_showed) {
    const scenario& row = GetParam();
    if (!row.beyond_explain.empty()) {
        GTEST_SKIP() << "explain cannot foretell it: " << row.beyond_explain;
    }
    if (const std::optional<std::string> reason = unrunnable_on(row, *on_)) {
        GTEST_SKIP() << *reason;
    }
    const int width = explained_width(row, *on_);
    std::printf("%s: a %d-bit stub on %d-bit Windows, explained with --width %d\n",
                row.name.c_str(), on_->stub_is_64_bit() ? 64 : 32,
                row.on == machine::windows_64 ? 64 : 32, width);

    const scenario_result result = run_scenario(row, *on_, root_);
    SCOPED_TRACE("the run printed:\n" + result.outcome.output);
    const json_value prediction = explain(explain_arguments(row, *on_, result));
    const json_value& run = prediction["runs"][0];
    const run_paths& paths = result.paths;

    ASSERT_EQ(run["width"].number(), width);
    if (run["exit_code"].is_string()) {
        EXPECT_EQ(run["exit_code"].text(), "installer");
        EXPECT_EQ(result.outcome.exit_code, row.installer_exit_code);
    } else {
        EXPECT_EQ(result.outcome.exit_code, run["exit_code"].number());
    }

    const json_value& boxes = run["message_boxes"];
    ASSERT_EQ(result.outcome.message_boxes.size(), boxes.size());
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        SCOPED_TRACE("message box " + std::to_string(i));
        EXPECT_EQ(result.outcome.message_boxes[i].caption, boxes[i]["caption"].text());
        EXPECT_PRED3(matches, boxes[i]["text"].text(), result.outcome.message_boxes[i].text, paths);
    }

    const std::optional<std::string> installer = foretold(run["installer"]);
    const std::optional<installer_report> report =
        read_installer_report(result.request.report_file);
    ASSERT_EQ(report.has_value(), installer.has_value());
    if (report) {
        EXPECT_PRED3(matches, *installer, report->program, paths);
        EXPECT_PRED3(matches, run["parameters"].text(), report->command_line, paths);
        EXPECT_PRED3(matches, run["working_folder"].text(), report->working_folder, paths);
    }
}

INSTANTIATE_TEST_SUITE_P(table, explain_prediction, testing::ValuesIn(all_scenarios()),
                         [](const testing::TestParamInfo<scenario>& row) {
                             return row.param.name;
                         });

}  // namespace

}  // namespace e2e
