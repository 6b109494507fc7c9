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

} // namespace pc
