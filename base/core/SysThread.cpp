/*
 * Wraps the platform's threads and events in small records that hold a handle. The priority,
 * identity and wait functions also accept two marker values, for the main and the calling thread,
 * which must be sorted out before the pointer is read. SysInitMainThread has to run on the main
 * thread before the main marker can match it. Timeouts and sleeps given in ticks depend on the
 * tick clock.
 */
#include "base/core/SysThread.h"

#include "base/core/SysTicks.h"

#include <atomic>

struct SysMainThreadRecord
{
    bool Recorded;
    PlatformThreadId Id;
    PlatformThread Handle;
};

static SysMainThreadRecord sMainThread;

// Start record on the creator's stack: the creator waits for Started before
// it returns, so the record outlives the copy the new thread makes.
struct SysThreadStart
{
    std::atomic<int> Started;
    SysThreadFunction Function;
    void *Argument;
};

static void SysThreadEntry(void *argument)
{
    SysThreadStart *start = static_cast<SysThreadStart *>(argument);
    SysThreadFunction function = start->Function;
    void *userArgument = start->Argument;
    // Both fields are copied before this store, because the creator may return right after it and
    // its stack record is gone.
    start->Started.store(1);
    function(userArgument);
}

void SysInitMainThread()
{
    // A second call keeps the first record, so the handle opened then is not lost.
    if (sMainThread.Recorded)
    {
        return;
    }
    sMainThread.Id = PlatformCurrentThreadId();
    sMainThread.Handle = PlatformThreadOpenCurrent();
    sMainThread.Recorded = true;
}

void SysReleaseMainThread()
{
    if (sMainThread.Handle != nullptr)
    {
        PlatformThreadClose(sMainThread.Handle);
    }
    sMainThread.Handle = nullptr;
    sMainThread.Id = 0;
    sMainThread.Recorded = false;
}

bool SysCreateThread(SysThread *thread, SysThreadFunction function, void *argument, int, uint32_t stackSize,
                     int priority)
{
    SysThreadStart start;
    start.Started.store(0);
    start.Function = function;
    start.Argument = argument;
    PlatformThread handle = PlatformThreadCreate(SysThreadEntry, &start, stackSize);
    if (handle == nullptr)
    {
        return false;
    }
    PlatformThreadSetPriority(handle, priority);
    while (start.Started.load() == 0)
    {
        PlatformSleep(1);
    }
    if (thread != nullptr)
    {
        thread->Handle = handle;
        thread->Id = PlatformThreadGetId(handle);
    }
    else
    {
        PlatformThreadClose(handle);
    }
    return true;
}

// Maps the null and -1 thread arguments onto a platform handle.
static PlatformThread ResolveThread(SysThread *thread, bool *closeAfter)
{
    *closeAfter = false;
    if (thread == SYS_MAIN_THREAD)
    {
        return sMainThread.Handle;
    }
    if (thread == SYS_CURRENT_THREAD)
    {
        *closeAfter = true;
        // This handle is opened for one call, so the caller has to close it; the other two belong
        // to their records.
        return PlatformThreadOpenCurrent();
    }
    return thread->Handle;
}

void SysSetThreadPriority(SysThread *thread, int level)
{
    if (level < -3 || level > 3)
    {
        // Out-of-range levels fall back to 0 rather than to the nearest limit: 5 becomes 0, not 3.
        level = 0;
    }
    bool closeAfter;
    PlatformThread handle = ResolveThread(thread, &closeAfter);
    PlatformThreadSetPriority(handle, level);
    if (closeAfter)
    {
        PlatformThreadClose(handle);
    }
}

int SysGetThreadPriority(SysThread *thread)
{
    bool closeAfter;
    PlatformThread handle = ResolveThread(thread, &closeAfter);
    int level = PlatformThreadGetPriority(handle);
    if (closeAfter)
    {
        PlatformThreadClose(handle);
    }
    return level;
}

