// The page's pace: retraces due at animation frames of any rate add up to the 70.0863 Hz
// clock, a short stall is caught up, a long one (a hidden tab) restarts the count; and the
// count since the start agrees with the clock's deadlines at every boundary.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/kit/time_units.h"
#include "platform/web/web_pacing.h"

namespace pc {
namespace {

constexpr std::int64_t kMs = kNanosecondsPerMillisecond;

struct FrameRun {
    std::int64_t retraces = 0;
    std::int64_t resyncs = 0;
    std::int64_t largestStep = 0;
};

// Calls at start, start + step, ... up to end (nanoseconds).
FrameRun Frames(PagePacer& pacer, std::int64_t start, std::int64_t end, std::int64_t step) {
    FrameRun run;
    for (std::int64_t now = start; now <= end; now += step) {
        const std::int64_t due = TakeDueRetraces(pacer, now);
        run.retraces += due;
        run.largestStep = std::max(run.largestStep, due);
    }
    run.resyncs = pacer.clock.resyncCount;
    return run;
}

TEST(WebPacing, AnimationFramesOfAnyRateGiveTheRetraceClocksCount) {
    struct Case {
        const char* name;
        std::int64_t frameNanoseconds;
        std::int64_t largestStep;
    };
    const Case cases[] = {
        {"60 Hz", 16'666'667, 2},
        {"144 Hz", 6'944'444, 1},
        {"30 Hz, a loaded machine", 33'333'333, 3},
        {"10 Hz, 7 retraces a frame: still caught up", 100 * kMs, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PagePacer pacer;
        const std::int64_t start = 5'000 * kMs;
        const std::int64_t seconds = 20;
        const FrameRun run =
            Frames(pacer, start, start + seconds * 1'000 * kMs, c.frameNanoseconds);
        // retraces whose end lies within the calls' span: 70.0863 per second
        const std::int64_t last =
            start + (seconds * 1'000 * kMs / c.frameNanoseconds) * c.frameNanoseconds;
        std::int64_t expected = 0;
        while (RetraceOffsetNanoseconds(expected + 1) <= last - start) ++expected;
        EXPECT_EQ(run.retraces, expected);
        EXPECT_EQ(run.resyncs, 0);
        EXPECT_LE(run.largestStep, c.largestStep);
    }
}

TEST(WebPacing, AStallPastTheCatchUpLimitRestartsTheCountAtNow) {
    struct Case {
        const char* name;
        std::int64_t gap;
        std::int64_t due;
        std::int64_t resyncs;
    };
    const Case cases[] = {
        {"114 ms: 7 due", 114 * kMs, 7, 0},
        {"120 ms: 8 due, the limit", 120 * kMs, 8, 0},
        {"130 ms: 9 would be due", 130 * kMs, 1, 1},
        {"a tab hidden for a minute", 60'000 * kMs, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PagePacer pacer;
        const std::int64_t start = 1'000 * kMs;
        EXPECT_EQ(TakeDueRetraces(pacer, start), 0);
        EXPECT_EQ(TakeDueRetraces(pacer, start + c.gap), c.due);
        EXPECT_EQ(pacer.clock.resyncCount, c.resyncs);
        // after a restart the count goes on from the restart: one retrace 14.27 ms later
        const std::int64_t base = c.resyncs == 0 ? start : start + c.gap;
        const std::int64_t next = RetraceOffsetNanoseconds(pacer.clock.retraceIndex + 1);
        EXPECT_EQ(TakeDueRetraces(pacer, base + next - 1), 0);
        EXPECT_EQ(TakeDueRetraces(pacer, base + next), 1);
    }
}

TEST(WebPacing, RetracesSinceStartMatchTheDeadlinesAtEveryBoundary) {
    PagePacer pacer;
    const std::int64_t start = 123 * kMs;
    TakeDueRetraces(pacer, start);
    std::vector<std::int64_t> retraces = {1, 2, 15, 16, 17, 1006, 1007, 1008, 70'086, 1'000'000};
    for (const std::int64_t n : retraces) {
        SCOPED_TRACE(n);
        const std::int64_t end = RetraceEnd(pacer, n);
        EXPECT_EQ(end, start + RetraceOffsetNanoseconds(n));
        EXPECT_EQ(RetracesSinceStart(pacer, end), n);
        EXPECT_EQ(RetracesSinceStart(pacer, end - 1), n - 1);
    }
    EXPECT_EQ(RetracesSinceStart(pacer, start), 0);
    EXPECT_EQ(RetracesSinceStart(pacer, start - kMs), 0);
}

} // namespace
} // namespace pc
