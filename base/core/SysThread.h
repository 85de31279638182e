// The core library's threads, events and the main-thread record.
#pragma once

#include "platform/Thread.h"

#include <cstdint>

struct SysThread
{
    int Word;
    PlatformThread Handle;
    PlatformThreadId Id;
};

// An auto-reset event, created non-signalled.
struct SysEvent
{
    int Word;
    PlatformEvent Handle;
};

// Thread arguments that name "the main thread" and "the calling thread".
#define SYS_MAIN_THREAD ((SysThread *)0)
#define SYS_CURRENT_THREAD ((SysThread *)(intptr_t)-1)

typedef void (*SysThreadFunction)(void *argument);

void SysInitMainThread();
void SysReleaseMainThread();

// Starts function(argument) on a new thread at the given priority level and
// returns once the thread is running. Without a record the handle is dropped.
bool SysCreateThread(SysThread *thread, SysThreadFunction function, void *argument, int unused, uint32_t stackSize,
                     int priority);
void SysSetThreadPriority(SysThread *thread, int level);
int SysGetThreadPriority(SysThread *thread);
bool SysIsThread(SysThread *thread);
bool SysThreadIsDone(SysThread *thread);
// Spins until the thread is done or, with a non-zero timeout, until that many ticks passed.
bool SysWaitThread(SysThread *thread, int timeoutTicks);
void SysKillThread(SysThread *thread);
// Closes the record's handle without touching the thread.
void SysCloseThread(SysThread *thread);

void SysSleep(uint32_t milliseconds);
void SysSleepTicks(int ticks);

bool SysCreateEvent(SysEvent *event);
void SysSetEvent(SysEvent *event);
bool SysPollEvent(SysEvent *event);
void SysWaitEvent(SysEvent *event);
bool SysWaitEventTicks(SysEvent *event, int ticks);
void SysCloseEvent(SysEvent *event);
