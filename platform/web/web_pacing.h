// The page's pace for the intro: the browser calls the page once per animation frame (60 Hz
// on most displays, 120 or 144 on some, 30 on a loaded machine), and the page runs the
// retraces of the 70.0863 Hz VGA clock that have come due since the last call, then shows
// the frame as the last of them left it.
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

} // namespace pc
