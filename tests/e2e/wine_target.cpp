#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "platform/message_box_record.hpp"
#include "tests/e2e/process.hpp"
#include "tests/e2e/target.hpp"

namespace e2e {

namespace {

bool is_x86_64_build() {
    const char* width = std::getenv("STUBRA_E2E_WINDOWS_WIDTH");
    return width != nullptr && std::string(width) == "64";
}

// stubra.exe under Wine, run by the Windows harness (stubra-wine-harness.exe),
// which answers the message boxes and prints them to standard output, in
// the POSIX layer's form, followed by the stub's full exit code. Each machine
// has its own prefix under STUBRA_E2E_WINE_PREFIXES: "win32" is a 32-bit
// Windows, "win64" a 64-bit one where the stub runs under WoW64. The runs
// need an X display; scripts/wine-run.sh starts its own Xvfb when there is
// none. The registry is Wine's own, the prefix's, changed with "reg import".
// STUBRA_E2E_WINDOWS_WIDTH=64 says the programs are the x86_64 build, for
// machines that run no 32-bit programs: they run under Wine's 64-bit loader,
// which makes no 32-bit prefix, so every row runs in "win64".
class wine_target : public target {
  public:
    wine_target()
        : stub_(required_environment("STUBRA_E2E_STUB")),
          installer_(required_environment("STUBRA_E2E_INSTALLER")),
          event_holder_(required_environment("STUBRA_E2E_EVENT_HOLDER")),
          file_holder_(required_environment("STUBRA_E2E_FILE_HOLDER")),
          harness_(required_environment("STUBRA_E2E_HARNESS")),
          pack_(required_environment("STUBRA_E2E_PACK")),
          wine_run_(required_environment("STUBRA_E2E_WINE_RUN")),
          prefixes_(required_environment("STUBRA_E2E_WINE_PREFIXES")),
          stub_is_64_bit_(is_x86_64_build()) {}

    std::string name() const override { return "wine"; }
    bool runs_over_posix_layer() const override { return false; }
    bool stub_is_64_bit() const override { return stub_is_64_bit_; }
    std::string stub() const override { return stub_; }
    std::string installer() const override { return installer_; }
    std::string event_holder() const override { return event_holder_; }
    std::string file_holder() const override { return file_holder_; }

    // Wine's drive Z: is the host's root folder.
    std::string windows_path(const std::string& host_path) const override {
        std::string path = "Z:" + host_path;
        for (char& c : path) {
            c = c == '/' ? '\\' : c;
        }
        return path;
    }

    // stubra-pack.exe of the same build, with Windows paths for everything.
    // Like every program started in a prefix here, it runs with the display:
    // the first program after the prefix's wineserver has ended starts the
    // prefix's desktop, and a desktop started without the display shows the
    // message boxes of the runs that follow while it lasts nowhere.
    std::vector<std::string> packer() const override {
        std::vector<std::string> command = wine_run_in(machine::windows_32);
        command.push_back(pack_);
        return command;
    }
    std::string packer_path(const std::string& host_path) const override {
        return windows_path(host_path);
    }

    run_outcome run(const run_request& request) const override {
        if (!request.failing_calls.empty()) {
            throw std::runtime_error("Wine cannot be made to fail " + request.failing_calls);
        }
        process_request process;
        process.arguments = wine_run_in(request.on);
        process.arguments.insert(process.arguments.end(),
                                 {harness_, "--temp", windows_path(request.temp_folder),
                                  windows_path(request.packed_stub)});
        if (!request.command_line.empty()) {
            process.arguments.push_back(request.command_line);
        }
        process.environment = {
            {"STUBRA_FAKE_INSTALLER_REPORT", windows_path(request.report_file)},
            {"STUBRA_FAKE_INSTALLER_EXIT_CODE", std::to_string(request.installer_exit_code)},
            {"STUBRA_FAKE_INSTALLER_SNAPSHOT", run_log_name},
        };
        if (request.installer_signal.empty()) {
            process.unset.push_back("STUBRA_FAKE_INSTALLER_WAIT_FOR");
        } else {
            process.environment["STUBRA_FAKE_INSTALLER_WAIT_FOR"] =
                windows_path(request.installer_signal);
        }
        process.working_folder = request.start_folder;

        const process_result result = run_process(process);
        const std::string output = result.standard_output + result.standard_error;
        if (result.exit_code != 0) {
            throw std::runtime_error("the Wine harness failed with " +
                                     std::to_string(result.exit_code) + ":\n" + output);
        }
        return {reported_exit_code(result.standard_output),
                platform::read_message_box_records(result.standard_output).boxes, output};
    }

