// Deadline arithmetic of the virtual retrace clock and the absolute sleep behind it.
#include "retrace_clock.h"

#include <cerrno>
#include <ctime>

namespace pc {

std::int64_t RetraceOffsetNanoseconds(std::int64_t retraceIndex) {
    // n * 359200 * 1e9 / 25175000 = n * 14368000 / 1007: exact in 64 bits for ~20,000 years.
    constexpr std::int64_t kNumerator = kDotsPerFrame * 40'000;
    constexpr std::int64_t kDenominator = 1007;
    static_assert(kDotClockHertz * 40'000 == kNanosecondsPerSecond * kDenominator);
    return retraceIndex * kNumerator / kDenominator;
}

void StartRetraceClock(RetraceClock& clock, std::int64_t nowNanoseconds) {
    clock.startNanoseconds = nowNanoseconds;
    clock.retraceIndex = 0;
}

std::int64_t NextRetraceDeadline(RetraceClock& clock, std::int64_t nowNanoseconds) {
    ++clock.retraceIndex;
    const std::int64_t deadline =
        clock.startNanoseconds + RetraceOffsetNanoseconds(clock.retraceIndex);
    if (nowNanoseconds - deadline > kFrameNanoseconds) {
        StartRetraceClock(clock, nowNanoseconds);
        ++clock.resyncCount;
        return nowNanoseconds;
    }
    return deadline;
}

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
                   static_cast<std::uint8_t>(now.tv_nsec / 10'000'000)};
}

} // namespace pc
