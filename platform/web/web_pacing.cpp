// Due retraces of the page's animation frames, on the kit's retrace clock.
#include "web_pacing.h"

namespace pc {

// Counts retraces against a time the caller passes in; TakeDueRetraces alone moves the pacer's
// clock, while the other two only read its start.
std::int64_t TakeDueRetraces(PagePacer& pacer, std::int64_t nowNanoseconds) {
    RetraceClock& clock = pacer.clock;
    if (!clock.started) {
        StartRetraceClock(clock, nowNanoseconds);
        return 0;
    }
    const std::int64_t reached = RetracesWithin(nowNanoseconds - clock.startNanoseconds);
    // With index 5, reaching 7 hands out 2; reaching 14 makes 9, over the limit, and restarts.
    const std::int64_t due = reached - clock.retraceIndex;
    if (due > kMaxCatchUpRetraces) {
        StartRetraceClock(clock, nowNanoseconds);
        ++clock.resyncCount;
        return 1;
    }
    // The index stays put, so no retrace is handed out twice.
    if (due <= 0) return 0;
    clock.retraceIndex = reached;
    return due;
}

std::int64_t RetracesSinceStart(const PagePacer& pacer, std::int64_t nowNanoseconds) {
    return RetracesWithin(nowNanoseconds - pacer.clock.startNanoseconds);
}

std::int64_t RetraceEnd(const PagePacer& pacer, std::int64_t retraceIndex) {
    return pacer.clock.startNanoseconds + RetraceOffsetNanoseconds(retraceIndex);
}

} // namespace pc
