#include "net/lib/NetIdleThread.h"

#include "net/lib/NetLock.h"
#include "net/lib/NetRecordLinks.h"
#include "platform/Thread.h"

#include <atomic>
#include <thread>

struct IdleEntry
{
    NetIdleRoutine Function;
    void *Argument;
};

static IdleEntry gRoutines[NET_IDLE_ROUTINES];
static int gRoutineCount;
static std::atomic<int> gRunRequest{0};
static std::atomic<int> gRunning{0};
static std::thread *gThread;

static void IdleThreadMain(int priority)
{
    PlatformThread self = PlatformThreadOpenCurrent();
    PlatformThreadSetPriority(self, priority);
    PlatformThreadClose(self);
    gRunning = 1;
    while (gRunRequest != 0)
    {
        IdleServicePass();
        PlatformSleep(NET_IDLE_PERIOD_MS);
    }
    gRunning = 0;
}

int IdleThreadStart(int priority)
{
    gRoutineCount = 0;
    for (IdleEntry &e : gRoutines) e = {nullptr, nullptr};
    gRunning = -1;
    NetLockInit(NetGlobalLock());
    NetLockInit(NetServiceLock());
    if (NetRecordPlayback() || gThread != nullptr)
    {
        gRunning = 0;
        return 0;
    }
    gRunRequest = 1;
    gThread = new std::thread(IdleThreadMain, priority);
    return 1;
}

void IdleThreadStop()
{
    gRunRequest = 0;
    if (gThread != nullptr)
    {
        // The thread leaves its loop within one sleep; joining waits for that.
        gThread->join();
        delete gThread;
        gThread = nullptr;
    }
    gRunning = 0;
    // Nothing runs the table any more; the next start begins empty.
    gRoutineCount = 0;
    for (IdleEntry &e : gRoutines) e = {nullptr, nullptr};
    NetLockDelete(NetGlobalLock());
    NetLockDelete(NetServiceLock());
}

int IdleThreadState()
{
    return gRunning;
}

// The table changes under the service lock, so no pass is walking it from the
// idle thread meanwhile; a routine changing it during a pass already holds
// the lock (it is re-entrant).
int IdleRoutineAdd(NetIdleRoutine function, void *argument)
{
    NetLockAcquire(NetServiceLock());
    int position = -1;
    if (gRoutineCount < NET_IDLE_ROUTINES)
    {
        gRoutines[gRoutineCount++] = {function, argument};
        position = gRoutineCount - 1;
    }
    NetLockRelease(NetServiceLock());
    return position;
}

int IdleRoutineRemove(NetIdleRoutine function, void *argument)
{
    NetLockAcquire(NetServiceLock());
    int position = -1;
    for (int i = 0; i < gRoutineCount && position < 0; i++)
        if (gRoutines[i].Function == function && gRoutines[i].Argument == argument)
        {
            gRoutines[i] = {nullptr, nullptr};
            position = i;
        }
    NetLockRelease(NetServiceLock());
    return position;
}

int IdleRoutineCount()
{
    NetLockAcquire(NetServiceLock());
    const int count = gRoutineCount;
    NetLockRelease(NetServiceLock());
    return count;
}

void IdleServicePass()
{
    if (NetLockTry(NetServiceLock()) == 0) return;
    // The count is read again after every call: a routine may add or remove
    // routines. An emptied entry takes the last one and is looked at again.
    int i = 0;
    while (i < gRoutineCount)
    {
        IdleEntry &e = gRoutines[i];
        if (e.Function == nullptr || e.Argument == nullptr)
        {
            gRoutines[i] = gRoutines[gRoutineCount - 1];
            gRoutines[gRoutineCount - 1] = {nullptr, nullptr};
            gRoutineCount--;
            continue;
        }
        const IdleEntry call = e;
        call.Function(call.Argument);
        if (gRoutines[i].Function == nullptr || gRoutines[i].Argument == nullptr) continue;
        i++;
    }
    NetLockRelease(NetServiceLock());
}

void IdleBarrier()
{
    NetLockAcquire(NetServiceLock());
    NetLockRelease(NetServiceLock());
}
