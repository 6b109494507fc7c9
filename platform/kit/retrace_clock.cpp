// Deadline arithmetic of the virtual retrace clock.
#include "retrace_clock.h"

namespace pc {

namespace {

// n * 359200 * 1e9 / 25175000 = n * 14,368,000,000 / 1007.
constexpr std::int64_t kNumerator = kDotsPerFrame * 40'000;
constexpr std::int64_t kDenominator = 1007;
static_assert(kDotClockHertz * 40'000 == kNanosecondsPerSecond * kDenominator);

} // namespace

std::int64_t RetraceOffsetNanoseconds(std::int64_t retraceIndex) {
    // Whole groups of 1007 retraces take exactly 14,368,000,000 ns each; only the rest is
    // divided, so the product stays within 64 bits for some 290 years.
    const std::int64_t groups = retraceIndex / kDenominator;
    const std::int64_t rest = retraceIndex % kDenominator;
    return groups * kNumerator + rest * kNumerator / kDenominator;
}

std::int64_t RetracesWithin(std::int64_t elapsedNanoseconds) {
    if (elapsedNanoseconds <= 0) return 0;
    // n * K / D <= t (rounded down) exactly when n * K < (t + 1) * D; t + 1 is split into
    // whole K-nanosecond groups and a rest, as above.
    const std::int64_t ticks = elapsedNanoseconds + 1;
    const std::int64_t groups = ticks / kNumerator;
    const std::int64_t rest = ticks % kNumerator;
    return groups * kDenominator + (rest == 0 ? -1 : (rest * kDenominator - 1) / kNumerator);
}

void StartRetraceClock(RetraceClock& clock, std::int64_t nowNanoseconds) {
    clock.startNanoseconds = nowNanoseconds;
    clock.retraceIndex = 0;
    clock.started = true;
}

std::int64_t NextRetraceDeadline(RetraceClock& clock, std::int64_t nowNanoseconds) {
    if (!clock.started) StartRetraceClock(clock, nowNanoseconds);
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

} // namespace pc
