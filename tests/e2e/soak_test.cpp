// Many packed runs in a row, natively: each hands back its installer's exit
// code and leaves nothing behind, no work folder, no named object in the
// POSIX layer's store, and no descriptor that outlives what it was for. The
// Wine soak is bench/soak_wine.sh.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <future>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tests/e2e/folder_contents.hpp"
#include "tests/e2e/packing.hpp"
#include "tests/e2e/scenario.hpp"
#include "tests/e2e/signal_file.hpp"
#include "tests/e2e/target.hpp"

namespace e2e {

namespace {

namespace stdfs = std::filesystem;

constexpr int soak_runs = 200;
// Every so many runs, the installer waits while the test looks at the stub.
constexpr int looked_at_every = 50;

scenario soak_package() {
    scenario row;
    row.name = "soak";
    row.values = {{"executable32", "setup.exe"}, {"parameters", "/S "}};
    row.files = {{"", "setup.exe", content::installer}, {"readme", "readme.txt", content::readme}};
    return row;
}

// The process whose program is the file at path; 0 when none runs.
pid_t process_of(const stdfs::path& program) {
    for (const auto& entry : stdfs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        std::error_code error;
        if (std::all_of(name.begin(), name.end(), ::isdigit) &&
            stdfs::read_symlink(entry.path() / "exe", error) == program) {
            return static_cast<pid_t>(std::stoi(name));
        }
    }
    return 0;
}

// What each descriptor of the process refers to, without what differs from
// run to run by design: a kind's instance ("pipe:[123]" is "pipe"), and the
// names of the files the test captures the output in.
std::multiset<std::string> descriptors_of(pid_t process) {
    std::multiset<std::string> targets;
    for (const auto& entry :
         stdfs::directory_iterator("/proc/" + std::to_string(process) + "/fd")) {
        std::error_code error;
        std::string target = stdfs::read_symlink(entry.path(), error).string();
        target = target.substr(0, target.find(":["));
        const std::string capture = "stubra-e2e-capture-";
        targets.insert(target.substr(0, target.find(capture) + capture.size()));
    }
    return targets;
}

class soak : public testing::Test {
  protected:
    void SetUp() override {
        on_ = target_from_environment();
        if (!on_->runs_over_posix_layer()) {
            GTEST_SKIP() << "the Wine soak is a script beside the benchmarks (bench/soak_wine.sh)";
        }
        root_ = stdfs::temp_directory_path() / "stubra-e2e-soak";
        stdfs::remove_all(root_);
        for (const char* folder : {"pack", "temp", "start", "objects"}) {
            stdfs::create_directories(root_ / folder);
        }
        packed_stub_ = pack_scenario(soak_package(), *on_, (root_ / "pack").string());
    }
    void TearDown() override {
        if (on_ && on_->runs_over_posix_layer() && !HasFailure()) {
            stdfs::remove_all(root_);
        }
    }

    run_request request(int run) const {
        run_request made;
        made.packed_stub = packed_stub_;
        made.temp_folder = (root_ / "temp").string();
        made.start_folder = (root_ / "start").string();
        made.report_file = (root_ / "report.txt").string();
        made.registry_folder = (root_ / "registry").string();
        made.named_objects_folder = (root_ / "objects").string();
        made.installer_exit_code = static_cast<std::uint32_t>(run);
        return made;
    }

    // A run whose installer waits until the stub's descriptors were read.
    run_outcome looked_at_run(int run, std::multiset<std::string>& descriptors) const {
        run_request made = request(run);
        std::future<run_outcome> outcome;
        const signal_file go(root_ / "go");
        stdfs::remove(go.path());
        made.installer_signal = go.path().string();
        outcome = std::async(std::launch::async, [this, made] { return on_->run(made); });
        EXPECT_TRUE(appears_within(go.path().string() + ".waiting", std::chrono::seconds(60)));
        stdfs::remove(go.path().string() + ".waiting");
        const pid_t stub = process_of(packed_stub_);
        EXPECT_NE(stub, 0) << "no stub runs " << packed_stub_;
        descriptors = stub == 0 ? std::multiset<std::string>{} : descriptors_of(stub);
        go.give();
        return outcome.get();
    }

    std::unique_ptr<target> on_;
    stdfs::path root_;
    std::string packed_stub_;
};

TEST_F(soak, two_hundred_runs_in_a_row_leave_nothing_behind) {
    std::multiset<std::string> first_descriptors;
    for (int run = 1; run <= soak_runs; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        std::multiset<std::string> descriptors;
        const run_outcome outcome =
            run % looked_at_every == 1 ? looked_at_run(run, descriptors) : on_->run(request(run));
        ASSERT_EQ(outcome.exit_code, static_cast<std::uint32_t>(run)) << outcome.output;
        ASSERT_EQ(work_folders_in(root_ / "temp"), std::vector<std::string>{});
        ASSERT_EQ(names_in(root_ / "objects"), std::vector<std::string>{});
        if (run == 1) {
            first_descriptors = descriptors;
            for (const std::string& target : descriptors) {
                EXPECT_EQ(target.find("ORVNT"), std::string::npos)
                    << "a descriptor open in the work folder while the installer runs: " << target;
            }
        } else if (!descriptors.empty()) {
            ASSERT_EQ(descriptors, first_descriptors) << "the descriptors of run 1 and of this one";
        }
    }
}

}  // namespace

}  // namespace e2e
