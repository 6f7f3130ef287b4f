#include "platform/message_box_record.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::message_box;
using platform::message_box_record;
using platform::read_message_box_records;

using boxes = std::vector<message_box>;

TEST(message_box_record, gives_the_counts_then_caption_and_text_raw) {
    EXPECT_EQ(message_box_record({"Invalid Archive!", "Line one\r\nLine two\rthree"}),
              "MessageBoxA: caption 16 bytes, text 24 bytes\n"
              "Invalid Archive!\n"
              "Line one\r\nLine two\rthree\n");
    EXPECT_EQ(message_box_record({"", ""}), "MessageBoxA: caption 0 bytes, text 0 bytes\n\n\n");
}

// Whatever a caption or text holds, its counts keep it whole: line ends, a
// line that looks like the start of another record, nothing at all.
TEST(message_box_record, reads_back_every_box_it_wrote_whole_and_in_order) {
    const struct {
        const char* name;
        message_box box;
    } cases[] = {
        {"plain", {"Already Running", "Another installation is running."}},
        {"line ends", {"Failed to extract file!", "File: C:\\a.exe\rError: x\r\n\n"}},
        {"a record in the text",
         {"caption", "\nMessageBoxA: caption 1 bytes, text 1 bytes\nx\ny\n"}},
        {"empty", {"", ""}},
    };
    std::string output;
    boxes written;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const platform::message_box_records read =
            read_message_box_records(message_box_record(c.box));
        EXPECT_EQ(read.boxes, boxes{c.box});
        EXPECT_EQ(read.other_output, "");
        output += message_box_record(c.box);
        written.push_back(c.box);
    }

    EXPECT_EQ(read_message_box_records(output).boxes, written);
}

TEST(message_box_record, keeps_the_output_around_the_boxes_apart) {
    const std::string first = message_box_record({"Invalid Archive!", "Invalid Archive!"});
    const std::string second = message_box_record({"Unhandled Exception", "[x]"});
    const platform::message_box_records read =
        read_message_box_records("==1== a line before\n" + first + "a line between, " +
                                 "not a MessageBoxA: caption 1 bytes, text 1 bytes\n" + second +
                                 "and after, without its line end");

    EXPECT_EQ(read.boxes,
              (boxes{{"Invalid Archive!", "Invalid Archive!"}, {"Unhandled Exception", "[x]"}}));
    EXPECT_EQ(read.other_output,
              "==1== a line before\n"
              "a line between, not a MessageBoxA: caption 1 bytes, text 1 bytes\n"
              "and after, without its line end");
}

// What comes after a broken record cannot be told apart from its text.
TEST(message_box_record, ends_the_boxes_at_a_record_that_is_not_whole) {
    const std::string whole = message_box_record({"Already Running", "x"});
    const struct {
        const char* name;
        std::string broken;
    } cases[] = {
        {"cut short in its text", "MessageBoxA: caption 5 bytes, text 9 bytes\nError\nFile: "},
        {"cut short in its counts", "MessageBoxA: caption 5 byt"},
        {"counts beyond its bytes", "MessageBoxA: caption 9 bytes, text 1 bytes\nError\nx\n"},
        {"counts that are no numbers", "MessageBoxA: caption five bytes, text 1 bytes\nError\nx\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const platform::message_box_records read =
            read_message_box_records(whole + c.broken + whole);

        EXPECT_EQ(read.boxes, (boxes{{"Already Running", "x"}}));
        EXPECT_EQ(read.other_output, c.broken + whole);
    }
}

}  // namespace
