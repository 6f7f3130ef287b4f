#include "tools/pack/package_records.hpp"

#include "package/file_name_check.hpp"
#include "package/signed_region.hpp"
#include "platform/scoped_handle.hpp"
#include "platform/win32.hpp"
#include "tools/pack/pack_error.hpp"
#include "tools/pack/quoted_text.hpp"
#include "tools/pack/utf8_warning.hpp"
#include "varnel/call_failure_text.hpp"

namespace stubra {

namespace {

const char* role_name(chunk_role role) {
    switch (role) {
        case chunk_role::tag:
            return "tag";
        case chunk_role::key:
            return "key";
        case chunk_role::value:
            return "value";
        case chunk_role::file_name:
            return "file name";
        case chunk_role::content:
            return "content";
    }
    return "";
}

// Every record handed over, in the order of the walk; a file name the stub
// could not extract ends it.
class record_collection final : public package_visitor {
  public:
    explicit record_collection(std::vector<package_record>& records) : records_(records) {}

    void on_marker() override { records_.push_back({package_record::kind::marker, {}, {}, 0}); }

    void on_value(const std::string& key, const std::string& value) override {
        records_.push_back({package_record::kind::value, key, value, value.size()});
    }

    // The content is only verified, block by block.
    payload_sink& on_file_content(const std::string& /*key*/,
                                  const std::string& /*name*/) override {
        return content_;
    }

    bool on_file(const std::string& key, const std::string& name, std::uint32_t size) override {
        records_.push_back({package_record::kind::file, key, name, size});
        refusal_ = extraction_refusal(name);
        return refusal_.empty();
    }

    // A tag longer than a block was only verified, and comes empty.
    void on_other_record(const std::string& tag, std::uint32_t tag_size,
                         const std::string& key) override {
        records_.push_back({package_record::kind::other, key, tag, tag_size});
    }

    void on_stub(std::uint32_t size) override {
        records_.push_back({package_record::kind::stub, {}, {}, size});
    }

    // Why the last file record's name was refused.
    std::string refusal() const {
        return "file name " + quoted(records_.back().text) +
               " is refused: " + std::string(refusal_);
    }

  private:
    std::vector<package_record>& records_;
    discarding_sink content_;
    std::string_view refusal_;
};

std::string chunk_text(const walk_result& result) {
    return std::string("the ") + role_name(result.role) + " chunk ending at offset " +
           std::to_string(result.chunk_end);
}

// Whether the file at path is signed; false when it cannot be read.
bool is_signed_file(const std::string& path) {
    const platform::kernel_handle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ,
                                                   nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                                   nullptr));
    return file.is_valid() && is_signed_image(file.get());
}

// The stub scans from the start of a signature backwards, so a package
// packed behind one, into a stub that was signed first, is never found.
std::string no_marker_refusal(const std::string& path) {
    return is_signed_file(path)
               ? "no marker found in front of the code signature (a stub signed before it was "
                 "packed has its package behind the signature, where the stub never looks: pack "
                 "the unsigned stub, then sign the packed file)"
               : "no marker found";
}

// Why the stub would refuse the package, or empty text.
std::string refusal(const std::string& path, const walk_result& result,
                    const record_collection& records) {
    switch (result.end) {
        case walk_end::cannot_open:
            return "the file cannot be opened";
        case walk_end::no_marker:
            return no_marker_refusal(path);
        case walk_end::stopped:
            return records.refusal();
        case walk_end::digest_mismatch:
            return "md5 mismatch in " + chunk_text(result);
        case walk_end::chunk_unreadable:
            return chunk_text(result) + " cannot be read, before the stub record";
        case walk_end::stub_reached:
            return result.valid ? std::string() : "no verified marker chunk";
    }
    return "the walk ended in a way the packer does not know";
}

// The keys and texts of the value and file records.
std::vector<record_texts> record_texts_of(const std::vector<package_record>& records) {
    std::vector<record_texts> texts;
    for (const package_record& record : records) {
        if (record.type == package_record::kind::value ||
            record.type == package_record::kind::file) {
            texts.push_back({record.type == package_record::kind::file, record.key, record.text});
        }
    }
    return texts;
}

}  // namespace

package_reading read_package(const std::string& path) {
    package_reading reading;
    record_collection records(reading.records);
    reading.walk = walk_package(path, records);
    if (reading.walk.end == walk_end::cannot_open) {
        throw pack_error("cannot open '" + path +
                         "': " + varnel::call_failure_text("CreateFileA", reading.walk.error));
    }
    reading.refusal = refusal(path, reading.walk, records);
    reading.utf8_warning = utf8_warning(record_texts_of(reading.records), utf8_remedy::pack_again);
    return reading;
}

}  // namespace stubra
