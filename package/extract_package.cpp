#include "package/extract_package.hpp"

#include <cstdint>
#include <optional>

#include "package/file_name_check.hpp"
#include "package/message_box.hpp"
#include "package/package_values.hpp"
#include "package/package_walk.hpp"
#include "package/pending_file.hpp"
#include "package/run_plan.hpp"
#include "platform/scoped_handle.hpp"
#include "platform/win32.hpp"

namespace stubra {

namespace {

// Values into the map, files into the work folder. A file's content goes into
// a pending file under the file's name while the walk reads and hashes it, and
// the file is kept when the content has verified: one read, one hash and one
// write of the content, the write hidden behind the hash of the next block. (A
// first pass that only hashes would read all of it twice.) A file whose
// content does not verify is deleted with the extraction. The files take
// their turns with one event for their writes, made with the first of them.
class extraction final : public package_visitor {
  public:
    extraction(const std::string& work_folder, value_map& values)
        : work_folder_(work_folder), values_(values) {}

    void on_value(const std::string& key, const std::string& value) override {
        take_value_record(values_, key, value);
    }

    // A name that would lead outside the work folder gets nothing written.
    payload_sink& on_file_content(const std::string& /*key*/, const std::string& name) override {
        if (!file_name_refusal(name).empty()) {
            return refused_;
        }
        if (!write_event_.is_valid()) {
            write_event_ = write_event();
        }
        return pending_.emplace(work_folder_ + name, write_event_.get());
    }

    bool on_file(const std::string& key, const std::string& name, std::uint32_t /*size*/) override {
        take_file_record(values_, key, name);
        const std::optional<DWORD> error = place_file(name);
        if (error) {
            failed_file_ = file_failure{work_folder_ + name, *error};
            return false;
        }
        return true;
    }

    // The file the walk stopped at, as it could not be written.
    const std::optional<file_failure>& failed_file() const { return failed_file_; }

  private:
    // Nothing when the verified content is the file under its name now;
    // otherwise the error code of the step that failed, ERROR_INVALID_NAME
    // for a name that would lead outside the work folder.
    std::optional<DWORD> place_file(const std::string& name) {
        if (!file_name_refusal(name).empty()) {
            SetLastError(refused_name_error);
            return refused_name_error;
        }
        const std::optional<DWORD> error = pending_->keep();
        pending_.reset();
        return error;
    }

    const std::string& work_folder_;
    value_map& values_;
    // Declared before the pending file, whose writes signal it, so that it
    // goes after the file.
    platform::kernel_handle write_event_;
    std::optional<pending_file> pending_;
    discarding_sink refused_;
    std::optional<file_failure> failed_file_;
};

}  // namespace

bool extract_package(const std::string& package_path, const std::string& work_folder,
                     value_map& values) {
    extraction visitor(work_folder, values);
    const walk_result result = walk_package(package_path, visitor);
    for (const message& shown : extraction_messages(package_path, result, visitor.failed_file())) {
        show_message(shown);
    }
    return result.valid;
}

}  // namespace stubra
