#include "base/core/SysTicks.h"

#include "base/core/SysService.h"
#include "base/core/SysThread.h"
#include "platform/Thread.h"

#include <atomic>
#include <cmath>

struct SysTickState
{
    std::atomic<int> Rate;
    std::atomic<int> Counter;
    std::atomic<int> AlarmClock;
    float MsPerTick;
    float Accumulator;
    uint32_t DueMs;
    std::atomic<uint32_t> TimerId;
    int Resolution;
    SysEvent TickEvent;
    std::atomic<bool> TickThreadAlive;
    std::atomic<bool> SuppressWake;
    std::atomic<int> LagResets;
    int ElapsedMark;
    int Deadline;
    std::atomic<bool> PeriodBegun;
    bool ExitRegistered;
};

static SysTickState sTicks;
// The tick thread reads the hooks while other threads add and remove them; the
// hook it is calling is kept so that a removal can wait for that call to end.
static std::atomic<SysTickHook> sTickHooks[SYS_MAX_TICK_HOOKS];
static std::atomic<SysTickHook> sRunningTickHook{nullptr};
static std::atomic<PlatformThreadId> sTickThreadId{0};

static bool IsTickThread()
{
    return sTickThreadId.load() == PlatformCurrentThreadId();
}
static bool sTickHooksCleared;
static SysAlarm sAlarms[SYS_MAX_ALARMS];
static std::atomic<int> sAlarmAddDepth{0};
static int sLastAlarmPoll;

static void TickTimerCallback(uint32_t id, void *argument);

// Arms the next one-shot timer event; false when the timer refuses.
static bool ArmTimer(uint32_t delayMs)
{
    uint32_t id = PlatformTimerSetOneShot(delayMs, TickTimerCallback, nullptr);
    sTicks.TimerId.store(id);
    return id != 0;
}

int SysTickTimerDelay(uint32_t *dueMs, uint32_t nowMs, bool *lagReset)
{
    *lagReset = false;
    int delay = int(*dueMs - nowMs) - 1;
    if (delay < 1)
    {
        if (delay < -1000)
        {
            *lagReset = true;
            *dueMs = nowMs + 1;
        }
        delay = 1;
    }
    return delay;
}

static void SysTickTimerStepAt(uint32_t nowMs)
{
    sTicks.Accumulator += sTicks.MsPerTick;
    float whole = std::floor(sTicks.Accumulator);
    sTicks.Accumulator -= whole;
    sTicks.DueMs += uint32_t(whole);

    if (sTicks.Rate.load() != 0)
    {
        bool lagReset;
        int delay = SysTickTimerDelay(&sTicks.DueMs, nowMs, &lagReset);
        if (lagReset)
        {
            sTicks.LagResets.fetch_add(1);
        }
        if (!ArmTimer(uint32_t(delay)))
        {
            sTicks.Rate.store(0);
            sTicks.PeriodBegun = false;
        }
    }

    if (!sTicks.SuppressWake.load())
    {
        if (sTicks.TickThreadAlive.load())
        {
            SysSetEvent(&sTicks.TickEvent);
        }
        SysSignalService();
    }
}

static void TickTimerCallback(uint32_t, void *)
{
    SysTickTimerStepAt(PlatformMilliseconds());
}

static void TickThread(void *)
{
    sTickThreadId.store(PlatformCurrentThreadId());
    for (;;)
    {
        SysWaitEvent(&sTicks.TickEvent);
        if (sTicks.Rate.load() == 0)
        {
            break;
        }
        sTicks.Counter.fetch_add(1);
        sTicks.AlarmClock.fetch_add(1);
        for (int i = 0; i < SYS_MAX_TICK_HOOKS; ++i)
        {
            SysTickHook hook = sTickHooks[i].load();
            if (hook != nullptr)
            {
                sRunningTickHook.store(hook);
                // Removed meanwhile: the removal may already have looked at the running hook.
                if (sTickHooks[i].load() == hook)
                {
                    hook();
                }
                sRunningTickHook.store(nullptr);
            }
        }
    }
    sTicks.Rate.store(0);
    sTicks.TickThreadAlive.store(false);
}

