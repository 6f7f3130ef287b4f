#include "package/package_walk.hpp"

#include <optional>

#include "package/marker_scan.hpp"
#include "package/package_format.hpp"
#include "package/read_chunk.hpp"
#include "package/signed_region.hpp"
#include "platform/scoped_handle.hpp"

namespace stubra {

namespace {

using package_format::marker_tag;
using package_format::trailer_size;

platform::kernel_handle open_package(const std::string& package_path) {
    return platform::kernel_handle(
        CreateFileA(package_path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
}

// The walk from the end of the marker chunk towards the start of the file,
// one record at a time; each record's payloads are released before the next
// record is read.
class record_walk {
  public:
    record_walk(HANDLE file, std::uint64_t marker_chunk_end, package_visitor& visitor)
        : reader_(file, marker_chunk_end), visitor_(visitor) {
        result_.chunk_end = marker_chunk_end;
    }

    walk_result run() {
        while (next_record()) {
        }
        result_.valid = valid_ && result_.end == walk_end::stub_reached;
        return result_;
    }

  private:
    // False when the walk ends, with result_ telling why.
    bool next_record() {
        std::string tag;
        std::uint32_t tag_size = 0;
        if (!read_tag(tag, tag_size)) {
            return false;
        }
        if (tag == marker_tag) {
            valid_ = true;
            visitor_.on_marker();
            return true;
        }
        if (tag == package_format::stub_tag) {
            return stub_record();
        }
        std::string key;
        if (!read_whole(key, chunk_role::key)) {
            return false;
        }
        if (tag == package_format::value_tag) {
            return value_record(key);
        }
        if (tag == package_format::file_tag) {
            return file_record(key);
        }
        visitor_.on_other_record(tag, tag_size, key);
        return true;
    }

    bool value_record(const std::string& key) {
        std::string value;
        if (!read_whole(value, chunk_role::value)) {
            return false;
        }
        visitor_.on_value(key, value);
        return true;
    }

    bool file_record(const std::string& key) {
        std::string name;
        if (!read_whole(name, chunk_role::file_name)) {
            return false;
        }
        std::uint32_t size = 0;
        if (!read_in_blocks(visitor_.on_file_content(key, name), size, chunk_role::content)) {
            return false;
        }
        return visitor_.on_file(key, name, size) || end(walk_end::stopped);
    }

    bool stub_record() {
        discarding_sink unused;
        std::uint32_t size = 0;
        if (!read_in_blocks(unused, size, chunk_role::key)) {
            return false;
        }
        visitor_.on_stub(size);
        return end(walk_end::stub_reached);
    }

    // A tag of at most one block is read whole; a longer one only verified,
    // leaving tag empty.
    bool read_tag(std::string& tag, std::uint32_t& size) {
        return read(chunk_role::tag, [&](const trailer_fields& trailer, bool& verified) {
            size = trailer.length;
            if (trailer.length <= block_size) {
                return reader_.read_payload(trailer, tag, verified);
            }
            discarding_sink unused;
            return reader_.read_payload(trailer, unused, verified);
        });
    }

    bool read_whole(std::string& payload, chunk_role role) {
        return read(role, [&](const trailer_fields& trailer, bool& verified) {
            return reader_.read_payload(trailer, payload, verified);
        });
    }

    bool read_in_blocks(payload_sink& sink, std::uint32_t& size, chunk_role role) {
        return read(role, [&](const trailer_fields& trailer, bool& verified) {
            size = trailer.length;
            return reader_.read_payload(trailer, sink, verified);
        });
    }

    // Reads the chunk that ends at the current position: its trailer, then
    // its payload with read_payload. On a failure the walk ends there; a
    // digest mismatch also clears the valid flag.
    template <typename ReadPayload>
    bool read(chunk_role role, ReadPayload read_payload_of) {
        bool verified = true;
        const std::optional<trailer_fields> trailer = reader_.read_trailer();
        if (trailer && read_payload_of(*trailer, verified)) {
            result_.chunk_end -= std::uint64_t{trailer->length} + trailer_size;
            return true;
        }
        result_.role = role;
        if (!verified) {
            valid_ = false;
            return end(walk_end::digest_mismatch);
        }
        return end(walk_end::chunk_unreadable);
    }

    bool end(walk_end how) {
        result_.end = how;
        return false;
    }

    chunk_reader reader_;
    package_visitor& visitor_;
    bool valid_ = false;
    walk_result result_;
};

}  // namespace

walk_result walk_package(const std::string& package_path, package_visitor& visitor) {
    const platform::kernel_handle file = open_package(package_path);
    if (!file.is_valid()) {
        return walk_result{walk_end::cannot_open, false, GetLastError(), 0, chunk_role::tag};
    }
    const std::optional<std::uint32_t> window =
        find_marker(file.get(), signed_region_end(file.get()));
    if (!window) {
        return walk_result{walk_end::no_marker, false, GetLastError(), 0, chunk_role::tag};
    }
    // Past the length field and digest of the marker chunk, to its end.
    const std::uint64_t marker_chunk_end =
        std::uint64_t{*window} + marker_tag.size() + trailer_size;
    return record_walk(file.get(), marker_chunk_end, visitor).run();
}

}  // namespace stubra
