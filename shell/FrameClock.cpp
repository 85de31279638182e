/*
 * Turns measured frame time into a quantised step and advances the real and world tick counters.
 * UpdateFrameTime sets the clock's TimeStep, which UpdateRealTicks then adds to its counters
 * before moving RealFrameCounter on to the next history slot, so the two belong in that order once
 * a frame. UpdateWorldTicks instead uses up the step held in the WorldTime. The overloads without
 * a clock work on TheFrameClock.
 */
#include "shell/FrameClock.h"

#include "base/WorldTime.h"
#include "base/bRandom.h"
#include "race/Joylog.h"

FrameClock TheFrameClock;

// Seconds of one 1/1800 s step unit, and 1/4000 s ticks per step unit.
static const float kStepUnit = 1.0f / 1800.0f;
static const float kTicksPerStepUnit = 2.2222223f;

void UpdateFrameTime(FrameClock &clock, float elapsed)
{
    const int32_t n = clock.RealFrameCounter;
    int32_t k;
    if (JoylogIsPlaying())
    {
        k = (int32_t)JoylogRead(8, JOYLOG_CHANNEL_TIMESTEP);
        // The value is dropped, but the read matches the second write of a recorded frame.
        // Playback leaves the history and TimeStepCarry alone.
        JoylogRead(4, JOYLOG_CHANNEL_LOOP_COUNTER);
    }
    else
    {
        FrameHistoryEntry &history = clock.History[(uint32_t)n % FRAME_HISTORY_SIZE];
        history.RawElapsed = elapsed;

        // Spin until the minimum frame time is reached; no sleep, so frames
        // end on it exactly.
        float e = elapsed;
        const float wait = clock.MinFrameTime - e;
        if (e > 0.0f && e < clock.MinFrameTime)
        {
            const uint32_t start = bGetTicker();
            while (bGetTickerDifference(start, bGetTicker()) < wait * 1000.0f)
            {
            }
            // Counts the frame as the minimum time itself, not as the time the spin really took.
            e = e + wait;
        }
        history.LimitedElapsed = e;
        history.RealTicksLastFrame = clock.RealTicksLastFrame;
        history.PreviousTimeStep = clock.TimeStep;

        float t = clock.TimeStepCarry + e;
        if (clock.Is60HzMode != 0)
        {
            if (t < clock.MinFrameTime) t = clock.MinFrameTime;
            const float longest = clock.MaxFramesPerStep * (1.0f / 60.0f);
            if (t > longest) t = longest;
        }
        else
        {
            if (t < 0.02f) t = 0.02f;
            const float longest = clock.MaxFramesPerStep * 0.02f;
            // The carry is worked out from the clamped t, so time cut off here is lost rather than
            // made up later.
            if (t > longest) t = longest;
        }

        k = (int32_t)(t * 1800.0f + 0.5f);
        const int32_t q = (int32_t)((float)k * kTicksPerStepUnit + 0.5f);
        // The carry is what whole 1/4000 s ticks leave over, not what the step leaves over, and it
        // can be negative. For t = 0.0213, k is 38 and q is 84 (0.021 s), so 0.0003 s is carried.
        clock.TimeStepCarry = t - (float)q * 0.00025f;
        if (JoylogIsRecording())
        {
            JoylogWrite((uint32_t)k, 8, JOYLOG_CHANNEL_TIMESTEP);
            JoylogWrite((uint32_t)n % 16u, 4, JOYLOG_CHANNEL_LOOP_COUNTER);
        }
    }
    clock.TimeStepUnits = k;
    clock.TimeStep = (float)k * kStepUnit;
}

// Counts whole 1/60 s ticks and carries the rest. Steps of 38 units (0.0211 s) from a zero carry
// count 1, 1, 1 and then 2 ticks.
void UpdateRealTicks(FrameClock &clock)
{
    const float b = clock.TimeStep + clock.RealCarry;
    int32_t c = (int32_t)(b * 60.0f);
    clock.RealCarry = b - (float)c / 60.0f;
    if (c == 0) c = 1;  // a short frame still counts one tick; the carry keeps its value
    clock.RealTickCount += c;
    clock.RealTicksLastFrame = c;
    clock.RealTickCountCopy = clock.RealTickCount;
    // Rounds a step to the same tick count as q in UpdateFrameTime (38 units add 84), which is
    // what the carry there relies on.
    clock.RealTime4000 += (int32_t)(clock.TimeStep * 4000.0f + 0.5f);
    clock.RealFrameCounter++;
}

void UpdateWorldTicks(FrameClock &clock, WorldTime &world)
{
    clock.WorldStepped = 1;
    const float a = world.TimeStep;
    // A zero step leaves all of the world's counters as they were; only WorldStepped has been set.
    if (a == 0.0f) return;
    const float e = a + world.Carry;
    const int32_t f = (int32_t)(e * 60.0f);
    world.Ticks60 += f;
    world.Ticks60Copy = world.Ticks60;
    world.Ticks60ThisFrame = f;
    world.Carry = e - (float)f / 60.0f;
    world.Ticks4000 += (int32_t)(a * 4000.0f + 0.5f);
    // Marks the step as used, so a second call without a new step adds nothing.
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
        // Time since the last tick counts for at most one step. In 50 Hz mode, 100 ticks and 7 ms
        // give 2.007 s, but 35 ms give 2.02 s.
        seconds += since < step ? since : step;
    }
    return seconds;
}

void UpdateFrameStatistics(FrameClock &clock)
{
    float ms = bGetTickerDifference(clock.FrameStartTicker, clock.FrameEndTicker);
    if (ms < 0.1f) ms = 0.1f;
    // This bit flips every 8 ticks, so the displayed figures change about every 0.13 s and stay
    // readable.
    const int32_t bit = clock.RealTickCount & 8;
    if (bit != clock.StatisticsBit)
    {
        clock.StatisticsBit = bit;
        clock.DisplayedFrameMs = ms;
        clock.DisplayedFrameRate = 1000.0f / ms;
    }
}

void UpdateFrameTime(float elapsed) { UpdateFrameTime(TheFrameClock, elapsed); }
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
