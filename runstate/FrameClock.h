#pragma once
// Frame timing: the frame clock record with the time step of the frame, the
// real and world tick counters at 60 Hz and 4000 Hz, and the frame statistics.
// The race and the front end read it; the main loop advances it (the frame
// limiter and time-step quantiser are the program's, shell/FrameTime.h).
//
// The functions work on a FrameClock record (and the world clock) so that they
// can be driven directly; the forms without a record use the program's own
// clock, TheFrameClock, and the world clock gWorldTime.

#include <cstdint>

struct WorldTime;

// One entry of the frame-history ring (kept for development displays).
struct FrameHistoryEntry
{
    float RawElapsed;        // seconds measured
    float LimitedElapsed;    // seconds after the frame limiter
    int32_t RealTicksLastFrame;
    float PreviousTimeStep;
};

enum
{
    FRAME_HISTORY_SIZE = 100,
};

struct FrameClock
{
    int32_t Is60HzMode = 1;           // non-zero: ticks of 1/60 s; zero: 50 Hz mode, steps of 0.02 s
    int32_t RealTickCount = 1;        // 60 Hz ticks of real time
    int32_t RealTickCountCopy = 1;
    int32_t RealTicksLastFrame = 2;   // ticks added by the last update (at least 1)
    float BaseMinFrameTime = 1.0f / 120.0f;
    float MaxFramesPerStep = 3.0f;    // upper clamp of the step, in frames
    int32_t WorldStepped = 1;         // set by UpdateWorldTicks, cleared before the joystick pump

    float MinFrameTime = 1.0f / 120.0f;
    float TimeStepCarry = 0.0f;       // quantisation remainder carried to the next frame
    float TimeStep = 2.0f / 30.0f;    // dt of this frame, seconds
    int32_t TimeStepUnits = 0;        // dt in 1/1800 s
    int32_t RealFrameCounter = 0;
    int32_t RealTime4000 = 0;         // real time in 1/4000 s
    float RealCarry = 0.0f;

    FrameHistoryEntry History[FRAME_HISTORY_SIZE] = {};

    // The fixed-tick clock of GetFixedTickTime: nothing advances it.
    int32_t FixedTickCount = 0;
    uint32_t FixedTickStamp = 0;

    // Ticker values of the main loop.
    uint32_t PreviousTicker = 0;      // the last measurement of the frame time
    uint32_t FrameStartTicker = 0;
    uint32_t FrameEndTicker = 0;

    // Frame statistics: the figures shown, refreshed when bit 3 of the real tick count changes.
    float DisplayedFrameMs = 0.0f;
    float DisplayedFrameRate = 0.0f;
    int32_t StatisticsBit = 0;
};

extern FrameClock TheFrameClock;

// Advances the real 60 Hz tick count (at least one tick a frame) and real time.
void UpdateRealTicks(FrameClock &clock);
void UpdateRealTicks();

// Advances the world clock by the world time step of this frame and clears it.
void UpdateWorldTicks(FrameClock &clock, WorldTime &world);
void UpdateWorldTicks();

// Seconds on the fixed-tick clock (0 while its count and stamp are 0).
float GetFixedTickTime(const FrameClock &clock);
float GetFixedTickTime();

void SetMaxFrameRate(float rate);
void ResetMinFrameTime();
int32_t Is60HzMode();
// The frame time of the 60 Hz or 50 Hz stepping in whole milliseconds: 16 or 20.
int GetFrameMilliseconds();

// Frame time of the last frame, kept for display when bit 3 of the real tick count changes.
void UpdateFrameStatistics(FrameClock &clock);
void UpdateFrameStatistics();
