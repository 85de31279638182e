#include "shell/FrameTime.h"

#include "base/bRandom.h"
#include "platform/Clock.h"
#include "race/replay/Joylog.h"

#include <chrono>
#include <thread>

// Seconds of one 1/1800 s step unit, and 1/4000 s ticks per step unit.
static const float kStepUnit = 1.0f / 1800.0f;
static const float kTicksPerStepUnit = 2.2222223f;

// The last stretch of a wait that is spun rather than slept on the real clock:
// a sleep may end late by about this much, and the spin ends the frame on time.
static const float kSpinMilliseconds = 0.3f;

// Waits until ms milliseconds have passed since start. On the real clock the
// bulk of the wait is slept, so a waiting loop leaves the processor to others;
// the virtual clock moves only when read, so there the wait is spun (a few reads).
static void WaitFrom(uint32_t start, float ms)
{
    if (!PlatformIsVirtualClock())
    {
        for (;;)
        {
            const float left = ms - bGetTickerDifference(start, bGetTicker());
            if (left <= kSpinMilliseconds) break;
            std::this_thread::sleep_for(std::chrono::microseconds((int64_t)((left - kSpinMilliseconds) * 1000.0f)));
        }
    }
    while (bGetTickerDifference(start, bGetTicker()) < ms)
    {
    }
}

// The longest step a frame may take, in 1/1800 s units: three frames of the
// clock's mode (0.05 s, or 0.06 s in 50 Hz mode, with the start values).
static int32_t LongestStepUnits(const FrameClock &clock)
{
    const float frame = clock.Is60HzMode != 0 ? 1.0f / 60.0f : 0.02f;
    const float longest = clock.MaxFramesPerStep * frame;
    if (!(longest > 0.0f)) return 0;
    return (int32_t)(longest * 1800.0f + 0.5f);
}

// The step a played-back log gives for this frame: true with *units when the
// log's next record is the frame's step. A log that has departed from its
// recording (its next record is another channel's) stops playing there, and
// the frame measures its own time as a live one does. A recorded step never
// exceeded the longest step; one that claims more is cut to it.
static bool PlayedStep(const FrameClock &clock, int32_t *units)
{
    uint32_t recorded = 0;
    if (!JoylogReadInStep(8, JOYLOG_CHANNEL_TIMESTEP, &recorded)) return false;
    JoylogRead(4, JOYLOG_CHANNEL_LOOP_COUNTER);
    const int32_t longest = LongestStepUnits(clock);
    *units = recorded > (uint32_t)longest ? longest : (int32_t)recorded;
    return true;
}

void UpdateFrameTime(FrameClock &clock, float elapsed)
{
    const int32_t n = clock.RealFrameCounter;
    int32_t k = 0;
    if (!JoylogIsPlaying() || !PlayedStep(clock, &k))
    {
        FrameHistoryEntry &history = clock.History[(uint32_t)n % FRAME_HISTORY_SIZE];
        history.RawElapsed = elapsed;

        // Wait until the minimum frame time is reached; the frame then counts
        // as exactly that long.
        float e = elapsed;
        const float wait = clock.MinFrameTime - e;
        if (e > 0.0f && e < clock.MinFrameTime)
        {
            WaitFrom(bGetTicker(), wait * 1000.0f);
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
            if (t > longest) t = longest;
        }

        k = (int32_t)(t * 1800.0f + 0.5f);
        const int32_t q = (int32_t)((float)k * kTicksPerStepUnit + 0.5f);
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

void UpdateFrameTime(float elapsed) { UpdateFrameTime(TheFrameClock, elapsed); }
