// The message boxes of the extraction, as the POSIX layer writes them to
// standard error.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "package/extract_package.hpp"
#include "package/md5.hpp"
#include "package/package_fixture.hpp"
#include "package/read_chunk.hpp"
#include "platform/message_box_record.hpp"
#include "platform/posix/test_failing_calls.hpp"
#include "platform/posix/test_file_size_limit.hpp"
#include "varnel/exception.hpp"

namespace stubra {

namespace {

using test_support::fake_image;
using test_support::package_fixture;

using message_boxes = std::vector<platform::message_box>;

class extract_package_messages_test : public package_fixture {
  protected:
    // The message boxes shown while the package is extracted into the work
    // folder given, which writes nothing else.
    message_boxes boxes_of_extraction(const std::string& package, const std::string& work) {
        testing::internal::CaptureStderr();
        result_ = extract_package(package, work, values_);
        const platform::message_box_records written =
            platform::read_message_box_records(testing::internal::GetCapturedStderr());
        EXPECT_EQ(written.other_output, "");
        return written.boxes;
    }

    message_boxes boxes_of_extraction() { return boxes_of_extraction(package_, work_); }

    bool result_ = true;
};

TEST_F(extract_package_messages_test, a_missing_package_file_cannot_be_opened) {
    const std::string missing = scratch_ + "missing.exe";

    EXPECT_EQ(boxes_of_extraction(missing, work_),
              (message_boxes{
                  {"Failed to open archive!",
                   "File: " + missing + "\rError: The system cannot find the file specified."}}));
    EXPECT_FALSE(result_);
}

TEST_F(extract_package_messages_test, a_file_too_short_to_scan_cannot_be_initialised) {
    write_package([](package_writer& writer) { writer.bytes("MZ short"); });

    EXPECT_EQ(boxes_of_extraction(),
              (message_boxes{{"Failed to initialize archive!",
                              "File: " + package_ +
                                  "\rError: An attempt was made to move the file pointer before "
                                  "the beginning of the file."}}));
    EXPECT_FALSE(result_);
}

TEST_F(extract_package_messages_test, a_file_without_a_marker_cannot_be_initialised) {
    write_package([](package_writer& writer) { writer.bytes(fake_image()); });

    const message_boxes boxes = boxes_of_extraction();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Failed to initialize archive!");
    const std::string text_start = "File: " + package_ + "\rError: ";
    EXPECT_EQ(boxes[0].text.substr(0, text_start.size()), text_start);
    EXPECT_FALSE(result_);
}

TEST_F(extract_package_messages_test, names_the_file_that_cannot_be_extracted_and_why) {
    struct failing_file {
        std::string name;
        std::string error;
    };
    const failing_file cases[] = {
        {"missing\\setup.exe", "The system cannot find the path specified."},
        {"..\\escaped.txt", "The filename, directory name, or volume label syntax is incorrect."},
        {"", "The filename, directory name, or volume label syntax is incorrect."},
    };
    for (const failing_file& c : cases) {
        SCOPED_TRACE("name " + testing::PrintToString(c.name));
        write_records([&](package_writer& writer) { writer.file_record("key", c.name, "x"); });

        EXPECT_EQ(boxes_of_extraction(),
                  (message_boxes{{"Failed to extract file!",
                                  "File: " + work_ + c.name + "\rError: " + c.error}}));
        EXPECT_FALSE(result_);
    }
}

// The disk runs full at the second block: the box comes once the content has
// verified, and no file, whole or partial, stays behind.
TEST_F(extract_package_messages_test, content_that_cannot_be_written_fails_the_extraction) {
    write_records([](package_writer& writer) {
        writer.file_record("", "setup.exe", std::string(block_size + 5, 'x'));
    });
    message_boxes boxes;
    {
        const test_support::file_size_limit limit(block_size);
        boxes = boxes_of_extraction();
    }

    EXPECT_EQ(boxes,
              (message_boxes{{"Failed to extract file!",
                              "File: " + work_ +
                                  "setup.exe\rError: There is not enough space on the disk."}}));
    EXPECT_FALSE(result_);
    EXPECT_EQ(test_support::folder_entries(work_), std::vector<std::string>{});
}

// Another program holds the file being extracted for a moment, or throughout
// (WIN32_POSIX_FAIL plays it): the stub waits for a passing lock, and after
// its 2 s of waiting reports the file as one it cannot extract.
TEST_F(extract_package_messages_test, waits_for_a_file_held_for_a_moment_and_names_one_held_on) {
    struct held_case {
        const char* name;
        const char* failing;
        bool extracted;
        message_boxes boxes;
    };
    const std::string file = "File: " + work_ + "setup.exe\rError: ";
    const held_case cases[] = {
        {"shared for a moment", "CreateFileA@setup.exe:32:3", true, {}},
        {"locked for a moment", "CreateFileA@setup.exe:33:5", true, {}},
        {"shared throughout",
         "CreateFileA@setup.exe:32",
         false,
         {{"Failed to extract file!",
           file + "The process cannot access the file because it is being used by another "
                  "process."}}},
        {"locked throughout",
         "CreateFileA@setup.exe:33",
         false,
         {{"Failed to extract file!",
           file + "The process cannot access the file because another process has locked a "
                  "portion of the file."}}},
    };
    const std::string content(block_size + 5, 'x');
    for (const held_case& c : cases) {
        SCOPED_TRACE(c.name);
        DeleteFileA((work_ + "setup.exe").c_str());  // the case before extracted it
        write_records([&](package_writer& writer) {
            writer.file_record("executable32", "setup.exe", content);
        });
        message_boxes boxes;
        {
            const test_support::failing_calls failing(c.failing);
            boxes = boxes_of_extraction();
        }

        EXPECT_EQ(boxes, c.boxes);
        EXPECT_EQ(result_, c.extracted);
        if (c.extracted) {
            EXPECT_TRUE(test_support::read_file(work_ + "setup.exe") == content);
        } else {
            EXPECT_EQ(test_support::folder_entries(work_), std::vector<std::string>{});
        }
    }
}

// Content that does not verify is deleted once the lock has passed; the
// package is refused without a message of the extraction's own.
TEST_F(extract_package_messages_test, deletes_content_that_failed_its_digest_once_let_go) {
    write_records([](package_writer& writer) {
        writer.chunk_with_digest(std::string(block_size + 5, 'x'), std::string(16, '\0'));
        writer.chunk("setup.exe");
        writer.chunk("");
        writer.chunk("file");
    });
    message_boxes boxes;
    {
        const test_support::failing_calls failing("DeleteFileA@setup.exe:32:4");
        boxes = boxes_of_extraction();
    }

    EXPECT_EQ(boxes, message_boxes{});
    EXPECT_FALSE(result_);
    EXPECT_EQ(test_support::folder_entries(work_), std::vector<std::string>{});
}

// The event of the writes comes with the first file: a package of values
// alone loads without one.
TEST_F(extract_package_messages_test, a_package_without_files_to_write_needs_no_event) {
    write_records([](package_writer& writer) {
        writer.value_record("parameters", "/S");
        writer.value_record("executable32", "setup.exe");
    });
    {
        const test_support::failing_calls failing("CreateEventA");
        EXPECT_EQ(boxes_of_extraction(), message_boxes{});
    }
    EXPECT_TRUE(result_);
}

// Without the event, no file can be written: the extraction ends with the
// failure, which the run shows as the caption of its "Unhandled Exception"
// box.
TEST_F(extract_package_messages_test, a_package_with_files_fails_without_the_event) {
    write_records([](package_writer& writer) { writer.file_record("", "setup.exe", "MZ"); });
    const test_support::failing_calls failing("CreateEventA");
    testing::internal::CaptureStderr();
    try {
        extract_package(package_, work_, values_);
        ADD_FAILURE() << "the extraction went on without its event";
    } catch (const varnel::exception& error) {
        EXPECT_STREQ(error.what(), "[CreateEvent failed: Access is denied. (5)]");
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(test_support::folder_entries(work_), std::vector<std::string>{});
}

TEST_F(extract_package_messages_test, valid_and_broken_packages_show_no_message) {
    struct package_case {
        const char* name;
        std::function<void(package_writer&)> write;
    };
    const package_case cases[] = {
        {"valid",
         [](package_writer& writer) {
             writer.bytes(fake_image());
             writer.stub_record();
             writer.file_record("executable32", "setup.exe", "MZ");
             writer.marker();
         }},
        {"marker chunk with a bad digest",
         [](package_writer& writer) {
             writer.bytes(fake_image());
             writer.stub_record();
             writer.chunk_with_digest("chunked-installer-tail", std::string(16, '\0'));
         }},
        {"no stub record",
         [](package_writer& writer) {
             writer.bytes(fake_image());
             writer.value_record("parameters", "/qn");
             writer.marker();
         }},
        {"marker text without its chunk",
         [](package_writer& writer) {
             writer.bytes(fake_image() + "chunked-installer-tail" + std::string(64, 'x'));
         }},
        {"a refused name whose content does not verify",
         [](package_writer& writer) {
             writer.bytes(fake_image());
             writer.stub_record();
             writer.chunk_with_digest(std::string(block_size + 5, 'x'), std::string(16, '\0'));
             writer.chunk("..\\escaped.txt");
             writer.chunk("");
             writer.chunk("file");
             writer.marker();
         }},
    };
    for (const package_case& c : cases) {
        SCOPED_TRACE(c.name);
        write_package(c.write);

        EXPECT_EQ(boxes_of_extraction(), message_boxes{});
    }
}

}  // namespace

}  // namespace stubra
