// The movie library's memory and time: the decoder allocator's blocks and
// counts on the hooks, and the timer that carries the fractions of the frame
// steps it is handed.
#include "medialib/movie/MovieMemory.h"
#include "medialib/movie/tests/MovieTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

TEST(MovieMemory, TheDecoderAllocatorKeepsSizesAndCountsOnTheHooks)
{
    movietest::ScopedHooks hooks;
    AV::MyAllocator &a = AV::TheMyAllocator;
    const int32_t peak = a.PeakBytes, current = a.CurrentBytes, count = a.Allocations;
    uint8_t *p = (uint8_t *)a.Alloc(100, nullptr);
    uint8_t *q = (uint8_t *)a.Alloc(28, nullptr);
    ASSERT_NE(p, nullptr);
    ASSERT_NE(q, nullptr);
    int32_t stored;
    std::memcpy(&stored, p - 4, 4);
    EXPECT_EQ(stored, 100) << "the size sits in the 4 bytes before the block";
    EXPECT_EQ(hooks.Memory.Count("MyAllocator::Alloc"), 2);
    EXPECT_EQ(a.CurrentBytes - current, 128);
    EXPECT_EQ(a.Allocations - count, 2);
    a.Free(p, 0);
    EXPECT_EQ(a.CurrentBytes - current, 28);
    EXPECT_GE(a.PeakBytes, current + 128);
    EXPECT_GE(a.PeakBytes, peak);
    a.Free(q, 0);
    EXPECT_EQ(a.CurrentBytes, current);
    EXPECT_EQ(hooks.Memory.Live, 0);
    // The one static instance outlives its last release.
    EXPECT_EQ(a.AddRef(), 2);
    EXPECT_EQ(a.Release(), 1);
    EXPECT_EQ(a.Release(), 0);
    EXPECT_EQ(a.AddRef(), 1);
    // Without hooks nothing is allocated and nothing is counted.
    movietest::HookMemory::Remove();
    EXPECT_EQ(a.Alloc(16, nullptr), nullptr);
    EXPECT_EQ(a.CurrentBytes, current);
    EXPECT_EQ(AV::Allocate("", 16), nullptr);
}

TEST(MovieMemory, TheTimerCarriesTheFractionsOfItsSteps)
{
    struct Case
    {
        float Step;
        int Steps;
        uint32_t Ms;
    } cases[] = {{1.0f / 30.0f, 3, 100}, {1.0f / 60.0f, 1000, 16666}, {1.0f / 30.0f, 9000, 300000},
                 {0.0f, 10, 0}, {-1.0f, 10, 0}};
    for (const Case &c : cases)
    {
        AV::ResetTimer(7);
        for (int i = 0; i < c.Steps; ++i)
            AV::AdvanceTimer(c.Step);
        EXPECT_EQ(AV::TimerMs() - 7, c.Ms) << c.Step << " x " << c.Steps;
    }
}

} // namespace
