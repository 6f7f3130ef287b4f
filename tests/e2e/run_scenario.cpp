#include "tests/e2e/run_scenario.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <fstream>
#include <future>
#include <set>
#include <utility>

#include "tests/e2e/packing.hpp"

namespace e2e {

namespace {

namespace stdfs = std::filesystem;

constexpr const char* planted_file = "version.dll";

// Work folders under the names of the coming seconds, as someone who wants
// the elevated installer to load their files would leave them.
std::vector<stdfs::path> plant_work_folders(const stdfs::path& temp) {
    std::vector<stdfs::path> planted;
    const auto now = static_cast<std::int64_t>(std::time(nullptr));
    for (std::int64_t second = now - 1; second <= now + 60; ++second) {
        const stdfs::path folder =
            temp / ("ORVNT" + std::to_string(static_cast<std::int32_t>(second)));
        stdfs::create_directory(folder);
        std::ofstream(folder / planted_file) << "planted";
        planted.push_back(folder / planted_file);
    }
    return planted;
}

void plant_dll_redirection(const std::string& stub, dll_redirection kind) {
    const std::string local = stub + ".local";
    if (kind == dll_redirection::local_file) {
        std::ofstream(local) << "planted";
    } else if (kind == dll_redirection::local_folder) {
        stdfs::create_directory(local);
        std::ofstream(local + "/version.dll") << "planted";
    }
}

void seed_temp_folder(const scenario& row, const stdfs::path& temp) {
    for (const std::string& name : row.files_in_temp) {
        std::ofstream(temp / name) << "seeded\n";
    }
    for (const std::string& name : row.folders_in_temp) {
        stdfs::create_directory(temp / name);
    }
}

// The keys of every brand under which a row records a language
// ("SOFTWARE\\Kelvane"), so that a value one row stores never reaches another.
std::vector<std::string> table_brand_keys() {
    std::set<std::string> keys;
    for (const scenario& row : all_scenarios()) {
        for (const registry_value& value : row.registry) {
            keys.insert(value.key.substr(0, value.key.find('\\', value.key.find('\\') + 1)));
        }
    }
    return std::vector<std::string>(keys.begin(), keys.end());
}

// The row's values in the registry its run reads, for as long as the object
// lives; the table's brand keys are cleared before and after.
class seeded_registry {
  public:
    seeded_registry(const target& on, const run_request& request,
                    const std::vector<registry_value>& values)
        : on_(on), request_(request), seeded_(!values.empty()) {
        if (seeded_) {
            on_.seed_registry(request_, table_brand_keys(), values);
        }
    }
    seeded_registry(const seeded_registry&) = delete;
    seeded_registry& operator=(const seeded_registry&) = delete;
    ~seeded_registry() {
        if (!seeded_) {
            return;
        }
        try {
            on_.clear_registry(request_, table_brand_keys());
        } catch (const std::exception& error) {
            ADD_FAILURE() << "the registry was not cleared after the run: " << error.what();
        }
    }

  private:
    const target& on_;
    const run_request& request_;
    bool seeded_;
};

// Starts the helper that opens the file name of the run's work folder once
// the stub has written it. The installer, once started, waits until the file
// is held, and the helper holds it for a second after that: the clean-up
// meets it held.
std::future<run_outcome> hold_file(const target& on, run_request& request, const std::string& name,
                                   const stdfs::path& root) {
    const std::string held = (root / "held").string();
    request.installer_signal = held;
    const std::vector<std::string> arguments = {on.windows_path(request.temp_folder), name,
                                                on.windows_path(held + ".waiting"),
                                                on.windows_path(held), "1000"};
    return std::async(std::launch::async, [&on, request, arguments] {
        return on.run_program(request, on.file_holder(), arguments);
    });
}

}  // namespace

std::optional<std::string> unrunnable_on(const scenario& row, const target& on) {
    const bool on_windows = on.name() != "native";
    if (row.temp_path_too_long && !on_windows) {
        return "the POSIX layer has no drive C: to fall back to";
    }
    if (!row.failing_calls.empty() && on_windows) {
        return "Wine offers no way to make " + row.failing_calls +
               " fail for the stub; the POSIX layer's WIN32_POSIX_FAIL does natively";
    }
    return std::nullopt;
}

void clear_table_registry(const target& on) {
    run_request request;
    request.registry_folder =
        (stdfs::temp_directory_path() / ("stubra-e2e-" + on.name() + "-registry")).string();
    for (const machine each : {machine::windows_32, machine::windows_64}) {
        request.on = each;
        on.clear_registry(request, table_brand_keys());
    }
    stdfs::remove_all(request.registry_folder);
}

scenario_result run_scenario(const scenario& row, const target& on, const stdfs::path& root) {
    scenario_result result;
    run_request& request = result.request;
    request.packed_stub = pack_scenario(row, on, (root / "pack").string());
    request.command_line = row.command_line;
    request.temp_folder = (root / "temp").string();
    if (row.temp_path_too_long) {
        request.temp_folder += "/" + std::string(300, 't');
    }
    request.start_folder = (root / "start").string();
    request.report_file = (root / "report.txt").string();
    request.installer_exit_code = row.installer_exit_code;
    request.on = row.on;
    request.registry_folder = (root / "registry").string();
    request.named_objects_folder = (root / "objects").string();
    request.failing_calls = row.failing_calls;
    const seeded_registry registry(on, request, row.registry);
    std::future<run_outcome> holder;
    if (!row.held_file.empty()) {
        holder = hold_file(on, request, row.held_file, root);
    }
    if (row.planted_work_folders) {
        result.planted = plant_work_folders(root / "temp");
    }
    plant_dll_redirection(request.packed_stub, row.beside_stub);
    seed_temp_folder(row, root / "temp");
    for (int run = 1; run <= row.runs; ++run) {
        result.outcome = on.run(request);
        SCOPED_TRACE("run " + std::to_string(run) + " printed:\n" + result.outcome.output);
        if (run < row.runs) {
            EXPECT_EQ(result.outcome.exit_code, row.expected.exit_code);
        }
    }
    if (holder.valid()) {
        const run_outcome held = holder.get();
        EXPECT_EQ(held.exit_code, 0u) << "the file holder printed:\n" << held.output;
    }
    result.paths = {on.windows_path(request.temp_folder), on.windows_path(request.packed_stub),
                    stdfs::path(request.packed_stub).filename().string()};
    return result;
}

void scenario_test::SetUpTestSuite() {
    clear_table_registry(*target_from_environment());
}

scenario_test::scenario_test(std::string folder_prefix)
    : folder_prefix_(std::move(folder_prefix)) {}

void scenario_test::SetUp() {
    on_ = target_from_environment();
    root_ =
        stdfs::temp_directory_path() / (folder_prefix_ + "-" + on_->name() + "-" + GetParam().name);
    stdfs::remove_all(root_);
    for (const char* folder : {"pack", "temp", "start"}) {
        stdfs::create_directories(root_ / folder);
    }
}

void scenario_test::TearDown() {
    if (!HasFailure()) {
        stdfs::remove_all(root_);
    }
}

}  // namespace e2e
