#include "package/file_name_check.hpp"

#include <gtest/gtest.h>

#include <string>

namespace stubra {

namespace {

TEST(file_name_refusal, allows_names_that_stay_inside_the_folder) {
    const std::string names[] = {
        "setup.exe",
        "data\\payload.bin",
        "data/payload.bin",
        "a\\b/c.txt",
        ".\\setup.exe",
        ".hidden",
        "..data",
        "data..",
        "CONFIG.SYS",
        "console.log",
        "nul_device.txt",
        "COM10",
        "LPT",
        "aux-files\\x",
        "name with spaces.msi",
        "caf\xE9.txt",
        "caf\xC3\xA9.txt",
        // Not a digit after COM or LPT: U+00B4, U+2074 (superscript four), a
        // lone lead byte, a digit with more behind it.
        "COM\xC2\xB4",
        "LPT\xE2\x81\xB4",
        "COM\xC2",
        "COM\xC2\xB9x",
        "COM\xB9\xB9",
    };
    for (const std::string& name : names) {
        SCOPED_TRACE("name " + testing::PrintToString(name));
        EXPECT_EQ(file_name_refusal(name), "");
    }
}

TEST(file_name_refusal, refuses_names_that_could_lead_outside_the_folder) {
    struct refused {
        std::string name;
        std::string reason;
    };
    const refused cases[] = {
        {"", "an empty name"},
        {"\\setup.exe", "a rooted path"},
        {"/setup.exe", "a rooted path"},
        {"\\\\server\\share\\setup.exe", "a rooted path"},
        {"\\\\?\\C:\\setup.exe", "a rooted path"},
        {"//server/share/setup.exe", "a rooted path"},
        {"C:setup.exe", "a drive or stream colon"},
        {"C:\\Windows\\setup.exe", "a drive or stream colon"},
        {"setup.exe:stream", "a drive or stream colon"},
        {"setup.exe::$DATA", "a drive or stream colon"},
        {"..", "a \"..\" component"},
        {"..\\setup.exe", "a \"..\" component"},
        {"../setup.exe", "a \"..\" component"},
        {"data\\..\\..\\setup.exe", "a \"..\" component"},
        {"data/../setup.exe", "a \"..\" component"},
        {"data\\..", "a \"..\" component"},
        {"...\\setup.exe", "a \"..\" component"},
        {".. \\setup.exe", "a \"..\" component"},
        {". .\\setup.exe", "a \"..\" component"},
        {"CON", "a device name"},
        {"con", "a device name"},
        {"NUL.txt", "a device name"},
        {"nul .txt", "a device name"},
        {"AUX", "a device name"},
        {"PRN.log", "a device name"},
        {"COM1", "a device name"},
        {"com9.bin", "a device name"},
        {"LPT0", "a device name"},
        {"data\\LPT1.txt", "a device name"},
        {"CONIN$", "a device name"},
        {"conout$", "a device name"},
        {"COM\xC2\xB9", "a device name"},
        {"com\xC2\xB2.txt", "a device name"},
        {"LPT\xC2\xB3", "a device name"},
        {"data\\lpt\xC2\xB9 .log", "a device name"},
        // The superscripts in the Western code page, as a package of an earlier
        // packer may hold them.
        {"COM\xB9", "a device name"},
        {"LPT\xB2.txt", "a device name"},
        {"lpt\xB3", "a device name"},
    };
    for (const refused& c : cases) {
        SCOPED_TRACE("name " + testing::PrintToString(c.name));
        EXPECT_EQ(file_name_refusal(c.name), c.reason);
    }
}

TEST(extraction_refusal, allows_a_name_in_the_work_folder_itself) {
    for (const std::string name :
         {"setup.exe", ".\\setup.exe", "./setup.exe", ".\\.\\setup.exe", ".hidden", "..data"}) {
        SCOPED_TRACE("name " + testing::PrintToString(name));
        EXPECT_EQ(extraction_refusal(name), "");
    }
}

TEST(extraction_refusal, refuses_a_folder_part_and_whatever_leads_outside) {
    const std::string folder_part = "a folder part, and the stub creates no folders";
    const std::pair<std::string, std::string> cases[] = {
        {"data\\payload.bin", folder_part},
        {"data/payload.bin", folder_part},
        {".\\data\\payload.bin", folder_part},
        {"setup.exe\\", folder_part},
        {".\\", folder_part},
        {"..\\setup.exe", "a \"..\" component"},
        {"C:setup.exe", "a drive or stream colon"},
        {"", "an empty name"},
    };
    for (const auto& [name, reason] : cases) {
        SCOPED_TRACE("name " + testing::PrintToString(name));
        EXPECT_EQ(extraction_refusal(name), reason);
    }
}

}  // namespace

}  // namespace stubra
