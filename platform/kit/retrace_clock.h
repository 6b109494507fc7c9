// The virtual VGA retrace clock that windowed and terminal hosts pace the intro by (the
// monotonic clock and the sleep it is read and waited on are clocks.h).
//
// The 320x200 mode runs a 25.175 MHz dot clock over 800 dots x 449 lines, so a retrace ends
// every 359,200 dots = 14,268,123 ns (70.0863 Hz). Deadlines are absolute: deadline n lies at
// start + n * 359200 / 25.175e6 s on CLOCK_MONOTONIC, so sleeping late once never shifts
// the later ones. A host that has fallen more than a frame behind restarts the count at the
// present moment instead of returning at once for every missed retrace.
#pragma once

#include <cstdint>

#include "platform/kit/time_units.h"

namespace pc {

inline constexpr std::int64_t kDotClockHertz = 25'175'000;
inline constexpr std::int64_t kDotsPerLine = 800;
inline constexpr std::int64_t kLinesPerFrame = 449;
inline constexpr std::int64_t kDotsPerFrame = kDotsPerLine * kLinesPerFrame;
// Rounded down; deadlines themselves are computed exactly from the dot count.
inline constexpr std::int64_t kFrameNanoseconds =
    kDotsPerFrame * kNanosecondsPerSecond / kDotClockHertz;

struct RetraceClock {
    std::int64_t startNanoseconds = 0; // CLOCK_MONOTONIC time of retrace 0
    std::int64_t retraceIndex = 0;     // the last retrace a deadline was handed out for
    std::int64_t resyncCount = 0;      // times the count was restarted after a late wake
    bool started = false;              // a clock that was never started starts at the first
                                       // deadline asked of it
};

// Offset of retrace n from the start, exact to the nanosecond (rounded down).
std::int64_t RetraceOffsetNanoseconds(std::int64_t retraceIndex);

// Retraces that have ended within elapsed nanoseconds of retrace 0: the largest n whose
// offset is at most elapsed (0 for elapsed 0 or less).
std::int64_t RetracesWithin(std::int64_t elapsedNanoseconds);

void StartRetraceClock(RetraceClock& clock, std::int64_t nowNanoseconds);

// Advances to the next retrace and returns its absolute deadline. When now is already past
// that deadline by more than a frame, the clock restarts at now and now is returned.
std::int64_t NextRetraceDeadline(RetraceClock& clock, std::int64_t nowNanoseconds);

} // namespace pc
