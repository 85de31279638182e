#include <gtest/gtest.h>

#include "platform/Clock.h"

namespace
{
TEST(ClockTest, VirtualClockAdvancesOneStepPerReadAndCanBeMovedOn)
{
    const uint64_t real = PlatformReadCounter();
    PlatformUseVirtualClock(250);
    EXPECT_TRUE(PlatformIsVirtualClock());
    const uint64_t a = PlatformReadCounter();
    const uint64_t b = PlatformReadCounter();
    EXPECT_GE(a, real);  // continues from the real counter: differences stay positive
    EXPECT_EQ(b - a, 250u);
    PlatformAdvanceVirtualClock(1000);
    EXPECT_EQ(PlatformReadCounter() - b, 1250u);

    // A virtual clock an hour ahead of real time: the real clock goes on from there.
    PlatformAdvanceVirtualClock(3600 * PlatformCounterFrequency());
    const uint64_t ahead = PlatformReadCounter();
    PlatformUseRealClock();
    EXPECT_FALSE(PlatformIsVirtualClock());
    PlatformAdvanceVirtualClock(1000000000);  // no effect on the real clock
    const uint64_t r1 = PlatformReadCounter();
    EXPECT_GE(r1, ahead);
    const uint64_t r2 = PlatformReadCounter();
    EXPECT_GE(r2, r1);
    EXPECT_LT(r2 - r1, PlatformCounterFrequency());
}

TEST(ClockTest, TheRealCounterKeepsRealTimeOnTheVirtualClock)
{
    // A second of game time a read: ten thousand reads are close to three hours of game time,
    // which the real counter does not follow.
    const uint64_t second = PlatformCounterFrequency();
    PlatformUseVirtualClock(second);
    const uint64_t virtualStart = PlatformReadCounter();
    const uint64_t realStart = PlatformReadRealCounter();
    for (int i = 0; i < 10000; i++) PlatformReadCounter();
    const uint64_t realEnd = PlatformReadRealCounter();
    EXPECT_GE(PlatformReadCounter() - virtualStart, 10000 * second);
    EXPECT_GE(realEnd, realStart);
    EXPECT_LT(realEnd - realStart, 600 * second);
    // Reading the real counter does not move the virtual one.
    const uint64_t a = PlatformReadCounter();
    PlatformReadRealCounter();
    EXPECT_EQ(PlatformReadCounter() - a, second);
    PlatformUseRealClock();
}

TEST(ClockTest, ZeroStepStillAdvances)
{
    PlatformUseVirtualClock(0);
    const uint64_t a = PlatformReadCounter();
    EXPECT_GT(PlatformReadCounter(), a);
    PlatformUseRealClock();
}
}  // namespace
