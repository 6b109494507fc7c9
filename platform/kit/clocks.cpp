// The monotonic clock, the absolute sleep and the local time, on the C library's clocks.
#include "clocks.h"

#include <cerrno>
#include <ctime>

namespace pc {

namespace {

constexpr long kNanosecondsPerHundredth = 10 * kNanosecondsPerMillisecond;

} // namespace

std::int64_t MonotonicNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * kNanosecondsPerSecond + now.tv_nsec;
}

void SleepUntilNanoseconds(std::int64_t deadlineNanoseconds) {
    timespec deadline{};
    deadline.tv_sec = static_cast<time_t>(deadlineNanoseconds / kNanosecondsPerSecond);
    deadline.tv_nsec = static_cast<long>(deadlineNanoseconds % kNanosecondsPerSecond);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
    }
}

DosTime LocalDosTime() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    return DosTime{static_cast<std::uint8_t>(local.tm_hour),
                   static_cast<std::uint8_t>(local.tm_min), static_cast<std::uint8_t>(local.tm_sec),
                   static_cast<std::uint8_t>(now.tv_nsec / kNanosecondsPerHundredth)};
}

WallTime LocalWallTime() {
    const time_t now = time(nullptr);
    tm local{};
    localtime_r(&now, &local);
    return WallTime{local.tm_year + 1900,
                    local.tm_mon + 1,
                    local.tm_mday,
                    local.tm_hour,
                    local.tm_min,
                    local.tm_sec,
                    static_cast<int>(local.tm_gmtoff)};
}

} // namespace pc
