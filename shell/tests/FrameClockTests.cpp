#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/WorldTime.h"
#include "base/bRandom.h"
#include "base/core/tests/TempFolder.h"
#include "platform/Clock.h"
#include "race/replay/Joylog.h"
#include "shell/FrameTime.h"
#include "tools/JoylogWriter.h"

namespace
{
// Frame timing runs on the virtual clock, so the limiter's spin costs a few
// counter reads instead of real time.
class FrameClockTest : public ::testing::Test
{
protected:
    void SetUp() override { PlatformUseVirtualClock(10000); }  // 10 us a read
    void TearDown() override { PlatformUseRealClock(); }
    FrameClock clock;
};

struct StepCase
{
    const char *name;
    int is60Hz;
    float elapsed;
    int units;           // k
    float timeStep;      // dt
    float carry;
};

TEST_F(FrameClockTest, QuantisesClampsAndCarries)
{
    const StepCase cases[] = {
        {"short frame waits for 1/120 s", 1, 0.004f, 15, 1.0f / 120.0f, 0.0000833f},
        {"one 60 Hz frame", 1, 1.0f / 60.0f, 30, 1.0f / 60.0f, -0.0000833f},
        {"long frame clamps to three frames", 1, 0.2f, 90, 0.05f, 0.0f},
        {"no time at all is raised to the minimum", 1, 0.0f, 15, 1.0f / 120.0f, 0.0000833f},
        {"negative time is raised to the minimum", 1, -0.5f, 15, 1.0f / 120.0f, 0.0000833f},
        {"50 Hz mode raises 0.01 s to 0.02 s", 0, 0.01f, 36, 0.02f, 0.0f},
        {"50 Hz mode clamps to 0.06 s", 0, 0.5f, 108, 0.06f, 0.0f},
    };
    for (const StepCase &c : cases)
    {
        SCOPED_TRACE(c.name);
        FrameClock fresh;
        fresh.Is60HzMode = c.is60Hz;
        UpdateFrameTime(fresh, c.elapsed);
        EXPECT_EQ(fresh.TimeStepUnits, c.units);
        EXPECT_NEAR(fresh.TimeStep, c.timeStep, 1e-6f);
        EXPECT_NEAR(fresh.TimeStepCarry, c.carry, 2e-7f);
    }
}

TEST_F(FrameClockTest, SixtiethOfASecondIsSixtySevenTicksOf4000Hz)
{
    UpdateFrameTime(clock, 1.0f / 60.0f);
    // q = round(30 x 2.2222223) = 67 ticks of 1/4000 s, 0.01675 s: more than the frame.
    EXPECT_EQ(clock.TimeStepUnits, 30);
    EXPECT_NEAR(clock.TimeStepCarry, 1.0f / 60.0f - 67 * 0.00025f, 1e-7f);
    // The negative carry shortens the next frame: 1/60 s again makes k = 30 with t just below.
    UpdateFrameTime(clock, 1.0f / 60.0f);
    EXPECT_EQ(clock.TimeStepUnits, 30);
    EXPECT_NEAR(clock.TimeStepCarry, 2.0f / 60.0f - 2 * 67 * 0.00025f, 2e-7f);
}

TEST_F(FrameClockTest, CarryKeepsTheRealClockOnRealTime)
{
    // Steps are whole 1/4000 s ticks on the real clock; the carry holds what
    // the ticks have not yet counted, so nothing is lost frame after frame.
    int shortSteps = 0;
    for (int i = 0; i < 12; i++)
    {
        UpdateFrameTime(clock, 0.0123f);
        UpdateRealTicks(clock);
        if (clock.TimeStepUnits == 22) shortSteps++;
    }
    EXPECT_NEAR(clock.RealTime4000 * 0.00025f + clock.TimeStepCarry, 12 * 0.0123f, 1e-5f);
    EXPECT_GT(shortSteps, 0);   // 22 units (49 ticks) while the carry builds up,
    EXPECT_LT(shortSteps, 12);  // then a longer step takes it back
}

TEST_F(FrameClockTest, LimiterSpinsOnTheCounterUntilTheMinimumFrameTime)
{
    const uint64_t before = PlatformReadCounter();
    UpdateFrameTime(clock, 0.004f);
    const uint64_t after = PlatformReadCounter();
    const double waitedSeconds = (double)(after - before) / (double)PlatformCounterFrequency();
    EXPECT_GE(waitedSeconds, 1.0 / 120.0 - 0.004);
    EXPECT_LT(waitedSeconds, 1.0 / 120.0 - 0.004 + 0.001);
    EXPECT_NEAR(clock.History[0].RawElapsed, 0.004f, 1e-7f);
    EXPECT_NEAR(clock.History[0].LimitedElapsed, 1.0f / 120.0f, 1e-7f);

    // A frame already longer than the minimum does not wait.
    const uint64_t start = PlatformReadCounter();
    UpdateFrameTime(clock, 0.02f);
    EXPECT_LT(PlatformReadCounter() - start, 100000u);
}

TEST_F(FrameClockTest, RealTicksAdvanceAtLeastOncePerFrame)
{
    clock.TimeStep = 1.0f / 120.0f;
    UpdateRealTicks(clock);
    EXPECT_EQ(clock.RealTickCount, 2);
    EXPECT_EQ(clock.RealTicksLastFrame, 1);
    EXPECT_EQ(clock.RealTickCountCopy, 2);
    EXPECT_NEAR(clock.RealCarry, 1.0f / 120.0f, 1e-7f);  // not reduced for the forced tick
    EXPECT_EQ(clock.RealTime4000, 33);
    EXPECT_EQ(clock.RealFrameCounter, 1);

    // The carried half tick completes a whole one on the next short frame.
    UpdateRealTicks(clock);
    EXPECT_EQ(clock.RealTicksLastFrame, 1);
    EXPECT_NEAR(clock.RealCarry, 0.0f, 1e-6f);

    clock.TimeStep = 0.05f;
    UpdateRealTicks(clock);
    EXPECT_EQ(clock.RealTicksLastFrame, 3);
    EXPECT_EQ(clock.RealTickCount, 6);
}

TEST_F(FrameClockTest, WorldTicksFollowTheWorldStepAndClearIt)
{
    WorldTime world = {4000, 1.0f, 100000, 1, 0, 1, 0.0f, 0.0f};
    clock.WorldStepped = 0;
    UpdateWorldTicks(clock, world);  // no step: only the stepped value changes
    EXPECT_EQ(clock.WorldStepped, 1);
    EXPECT_EQ(world.FrameCounter, 100000);
    EXPECT_EQ(world.Ticks4000, 4000);

    world.TimeStep = 0.025f;
    UpdateWorldTicks(clock, world);
    EXPECT_EQ(world.Ticks60ThisFrame, 1);
    EXPECT_EQ(world.Ticks60, 2);
    EXPECT_EQ(world.Ticks60Copy, 2);
    EXPECT_NEAR(world.Carry, 0.025f - 1.0f / 60.0f, 1e-6f);
    EXPECT_EQ(world.Ticks4000, 4100);
    EXPECT_FLOAT_EQ(world.Seconds, 1.025f);
    EXPECT_EQ(world.FrameCounter, 100001);
    EXPECT_EQ(world.TimeStep, 0.0f);
}

TEST_F(FrameClockTest, FixedTickClockStaysAtZeroAndFrameRateCanBeCapped)
{
    EXPECT_EQ(GetFixedTickTime(clock), 0.0f);
    SetMaxFrameRate(60.0f);
    EXPECT_FLOAT_EQ(TheFrameClock.MinFrameTime, 1.0f / 60.0f);
    SetMaxFrameRate(0.0f);  // ignored: no frame time would be left
    EXPECT_FLOAT_EQ(TheFrameClock.MinFrameTime, 1.0f / 60.0f);
    ResetMinFrameTime();
    EXPECT_FLOAT_EQ(TheFrameClock.MinFrameTime, 1.0f / 120.0f);
}

TEST_F(FrameClockTest, StatisticsRefreshWhenBit3OfTheRealTickCountChanges)
{
    clock.FrameStartTicker = bGetTicker();
    clock.FrameEndTicker = clock.FrameStartTicker;  // zero time counts as 0.1 ms
    clock.RealTickCount = 8;
    UpdateFrameStatistics(clock);
    EXPECT_FLOAT_EQ(clock.DisplayedFrameMs, 0.1f);
    EXPECT_FLOAT_EQ(clock.DisplayedFrameRate, 10000.0f);
    clock.FrameEndTicker = clock.FrameStartTicker + 1000000;
    clock.RealTickCount = 9;  // bit 3 unchanged: figures kept
    UpdateFrameStatistics(clock);
    EXPECT_FLOAT_EQ(clock.DisplayedFrameMs, 0.1f);
}
// Played back, a frame takes the recorded step while the log is in step. A
// log that departs (here the next record is a 32-bit value of another channel,
// as a recording cut in the middle of a frame gives) stops playing at that
// frame, which then measures its own time as a live frame does; a recorded step
// beyond three frames is cut to three frames.
TEST_F(FrameClockTest, APlayedStepIsBoundedAndADepartedLogStopsAtTheFrame)
{
    TempFolder folder;
    ASSERT_TRUE(folder.Make("frameclock"));
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(folder.Root);
    JoylogWriter w;
    w.Record(30, 8, JOYLOG_CHANNEL_TIMESTEP);
    w.Record(0, 4, JOYLOG_CHANNEL_LOOP_COUNTER);
    w.Record(255, 8, JOYLOG_CHANNEL_TIMESTEP);  // no recording steps this long
    w.Record(1, 4, JOYLOG_CHANNEL_LOOP_COUNTER);
    w.Record(0x06653D99u, 32, JOYLOG_CHANNEL_RANDOM);
    w.Record(40, 8, JOYLOG_CHANNEL_TIMESTEP);
    ASSERT_TRUE(folder.Write("ReplayJoylog.jlg", w.Data()));
    JoylogEnabled = 1;
    JoylogOpen();
    ASSERT_TRUE(JoylogIsPlaying());

    UpdateFrameTime(clock, 0.0f);
    EXPECT_EQ(clock.TimeStepUnits, 30) << "the recorded step";
    UpdateFrameTime(clock, 0.0f);
    EXPECT_EQ(clock.TimeStepUnits, 90) << "cut to three frames";
    EXPECT_TRUE(JoylogIsPlaying());
    UpdateFrameTime(clock, 0.2f);
    EXPECT_FALSE(JoylogIsPlaying()) << "the departure ends playback";
    EXPECT_EQ(clock.TimeStepUnits, 90) << "the frame's own 0.2 s, clamped as a live frame's";
    EXPECT_NEAR(clock.TimeStep, 0.05f, 1e-6f);
    char report[192];
    ASSERT_TRUE(JoylogPlaybackReport(report, sizeof(report)));
    EXPECT_EQ(std::string(report), "joylog: playback departed after 4 values at byte 13, at frame " +
                                       std::to_string(TheFrameClock.RealFrameCounter) +
                                       ": channel 3 asked, channel 10 recorded");
    UpdateFrameTime(clock, 1.0f / 60.0f);
    EXPECT_EQ(clock.TimeStepUnits, 30) << "live frames follow";

    JoylogClose();
    JoylogEnabled = 0;
    std::filesystem::current_path(previous);
}
}  // namespace
