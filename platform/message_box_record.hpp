// Message boxes as a program without a screen of its own reports them: the
// POSIX layer's MessageBoxA writes each box to standard error, and the
// Windows test harness writes each dialog it answered to standard output,
// both as one record,
//
//     "MessageBoxA: caption <N> bytes, text <M> bytes\n" <caption> "\n" <text> "\n"
//
// where N and M are the decimal byte counts of caption and text, which follow
// raw, their line feeds and carriage returns kept.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace platform {

struct message_box {
    std::string caption;
    std::string text;

    bool operator==(const message_box& other) const {
        return caption == other.caption && text == other.text;
    }
};

// {caption "...", text "..."}, carriage returns and line feeds shown as \r
// and \n.
std::ostream& operator<<(std::ostream& out, const message_box& box);

// The record of one box.
std::string message_box_record(const message_box& box);

struct message_box_records {
    std::vector<message_box> boxes;  // in the order of the output
    std::string other_output;        // everything else, in order
};

// The boxes of an output and what lies around them. A record begins at the
// start of a line; one that is not whole (cut short, or with counts that do
// not fit its bytes) ends the boxes, and the output from it on counts as
// other output.
message_box_records read_message_box_records(const std::string& output);

}  // namespace platform
