// Due retraces of the page's animation frames, on the kit's retrace clock.
#include "web_pacing.h"

namespace pc {

namespace {

// RetraceOffsetNanoseconds(n) is n * K / D rounded down: 1007 retraces take exactly K ns.
constexpr std::int64_t kSpanRetraces = 1007;
constexpr std::int64_t kSpanNanoseconds = kDotsPerFrame * 40'000;
static_assert(kDotClockHertz * 40'000 == kNanosecondsPerSecond * kSpanRetraces);

// The largest n with RetraceOffsetNanoseconds(n) <= t: n * K / D rounded down is at most t
// exactly when n * K < (t + 1) * D. t is split into whole spans so that nothing overflows.
std::int64_t RetracesWithinElapsed(std::int64_t elapsedNanoseconds) {
    if (elapsedNanoseconds <= 0) return 0;
    const std::int64_t spans = elapsedNanoseconds / kSpanNanoseconds;
    const std::int64_t rest = elapsedNanoseconds % kSpanNanoseconds;
    return spans * kSpanRetraces + ((rest + 1) * kSpanRetraces - 1) / kSpanNanoseconds;
}

} // namespace

std::int64_t TakeDueRetraces(PagePacer& pacer, std::int64_t nowNanoseconds) {
    RetraceClock& clock = pacer.clock;
    if (!pacer.started) {
        StartRetraceClock(clock, nowNanoseconds);
        pacer.started = true;
        return 0;
    }
    const std::int64_t reached = RetracesWithinElapsed(nowNanoseconds - clock.startNanoseconds);
    const std::int64_t due = reached - clock.retraceIndex;
    if (due > kMaxCatchUpRetraces) {
        StartRetraceClock(clock, nowNanoseconds);
        ++clock.resyncCount;
        return 1;
    }
    if (due <= 0) return 0;
    clock.retraceIndex = reached;
    return due;
}

std::int64_t RetracesSinceStart(const PagePacer& pacer, std::int64_t nowNanoseconds) {
    return RetracesWithinElapsed(nowNanoseconds - pacer.clock.startNanoseconds);
}

std::int64_t RetraceEnd(const PagePacer& pacer, std::int64_t retraceIndex) {
    return pacer.clock.startNanoseconds + RetraceOffsetNanoseconds(retraceIndex);
}

} // namespace pc
