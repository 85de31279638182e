/*
 * Turns the seconds of a frame into whole ticks at 60 Hz and 4000 Hz, for real time and for the
 * world clock. At 60 Hz each updater adds the carry of the frame before, truncates to whole ticks
 * and keeps the remainder for the next call. The real update leaves its TimeStep in place, while
 * the world update zeroes the world's step, so a second call without a new step adds nothing.
 */
#include "runstate/FrameClock.h"

#include "base/WorldTime.h"
#include "base/bRandom.h"

FrameClock TheFrameClock;

void UpdateRealTicks(FrameClock &clock)
{
    const float b = clock.TimeStep + clock.RealCarry;
    // With no carry, a step of 0.04 s is 2.4 ticks: 2 are counted and about 0.0067 s is carried.
    int32_t c = (int32_t)(b * 60.0f);
    clock.RealCarry = b - (float)c / 60.0f;
    if (c == 0) c = 1;  // a short frame still counts one tick; the carry keeps its value
    clock.RealTickCount += c;
    clock.RealTicksLastFrame = c;
    clock.RealTickCountCopy = clock.RealTickCount;
    clock.RealTime4000 += (int32_t)(clock.TimeStep * 4000.0f + 0.5f);
    clock.RealFrameCounter++;
}

void UpdateWorldTicks(FrameClock &clock, WorldTime &world)
{
    clock.WorldStepped = 1;
    const float a = world.TimeStep;
    // FrameCounter therefore counts only updates that had a step, while WorldStepped is set either
    // way.
    if (a == 0.0f) return;
    const float e = a + world.Carry;
    const int32_t f = (int32_t)(e * 60.0f);
    world.Ticks60 += f;
    world.Ticks60Copy = world.Ticks60;
    world.Ticks60ThisFrame = f;
    world.Carry = e - (float)f / 60.0f;
    world.Ticks4000 += (int32_t)(a * 4000.0f + 0.5f);
    world.TimeStep = 0.0f;
    world.FrameCounter++;
    world.Seconds = (float)world.Ticks4000 * 0.00025f;
}

float GetFixedTickTime(const FrameClock &clock)
{
    const float step = clock.Is60HzMode != 0 ? 1.0f / 60.0f : 0.02f;
    float seconds = (float)clock.FixedTickCount * step;
    if (clock.FixedTickStamp != 0)
    {
        float since = bGetTickerDifference(clock.FixedTickStamp, bGetTicker()) * 0.001f;
        // Capped at one step, so the time since the stamp cannot run past the next tick.
        seconds += since < step ? since : step;
    }
    return seconds;
}

void UpdateFrameStatistics(FrameClock &clock)
{
    float ms = bGetTickerDifference(clock.FrameStartTicker, clock.FrameEndTicker);
    // The floor keeps the division below finite and the shown rate at 10000 or less.
    if (ms < 0.1f) ms = 0.1f;
    const int32_t bit = clock.RealTickCount & 8;
    if (bit != clock.StatisticsBit)
    {
        clock.StatisticsBit = bit;
        clock.DisplayedFrameMs = ms;
        clock.DisplayedFrameRate = 1000.0f / ms;
    }
}

void UpdateRealTicks() { UpdateRealTicks(TheFrameClock); }
void UpdateWorldTicks() { UpdateWorldTicks(TheFrameClock, gWorldTime); }
float GetFixedTickTime() { return GetFixedTickTime(TheFrameClock); }
void UpdateFrameStatistics() { UpdateFrameStatistics(TheFrameClock); }

void SetMaxFrameRate(float rate)
{
    if (rate > 0.0f) TheFrameClock.MinFrameTime = 1.0f / rate;
}

void ResetMinFrameTime() { TheFrameClock.MinFrameTime = TheFrameClock.BaseMinFrameTime; }

int32_t Is60HzMode() { return TheFrameClock.Is60HzMode; }

int GetFrameMilliseconds()
{
    return Is60HzMode() ? 16 : 20;
}
