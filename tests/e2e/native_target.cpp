#include <filesystem>
#include <stdexcept>

#include "platform/message_box_record.hpp"
#include "tests/e2e/process.hpp"
#include "tests/e2e/target.hpp"

namespace e2e {

namespace {

// The stub built for this machine against the POSIX layer. Message boxes come
// on standard error, the full exit code through the layer's channel. Each run
// has a registry of its own in its registry folder, seeded with stubra-reg.
class native_target : public target {
  public:
    native_target()
        : stub_(required_environment("STUBRA_E2E_STUB")),
          installer_(required_environment("STUBRA_E2E_INSTALLER")),
          event_holder_(required_environment("STUBRA_E2E_EVENT_HOLDER")),
          file_holder_(required_environment("STUBRA_E2E_FILE_HOLDER")),
          pack_(required_environment("STUBRA_E2E_PACK")),
          reg_(required_environment("STUBRA_E2E_REG")) {}

    std::string name() const override { return "native"; }
    bool runs_over_posix_layer() const override { return true; }
    // WIN32_POSIX_WOW64 makes it play the 32-bit stub on either machine.
    bool stub_is_64_bit() const override { return false; }
    std::string stub() const override { return stub_; }
    std::string installer() const override { return installer_; }
    std::string event_holder() const override { return event_holder_; }
    std::string file_holder() const override { return file_holder_; }

    std::string windows_path(const std::string& host_path) const override {
        std::string path = host_path;
        for (char& c : path) {
            c = c == '/' ? '\\' : c;
        }
        return path;
    }

    std::vector<std::string> packer() const override { return {pack_}; }
    std::string packer_path(const std::string& host_path) const override { return host_path; }

    run_outcome run(const run_request& request) const override {
        process_request process;
        process.arguments = {request.packed_stub};
        if (!request.command_line.empty()) {
            process.arguments.push_back(request.command_line);
        }
        process.environment = {
            {"TMPDIR", request.temp_folder},
            {"STUBRA_FAKE_INSTALLER_REPORT", request.report_file},
            {"STUBRA_FAKE_INSTALLER_EXIT_CODE", std::to_string(request.installer_exit_code)},
            {"STUBRA_FAKE_INSTALLER_SNAPSHOT", run_log_name},
            {"WIN32_POSIX_REGISTRY", request.registry_folder},
        };
        set_or_unset(process, "STUBRA_FAKE_INSTALLER_WAIT_FOR", request.installer_signal);
        set_or_unset(process, "WIN32_POSIX_FAIL", request.failing_calls);
        set_or_unset(process, "WIN32_POSIX_ACP", request.ansi_code_page);
        set_or_unset(process, "WIN32_POSIX_SHORT_NAMES", request.short_names);
        use_named_objects_of(request, process);
        if (request.on == machine::windows_64) {
            process.environment["WIN32_POSIX_WOW64"] = "1";
        } else {
            process.unset.push_back("WIN32_POSIX_WOW64");
        }
        process.working_folder = request.start_folder;
        process.full_exit_code = true;

        const process_result result = run_process(process);
        return {result.exit_code, platform::read_message_box_records(result.standard_error).boxes,
                result.standard_output + result.standard_error};
    }

    run_outcome run_program(const run_request& request, const std::string& program,
                            const std::vector<std::string>& arguments) const override {
        process_request process;
        process.arguments = {program};
        process.arguments.insert(process.arguments.end(), arguments.begin(), arguments.end());
        use_named_objects_of(request, process);
        const process_result result = run_process(process);
        return {result.exit_code, {}, result.standard_output + result.standard_error};
    }

    // The folder is the run's own: nothing of another run is in it to clear.
    void seed_registry(const run_request& request, const std::vector<std::string>& cleared,
                       const std::vector<registry_value>& values) const override {
        static_cast<void>(cleared);
        for (const registry_value& value : values) {
            process_request process;
            process.arguments = {reg_, "add",     "HKCU\\" + value.key, "/v", value.name,
                                 "/d", value.data};
            process.environment = {{"WIN32_POSIX_REGISTRY", request.registry_folder}};
            const process_result result = run_process(process);
            if (result.exit_code != 0) {
                throw std::runtime_error("stubra-reg failed: " + result.standard_error);
            }
        }
    }

    void clear_registry(const run_request& request,
                        const std::vector<std::string>& cleared) const override {
        static_cast<void>(cleared);
        std::filesystem::remove_all(request.registry_folder);
    }

  private:
    // A variable left unset when empty, so that none of the caller's own
    // reaches the run.
    static void set_or_unset(process_request& process, const std::string& name,
                             const std::string& value) {
        if (value.empty()) {
            process.unset.push_back(name);
        } else {
            process.environment[name] = value;
        }
    }

    // Without a folder of the run's own, the machine-wide store, which every
    // stub on this machine shares.
    static void use_named_objects_of(const run_request& request, process_request& process) {
        set_or_unset(process, "WIN32_POSIX_NAMED_OBJECTS", request.named_objects_folder);
    }

    std::string stub_;
    std::string installer_;
    std::string event_holder_;
    std::string file_holder_;
    std::string pack_;
    std::string reg_;
};

}  // namespace

std::unique_ptr<target> make_native_target() {
    return std::make_unique<native_target>();
}

}  // namespace e2e
