#pragma once
// The frame limiter and time-step quantiser of the main loop; the step it
// chooses passes through the joylog, so a played-back run steps as recorded.

#include "runstate/FrameClock.h"

// The frame limiter and quantiser: waits until the minimum frame time has
// passed (sleeping for the bulk of the wait on the real clock, spinning the
// last fraction of a millisecond and on the virtual clock), clamps the step,
// counts it in 1/1800 s units and carries the remainder. elapsed: seconds
// since the previous measurement.
void UpdateFrameTime(FrameClock &clock, float elapsed);
void UpdateFrameTime(float elapsed);
