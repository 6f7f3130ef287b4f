// The local date and time.
#include <ctime>

#include "platform/posix/local_time.hpp"

void WINAPI GetLocalTime(LPSYSTEMTIME lpSystemTime) {
    timespec now{};
    // CLOCK_REALTIME is always there, so clock_gettime cannot fail here.
    ::clock_gettime(CLOCK_REALTIME, &now);
    // Read TZ on every call, as a changed zone takes effect on Windows too.
    ::tzset();
    tm local{};
    // localtime_r fails only for a year beyond int's range, which the clock
    // cannot reach.
    ::localtime_r(&now.tv_sec, &local);
    lpSystemTime->wYear = static_cast<WORD>(local.tm_year + 1900);
    lpSystemTime->wMonth = static_cast<WORD>(local.tm_mon + 1);
    lpSystemTime->wDayOfWeek = static_cast<WORD>(local.tm_wday);
    lpSystemTime->wDay = static_cast<WORD>(local.tm_mday);
    lpSystemTime->wHour = static_cast<WORD>(local.tm_hour);
    lpSystemTime->wMinute = static_cast<WORD>(local.tm_min);
    // A leap second (60) is shown as the last second of its minute, which is
    // as far as Windows counts.
    lpSystemTime->wSecond = static_cast<WORD>(local.tm_sec > 59 ? 59 : local.tm_sec);
    lpSystemTime->wMilliseconds = static_cast<WORD>(now.tv_nsec / 1000000);
}
