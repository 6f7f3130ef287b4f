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

// The name by which the stub reaches a folder its code page cannot spell:
// the short one, else the ANSI calls' spelling.
std::string name_the_stub_uses(const unspelled_folder& folder) {
    return folder.short_name.empty() ? folder.spelled : folder.short_name;
}

// Makes the folder in parent; where the volume keeps a short name for it,
// that name is a second name of the folder, a link. Which of the two is the
// real folder matters, as the POSIX layer reports real paths: the stub's own
// file, whose path the layer takes from /proc/self/exe, must lie under the
// long name, and the installer, whose working folder the layer takes from
// getcwd, must run in the folder under the short name, the one Windows would
// report as the folder it was started in. Returns the entry for
// WIN32_POSIX_SHORT_NAMES, empty without a short name.
std::string make_folder(const stdfs::path& parent, const unspelled_folder& folder,
                        bool real_under_long_name) {
    if (folder.short_name.empty()) {
        stdfs::create_directory(parent / folder.name);
        return {};
    }
    const std::string& real = real_under_long_name ? folder.name : folder.short_name;
    const std::string& link = real_under_long_name ? folder.short_name : folder.name;
    stdfs::create_directory(parent / real);
    stdfs::create_directory_symlink(real, parent / link);
    return (parent / folder.name).string() + "=" + folder.short_name;
}

// The packed stub moved into the folder the row starts it from; the entry
// for WIN32_POSIX_SHORT_NAMES.
std::string move_into_stub_folder(const scenario& row, const stdfs::path& root,
                                  run_request& request) {
    const stdfs::path packed = request.packed_stub;
    const std::string entry = make_folder(root / "pack", *row.stub_folder, true);
    request.packed_stub = (root / "pack" / row.stub_folder->name / packed.filename()).string();
    stdfs::rename(packed, request.packed_stub);
    return entry;
}

// The packed stub through the short name of its folder, where it has one.
std::string stub_for_tools(const scenario& row, const stdfs::path& root,
                           const run_request& request) {
    if (row.stub_folder->short_name.empty()) {
        return request.packed_stub;
    }
    return (root / "pack" / row.stub_folder->short_name /
            stdfs::path(request.packed_stub).filename())
        .string();
}

std::string joined(const std::vector<std::string>& entries) {
    std::string text;
    for (const std::string& entry : entries) {
        if (!entry.empty()) {
            text += (text.empty() ? "" : "|") + entry;
        }
    }
    return text;
}

// The paths the placeholders stand for: the temporary folder and the packed
// stub as the stub names them, the stub's file name.
run_paths paths_the_stub_uses(const scenario& row, const target& on, const stdfs::path& root,
                              const run_request& request) {
    const stdfs::path packed = request.packed_stub;
    stdfs::path temp = request.temp_folder;
    stdfs::path stub = packed;
    if (row.temp_folder) {
        temp = root / "temp" / name_the_stub_uses(*row.temp_folder);
    }
    if (row.stub_folder) {
        stub = root / "pack" / name_the_stub_uses(*row.stub_folder) / packed.filename();
    }
    return {on.windows_path(temp.string()), on.windows_path(stub.string()),
            packed.filename().string()};
}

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

stdfs::path temp_folder_of(const scenario& row, const stdfs::path& root) {
    return row.temp_folder ? root / "temp" / row.temp_folder->name : root / "temp";
}

std::optional<std::string> unrunnable_on(const scenario& row, const target& on) {
    const bool over_posix_layer = on.runs_over_posix_layer();
    if (!row.ansi_code_page.empty() && !over_posix_layer) {
        return "the row plays a Windows that ignores the manifest's UTF-8 code page, with code "
               "page " +
               row.ansi_code_page +
               " and a volume that keeps 8.3 names; the POSIX layer's WIN32_POSIX_ACP and "
               "WIN32_POSIX_SHORT_NAMES play them natively, and Wine makes no short names";
    }
    if (row.temp_path_too_long && over_posix_layer) {
        return "the POSIX layer has no drive C: to fall back to";
    }
    if (!row.failing_calls.empty() && !over_posix_layer) {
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
    result.packed_stub_for_tools = request.packed_stub;
    std::vector<std::string> short_names;
    if (row.stub_folder) {
        short_names.push_back(move_into_stub_folder(row, root, request));
        result.packed_stub_for_tools = stub_for_tools(row, root, request);
    }
    if (row.temp_folder) {
        short_names.push_back(make_folder(root / "temp", *row.temp_folder, false));
    }
    request.ansi_code_page = row.ansi_code_page;
    request.short_names = joined(short_names);
    request.command_line = row.command_line;
    request.temp_folder = temp_folder_of(row, root).string();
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
        result.planted = plant_work_folders(temp_folder_of(row, root));
    }
    plant_dll_redirection(request.packed_stub, row.beside_stub);
    seed_temp_folder(row, temp_folder_of(row, root));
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
    result.paths = paths_the_stub_uses(row, on, root, request);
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