// One attempt of SysInitTicks; returns the rate or 0.
static int StartTicksOnce(int rate)
{
    SysStopTicks();
    if (rate < 1 || rate > 10000)
    {
        rate = 100;
    }
    sTicks.Counter.store(0);
    sTicks.MsPerTick = 1000.0f / float(rate);
    sTicks.Accumulator = 0.0f;
    sTicks.Resolution = 1;
    if (sTicks.MsPerTick < float(sTicks.Resolution))
    {
        return 0;
    }

    // The tick thread owns its event, but the event must exist before the
    // timer can signal it, so it is created here and the thread only waits.
    if (!SysCreateEvent(&sTicks.TickEvent))
    {
        return 0;
    }
    sTicks.TickThreadAlive.store(true);
    sTicks.Rate.store(rate);
    if (!SysCreateThread(nullptr, TickThread, nullptr, 0, 0, 2))
    {
        sTicks.TickThreadAlive.store(false);
        sTicks.Rate.store(0);
        SysCloseEvent(&sTicks.TickEvent);
        return 0;
    }
    sTicks.PeriodBegun = true;

    if (!sTicks.ExitRegistered)
    {
        sTicks.ExitRegistered = SysAtExit(SysStopTicks);
    }
    if (sTicks.TimerId.load() == 0)
    {
        sTicks.DueMs = PlatformMilliseconds();
        sTicks.SuppressWake.store(true);
        SysTickTimerStepAt(PlatformMilliseconds());
        sTicks.SuppressWake.store(false);
    }

    uint32_t start = PlatformMilliseconds();
    while (sTicks.Counter.load() == 0)
    {
        if (PlatformMilliseconds() - start > uint32_t(rate) * 5u)
        {
            SysStopTicks();
            return -1;
        }
        PlatformSleep(1);
    }
    return rate;
}

int SysInitTicks(int rate)
{
    if (!sTickHooksCleared)
    {
        for (int i = 0; i < SYS_MAX_TICK_HOOKS; ++i)
        {
            sTickHooks[i].store(nullptr);
        }
        sTickHooksCleared = true;
    }
    for (int attempt = 0; attempt < 5; ++attempt)
    {
        int started = StartTicksOnce(rate);
        if (started > 0)
        {
            return started;
        }
        if (started == 0)
        {
            return 0;
        }
    }
    return 0;
}

// Stopping waits for every timer callback of the clock before it closes the
// tick event the callbacks signal. A callback that was already running when the
// rate went to 0 may re-arm under a new timer id, so the platform drops every
// pending event of the callback and waits out every running call, looking again
// after each; callbacks that see the rate at 0 arm nothing.
static void KillTickTimer()
{
    PlatformTimerKillCallback(TickTimerCallback);
    sTicks.TimerId.store(0);
}

void SysStopTicks()
{
    bool wasRunning = sTicks.Rate.load() != 0 || sTicks.TickThreadAlive.load();
    sTicks.Rate.store(0);
    KillTickTimer();
    if (wasRunning)
    {
        sTicks.PeriodBegun = false;
        while (sTicks.TickThreadAlive.load())
        {
            SysSetEvent(&sTicks.TickEvent);
            PlatformSleep(1);
        }
        SysCloseEvent(&sTicks.TickEvent);
    }
    sTicks.SuppressWake.store(false);
    sTicks.Resolution = 0;
    sTicks.Accumulator = 0.0f;
}

int SysGetTicks()
{
    return sTicks.Counter.load(std::memory_order_relaxed);
}

int SysGetTickRate()
{
    return sTicks.Rate.load(std::memory_order_relaxed);
}

int SysGetTickLagResets()
{
    return sTicks.LagResets.load();
}

int SysGetAlarmClock()
{
    return sTicks.AlarmClock.load(std::memory_order_relaxed);
}

void SysAdvanceAlarmClock(int ticks)
{
    sTicks.AlarmClock.fetch_add(ticks);
}

int SysGetElapsedTicks()
{
    int now = SysGetTicks();
    int elapsed = now - sTicks.ElapsedMark;
    sTicks.ElapsedMark = now;
    return elapsed;
}