bool SysIsThread(SysThread *thread)
{
    if (thread == SYS_MAIN_THREAD)
    {
        // Until the main thread is recorded, no thread passes as the main one, and SysPollAlarms
        // then does nothing.
        return sMainThread.Recorded && sMainThread.Id == PlatformCurrentThreadId();
    }
    if (thread == SYS_CURRENT_THREAD)
    {
        return true;
    }
    return thread->Id == PlatformCurrentThreadId();
}

bool SysThreadIsDone(SysThread *thread)
{
    if (thread == SYS_MAIN_THREAD || thread == SYS_CURRENT_THREAD)
    {
        // The markers never count as done, so SysWaitThread on them can end only by its timeout.
        return false;
    }
    return PlatformThreadIsDone(thread->Handle);
}

bool SysWaitThread(SysThread *thread, int timeoutTicks)
{
    int start = SysGetTicks();
    while (!SysThreadIsDone(thread))
    {
        // The timeout advances only while the tick clock runs; 50 ticks at 100 Hz are about half a
        // second.
        if (timeoutTicks != 0 && SysGetTicks() - start >= timeoutTicks)
        {
            return false;
        }
        PlatformSleep(1);
    }
    return true;
}

void SysKillThread(SysThread *thread)
{
    // The marker tests come first, since neither marker may be dereferenced for its Id.
    if (thread == SYS_CURRENT_THREAD || (thread != SYS_MAIN_THREAD && thread->Id == PlatformCurrentThreadId()))
    {
        if (thread != SYS_CURRENT_THREAD)
        {
            PlatformThreadClose(thread->Handle);
            thread->Handle = nullptr;
        }
        PlatformThreadExitCurrent();
        return;
    }
    if (thread == SYS_MAIN_THREAD)
    {
        return;
    }
    PlatformThreadTerminate(thread->Handle);
    PlatformThreadClose(thread->Handle);
    thread->Handle = nullptr;
}

void SysCloseThread(SysThread *thread)
{
    if (thread != nullptr && thread != SYS_CURRENT_THREAD && thread->Handle != nullptr)
    {
        PlatformThreadClose(thread->Handle);
        // Clearing the handle makes a second close do nothing.
        thread->Handle = nullptr;
    }
}

void SysSleep(uint32_t milliseconds)
{
    PlatformSleep(milliseconds);
}

// Milliseconds of n ticks at the running rate (100 Hz while the clock is stopped).
static uint32_t TicksToMilliseconds(int ticks)
{
    int rate = SysGetTickRate();
    if (rate <= 0)
    {
        rate = 100;
    }
    if (ticks <= 0)
    {
        return 0;
    }
    // Multiplied in 64 bits, as 3,000,000 ticks times 1000 exceeds an int; the division rounds
    // down, so 5 ticks at 60 Hz give 83 ms.
    return uint32_t(int64_t(ticks) * 1000 / rate);
}

void SysSleepTicks(int ticks)
{
    PlatformSleep(TicksToMilliseconds(ticks));
}

bool SysCreateEvent(SysEvent *event)
{
    event->Word = 0;
    event->Handle = PlatformEventCreate(false, false);
    return event->Handle != nullptr;
}

void SysSetEvent(SysEvent *event)
{
    PlatformEventSet(event->Handle);
}

bool SysPollEvent(SysEvent *event)
{
    // As the event resets itself, a successful poll uses up the signal.
    return PlatformEventWait(event->Handle, 0);
}

void SysWaitEvent(SysEvent *event)
{
    PlatformEventWait(event->Handle, -1);
}

bool SysWaitEventTicks(SysEvent *event, int ticks)
{
    // Zero or negative ticks become a timeout of 0, so this acts as a poll, not as the endless
    // wait that SysWaitEvent asks for with -1.
    return PlatformEventWait(event->Handle, int(TicksToMilliseconds(ticks)));
}

void SysCloseEvent(SysEvent *event)
{
    if (event->Handle != nullptr)
    {
        PlatformEventClose(event->Handle);
    }
    event->Handle = nullptr;
}
