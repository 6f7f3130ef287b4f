// A row of the scenario table run on a target as a user would start the
// packed stub: packed with the target's packer, with what the row plants
// beside the stub, in the temporary folder and in the registry, as many
// times as the row says.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/scenario.hpp"
#include "tests/e2e/target.hpp"
#include "tests/e2e/text_pattern.hpp"

namespace e2e {

struct scenario_result {
    run_request request;
    run_outcome outcome;  // of the last run
    // The paths the table's placeholders stand for, as the stub names them,
    // in the target's syntax.
    run_paths paths;
    // The host path of the packed stub for the test's own tools: through the
    // short name of its folder where it has one, which every code page spells.
    std::string packed_stub_for_tools;
    // The files planted in work folders under the coming seconds' names.
    std::vector<std::filesystem::path> planted;
};

// The host path of the row's temporary folder in root: "temp", or the folder
// in it that the row names.
std::filesystem::path temp_folder_of(const scenario& row, const std::filesystem::path& root);

// Why the target cannot run the row; nothing when it can.
std::optional<std::string> unrunnable_on(const scenario& row, const target& on);

// Clears the keys of the table's brands on every machine of the target, of
// whatever an interrupted earlier run left.
void clear_table_registry(const target& on);

// Runs the row in root, a fresh folder of the row's own that holds the
// folders pack, temp and start.
scenario_result run_scenario(const scenario& row, const target& on,
                             const std::filesystem::path& root);

// A test of each row of the table, on the target named by the environment,
// in a fresh folder of the row's own under the temporary folder that holds
// the folders pack, temp and start, and goes when the row passed. Whatever
// an earlier, interrupted run left of the table's brands goes before any row
// runs, on every machine.
class scenario_test : public testing::TestWithParam<scenario> {
  public:
    static void SetUpTestSuite();

  protected:
    // folder_prefix begins the name of each row's folder.
    explicit scenario_test(std::string folder_prefix);
    void SetUp() override;
    void TearDown() override;

    std::unique_ptr<target> on_;
    std::filesystem::path root_;

  private:
    std::string folder_prefix_;
};

}  // namespace e2e
