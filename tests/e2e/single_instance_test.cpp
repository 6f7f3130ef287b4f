// The single-instance guard between stubs that run at the same time on one
// machine (natively: one store of named objects; under Wine: one prefix),
// and the top-level handler's report when the guard's mutex cannot be had.
// The installer of a stub that passes the guard waits for the test's signal,
// so that the runs certainly overlap.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/folder_contents.hpp"
#include "tests/e2e/installer_report.hpp"
#include "tests/e2e/packing.hpp"
#include "tests/e2e/scenario.hpp"
#include "tests/e2e/signal_file.hpp"
#include "tests/e2e/target.hpp"

namespace e2e {

namespace {

namespace stdfs = std::filesystem;
using std::chrono::seconds;

const message_box already_running{
    "Already Running",
    "Another installation is already running or in the process of starting up.\nPlease wait "
    "until the other installation has completed before trying again."};

// The logs the stub deletes after a run unless a Sundrift log lies beside
// them, its own among them.
const std::vector<std::string> deletable_logs = {"PlentaHelper.log.txt", "Plenta_msi.log.txt",
                                                 "Plenta_uninstall.log.txt", run_log_name};

// Long enough for a crowd of Wine processes on a busy machine.
constexpr seconds patience(180);

void write_logs(const stdfs::path& folder, const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        std::ofstream(folder / name) << "kept\n";
    }
}

bool has_ended(const std::future<run_outcome>& run) {
    return run.wait_for(seconds(0)) == std::future_status::ready;
}

// A package with the fake installer as its executable.
scenario installer_package() {
    scenario row;
    row.name = "single_instance";
    row.values = {{"executable32", "setup.exe"}, {"parameters", "/S"}};
    row.files = {{"", "setup.exe", content::installer}};
    return row;
}

class single_instance : public testing::Test {
  protected:
    void SetUp() override {
        on_ = target_from_environment();
        root_ = stdfs::temp_directory_path() /
                ("stubra-e2e-" + on_->name() + "-" +
                 testing::UnitTest::GetInstance()->current_test_info()->name());
        stdfs::remove_all(root_);
        for (const char* folder : {"pack", "temp", "start", "reports"}) {
            stdfs::create_directories(root_ / folder);
        }
        packed_stub_ = pack_scenario(installer_package(), *on_, (root_ / "pack").string());
    }
    void TearDown() override {
        if (!HasFailure()) {
            stdfs::remove_all(root_);
        }
    }

    // A run of the packed stub on the test's machine, in its temporary
    // folder, reporting under the given name.
    run_request request(const std::string& report_name) const {
        run_request made;
        made.packed_stub = packed_stub_;
        made.temp_folder = (root_ / "temp").string();
        made.start_folder = (root_ / "start").string();
        made.report_file = (root_ / "reports" / report_name).string();
        made.registry_folder = (root_ / "registry").string();
        made.named_objects_folder = (root_ / "objects").string();
        return made;
    }

    std::future<run_outcome> start(const run_request& made) const {
        return std::async(std::launch::async, [this, made] { return on_->run(made); });
    }

