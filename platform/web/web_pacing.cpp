// Due retraces of the page's animation frames, on the kit's retrace clock, and the page's
// frame loop over them.
#include "web_pacing.h"

#include "platform/kit/text_renderer.h"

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

CursorBlinkCycle CursorBlinkAt(const PagePacer& pacer, std::int64_t nowNanoseconds) {
    constexpr auto kCycleRetraces = static_cast<std::int64_t>(2 * kCursorBlinkRetraces);
    const std::int64_t retraces = RetracesSinceStart(pacer, nowNanoseconds);
    const std::int64_t cycleStart = retraces - retraces % kCycleRetraces;
    const std::int64_t began = RetraceEnd(pacer, cycleStart);
    return {nowNanoseconds - began, RetraceEnd(pacer, cycleStart + kCycleRetraces) - began};
}

namespace {

// Runs every pass with a retrace due; returns whether a pass ended the program.
bool RunDuePasses(PageLoop& loop, const PacedProgram& program) {
    bool endedNow = false;
    while (loop.stage == PageStage::Running && loop.owedRetraces > 0) {
        const PassOutcome outcome = program.runPass();
        loop.owedRetraces -= program.retracesPerPass;
        if (outcome == PassOutcome::Ended) {
            loop.stage = PageStage::Ended;
            endedNow = true;
        } else if (outcome == PassOutcome::Held) {
            loop.stage = PageStage::Held;
        }
    }
    return endedNow;
}

// Nothing but the cursor changes on the ended program's screen: shown once, then at each turn
// of the blink. Retraces the last pass ran ahead are paid back before the count goes on.
bool CountEndedRetraces(PageLoop& loop, std::uint64_t& retraceCount) {
    const std::uint64_t edge = NextCursorBlinkEdge(retraceCount);
    if (loop.owedRetraces > 0) {
        retraceCount += static_cast<std::uint64_t>(loop.owedRetraces);
        loop.owedRetraces = 0;
    }
    const bool show = retraceCount >= edge || !loop.endedShown;
    loop.endedShown = true;
    return show;
}

} // namespace

PageFrame StepPageFrame(PageLoop& loop, const PacedProgram& program, std::uint64_t& retraceCount,
                        std::int64_t nowNanoseconds) {
    PageFrame frame;
    loop.owedRetraces += TakeDueRetraces(loop.pacer, nowNanoseconds);
    frame.endedNow = RunDuePasses(loop, program);
    frame.show = loop.stage != PageStage::Ended || CountEndedRetraces(loop, retraceCount);
    frame.held = loop.stage == PageStage::Held;
    frame.atRetrace = loop.stage == PageStage::Running;
    if (frame.atRetrace) frame.retracesAhead = -loop.owedRetraces;
    return frame;
}

} // namespace pc
