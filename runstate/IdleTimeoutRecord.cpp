#include "runstate/IdleTimeoutRecord.h"

#include "runstate/FrameClock.h"

IdleTimeoutRecord TheIdleTimeoutRecord = {0, 0, IDLE_EXIT_NONE, 0, 0, 10};
int32_t IdleForcedExitSetting = 0;

void IdleTimeoutRecord::Init(int32_t realTime4000)
{
    FirstActivityStamp = realTime4000;
    LastInputStamp = realTime4000;
    ExitReason = IDLE_EXIT_NONE;
    InputTimeout = 0;
    AttractTimeout = 0;
    Level = 10;
}

void IdleTimeoutRecord::Init() { Init(TheFrameClock.RealTime4000); }

void IdleTimeoutRecord::SetExitReason(int32_t reason) { ExitReason = reason; }

// The elapsed time is taken as a signed 32-bit difference so that it stays
// right across a wrap of the real-time counter.
static bool IsTimeoutReached(int32_t now, int32_t stamp, uint16_t timeout)
{
    if (timeout == 0) return false;
    return (float)(int32_t)((uint32_t)now - (uint32_t)stamp) * 0.00025f > (float)timeout;
}

bool IdleTimeoutRecord::IsAttractTimeoutReached(int32_t realTime4000) const
{
    return IsTimeoutReached(realTime4000, FirstActivityStamp, AttractTimeout);
}

bool IdleTimeoutRecord::IsInputTimeoutReached(int32_t realTime4000) const
{
    return IsTimeoutReached(realTime4000, LastInputStamp, InputTimeout);
}
