// The host's clocks: the monotonic time every deadline is counted on, the absolute sleep to
// such a deadline, and the local time of day as DOS reports it. Only hosts call these; the
// logic below them is handed the time (time_units.h gives the units).
#pragma once

#include <cstdint>

#include "platform/kit/time_units.h"
#include "platform/pc.h"

namespace pc {

// CLOCK_MONOTONIC in nanoseconds.
std::int64_t MonotonicNanoseconds();

// Sleeps until the absolute CLOCK_MONOTONIC time (clock_nanosleep TIMER_ABSTIME).
void SleepUntilNanoseconds(std::int64_t deadlineNanoseconds);

// The local time of day as DOS reports it (hundredths from the real-time clock).
DosTime LocalDosTime();

// A moment of the local calendar and its distance from UTC, for lines a person or a script
// reads later (the callers' log).
struct WallTime {
    int year = 1970;
    int month = 1; // 1-12
    int day = 1;   // 1-31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int utcOffsetSeconds = 0; // east of UTC positive
};

// Now, in the local time zone (localtime_r).
WallTime LocalWallTime();

} // namespace pc