void SysResetTicks()
{
    sTicks.Counter.store(0);
    sTicks.ElapsedMark = 0;
    sTicks.Deadline = 0;
}

int SysSetTickDeadline(int ticks)
{
    sTicks.Deadline = SysGetTicks() + ticks;
    return sTicks.Deadline;
}

bool SysTickDeadlineReached()
{
    return SysGetTicks() >= sTicks.Deadline;
}

void SysWaitTickDeadline()
{
    while (!SysTickDeadlineReached())
    {
        SysPollAlarms();
        SysSleep(0);
    }
}

int SysWaitTicks(int ticks)
{
    int target = SysGetTicks() + ticks;
    while (SysGetTicks() < target)
    {
        SysPollAlarms();
        SysSleep(0);
    }
    return SysGetTicks() - target;
}

bool SysAddTickHook(SysTickHook hook)
{
    for (int i = 0; i < SYS_MAX_TICK_HOOKS; ++i)
    {
        SysTickHook empty = nullptr;
        if (sTickHooks[i].compare_exchange_strong(empty, hook))
        {
            return true;
        }
    }
    return false;
}

void SysRemoveTickHook(SysTickHook hook)
{
    for (int i = 0; i < SYS_MAX_TICK_HOOKS; ++i)
    {
        SysTickHook expected = hook;
        sTickHooks[i].compare_exchange_strong(expected, nullptr);
    }
    // A call of the hook already under way on the tick thread ends before this
    // returns, so the caller may free what the hook uses.
    while (sRunningTickHook.load() == hook && sTicks.TickThreadAlive.load() && !IsTickThread())
    {
        PlatformSleep(0);
    }
}

bool SysAddAlarm(SysAlarmCallback callback, int period, int firstDelay, void *argument)
{
    if (callback == nullptr)
    {
        return false;
    }
    // A nested call (from an alarm or another thread) skips as many free
    // entries as calls are in progress, so two calls never pick the same one.
    int skip = sAlarmAddDepth.fetch_add(1);
    SysAlarm *entry = nullptr;
    for (int i = 0; i < SYS_MAX_ALARMS; ++i)
    {
        if (sAlarms[i].Callback == callback)
        {
            entry = &sAlarms[i];
            break;
        }
    }
    if (entry == nullptr)
    {
        for (int i = 0; i < SYS_MAX_ALARMS; ++i)
        {
            if (sAlarms[i].Callback == nullptr)
            {
                if (skip == 0)
                {
                    entry = &sAlarms[i];
                    break;
                }
                --skip;
            }
        }
    }
    if (entry != nullptr)
    {
        entry->Argument = argument;
        entry->Period = period == -1 ? 0 : (period == 0 ? 1 : period);
        entry->Busy = 0;
        entry->DueTick = SysGetAlarmClock() + firstDelay;
        entry->Callback = callback;
    }
    sAlarmAddDepth.fetch_sub(1);
    return entry != nullptr;
}

void SysRemoveAlarm(SysAlarmCallback callback)
{
    for (int i = 0; i < SYS_MAX_ALARMS; ++i)
    {
        if (sAlarms[i].Callback == callback)
        {
            sAlarms[i].Callback = nullptr;
            sAlarms[i].Argument = nullptr;
        }
    }
}

void SysPollAlarms()
{
    if (!SysIsThread(SYS_MAIN_THREAD))
    {
        return;
    }
    int now = SysGetAlarmClock();
    sLastAlarmPoll = now;
    for (int i = 0; i < SYS_MAX_ALARMS; ++i)
    {
        SysAlarm &alarm = sAlarms[i];
        if (alarm.Callback == nullptr || now - alarm.DueTick < 0 || alarm.Busy)
        {
            continue;
        }
        SysAlarmCallback callback = alarm.Callback;
        alarm.Busy = 1;
        callback(alarm.Argument, now - alarm.DueTick);
        // The callback may have removed its alarm, or the entry may since hold
        // another alarm: only an entry still of this callback is rescheduled.
        if (alarm.Callback == callback)
        {
            alarm.Busy = 0;
            alarm.DueTick = SysGetAlarmClock() + alarm.Period;
        }
    }
}
