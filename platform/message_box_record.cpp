#include "platform/message_box_record.hpp"

#include <cstddef>

namespace platform {

namespace {

const std::string record_start = "MessageBoxA: caption ";

// Steps over expected at position; false when the output does not go on
// with it there.
bool skip(const std::string& output, std::size_t& position, const std::string& expected) {
    if (output.compare(position, expected.size(), expected) != 0) {
        return false;
    }
    position += expected.size();
    return true;
}

// Reads a decimal count of up to nine digits at position.
bool read_count(const std::string& output, std::size_t& position, std::size_t& count) {
    const std::size_t end = output.find_first_not_of("0123456789", position);
    if (end == position || end == std::string::npos || end - position > 9) {
        return false;
    }
    count = std::stoul(output.substr(position, end - position));
    position = end;
    return true;
}

// Reads size bytes and the line feed behind them.
bool read_field(const std::string& output, std::size_t& position, std::size_t size,
                std::string& field) {
    if (output.size() - position <= size || output[position + size] != '\n') {
        return false;
    }
    field = output.substr(position, size);
    position += size + 1;
    return true;
}

// Reads the record at position and steps past it; false when no whole record
// is there.
bool read_record(const std::string& output, std::size_t& position, message_box& box) {
    std::size_t caption_size = 0;
    std::size_t text_size = 0;
    return skip(output, position, record_start) && read_count(output, position, caption_size) &&
           skip(output, position, " bytes, text ") && read_count(output, position, text_size) &&
           skip(output, position, " bytes\n") &&
           read_field(output, position, caption_size, box.caption) &&
           read_field(output, position, text_size, box.text);
}

// Where the next record begins at or after position: at the start of a line.
std::size_t find_record(const std::string& output, std::size_t position) {
    for (position = output.find(record_start, position); position != std::string::npos;
         position = output.find(record_start, position + 1)) {
        if (position == 0 || output[position - 1] == '\n') {
            return position;
        }
    }
    return std::string::npos;
}

std::string shown(const std::string& text) {
    std::string escaped;
    for (const char c : text) {
        escaped += c == '\r'   ? std::string("\\r")
                   : c == '\n' ? std::string("\\n")
                               : std::string(1, c);
    }
    return escaped;
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const message_box& box) {
    return out << "{caption \"" << shown(box.caption) << "\", text \"" << shown(box.text) << "\"}";
}

std::string message_box_record(const message_box& box) {
    return record_start + std::to_string(box.caption.size()) + " bytes, text " +
           std::to_string(box.text.size()) + " bytes\n" + box.caption + "\n" + box.text + "\n";
}

message_box_records read_message_box_records(const std::string& output) {
    message_box_records read;
    std::size_t position = 0;
    while (position < output.size()) {
        const std::size_t record = find_record(output, position);
        read.other_output += output.substr(position, record - position);
        if (record == std::string::npos) {
            break;
        }
        position = record;
        message_box box;
        if (!read_record(output, position, box)) {
            read.other_output += output.substr(record);
            break;
        }
        read.boxes.push_back(box);
    }
    return read;
}

}  // namespace platform
