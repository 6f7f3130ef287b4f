// Reading chunks from their ends towards the start of a file: each chunk's
// trailer, then its payload, verified against the digest in the trailer. A
// payload is read whole when the reader needs it as text (tags, keys, values,
// file names), or in blocks when it only passes through (file content): then
// no more than two blocks of it are held at any time, whatever its length.
//
// Records are small next to the reads a file system serves at once: a tag, a
// key and a file name take a few dozen bytes, and many packages carry many
// small files. So the reader reads the bytes in front of its position a
// window at a time, one move and one read for many chunks, and takes
// trailers and payloads of up to a window from there. Longer payloads are
// read from the file, in blocks or whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/win32.hpp"

namespace stubra {

class md5;

// The block a long payload is read, hashed and handed on in: 1 MiB. Large
// enough that the calls per block (a read, a write request, a wait) cost
// nothing next to hashing it, about a millisecond, which is also about what
// writing a block through the file cache takes, so a write hides behind the
// hash of the next block. Small enough that the two blocks a reader holds are
// a small part of what a 32-bit process can hold. A multiple of 64 bytes, so
// MD5 hashes every block straight from its buffer.
inline constexpr std::size_t block_size = std::size_t{1} << 20;

// The bytes in front of the position that one read brings in: 256 KiB, the
// records of a few dozen small files, and a small part of the memory the
// blocks of a long payload take.
inline constexpr std::size_t window_size = std::size_t{256} << 10;

// Takes a payload read in blocks, one block after the other in file order,
// before its digest is checked.
class payload_sink {
  public:
    virtual ~payload_sink() = default;

    // The next block. Its bytes stay where they are, unchanged, until the
    // sink's next call, so the sink may go on using them (writing them out,
    // say) while the reader reads and hashes the block after.
    virtual void take(const char* bytes, std::size_t size) = 0;

    // The payload's reading has ended, with its last block or early: the sink
    // is done with every block when this returns.
    virtual void drain() = 0;
};

// Takes a payload and keeps nothing of it: its chunk is only verified.
class discarding_sink final : public payload_sink {
  public:
    void take(const char* /*bytes*/, std::size_t /*size*/) override {}
    void drain() override {}
};

// What the trailer of a chunk holds: the payload's length and its digest.
struct trailer_fields {
    std::uint32_t length = 0;
    std::string digest;
};

class chunk_reader {
  public:
    // Reads the chunks that end at position and before it; the file's own
    // position is not used.
    chunk_reader(HANDLE file, std::uint64_t position);

    // Where the next chunk to read ends.
    std::uint64_t position() const { return position_; }

    // Reads the trailer of the chunk that ends at the position and moves to
    // the end of its payload. Nothing when the trailer cannot be read, or
    // when its length leads before the start of the file or beyond the
    // format's longest payload; the position is then undefined.
    std::optional<trailer_fields> read_trailer();

    // Reads the payload that ends at the position whole into payload and
    // verifies it against the trailer. True when it verified; the position
    // is then the chunk's start, the end of the chunk stored before it. A
    // digest mismatch clears valid and gives false. A read that fails gives
    // false and leaves valid as it was; the position is then undefined.
    bool read_payload(const trailer_fields& trailer, std::string& payload, bool& valid);

    // The same, handing the payload to sink: a payload of up to a window as
    // one block, a longer one in blocks of at most block_size bytes, each
    // hashed before it is handed over. The sink has drained when this
    // returns, whatever the result.
    bool read_payload(const trailer_fields& trailer, payload_sink& sink, bool& valid);

    // The trailer and the whole payload of the chunk that ends at the
    // position, with read_payload's result.
    bool read_chunk(std::string& payload, bool& valid);

  private:
    const char* bytes_before(std::uint64_t end, std::size_t count);
    bool move_to(std::uint64_t offset);
    bool read_next(char* buffer, std::size_t count);
    bool read_at(std::uint64_t offset, char* buffer, std::size_t count);
    bool read_window_block(std::uint32_t length, md5& digest, payload_sink& sink);
    bool read_blocks(std::uint32_t length, md5& digest, payload_sink& sink);

    HANDLE file_;
    std::uint64_t position_;
    std::vector<char> window_;
    std::uint64_t window_start_ = 0;  // the file offset of window_'s first byte
};

}  // namespace stubra
