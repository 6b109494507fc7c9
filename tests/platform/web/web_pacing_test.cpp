// The page's pace: retraces due at animation frames of any rate add up to the 70.0863 Hz
// clock, a short stall is caught up, a long one (a hidden tab) restarts the count; the count
// since the start agrees with the clock's deadlines at every boundary; and the page's frame
// loop runs a program's passes at its retraces per pass, a pass as soon as its first retrace is
// due, shows the latest retrace due, holds, and blinks an ended screen.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/kit/text_renderer.h"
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

// The blink as an animation: at the end of every retrace (and a nanosecond before it) the
// phase lies in the on half exactly when CursorBlinkOn says so for the retraces ended then,
// the phase is counted from the end of the cycle's first retrace, and the cycle is 32
// retraces (of 14,268,123 ns) long.
TEST(WebPacing, TheBlinksCycleAndPhaseAgreeWithTheRetraceCount) {
    PagePacer pacer;
    const std::int64_t start = 77 * kMs;
    TakeDueRetraces(pacer, start);
    constexpr std::int64_t kCycle = 32;
    for (std::int64_t n = 0; n < 5 * kCycle; ++n) {
        for (const std::int64_t early : {std::int64_t{0}, std::int64_t{1}}) {
            SCOPED_TRACE(n * 10 + early);
            const std::int64_t now = RetraceEnd(pacer, n) - early;
            if (now < start) continue; // the host's pacer starts before anything is shown
            const std::int64_t ended = RetracesSinceStart(pacer, now);
            const std::int64_t cycleStart = ended - ended % kCycle;
            const CursorBlinkCycle blink = CursorBlinkAt(pacer, now);
            EXPECT_EQ(blink.phaseNanoseconds, now - RetraceEnd(pacer, cycleStart));
            EXPECT_EQ(blink.periodNanoseconds,
                      RetraceEnd(pacer, cycleStart + kCycle) - RetraceEnd(pacer, cycleStart));
            EXPECT_NEAR(static_cast<double>(blink.periodNanoseconds), 32 * 14'268'123.0, 32.0);
            const std::int64_t onHalf =
                RetraceEnd(pacer, cycleStart + kCycle / 2) - RetraceEnd(pacer, cycleStart);
            EXPECT_EQ(blink.phaseNanoseconds < onHalf,
                      CursorBlinkOn(static_cast<std::uint64_t>(ended)));
            EXPECT_GE(blink.phaseNanoseconds, 0);
            EXPECT_LT(blink.phaseNanoseconds, blink.periodNanoseconds);
        }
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

// A program of counted passes: it holds or ends at the pass the test names.
struct PassScript {
    int passes = 0;
    int holdAt = -1; // the pass after which it is held
    int endAt = -1;  // the pass after which it has ended
};
PassScript script;

PassOutcome ScriptedPass() {
    ++script.passes;
    if (script.passes == script.endAt) return PassOutcome::Ended;
    return script.passes == script.holdAt ? PassOutcome::Held : PassOutcome::Going;
}

struct LoopRun {
    int frames = 0;   // frames until the loop stopped (or all of them)
    int shown = 0;    // frames that showed the display
    int endedAt = -1; // the frame whose passes ended the program
    bool held = false;
};

// Animation frames at 60 Hz from 1 s on, at most frameCount of them, as the page runs them.
LoopRun RunLoop(PageLoop& loop, const PacedProgram& program, std::uint64_t& retraceCount,
                int frameCount) {
    LoopRun run;
    for (; run.frames < frameCount && !run.held; ++run.frames) {
        const std::int64_t now = 1'000 * kMs + static_cast<std::int64_t>(run.frames) * 16'666'667;
        const PageFrame frame = StepPageFrame(loop, program, retraceCount, now);
        if (frame.endedNow) {
            EXPECT_EQ(run.endedAt, -1) << "the end is heard twice";
            run.endedAt = run.frames;
        }
        run.shown += frame.show ? 1 : 0;
        run.held = frame.held;
    }
    return run;
}

TEST(WebFrameLoop, PassesRunAtTheirRetracesAndEveryFrameIsShown) {
    struct Case {
        std::int64_t retracesPerPass;
        int passes; // after 61 frames at 60 Hz: 1 s, 70 retraces due; a pass once its first is
    };
    const Case cases[] = {{1, 70}, {2, 35}, {3, 24}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.retracesPerPass);
        script = {};
        PageLoop loop;
        std::uint64_t retraceCount = 0;
        const LoopRun run = RunLoop(loop, {c.retracesPerPass, ScriptedPass, 0}, retraceCount, 61);
        EXPECT_EQ(script.passes, c.passes);
        EXPECT_EQ(run.shown, 61);
        EXPECT_FALSE(run.held);
        EXPECT_EQ(run.endedAt, -1);
        EXPECT_EQ(retraceCount, 0u) << "a running program's passes count their own retraces";
    }
}

TEST(WebFrameLoop, AHeldProgramShowsItsFrameOnceMoreAndStops) {
    script = {.holdAt = 10};
    PageLoop loop;
    std::uint64_t retraceCount = 0;
    const LoopRun run = RunLoop(loop, {2, ScriptedPass, 0}, retraceCount, 1'000);
    EXPECT_TRUE(run.held);
    EXPECT_EQ(script.passes, 10);
    EXPECT_EQ(run.shown, run.frames);
    EXPECT_LT(run.frames, 20); // 20 retraces take 17 frames

    // held from the start (a limit of 0 passes): one frame, no pass
    script = {};
    PageLoop atStart;
    atStart.stage = PageStage::Held;
    const LoopRun once = RunLoop(atStart, {2, ScriptedPass, 0}, retraceCount, 1'000);
    EXPECT_EQ(once.frames, 1);
    EXPECT_EQ(once.shown, 1);
    EXPECT_EQ(script.passes, 0);
}

TEST(WebFrameLoop, AnEndedProgramRunsNoMorePassesAndIsShownAtEachTurnOfTheBlink) {
    script = {.endAt = 4};
    PageLoop loop;
    std::uint64_t retraceCount = 100;
    const int frames = 6 * 60; // 6 s at 60 Hz
    const LoopRun run = RunLoop(loop, {2, ScriptedPass, 0}, retraceCount, frames);
    EXPECT_EQ(script.passes, 4);
    EXPECT_FALSE(run.held);
    EXPECT_EQ(run.endedAt,
              6); // retrace 7, the 4th pass's first, is due 100 ms after the first frame
    // every retrace due from the end on goes into the count: 6 s hold 420 of them, less the 8
    // the passes ran
    const std::uint64_t counted = retraceCount - 100;
    EXPECT_GE(counted, 410u);
    EXPECT_LE(counted, 412u);
    // shown at every frame before the end, at the end's own frame, then once per blink edge
    // crossed: the count went from 100 to 100 + counted, edges every 16
    const std::uint64_t edges = (100 + counted) / 16 - 100 / 16;
    EXPECT_EQ(run.shown, run.endedAt + 1 + static_cast<int>(edges));
}

// The display shown at each frame is that of the latest retrace due, at 60, 144 and 30 Hz and
// for passes of 1 to 3 retraces: the retraces the passes ran, less those they ran ahead, are
// the clock's count at the frame, and they never run a whole pass ahead.
TEST(WebFrameLoop, EachFrameShowsTheLatestRetraceDue) {
    struct Case {
        std::int64_t frameNanoseconds;
        std::int64_t retracesPerPass;
    };
    const Case cases[] = {
        {16'666'667, 2}, {6'944'444, 2}, {33'333'333, 2}, {16'666'667, 1}, {16'666'667, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frameNanoseconds << " ns, " << c.retracesPerPass);
        script = {};
        PageLoop loop;
        std::uint64_t retraceCount = 0;
        const PacedProgram program{c.retracesPerPass, ScriptedPass, 0};
        const std::int64_t start = 2'000 * kMs;
        for (int frame = 0; frame < 1'000; ++frame) {
            const std::int64_t now = start + frame * c.frameNanoseconds;
            const PageFrame shown = StepPageFrame(loop, program, retraceCount, now);
            ASSERT_TRUE(shown.show && shown.atRetrace);
            ASSERT_GE(shown.retracesAhead, 0);
            ASSERT_LT(shown.retracesAhead, c.retracesPerPass);
            const std::int64_t ran = script.passes * c.retracesPerPass;
            ASSERT_EQ(ran - shown.retracesAhead, RetracesWithin(now - start)) << "frame " << frame;
        }
    }
}

} // namespace
} // namespace pc
