// The units every host counts time in. Clocks, deadlines and waits are int64 nanoseconds of
// CLOCK_MONOTONIC; a wait handed to poll() or SDL is whole milliseconds.
#pragma once

#include <cstdint>

namespace pc {

inline constexpr std::int64_t kNanosecondsPerMicrosecond = 1'000;
inline constexpr std::int64_t kNanosecondsPerMillisecond = 1'000'000;
inline constexpr std::int64_t kNanosecondsPerSecond = 1'000 * kNanosecondsPerMillisecond;
inline constexpr std::int64_t kNanosecondsPerMinute = 60 * kNanosecondsPerSecond;

} // namespace pc
