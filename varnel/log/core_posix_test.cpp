// The narrow entries' code pages, which the POSIX layer lets a test choose.
#include <gtest/gtest.h>

#include <string>

#include "platform/posix/test_environment.hpp"
#include "varnel/log/core.hpp"
#include "varnel/log/test_listeners.hpp"

namespace {

using test_support::scoped_ansi_code_page;
using varnel::log::testing::journal;
using varnel::log::testing::recording;

std::string delivered_text(const std::string& narrow) {
    journal seen;
    varnel::log::core log;
    log.add_listener(recording("A", seen));
    log.write(narrow);
    EXPECT_EQ(seen.deliveries.size(), 1u);
    return seen.deliveries.empty() ? std::string() : seen.deliveries[0].text;
}

TEST(log_core, reads_a_narrow_entry_in_the_ansi_code_page) {
    const scoped_ansi_code_page western(1252);
    EXPECT_EQ(delivered_text("caf\xE9"), "caf\xC3\xA9");
}

// U+0101 in UTF-8 is C4 81, which in code page 932 ends with a lead byte
// that has no second byte.
TEST(log_core, reads_a_narrow_entry_as_utf_8_when_the_ansi_code_page_refuses_it) {
    const scoped_ansi_code_page japanese(932);
    EXPECT_EQ(delivered_text("\xC4\x81"), "\xC4\x81");
}

}  // namespace
