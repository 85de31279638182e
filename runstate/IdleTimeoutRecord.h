#pragma once
// The idle-timeout record: when nobody touches the controls for a while (input
// timeout) or the program has run for a while (attract timeout), the front end
// or the race is ended. Nothing sets the two timeouts, so both stay off.

#include <cstdint>

enum IdleExitReason
{
    IDLE_EXIT_NONE = -1,
    IDLE_EXIT_INPUT = 2,
    IDLE_EXIT_ATTRACT = 3,
    IDLE_EXIT_FORCED = 5,
};

struct IdleTimeoutRecord
{
    int32_t FirstActivityStamp;  // real time in 1/4000 s
    int32_t LastInputStamp;      // real time in 1/4000 s; raised by the joystick pump
    int32_t ExitReason;          // IdleExitReason, -1 at start
    uint16_t InputTimeout;       // seconds, 0 = off
    uint16_t AttractTimeout;     // seconds, 0 = off
    uint16_t Level;              // 10 at start; read by audio as tenths

    // Both stamps at the given real time, no reason, timeouts off, level 10.
    void Init(int32_t realTime4000);
    void Init();
    void SetExitReason(int32_t reason);
    // More than the attract timeout since the first activity (never when off).
    bool IsAttractTimeoutReached(int32_t realTime4000) const;
    // More than the input timeout since the last input (never when off).
    bool IsInputTimeoutReached(int32_t realTime4000) const;
};

extern IdleTimeoutRecord TheIdleTimeoutRecord;
// The forced-exit setting: non-zero ends the front end or race at once (never set).
extern int32_t IdleForcedExitSetting;