    // The installers' reports, without the snapshots of the log beside them.
    std::vector<std::string> reports() const {
        std::vector<std::string> names;
        for (const auto& entry : stdfs::directory_iterator(root_ / "reports")) {
            if (entry.path().extension() != ".snapshot") {
                names.push_back(entry.path().filename().string());
            }
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    std::unique_ptr<target> on_;
    stdfs::path root_;
    std::string packed_stub_;
};

void expect_refused(const run_outcome& outcome) {
    SCOPED_TRACE("the refused run printed:\n" + outcome.output);
    EXPECT_EQ(outcome.exit_code, 1u);
    EXPECT_EQ(outcome.message_boxes, std::vector<message_box>{already_running});
}

void expect_installed(const run_outcome& outcome) {
    SCOPED_TRACE("the installing run printed:\n" + outcome.output);
    EXPECT_EQ(outcome.exit_code, 0u);
    EXPECT_EQ(outcome.message_boxes, std::vector<message_box>{});
}

TEST_F(single_instance, a_second_stub_refuses_while_the_first_runs_and_runs_once_it_has_ended) {
    const stdfs::path temp = root_ / "temp";
    write_logs(temp, {"PlentaHelper.log.txt", "Plenta_msi.log.txt", "Plenta_uninstall.log.txt"});
    std::future<run_outcome> first_run;
    const signal_file signal(root_ / "go");
    run_request first = request("first.txt");
    first.installer_signal = signal.path().string();
    first_run = start(first);
    ASSERT_TRUE(appears_within(signal.path().string() + ".waiting", patience))
        << "the first stub's installer did not start";
    const std::vector<std::string> work_folders = work_folders_in(temp);
    ASSERT_EQ(work_folders.size(), 1u);
    const std::string log_at_launch = contents_of(temp / run_log_name);

    expect_refused(on_->run(request("second.txt")));
    EXPECT_EQ(work_folders_in(temp), work_folders) << "the refused stub made a work folder";
    EXPECT_EQ(reports(), std::vector<std::string>{}) << "an installer ran besides the first";
    for (const std::string& name : deletable_logs) {
        EXPECT_TRUE(stdfs::exists(temp / name)) << "the refused stub deleted " << name;
    }
    EXPECT_EQ(contents_of(temp / run_log_name), log_at_launch)
        << "the refused stub wrote to the run log";

    signal.give();
    ASSERT_EQ(first_run.wait_for(patience), std::future_status::ready);
    expect_installed(first_run.get());
    EXPECT_EQ(reports(), std::vector<std::string>{"first.txt"});

    expect_installed(on_->run(request("third.txt")));
    EXPECT_EQ(reports(), (std::vector<std::string>{"first.txt", "third.txt"}));
    EXPECT_EQ(work_folders_in(temp), std::vector<std::string>{});
}

TEST_F(single_instance, of_twenty_stubs_started_at_once_one_runs_the_installer) {
    constexpr std::size_t stubs = 20;
    std::vector<std::future<run_outcome>> runs;
    const signal_file signal(root_ / "go");
    for (std::size_t i = 0; i < stubs; ++i) {
        run_request made = request("stub" + std::to_string(i) + ".txt");
        made.installer_signal = signal.path().string();
        runs.push_back(start(made));
    }
    // The installer of the stub that passed waits until all the others ended.
    const auto give_up = std::chrono::steady_clock::now() + patience;
    std::size_t ended = 0;
    while ((ended = static_cast<std::size_t>(std::count_if(runs.begin(), runs.end(), has_ended))) <
               stubs - 1 &&
           std::chrono::steady_clock::now() < give_up) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(ended, stubs - 1) << "stubs ended before the installer was let go";
    EXPECT_EQ(reports(), std::vector<std::string>{}) << "an installer ended before its signal";
    signal.give();

    std::size_t installed = 0;
    for (std::size_t i = 0; i < stubs; ++i) {
        SCOPED_TRACE("stub " + std::to_string(i));
        ASSERT_EQ(runs[i].wait_for(patience), std::future_status::ready);
        const run_outcome outcome = runs[i].get();
        if (outcome.exit_code == 0) {
            ++installed;
            expect_installed(outcome);
            EXPECT_EQ(reports(), std::vector<std::string>{"stub" + std::to_string(i) + ".txt"});
        } else {
            expect_refused(outcome);
        }
    }
    EXPECT_EQ(installed, 1u);
    EXPECT_EQ(work_folders_in(root_ / "temp"), std::vector<std::string>{});
}

// Another process holds an event under the mutex's kernel name: the stub can
// neither create nor open its mutex, and its top-level handler reports that.
// No work folder was made, and the log retention runs in the folder that is
// current then, the one the stub was started in.
TEST_F(single_instance, a_name_taken_by_another_kind_of_object_ends_in_the_top_level_handler) {
    const stdfs::path temp = root_ / "temp";
    const stdfs::path start_folder = root_ / "start";
    write_logs(temp, deletable_logs);
    write_logs(start_folder, deletable_logs);
    const stdfs::path ready = root_ / "ready";
    const run_request made = request("installer.txt");
    const std::vector<std::string> arguments = {"Global\\Orvanta.Installation",
                                                on_->windows_path(ready.string()),
                                                on_->windows_path((root_ / "end").string())};
    std::future<run_outcome> holder;
    const signal_file end(root_ / "end");
    holder = std::async(std::launch::async, [this, made, arguments] {
        return on_->run_program(made, on_->event_holder(), arguments);
    });
    const auto give_up = std::chrono::steady_clock::now() + patience;
    while (!stdfs::exists(ready) && !has_ended(holder) &&
           std::chrono::steady_clock::now() < give_up) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (has_ended(holder)) {
        const run_outcome early = holder.get();
        FAIL() << "the event holder ended with " << early.exit_code << ":\n" << early.output;
    }
    ASSERT_TRUE(stdfs::exists(ready)) << "the event holder did not take the name";

    const run_outcome outcome = on_->run(made);
    end.give();
    SCOPED_TRACE("the run printed:\n" + outcome.output);
    EXPECT_EQ(outcome.exit_code, 1u);
    EXPECT_EQ(
        outcome.message_boxes,
        (std::vector<message_box>{{"[OpenMutex returned 0x00000006]", "Unhandled Exception"}}));
    EXPECT_FALSE(read_installer_report(made.report_file).has_value());
    EXPECT_EQ(work_folders_in(temp), std::vector<std::string>{});
    for (const std::string& name : deletable_logs) {
        EXPECT_TRUE(stdfs::exists(temp / name)) << name;
        EXPECT_FALSE(stdfs::exists(start_folder / name)) << name;
    }
    ASSERT_EQ(holder.wait_for(patience), std::future_status::ready);
    const run_outcome held = holder.get();
    EXPECT_EQ(held.exit_code, 0u) << held.output;
}

}  // namespace

}  // namespace e2e
