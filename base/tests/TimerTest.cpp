/*
 * Checks a timer that counts 4000 ticks to the second, its text output, and the world clock built
 * on the same tick rate. Seconds enter through SetTime, which rounds and clamps them to ticks;
 * counting down, splitting, printing and snapping then work from those ticks. Zero and
 * TIMER_INFINITE are reserved for a timer that is not set, so ordinary results must not turn into
 * infinite by accident. The language comes from the global gTimerLinks, which a test must reset
 * after changing it.
 */
#include "base/Timer.h"
#include "base/SnapshotStream.h"
#include "base/WorldTime.h"
#include "base/TimerLinks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

TEST(Timer, ReservedValuesAreNotSet)
{
    EXPECT_FALSE(Timer(0).IsSet());
    EXPECT_FALSE(Timer(TIMER_INFINITE).IsSet());
    EXPECT_TRUE(Timer(1).IsSet());
    EXPECT_TRUE(Timer(-1).IsSet());
}

TEST(Timer, SetTimeRoundsToNearestTick)
{
    Timer t;
    // 0.00012 s is 0.48 ticks and rounds to 0; 0.000125 s is exactly half a tick and rounds up to
    // 1.
    EXPECT_EQ(t.SetTime(0.00012f), 0);
    EXPECT_EQ(t.SetTime(0.000125f), 1);
    EXPECT_EQ(t.SetTime(61.5f), 246000);
    EXPECT_EQ(t.SetSeconds(2.0f).Ticks, 8000);
    // Out of range: held at the largest finite time, never turned into "infinite".
    EXPECT_EQ(t.SetTime(1e12f), TIMER_INFINITE - 1);
    EXPECT_EQ(t.SetTime(-1e12f), INT32_MIN);
    // NaN has no nearest tick and becomes 0, a timer that is not set.
    EXPECT_EQ(t.SetTime(std::nanf("")), 0);
}

TEST(Timer, CountDown)
{
    Timer inf(TIMER_INFINITE);
    // The result is true only while time remains. An infinite timer is not running, so it gives
    // false and keeps its value.
    EXPECT_FALSE(inf.CountDown(100.0f));
    EXPECT_EQ(inf.Ticks, TIMER_INFINITE);

    Timer zero(0);
    EXPECT_FALSE(zero.CountDown(1.0f));
    EXPECT_EQ(zero.Ticks, 0);

    // Even 0.00001 s, just 0.04 ticks, uses up the last tick; otherwise tiny steps could leave a
    // timer stuck at 1 forever.
    for (float dt : {0.00001f, 0.0002f, 1.0f})
    {
        Timer one(1);
        EXPECT_FALSE(one.CountDown(dt)) << dt;
        EXPECT_EQ(one.Ticks, 0) << dt;
    }

    Timer t(8000);
    EXPECT_TRUE(t.CountDown(0.5f));
    EXPECT_EQ(t.Ticks, 6000);
    EXPECT_FALSE(t.CountDown(5.0f));
    EXPECT_EQ(t.Ticks, 0);
    Timer late(4000);
    // Far more ticks than an int can hold; the timer must stop at 0 instead of wrapping round.
    EXPECT_FALSE(late.CountDown(1e30f));
    EXPECT_EQ(late.Ticks, 0);
}

TEST(Timer, Split)
{
    Timer t;
    // 14893800 ticks: 3600 + 120 + 3.45 seconds.
    t.SetTime(3723.45f);
    int h, m, s, ms;
    t.Split(&h, &m, &s, &ms);
    EXPECT_EQ(h, 1);
    EXPECT_EQ(m, 2);
    EXPECT_EQ(s, 3);
    EXPECT_EQ(ms, 450);
}

TEST(Timer, PrintTable)
{
    struct Case
    {
        float seconds;
        int flags;
        const char *text;
    } cases[] = {
        {61.5f, TIME_TEXT_ZEROS, " 1:01.50"},
        {3723.45f, TIME_TEXT_ZEROS, " 1h:02:03"},
        {5.25f, TIME_TEXT_SIGNED, "+5.25"},
        {25.5f, TIME_TEXT_NEGATIVE, "-25.5"},                       // shifted, last character dropped
        {25.5f, TIME_TEXT_NEGATIVE | TIME_TEXT_GROW_SIGN, "-25.50"}, // shifted, grown
        {0.42f, TIME_TEXT_ZEROS, "0.42"},
        {0.42f, TIME_TEXT_SIGNED | TIME_TEXT_GROW_SIGN, "+0.42"},
        {600.0f, TIME_TEXT_ZEROS, "10:00.00"},
        {0.0f, TIME_TEXT_ZEROS, "0.00"},
    };
    for (const Case &c : cases)
    {
        Timer t;
        t.SetTime(c.seconds);
        char out[16];
        t.Print(out, c.flags);
        EXPECT_STREQ(out, c.text) << c.seconds << " flags " << c.flags;
    }
    char out[16];
    // 5.25 s below zero: the sign takes the blank of the leading field.
    Timer(-21000).Print(out, TIME_TEXT_SIGNED);
    EXPECT_STREQ(out, "-5.25");
    // A negative time gets its minus sign even without the sign flag.
    Timer(-21000).Print(out, 0);
    EXPECT_STREQ(out, "-5.25");
    Timer(TIMER_INFINITE).Print(out, TIME_TEXT_ZEROS);
    EXPECT_STREQ(out, "0.00");
}