    // In the prefix of request's machine, whose wineserver keeps the named
    // objects of every run there.
    run_outcome run_program(const run_request& request, const std::string& program,
                            const std::vector<std::string>& arguments) const override {
        process_request process;
        process.arguments = wine_run_in(request.on);
        process.arguments.push_back(program);
        process.arguments.insert(process.arguments.end(), arguments.begin(), arguments.end());
        process.working_folder = request.start_folder;
        const process_result result = run_process(process);
        return {result.exit_code, {}, result.standard_output + result.standard_error};
    }

    void seed_registry(const run_request& request, const std::vector<std::string>& cleared,
                       const std::vector<registry_value>& values) const override {
        import_registry(request, cleared, values);
    }

    void clear_registry(const run_request& request,
                        const std::vector<std::string>& cleared) const override {
        import_registry(request, cleared, {});
    }

  private:
    // A registry file of the REGEDIT4 kind: the cleared keys deleted first,
    // then the values.
    static std::string registry_file(const std::vector<std::string>& cleared,
                                     const std::vector<registry_value>& values) {
        std::string text = "REGEDIT4\r\n\r\n";
        for (const std::string& key : cleared) {
            text += "[-HKEY_CURRENT_USER\\" + key + "]\r\n\r\n";
        }
        for (const registry_value& value : values) {
            text += "[HKEY_CURRENT_USER\\" + value.key + "]\r\n\"" + quoted(value.name) + "\"=\"" +
                    quoted(value.data) + "\"\r\n\r\n";
        }
        return text;
    }

    // A string of a registry file: backslashes and quotes escaped.
    static std::string quoted(const std::string& text) {
        std::string escaped;
        for (const char c : text) {
            if (c == '\\' || c == '"') {
                escaped += '\\';
            }
            escaped += c;
        }
        return escaped;
    }

    void import_registry(const run_request& request, const std::vector<std::string>& cleared,
                         const std::vector<registry_value>& values) const {
        std::filesystem::create_directories(request.registry_folder);
        const std::string file = request.registry_folder + "/changes.reg";
        std::ofstream(file, std::ios::binary) << registry_file(cleared, values);
        process_request process;
        process.arguments = wine_run_in(request.on);
        process.arguments.insert(process.arguments.end(), {"reg", "import", windows_path(file)});
        const process_result result = run_process(process);
        if (result.exit_code != 0) {
            throw std::runtime_error("reg import failed with " + std::to_string(result.exit_code) +
                                     ":\n" + result.standard_output + result.standard_error);
        }
    }

    // scripts/wine-run.sh with its options and the prefix for the machine.
    std::vector<std::string> wine_run_in(machine on) const {
        std::vector<std::string> command = {wine_run_};
        if (stub_is_64_bit_) {
            command.push_back("--wine64");
            if (on == machine::windows_32) {
                std::printf(
                    "runs in the 64-bit prefix: Wine's 64-bit loader makes no 32-bit one\n");
            }
        } else if (on == machine::windows_64) {
            command.insert(command.end(), {"--arch", "win64"});
        }
        command.push_back(prefix_for(on));
        return command;
    }

    std::string prefix_for(machine on) const {
        return prefixes_ + (on == machine::windows_64 || stub_is_64_bit_ ? "/win64" : "/win32");
    }

    // The harness's last line: "exit code: 0x%08X".
    static std::uint32_t reported_exit_code(const std::string& output) {
        const std::string label = "exit code: ";
        const std::size_t at = output.rfind("\n" + label);
        const std::size_t start = at == std::string::npos ? 0 : at + 1;
        unsigned long code = 0;
        if (output.compare(start, label.size(), label) != 0 ||
            std::sscanf(output.c_str() + start + label.size(), "0x%lx", &code) != 1) {
            throw std::runtime_error("the Wine harness reported no exit code:\n" + output);
        }
        return static_cast<std::uint32_t>(code);
    }

    std::string stub_;
    std::string installer_;
    std::string event_holder_;
    std::string file_holder_;
    std::string harness_;
    std::string pack_;
    std::string wine_run_;
    std::string prefixes_;
    bool stub_is_64_bit_;
};

}  // namespace

std::unique_ptr<target> make_wine_target() {
    return std::make_unique<wine_target>();
}

}  // namespace e2e
