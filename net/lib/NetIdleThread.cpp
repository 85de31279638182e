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

int IdleRoutineAdd(NetIdleRoutine function, void *argument)
{
    if (gRoutineCount >= NET_IDLE_ROUTINES) return -1;
    gRoutines[gRoutineCount++] = {function, argument};
    return gRoutineCount - 1;
}

int IdleRoutineRemove(NetIdleRoutine function, void *argument)
{
    for (int i = 0; i < gRoutineCount; i++)
        if (gRoutines[i].Function == function && gRoutines[i].Argument == argument)
        {
            gRoutines[i] = {nullptr, nullptr};
            return i;
        }
    return -1;
}

int IdleRoutineCount()
{
    return gRoutineCount;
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