TEST(Timer, LanguageSeparators)
{
    char out[16];
    // The numbers after the flags are hours, minutes, seconds and hundredths. Language 2 separates
    // hours with a plain colon instead of h and a colon.
    FormatTimeInLanguage(out, 2, TIME_TEXT_ZEROS, 1, 2, 3, 0);
    EXPECT_STREQ(out, " 1:02:03");
    FormatTimeInLanguage(out, 5, TIME_TEXT_ZEROS, 0, 1, 1, 50);
    EXPECT_STREQ(out, " 1:01,50");
    FormatTimeInLanguage(out, 6, TIME_TEXT_ZEROS, 0, 0, 12, 5);
    EXPECT_STREQ(out, "12,05");
    FormatTimeInLanguage(out, 7, TIME_TEXT_ZEROS, 0, 0, 0, 7);
    EXPECT_STREQ(out, "0,07");

    // FormatTime asks this link for the language. Language 6 uses a point after the minutes and a
    // comma before the hundredths.
    gTimerLinks.GetCurrentLanguage = []() { return 6; };
    FormatTime(out, TIME_TEXT_ZEROS, 0, 1, 1, 50);
    EXPECT_STREQ(out, " 1.01,50");
    ResetTimerLinks();
    FormatTime(out, TIME_TEXT_ZEROS, 0, 1, 1, 50);
    EXPECT_STREQ(out, " 1:01.50");
}

TEST(Timer, RoundToMultiple)
{
    Timer t;
    t.SetTime(1.26f);
    // 1.26 / 0.5 = 2.52 rounds to 3 steps, 1.5 s; 1.24 gives 2.48, so 2 steps and 1.0 s.
    EXPECT_NEAR(t.RoundToMultiple(0.5f), 1.5f, 1e-6f);
    t.SetTime(1.24f);
    EXPECT_NEAR(t.RoundToMultiple(0.5f), 1.0f, 1e-6f);
    t.SetTime(1.25f); // halves round up
    EXPECT_NEAR(t.RoundToMultiple(0.5f), 1.5f, 1e-6f);
    // Stores the rounded time in the timer itself: 1.5 s is 6000 ticks.
    t.SnapToMultiple(0.5f);
    EXPECT_EQ(t.Ticks, 6000);
    t.SnapToMultiple(0.0f); // no multiple of 0: unchanged
    EXPECT_EQ(t.Ticks, 6000);
    EXPECT_FLOAT_EQ(StepUnitsToSeconds(30), 1.0f / 60.0f);
}

TEST(WorldTime, ProgramClockStartsAtFrame100000AndResetCountsFromZero)
{
    // The program's clock before any world: only read here, never changed.
    EXPECT_EQ(gWorldTime.FrameCounter, 100000);
    EXPECT_EQ(gWorldTime.Ticks4000, 4000);
    EXPECT_FLOAT_EQ(gWorldTime.Seconds, 1.0f);
    EXPECT_EQ(gWorldTime.Ticks60, 1);

    // Works on a copy, so the reset does not touch the global.
    WorldTime clock = gWorldTime;
    clock.Reset();
    EXPECT_EQ(clock.FrameCounter, 0);
}

TEST(WorldTime, ResetAndSnapshotRoundTrip)
{
    WorldTime a;
    // The fill makes stale memory visible: a checked field that Reset forgot would show 0x5A
    // bytes.
    memset(&a, 0x5A, sizeof(a));
    a.Reset();
    EXPECT_EQ(a.FrameCounter, 0);
    EXPECT_EQ(a.Ticks4000, 4000);
    EXPECT_EQ(a.Ticks60, 1);
    EXPECT_EQ(a.Ticks60Copy, 1);
    EXPECT_FLOAT_EQ(a.Seconds, 1.0f);
    a.FrameCounter = 77;
    a.Carry = 0.25f;

    SnapshotStream stream;
    stream.Start(SNAPSHOT_WRITE);
    ASSERT_TRUE(a.Serialize(&stream));
    // Seven fields of four bytes each; adding a field to the snapshot changes this number.
    EXPECT_EQ(stream.Position, 7 * 4);

    WorldTime b;
    b.Reset();
    // Finish must come before the stream is reopened for reading, because it fixes how many bytes
    // there are to read.
    stream.Finish();
    stream.Start(SNAPSHOT_READ);
    ASSERT_TRUE(b.Serialize(&stream));
    EXPECT_EQ(b.FrameCounter, 77);
    EXPECT_FLOAT_EQ(b.Carry, 0.25f);
}
