// The page's pace for a paced program (the intro): the browser calls the page once per
// animation frame (60 Hz on most displays, 120 or 144 on some, 30 on a loaded machine), and
// the page runs the retraces of the 70.0863 Hz VGA clock that have come due since the last
// call, then shows the display as it stood at the latest of them, as the VGA would have shown
// it at that retrace.
//
// A pass is run whole once its first retrace is due, so the program may be up to one pass
// less one retrace ahead of the clock; the frame then shows a display kept at an earlier
// retrace (RetraceDisplays, web_screen.h), and the retraces run ahead are owed back.
//
// The program says only how many retraces make one pass of its frame loop and what one pass
// is (PacedProgram); the page's frame loop (StepPageFrame, driven by StartPageLoop in
// web_host.h) runs the passes that are due, holds the last frame when the program stops, and
// after the program has ended keeps counting retraces so that the cursor of the text screen
// it left blinks, showing the screen again only when the blink turns.
//
// Deadlines are the retrace clock's (platform/kit/retrace_clock.h): retrace n ends at
// start + RetraceOffsetNanoseconds(n), counted from the first call. A page that was not
// called for a while (a background tab is not drawn) would owe a burst of retraces; when
// more than kMaxCatchUpRetraces are due the clock restarts at now instead, as the hosts that
// sleep to each deadline restart when they wake more than a frame late. Animation frames
// arrive later than a sleeping host wakes, so the page allows a few frames of lateness
// rather than one.
#pragma once

#include <cstdint>

#include "platform/kit/retrace_clock.h"

namespace pc {

// 114 ms: five animation frames at 60 Hz, more than any animation frame is late in a tab
// that is shown.
inline constexpr std::int64_t kMaxCatchUpRetraces = 8;

struct PagePacer {
    RetraceClock clock{};
};

// The retraces whose deadlines lie at or before now and were not handed out before. The
// first call starts the clock at now and returns 0. A restart hands out the retrace at now
// (1), as NextRetraceDeadline does.
std::int64_t TakeDueRetraces(PagePacer& pacer, std::int64_t nowNanoseconds);

// For a program that waits for a key while retraces go on: the retraces that have ended
// since the clock started, with no restart (the cursor blinks by them), and the time the
// retrace of that number ends. Both need a started pacer.
std::int64_t RetracesSinceStart(const PagePacer& pacer, std::int64_t nowNanoseconds);
std::int64_t RetraceEnd(const PagePacer& pacer, std::int64_t retraceIndex);

// The cursor's blink (CursorBlinkOn) as an animation repeating from the time the on half of
// the current cycle began: how far into that cycle now lies, and the cycle's length (on for
// kCursorBlinkRetraces retraces, then off for as many). A page that blinks the cursor by its
// own animation starts it phaseNanoseconds in, and keeps in step with the retraces. Needs a
// started pacer.
struct CursorBlinkCycle {
    std::int64_t phaseNanoseconds = 0;
    std::int64_t periodNanoseconds = 0;
};
CursorBlinkCycle CursorBlinkAt(const PagePacer& pacer, std::int64_t nowNanoseconds);

// What one pass of a paced program came to.
enum class PassOutcome : std::uint8_t {
    Going, // more passes follow
    Held,  // the program stops here and its frame stays, as a still does
    Ended, // the program has ended, its text screen left; the page hears it at once
};

struct PacedProgram {
    std::int64_t retracesPerPass = 1;
    PassOutcome (*runPass)() = nullptr;
    int exitStatus = 0; // what the page hears when it is held or has ended
};

enum class PageStage : std::uint8_t { Running, Held, Ended };

struct PageLoop {
    PagePacer pacer{};
    std::int64_t owedRetraces = 0; // due and not yet run by a pass; less than 0: run ahead
    PageStage stage = PageStage::Running;
    bool endedShown = false; // the ended program's screen was shown once
};

// What the page does at one animation frame, in this order.
struct PageFrame {
    bool endedNow = false; // a pass ended the program: tell the page before showing the frame
    bool show = false;     // show the machine's display
    // running: the display to show is the one kept at the latest retrace due, retracesAhead
    // retraces before the program's latest; held or ended: the machine as it stands
    bool atRetrace = false;
    std::int64_t retracesAhead = 0;
    bool held = false; // then tell the page that the program has ended and stop the loop
};

// One animation frame at now: runs every pass whose first retrace is due (retracesPerPass
// retraces each) and says how far the program then is ahead of the clock; once the
// program has ended, adds the due retraces to retraceCount instead (the machine's count, that
// the cursor blinks by). A loop started in PageStage::Held shows its frame once and stops.
PageFrame StepPageFrame(PageLoop& loop, const PacedProgram& program, std::uint64_t& retraceCount,
                        std::int64_t nowNanoseconds);

} // namespace pc
