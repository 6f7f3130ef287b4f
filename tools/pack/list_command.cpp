#include "tools/pack/list_command.hpp"

#include <optional>
#include <string>
#include <vector>

#include "tools/pack/json_writer.hpp"
#include "tools/pack/package_records.hpp"
#include "tools/pack/quoted_text.hpp"

namespace stubra {

namespace {

std::string byte_count(std::uint64_t size) {
    return std::to_string(size) + " bytes";
}

// A tag longer than a block was only verified: its length stands for it.
std::string other_tag(const package_record& record) {
    return record.text.size() == record.size ? quoted(record.text)
                                             : "of " + byte_count(record.size);
}

// One line of a record; every record listed has been verified.
std::string record_line(const package_record& record) {
    switch (record.type) {
        case package_record::kind::marker:
            return "marker, md5 ok";
        case package_record::kind::value:
            return "value key " + quoted(record.key) + ", value " + quoted(record.text) + " (" +
                   byte_count(record.size) + "), md5 ok";
        case package_record::kind::file:
            return "file key " + quoted(record.key) + ", name " + quoted(record.text) +
                   ", content " + byte_count(record.size) + ", md5 ok";
        case package_record::kind::other:
            return "other tag " + other_tag(record) + ", key " + quoted(record.key) +
                   ", skipped, md5 ok";
        case package_record::kind::stub:
            return "stub, chunk " + byte_count(record.size) + ", md5 ok";
    }
    return "";
}

void write_text(const package_reading& reading, std::ostream& out) {
    for (const package_record& record : reading.records) {
        out << record_line(record) << '\n';
    }
    if (reading.utf8_warning) {
        out << "warning: " << *reading.utf8_warning << '\n';
    }
    if (reading.refusal.empty()) {
        out << "valid\n";
    } else {
        out << "invalid: " << reading.refusal << '\n';
    }
}

void write_json_record(const package_record& record, json_writer& json) {
    json.begin_object();
    json.key("type");
    switch (record.type) {
        case package_record::kind::marker:
            json.string("marker");
            break;
        case package_record::kind::value:
            json.string("value");
            json.text_member("key", record.key);
            json.text_member("value", record.text);
            break;
        case package_record::kind::file:
            json.string("file");
            json.text_member("key", record.key);
            json.text_member("name", record.text);
            json.key("size");
            json.number(record.size);
            break;
        case package_record::kind::other:
            json.string("other");
            json.text_member("tag", record.text);
            json.key("tag_size");
            json.number(record.size);
            json.text_member("key", record.key);
            break;
        case package_record::kind::stub:
            json.string("stub");
            json.key("size");
            json.number(record.size);
            break;
    }
    json.end_object();
}

void write_json(const std::string& path, const package_reading& reading, std::ostream& out) {
    json_writer json(out);
    json.begin_object();
    json.text_member("file", path);
    json.key("records");
    json.begin_array();
    for (const package_record& record : reading.records) {
        write_json_record(record, json);
    }
    json.end_array();
    json.key("valid");
    json.boolean(reading.refusal.empty());
    json.text_member("reason", reading.refusal.empty()
                                   ? std::nullopt
                                   : std::optional<std::string>(reading.refusal));
    json.text_array("warnings", reading.utf8_warning
                                    ? std::vector<std::string>{*reading.utf8_warning}
                                    : std::vector<std::string>{});
    json.end_object();
}

}  // namespace

bool list_package(const std::string& path, bool json, std::ostream& out) {
    const package_reading reading = read_package(path);
    if (json) {
        write_json(path, reading, out);
    } else {
        write_text(reading, out);
    }
    return reading.refusal.empty();
}

}  // namespace stubra
