#include "package/read_chunk.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "package/md5.hpp"
#include "package/package_fixture.hpp"
#include "platform/scoped_handle.hpp"
#include "platform/win32.hpp"

namespace stubra {

namespace {

using test_support::package_fixture;

class read_chunk_test : public package_fixture {
  protected:
    // The package file opened for reading.
    HANDLE open() {
        const HANDLE file = CreateFileA(package_.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        EXPECT_NE(file, INVALID_HANDLE_VALUE) << package_ << ": error " << GetLastError();
        return file;
    }

    // A reader of the file's chunks from its end.
    static chunk_reader at_end(const platform::kernel_handle& file) {
        return chunk_reader(file.get(), GetFileSize(file.get(), nullptr));
    }
};

TEST_F(read_chunk_test, reads_chunks_backwards_and_stops_at_each_chunks_start) {
    write_package([](package_writer& writer) {
        writer.bytes("head");
        writer.chunk("first");
        writer.chunk("second");
    });
    const platform::kernel_handle file(open());
    chunk_reader reader = at_end(file);
    bool valid = true;

    std::string payload;
    EXPECT_TRUE(reader.read_chunk(payload, valid));
    EXPECT_EQ(payload, "second");
    EXPECT_EQ(reader.position(), 4u + 5u + 20u);

    payload.clear();
    EXPECT_TRUE(reader.read_chunk(payload, valid));
    EXPECT_EQ(payload, "first");
    EXPECT_EQ(reader.position(), 4u);
    EXPECT_TRUE(valid);
}

TEST_F(read_chunk_test, verifies_an_empty_payload_against_the_digest_of_nothing) {
    write_package([](package_writer& writer) { writer.chunk(""); });
    const platform::kernel_handle file(open());
    chunk_reader reader = at_end(file);
    bool valid = true;
    std::string payload;

    EXPECT_TRUE(reader.read_chunk(payload, valid));
    EXPECT_EQ(payload, "");
    EXPECT_EQ(reader.position(), 0u);
    EXPECT_TRUE(valid);
}

TEST_F(read_chunk_test, keeps_zero_bytes_in_payloads) {
    const std::string binary("\0\r\n\xff\0", 5);
    write_package([&](package_writer& writer) { writer.chunk(binary); });
    const platform::kernel_handle file(open());
    chunk_reader reader = at_end(file);
    bool valid = true;
    std::string payload;

    EXPECT_TRUE(reader.read_chunk(payload, valid));
    EXPECT_EQ(payload, binary);
}

TEST_F(read_chunk_test, clears_valid_when_the_digest_does_not_match) {
    std::string flipped = md5("payload").raw_digest();
    flipped[15] = static_cast<char>(flipped[15] ^ 1);
    for (const std::string& digest :
         {std::string(16, '\0'), md5("other payload").raw_digest(), flipped}) {
        SCOPED_TRACE(hex_encode(digest));
        write_package([&](package_writer& writer) { writer.chunk_with_digest("payload", digest); });
        const platform::kernel_handle file(open());
        chunk_reader reader = at_end(file);
        bool valid = true;
        std::string payload;

        EXPECT_FALSE(reader.read_chunk(payload, valid));
        EXPECT_FALSE(valid);
    }
}

// Takes a payload's blocks and checks that the bytes of each stay as they
// were handed over until the next call.
class recording_sink final : public payload_sink {
  public:
    void take(const char* bytes, std::size_t size) override {
        expect_last_block_unchanged();
        block_sizes.push_back(size);
        payload.append(bytes, size);
        last_ = bytes;
        last_copy_.assign(bytes, size);
    }

    void drain() override {
        expect_last_block_unchanged();
        ++drains;
    }

    std::vector<std::size_t> block_sizes;
    std::string payload;
    int drains = 0;

  private:
    void expect_last_block_unchanged() const {
        if (last_ != nullptr) {
            EXPECT_TRUE(std::string(last_, last_copy_.size()) == last_copy_)
                << "block " << block_sizes.size() << " changed before the next call";
        }
    }

