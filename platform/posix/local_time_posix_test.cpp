#include <gtest/gtest.h>

#include "platform/posix/local_time.hpp"
#include "platform/test_environment.hpp"

namespace {

using test_support::scoped_environment;

int minutes_of_day(const SYSTEMTIME& time) {
    return time.wHour * 60 + time.wMinute;
}

SYSTEMTIME local_time_in(const char* zone) {
    const scoped_environment in("TZ", zone);
    SYSTEMTIME now{};
    GetLocalTime(&now);
    return now;
}

TEST(local_time, follows_the_time_zone_in_tz_at_each_call) {
    // Until both readings in UTC fall in one minute, so that the one between
    // them does as well.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const SYSTEMTIME before = local_time_in("UTC0");
        const SYSTEMTIME east = local_time_in("<+0530>-5:30");
        const SYSTEMTIME after = local_time_in("UTC0");
        if (minutes_of_day(before) == minutes_of_day(after)) {
            EXPECT_EQ((minutes_of_day(before) + 330) % (24 * 60), minutes_of_day(east));
            return;
        }
    }
    ADD_FAILURE() << "the minute changed during every attempt";
}

}  // namespace
