#include "package/read_chunk.hpp"

#include <algorithm>

#include "package/md5.hpp"
#include "package/package_format.hpp"

namespace stubra {

namespace {

using package_format::digest_size;
using package_format::length_field_size;
using package_format::trailer_size;

bool matches(md5& digest, const trailer_fields& trailer, bool& valid) {
    if (digest.raw_digest() != trailer.digest) {
        valid = false;
        return false;
    }
    return true;
}

// Drains the sink however the reading of a payload ends, before the buffers
// the sink may still be using go.
class drain_at_exit {
  public:
    explicit drain_at_exit(payload_sink& sink) : sink_(sink) {}
    drain_at_exit(const drain_at_exit&) = delete;
    drain_at_exit& operator=(const drain_at_exit&) = delete;
    ~drain_at_exit() { sink_.drain(); }

  private:
    payload_sink& sink_;
};

}  // namespace

chunk_reader::chunk_reader(HANDLE file, std::uint64_t position)
    : file_(file), position_(position) {}

std::optional<trailer_fields> chunk_reader::read_trailer() {
    if (position_ < trailer_size) {
        return std::nullopt;
    }
    const char* bytes = bytes_before(position_, trailer_size);
    if (bytes == nullptr) {
        return std::nullopt;
    }
    trailer_fields trailer;
    trailer.length = package_format::decode_length(std::string_view(bytes, length_field_size));
    trailer.digest.assign(bytes + length_field_size, digest_size);
    position_ -= trailer_size;
    if (trailer.length > package_format::max_payload_size || trailer.length > position_) {
        return std::nullopt;
    }
    return trailer;
}

bool chunk_reader::read_payload(const trailer_fields& trailer, std::string& payload, bool& valid) {
    const std::uint64_t start = position_ - trailer.length;
    if (trailer.length <= window_size) {
        const char* bytes = bytes_before(position_, trailer.length);
        if (bytes == nullptr) {
            return false;
        }
        payload.assign(bytes, trailer.length);
    } else {
        payload.assign(trailer.length, '\0');
        if (!read_at(start, payload.data(), payload.size())) {
            return false;
        }
    }
    md5 digest(payload);
    if (!matches(digest, trailer, valid)) {
        return false;
    }
    position_ = start;
    return true;
}

bool chunk_reader::read_payload(const trailer_fields& trailer, payload_sink& sink, bool& valid) {
    md5 digest;
    const bool read = trailer.length <= window_size
                          ? read_window_block(trailer.length, digest, sink)
                          : read_blocks(trailer.length, digest, sink);
    if (!read || !matches(digest, trailer, valid)) {
        return false;
    }
    position_ -= trailer.length;
    return true;
}

bool chunk_reader::read_chunk(std::string& payload, bool& valid) {
    const std::optional<trailer_fields> trailer = read_trailer();
    return trailer && read_payload(*trailer, payload, valid);
}

// The count bytes that end at end, from the window; when they lie outside
// it, the window is read again to end there. Nullptr when that read fails.
const char* chunk_reader::bytes_before(std::uint64_t end, std::size_t count) {
    if (count == 0) {
        return "";
    }
    const std::uint64_t start = end - count;
    const std::uint64_t window_end = window_start_ + window_.size();
    if (start < window_start_ || end > window_end) {
        const std::uint64_t new_start = end > window_size ? end - window_size : 0;
        window_.resize(static_cast<std::size_t>(end - new_start));
        window_start_ = new_start;
        if (!read_at(new_start, window_.data(), window_.size())) {
            window_.clear();
            return nullptr;
        }
    }
    return window_.data() + (start - window_start_);
}

bool chunk_reader::move_to(std::uint64_t offset) {
    LONG high = static_cast<LONG>(offset >> 32);
    return SetFilePointer(file_, static_cast<LONG>(offset & 0xFFFFFFFFu), &high, FILE_BEGIN) !=
               INVALID_SET_FILE_POINTER ||
           GetLastError() == ERROR_SUCCESS;
}

// One read call that delivers all count bytes. Buffers are reused, so a
// short read would leave the bytes of an earlier read in them: it fails.
bool chunk_reader::read_next(char* buffer, std::size_t count) {
    DWORD delivered = 0;
    return ReadFile(file_, buffer, static_cast<DWORD>(count), &delivered, nullptr) != FALSE &&
           delivered == count;
}

bool chunk_reader::read_at(std::uint64_t offset, char* buffer, std::size_t count) {
    return move_to(offset) && read_next(buffer, count);
}

// A payload of up to a window, handed over from the window as one block.
bool chunk_reader::read_window_block(std::uint32_t length, md5& digest, payload_sink& sink) {
    const drain_at_exit drained(sink);
    const char* bytes = bytes_before(position_, length);
    if (bytes == nullptr) {
        return false;
    }
    digest.update(bytes, length);
    if (length > 0) {
        sink.take(bytes, length);
    }
    return true;
}

// Reads the length bytes in front of the position block by block, into two
// buffers in turn: the sink may still be using the block in one while the
// next is read into the other and hashed.
bool chunk_reader::read_blocks(std::uint32_t length, md5& digest, payload_sink& sink) {
    const std::size_t block = std::min<std::size_t>(length, block_size);
    std::vector<char> buffers(length > block ? 2 * block : block);
    const drain_at_exit drained(sink);
    if (!move_to(position_ - length)) {
        return false;
    }
    std::size_t left = length;
    for (std::size_t index = 0; left > 0; ++index) {
        char* buffer = buffers.data() + (index % 2) * block;
        const std::size_t count = std::min(left, block);
        if (!read_next(buffer, count)) {
            return false;
        }
        digest.update(buffer, count);
        sink.take(buffer, count);
        left -= count;
    }
    return true;
}

}  // namespace stubra
