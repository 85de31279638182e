// Threads, locks, events, sleeping, the millisecond clock and the one-shot
// millisecond timer of the platform layer. The core library builds its Sys*
// records on these.
#pragma once

#include <cstdint>

// A re-entrant lock: the thread holding it may enter it again; it is released
// when every enter has been matched by a leave. Storage is raw so that records
// embedding it stay plain; PlatformCriticalSectionInit constructs it.
struct PlatformCriticalSection
{
    alignas(16) unsigned char Storage[64];
};

void PlatformCriticalSectionInit(PlatformCriticalSection *cs);
void PlatformCriticalSectionDelete(PlatformCriticalSection *cs);
void PlatformCriticalSectionEnter(PlatformCriticalSection *cs);
bool PlatformCriticalSectionTryEnter(PlatformCriticalSection *cs);
void PlatformCriticalSectionLeave(PlatformCriticalSection *cs);

// Threads. A thread handle stays valid until PlatformThreadClose, whether or
// not the thread has ended.
struct PlatformThreadRecord;
typedef PlatformThreadRecord *PlatformThread;
typedef uint64_t PlatformThreadId;

// Starts function(argument) on a new thread; null when the system refuses.
PlatformThread PlatformThreadCreate(void (*function)(void *), void *argument, uint32_t stackSize);
// A handle of the calling thread (a new reference; close it like any other).
PlatformThread PlatformThreadOpenCurrent();
void PlatformThreadClose(PlatformThread thread);
PlatformThreadId PlatformThreadGetId(PlatformThread thread);
PlatformThreadId PlatformCurrentThreadId();
bool PlatformThreadIsDone(PlatformThread thread);
// Scheduling level -3 (idle) to 3 (time-critical). Levels are kept per thread;
// the system's scheduler is asked for them only where it allows it.
void PlatformThreadSetPriority(PlatformThread thread, int level);
int PlatformThreadGetPriority(PlatformThread thread);
// Ends another thread at its next sleep (long sleeps are cut short) or the
// start of its next event wait; ends the calling thread at once.
void PlatformThreadTerminate(PlatformThread thread);
void PlatformThreadExitCurrent();
int PlatformProcessorCount();

// Events, auto-reset (one waiter consumes a signal) or manual-reset.
struct PlatformEventRecord;
typedef PlatformEventRecord *PlatformEvent;

PlatformEvent PlatformEventCreate(bool manualReset, bool signalled);
void PlatformEventClose(PlatformEvent event);
void PlatformEventSet(PlatformEvent event);
void PlatformEventReset(PlatformEvent event);
// Waits up to timeoutMs milliseconds (negative: without limit); true when signalled.
bool PlatformEventWait(PlatformEvent event, int timeoutMs);

// Sleeps; 0 gives the processor to other threads.
void PlatformSleep(uint32_t milliseconds);

// System milliseconds of the real clock (wraps at 2^32), for the tick timer.
uint32_t PlatformMilliseconds();

// One-shot timer events, fired on the platform's timer thread after delayMs
// milliseconds. Returns an id (never 0), or 0 when the timer is unavailable.
typedef void (*PlatformTimerCallback)(uint32_t id, void *argument);
uint32_t PlatformTimerSetOneShot(uint32_t delayMs, PlatformTimerCallback callback, void *argument);
// Cancels an event that has not fired yet; true when it was still pending.
// When its callback is running on the timer thread, waits until it returns.
bool PlatformTimerKill(uint32_t id);
// Cancels every pending event of the callback and waits until no call of it
// runs, including events that a running call arms meanwhile: once it returns,
// the callback neither runs nor is due, unless something arms it again. (From
// the timer thread itself it only cancels.) Returns the events cancelled.
int PlatformTimerKillCallback(PlatformTimerCallback callback);
