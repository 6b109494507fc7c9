// Deadlines of the virtual retrace clock: exact dot-clock arithmetic and its inverse, absolute
// pacing and the resync after a late wake.
#include <gtest/gtest.h>

#include "platform/kit/retrace_clock.h"

namespace {

TEST(RetraceClock, OffsetsFollowTheDotClockExactly) {
    EXPECT_EQ(pc::RetraceOffsetNanoseconds(0), 0);
    EXPECT_EQ(pc::RetraceOffsetNanoseconds(1), 14'268'123); // 359200 / 25.175 MHz, rounded down
    // 25,175 retraces take 359.2 s exactly.
    EXPECT_EQ(pc::RetraceOffsetNanoseconds(25'175), 359'200'000'000);
    // A day and forty years of retraces have no drift from accumulated rounding, and the
    // arithmetic does not overflow.
    for (const std::int64_t n : {6'055'456LL, 88'432'000'000LL}) // about 86,400 s; 40 years
        EXPECT_EQ(pc::RetraceOffsetNanoseconds(n),
                  static_cast<std::int64_t>(static_cast<__int128>(n) * 359200 * 1'000'000'000 /
                                            25'175'000))
            << n;
    EXPECT_EQ(pc::kFrameNanoseconds, 14'268'123);
}

TEST(RetraceClock, RetracesWithinIsTheInverseOfTheOffsets) {
    // Around retraces of the first blink, a day and forty years in: at the offset the retrace
    // has ended, a nanosecond before it has not.
    for (const std::int64_t n : {1LL, 15LL, 16LL, 17LL, 1007LL, 6'055'456LL, 88'432'000'000LL}) {
        const std::int64_t offset = pc::RetraceOffsetNanoseconds(n);
        EXPECT_EQ(pc::RetracesWithin(offset), n) << n;
        EXPECT_EQ(pc::RetracesWithin(offset - 1), n - 1) << n;
        EXPECT_EQ(pc::RetracesWithin(offset + pc::kFrameNanoseconds - 1), n) << n;
    }
    EXPECT_EQ(pc::RetracesWithin(0), 0);
    EXPECT_EQ(pc::RetracesWithin(-5), 0);
}

TEST(RetraceClock, DeadlinesAreAbsoluteWhenTheHostIsSlightlyLate) {
    pc::RetraceClock clock{};
    pc::StartRetraceClock(clock, 1'000);
    // Waking 5 ms late each time does not push later deadlines.
    std::int64_t now = 1'000;
    for (std::int64_t n = 1; n <= 100; ++n) {
        const std::int64_t deadline = pc::NextRetraceDeadline(clock, now);
        EXPECT_EQ(deadline, 1'000 + pc::RetraceOffsetNanoseconds(n));
        now = deadline + 5'000'000;
    }
    EXPECT_EQ(clock.resyncCount, 0);
}

TEST(RetraceClock, ResyncsInsteadOfBurstingAfterALongStall) {
    pc::RetraceClock clock{};
    pc::StartRetraceClock(clock, 0);
    EXPECT_EQ(pc::NextRetraceDeadline(clock, 0), pc::RetraceOffsetNanoseconds(1));
    // A stall of half a second: the next wait returns at once and the count starts anew.
    const std::int64_t late = 500'000'000;
    EXPECT_EQ(pc::NextRetraceDeadline(clock, late), late);
    EXPECT_EQ(clock.resyncCount, 1);
    EXPECT_EQ(pc::NextRetraceDeadline(clock, late), late + pc::RetraceOffsetNanoseconds(1));
    // Late by less than a frame: no resync.
    const std::int64_t deadline = late + pc::RetraceOffsetNanoseconds(2);
    EXPECT_EQ(pc::NextRetraceDeadline(clock, deadline + pc::kFrameNanoseconds - 1), deadline);
    EXPECT_EQ(clock.resyncCount, 1);
}

} // namespace
