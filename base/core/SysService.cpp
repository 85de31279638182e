/*
 * Keeps two function lists: one run backwards at shutdown, the other called by a background thread
 * whenever its event is set. The thread and its event last from the first service registration to
 * the last removal. Adding and removing take sServiceStartLock before sServiceLock, while
 * signalling and the thread itself take just sServiceLock. The exit list takes no lock.
 */
#include "base/core/SysService.h"

#include "base/core/SysCriticalSection.h"
#include "base/core/SysThread.h"

#include <atomic>
#include <cstdlib>

static const int kMaxExitFunctions = 64;
static const int kMaxServiceFunctions = 8;

static SysExitFunction sExitList[kMaxExitFunctions];
static int sExitCount;
static bool sExitHooked;

static SysCriticalSection sServiceLock;
static SysCriticalSection sServiceStartLock;  // held across starting and stopping the thread
static std::atomic<bool> sServiceLockReady{false};
static SysServiceFunction sServiceFunctions[kMaxServiceFunctions];
static int sServiceCount;
static SysThread sServiceThread;
static SysEvent sServiceEvent;
static std::atomic<bool> sServiceRunning{false};
static std::atomic<bool> sServiceQuit{false};

static void RunExitListAtProcessExit()
{
    SysRunExitList();
}

bool SysAtExit(SysExitFunction function)
{
    for (int i = 0; i < sExitCount; ++i)
    {
        if (sExitList[i] == function)
        {
            return true;
        }
    }
    if (sExitCount == kMaxExitFunctions)
    {
        return false;
    }
    if (!sExitHooked)
    {
        sExitHooked = true;
        // One process-exit hook serves the whole list; if the list was already run by hand, the
        // hook finds it empty.
        std::atexit(RunExitListAtProcessExit);
    }
    sExitList[sExitCount++] = function;
    return true;
}

void SysRunExitList()
{
    while (sExitCount > 0)
    {
        // The entry is taken off before the call, so a function that registers another or runs the
        // list again neither repeats itself nor loses the new one.
        SysExitFunction function = sExitList[--sExitCount];
        function();
    }
}

void SysFatalExit(int code)
{
    // _Exit skips atexit handlers, so the list has to run here.
    SysRunExitList();
    std::_Exit(code);
}

static void EnsureServiceLock()
{
    static bool initialised = [] {
        sServiceLock.Init();
        sServiceStartLock.Init();
        sServiceLockReady.store(true);
        return true;
    }();
    (void)initialised;
}

static void ServiceThread(void *)
{
    while (!sServiceQuit.load())
    {
        SysWaitEvent(&sServiceEvent);
        if (sServiceQuit.load())
        {
            break;
        }
        // Functions run from a copy with sServiceLock free, so they may signal the service
        // themselves and slow ones do not hold up SysSignalService.
        SysServiceFunction functions[kMaxServiceFunctions];
        int count;
        sServiceLock.Enter();
        count = sServiceCount;
        for (int i = 0; i < count; ++i)
        {
            functions[i] = sServiceFunctions[i];
        }
        sServiceLock.Leave();
        for (int i = 0; i < count; ++i)
        {
            functions[i]();
        }
    }
}

bool SysAddServiceFunction(SysServiceFunction function)
{
    EnsureServiceLock();
    SysCriticalSectionLock startLock(&sServiceStartLock);
    SysCriticalSectionLock lock(&sServiceLock);
    for (int i = 0; i < sServiceCount; ++i)
    {
        if (sServiceFunctions[i] == function)
        {
            return true;
        }
    }
    if (sServiceCount == kMaxServiceFunctions)
    {
        return false;
    }
    if (!sServiceRunning.load())
    {
        if (!SysCreateEvent(&sServiceEvent))
        {
            return false;
        }
        // Cleared before the thread starts; a flag left set by an earlier stop would end the new
        // thread at once.
        sServiceQuit.store(false);
        if (!SysCreateThread(&sServiceThread, ServiceThread, nullptr, 0, 0, 1))
        {
            SysCloseEvent(&sServiceEvent);
            return false;
        }
        sServiceRunning.store(true);
    }
    sServiceFunctions[sServiceCount++] = function;
    return true;
}

void SysRemoveServiceFunction(SysServiceFunction function)
{
    EnsureServiceLock();
    SysCriticalSectionLock startLock(&sServiceStartLock);
    bool stop = false;
    {
        SysCriticalSectionLock lock(&sServiceLock);
        for (int i = 0; i < sServiceCount; ++i)
        {
            if (sServiceFunctions[i] == function)
            {
                for (int j = i + 1; j < sServiceCount; ++j)
                {
                    sServiceFunctions[j - 1] = sServiceFunctions[j];
                }
                --sServiceCount;
                break;
            }
        }
        stop = sServiceCount == 0 && sServiceRunning.load();
        if (stop)
        {
            // From here on the tick timer no longer signals the event, so it
            // can be closed once the thread has gone.
            sServiceRunning.store(false);
            sServiceQuit.store(true);
            SysSetEvent(&sServiceEvent);
        }
    }
    if (stop)
    {
        // sServiceLock is already released here, since the thread may need it to finish its pass.
        // sServiceStartLock is still held, so no add can start a new thread on the event about to
        // be closed.
        while (!SysThreadIsDone(&sServiceThread))
        {
            SysSetEvent(&sServiceEvent);
            SysSleep(1);
        }
        SysCloseThread(&sServiceThread);
        SysCloseEvent(&sServiceEvent);
    }
}

void SysSignalService()
{
    if (!sServiceRunning.load())
    {
        return;
    }
    EnsureServiceLock();
    SysCriticalSectionLock lock(&sServiceLock);
    // Tested again under the lock: a removal clears the flag under the same lock before it closes
    // the event, so the event is still open here.
    if (sServiceRunning.load())
    {
        SysSetEvent(&sServiceEvent);
    }
}
