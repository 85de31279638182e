// The core library's tick clock (a high-priority thread counting at a fixed
// rate, 100 Hz in the game) and its table of 16 alarms run by the main thread.
#pragma once

#include <cstdint>

typedef void (*SysTickHook)();
typedef void (*SysAlarmCallback)(void *argument, int lateTicks);

struct SysAlarm
{
    SysAlarmCallback Callback;  // null when the entry is free
    void *Argument;
    int Period;   // in ticks
    int DueTick;  // on the alarm clock
    int Busy;
};

enum
{
    SYS_MAX_ALARMS = 16,
    SYS_MAX_TICK_HOOKS = 8,
};

// Starts the clock at the given rate (0, below 1 or above 10000 mean 100);
// returns the rate running or 0 when the clock cannot run.
int SysInitTicks(int rate);
void SysStopTicks();
int SysGetTicks();
int SysGetTickRate();
// Number of times the timer fell more than a second behind and restarted its schedule.
int SysGetTickLagResets();

int SysGetElapsedTicks();
void SysResetTicks();
int SysSetTickDeadline(int ticks);
bool SysTickDeadlineReached();
void SysWaitTickDeadline();
// Waits n ticks from now while polling the alarms; returns the ticks of overshoot.
int SysWaitTicks(int ticks);

// Tick hooks run on the tick thread at every tick. Removing one waits for a
// call of it under way to end (unless called from the hook itself).
bool SysAddTickHook(SysTickHook hook);
void SysRemoveTickHook(SysTickHook hook);

// Adds (or updates) the alarm of this callback; false when the table is full.
bool SysAddAlarm(SysAlarmCallback callback, int period, int firstDelay, void *argument);
void SysRemoveAlarm(SysAlarmCallback callback);
// Runs the due alarms; on any thread but the main thread it does nothing.
void SysPollAlarms();
// The alarm clock: advanced with the tick counter, never reset.
int SysGetAlarmClock();

// Moves the alarm clock on by n ticks without the tick thread (a host that
// steps time itself, and tests).
void SysAdvanceAlarmClock(int ticks);

// The tick timer's schedule: the delay in milliseconds until the event due at
// *dueMs, seen at nowMs. More than a second behind, the schedule restarts from
// now (*dueMs moves, *lagReset is set) instead of delivering the missed ticks.
int SysTickTimerDelay(uint32_t *dueMs, uint32_t nowMs, bool *lagReset);
