// The host's clocks: the absolute sleep ends at its deadline and not before, and the local
// time comes in DOS's ranges.
#include <gtest/gtest.h>

#include "platform/kit/clocks.h"

namespace {

TEST(Clocks, SleepReturnsAtTheDeadline) {
    const std::int64_t start = pc::MonotonicNanoseconds();
    pc::SleepUntilNanoseconds(start + 2 * pc::kNanosecondsPerMillisecond);
    EXPECT_GE(pc::MonotonicNanoseconds(), start + 2 * pc::kNanosecondsPerMillisecond);
    pc::SleepUntilNanoseconds(start); // a deadline in the past returns at once
}

TEST(Clocks, LocalTimeIsInDosRanges) {
    const pc::DosTime time = pc::LocalDosTime();
    EXPECT_LE(time.hours, 23);
    EXPECT_LE(time.minutes, 59);
    EXPECT_LE(time.seconds, 60); // a leap second
    EXPECT_LE(time.hundredths, 99);
}

} // namespace