    const char* last_ = nullptr;
    std::string last_copy_;
};

std::string pattern(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>(i * 11 % 253);
    }
    return bytes;
}

TEST_F(read_chunk_test, reads_a_long_payload_in_blocks_each_unchanged_until_the_next_call) {
    const std::string long_payload = pattern(2 * block_size + 3);
    write_package([&](package_writer& writer) {
        writer.bytes("head");
        writer.chunk(long_payload);
    });
    const platform::kernel_handle file(open());
    chunk_reader reader = at_end(file);
    bool valid = true;
    recording_sink sink;

    const std::optional<trailer_fields> trailer = reader.read_trailer();
    ASSERT_TRUE(trailer);
    EXPECT_EQ(trailer->length, long_payload.size());
    EXPECT_TRUE(reader.read_payload(*trailer, sink, valid));

    EXPECT_EQ(sink.block_sizes, (std::vector<std::size_t>{block_size, block_size, 3}));
    EXPECT_TRUE(sink.payload == long_payload);
    EXPECT_EQ(sink.drains, 1);
    EXPECT_EQ(reader.position(), 4u);
    EXPECT_TRUE(valid);
}

// Chunks around the size of the window the reader brings in at once, stored
// so that trailers and payloads straddle the window's edges as the reading
// goes back.
TEST_F(read_chunk_test, reads_chunks_that_straddle_the_edges_of_its_window) {
    const std::vector<std::string> payloads = {
        pattern(window_size - 7), pattern(13), pattern(window_size),      "",
        pattern(window_size + 1), pattern(3),  pattern(window_size - 20),
    };
    write_package([&](package_writer& writer) {
        writer.bytes("head");
        for (const std::string& payload : payloads) {
            writer.chunk(payload);
        }
    });
    const platform::kernel_handle file(open());
    chunk_reader reader = at_end(file);
    bool valid = true;

    for (std::size_t index = payloads.size(); index > 0; --index) {
        SCOPED_TRACE("chunk " + std::to_string(index - 1));
        std::string payload;
        ASSERT_TRUE(reader.read_chunk(payload, valid));
        EXPECT_TRUE(payload == payloads[index - 1]);
    }
    EXPECT_EQ(reader.position(), 4u);
    EXPECT_TRUE(valid);
}

// A payload of up to a window reaches the sink as one block; a longer one in
// blocks read from the file.
TEST_F(read_chunk_test, hands_a_payload_of_up_to_a_window_over_as_one_block) {
    struct block_case {
        const char* what;
        std::size_t size;
        std::vector<std::size_t> blocks;
    };
    const block_case cases[] = {
        {"empty", 0, {}},
        {"one byte", 1, {1}},
        {"a window", window_size, {window_size}},
        {"a window and a byte", window_size + 1, {window_size + 1}},
    };
    for (const block_case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string content = pattern(c.size);
        write_package([&](package_writer& writer) {
            writer.bytes("head");
            writer.chunk(content);
            writer.chunk("after");
        });
        const platform::kernel_handle file(open());
        chunk_reader reader = at_end(file);
        bool valid = true;
        std::string after;
        ASSERT_TRUE(reader.read_chunk(after, valid));
        recording_sink sink;

        const std::optional<trailer_fields> trailer = reader.read_trailer();
        ASSERT_TRUE(trailer);
        EXPECT_TRUE(reader.read_payload(*trailer, sink, valid));

        EXPECT_EQ(sink.block_sizes, c.blocks);
        EXPECT_TRUE(sink.payload == content);
        EXPECT_EQ(sink.drains, 1);
        EXPECT_EQ(reader.position(), 4u);
        EXPECT_TRUE(valid);
    }
}

TEST_F(read_chunk_test, drains_the_sink_of_a_payload_that_does_not_verify) {
    write_package([&](package_writer& writer) {
        writer.chunk_with_digest(pattern(block_size + 1), md5("other").raw_digest());
    });
    const platform::kernel_handle file(open());
    chunk_reader reader = at_end(file);
    bool valid = true;
    recording_sink sink;

    const std::optional<trailer_fields> trailer = reader.read_trailer();
    ASSERT_TRUE(trailer);
    EXPECT_FALSE(reader.read_payload(*trailer, sink, valid));

    EXPECT_FALSE(valid);
    EXPECT_EQ(sink.drains, 1);
    EXPECT_EQ(sink.block_sizes, (std::vector<std::size_t>{block_size, 1}));
}

TEST_F(read_chunk_test, fails_without_touching_valid_when_a_move_cannot_be_made) {
    struct move_case {
        const char* what;
        std::uint32_t length;
    };
    const move_case cases[] = {
        {"before the start of the file", 100},
        {"one byte before the start of the file", 5},
        {"beyond one signed 32-bit move", 0x7FFFFFFDu},
        {"2 GiB", 0x80000000u},
        {"the largest length", 0xFFFFFFFFu},
    };
    for (const move_case& c : cases) {
        SCOPED_TRACE(c.what);
        write_package([&](package_writer& writer) {
            writer.bytes("four");
            writer.bytes(chunk_trailer(c.length, md5("four").raw_digest()));
        });
        const platform::kernel_handle file(open());
        chunk_reader reader = at_end(file);
        bool valid = true;
        std::string payload;

        EXPECT_FALSE(reader.read_chunk(payload, valid));
        EXPECT_TRUE(valid);
    }
}

TEST_F(read_chunk_test, fails_without_touching_valid_on_a_file_shorter_than_a_trailer) {
    write_package([](package_writer& writer) { writer.bytes("0123456789"); });
    const platform::kernel_handle file(open());
    chunk_reader reader = at_end(file);
    bool valid = true;
    std::string payload;

    EXPECT_FALSE(reader.read_chunk(payload, valid));
    EXPECT_TRUE(valid);
}

}  // namespace

}  // namespace stubra
