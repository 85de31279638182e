#include "platform/Thread.h"

#include <linux/futex.h>
#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>
#if __has_include(<sys/single_threaded.h>)
#include <sys/single_threaded.h>
#endif

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <thread>

// ---------------------------------------------------------------------------
// Critical sections

// A re-entrant lock on one word: State is 0 when free, 1 when held and 2 when
// held with threads (possibly) asleep on it. Owner and Count are the holder's:
// others only compare Owner with their own id, so a thread re-enters without
// touching State. Waiters sleep on the word in the kernel (a private futex).
struct CsLock
{
    std::atomic<int> State;
    int Count;
    std::atomic<PlatformThreadId> Owner;
};

static_assert(sizeof(CsLock) <= sizeof(PlatformCriticalSection::Storage), "critical section storage too small");
static_assert(alignof(CsLock) <= 16, "critical section storage misaligned");

// The calling thread's id, given out on its first PlatformCurrentThreadId.
static thread_local PlatformThreadId tThreadId = 0;

// PlatformCurrentThreadId without the call once the id is cached: every enter
// asks for it.
static PlatformThreadId CsCallerId()
{
    const PlatformThreadId id = tThreadId;
    return id != 0 ? id : PlatformCurrentThreadId();
}

// True while the process has a single thread, as the C library keeps it: no
// other thread can hold or wait for a lock then, so plain loads and stores do.
// Only the one thread can start a second, and starting it orders what came
// before for the new thread. The C library's own mutexes and malloc do the same.
static bool CsSingleThreaded()
{
#if __has_include(<sys/single_threaded.h>)
    return __libc_single_threaded != 0;
#else
    return false;
#endif
}

static CsLock *CsOf(PlatformCriticalSection *cs)
{
    return std::launder(reinterpret_cast<CsLock *>(cs->Storage));
}

static void CsFutexWait(std::atomic<int> *word, int expected)
{
    syscall(SYS_futex, reinterpret_cast<int *>(word), FUTEX_WAIT_PRIVATE, expected, nullptr, nullptr, 0);
}

static void CsFutexWakeOne(std::atomic<int> *word)
{
    syscall(SYS_futex, reinterpret_cast<int *>(word), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

// The way in when the first try found the lock held: mark the word as having
// sleepers and sleep until a leave wakes one. A woken thread marks the word
// again when it takes the lock, since others may still be asleep behind it.
// Like the C library's mutex it does not spin: under steady contention the
// spinning costs more than it saves. Kept out of line so that the uncontended
// enter stays a few instructions.
__attribute__((noinline)) static void CsAcquireContended(CsLock *lock)
{
    while (lock->State.exchange(2, std::memory_order_acquire) != 0)
    {
        CsFutexWait(&lock->State, 2);
    }
}

void PlatformCriticalSectionInit(PlatformCriticalSection *cs)
{
    CsLock *lock = new (cs->Storage) CsLock;
    lock->State.store(0, std::memory_order_relaxed);
    lock->Count = 0;
    lock->Owner.store(0, std::memory_order_relaxed);
}

void PlatformCriticalSectionDelete(PlatformCriticalSection *cs)
{
    CsOf(cs)->~CsLock();
}

void PlatformCriticalSectionEnter(PlatformCriticalSection *cs)
{
    CsLock *lock = CsOf(cs);
    const PlatformThreadId me = CsCallerId();
    if (lock->Owner.load(std::memory_order_relaxed) == me)
    {
        lock->Count++;
        return;
    }
    int expected = 0;
    if (CsSingleThreaded() && lock->State.load(std::memory_order_relaxed) == 0)
    {
        lock->State.store(1, std::memory_order_relaxed);
    }
    else if (!lock->State.compare_exchange_strong(expected, 1, std::memory_order_acquire, std::memory_order_relaxed))
    {
        CsAcquireContended(lock);
    }
    lock->Owner.store(me, std::memory_order_relaxed);
    lock->Count = 1;
}

bool PlatformCriticalSectionTryEnter(PlatformCriticalSection *cs)
{
    CsLock *lock = CsOf(cs);
    const PlatformThreadId me = CsCallerId();
    if (lock->Owner.load(std::memory_order_relaxed) == me)
    {
        lock->Count++;
        return true;
    }
    int expected = 0;
    if (!lock->State.compare_exchange_strong(expected, 1, std::memory_order_acquire, std::memory_order_relaxed))
    {
        return false;
    }
    lock->Owner.store(me, std::memory_order_relaxed);
    lock->Count = 1;
    return true;
}

void PlatformCriticalSectionLeave(PlatformCriticalSection *cs)
{
    CsLock *lock = CsOf(cs);
    if (--lock->Count != 0)
    {
        return;
    }
    lock->Owner.store(0, std::memory_order_relaxed);
    if (CsSingleThreaded())
    {
        lock->State.store(0, std::memory_order_relaxed);
    }
    else if (lock->State.exchange(0, std::memory_order_release) == 2)
    {
        CsFutexWakeOne(&lock->State);
    }
}

// ---------------------------------------------------------------------------
// Threads

// Shared between the handle owner and the running thread; freed by whichever
// lets go last.
struct PlatformThreadRecord
{
    pthread_t Thread;
    PlatformThreadId Id;
    std::atomic<int> References;
    std::atomic<bool> Done;
    std::atomic<bool> KillRequested;
    std::atomic<int> Priority;
    void (*Function)(void *);
    void *Argument;
    bool Joinable;
};

static std::atomic<PlatformThreadId> sNextThreadId{1};
static thread_local PlatformThreadRecord *tThreadRecord = nullptr;

static void ReleaseThreadRecord(PlatformThreadRecord *record)
{
    if (record->References.fetch_sub(1) == 1)
    {
        delete record;
    }
}

PlatformThreadId PlatformCurrentThreadId()
{
    if (tThreadId == 0)
    {
        tThreadId = sNextThreadId.fetch_add(1);
    }
    return tThreadId;
}

// Runs at thread exit however the thread ends (return, PlatformThreadExitCurrent
// or cancellation): a thread-specific key's destructor always runs.
static void ThreadCleanup(void *argument)
{
    PlatformThreadRecord *record = static_cast<PlatformThreadRecord *>(argument);
    record->Done.store(true);
    ReleaseThreadRecord(record);
}

static pthread_key_t ThreadExitKey()
{
    static pthread_key_t key;
    static const bool created = pthread_key_create(&key, ThreadCleanup) == 0;
    (void)created;
    return key;
}

static void *ThreadStart(void *argument)
{
    PlatformThreadRecord *record = static_cast<PlatformThreadRecord *>(argument);
    tThreadId = record->Id;
    tThreadRecord = record;
    pthread_setspecific(ThreadExitKey(), record);
    record->Function(record->Argument);
    return nullptr;
}

PlatformThread PlatformThreadCreate(void (*function)(void *), void *argument, uint32_t stackSize)
{
    PlatformThreadRecord *record = new (std::nothrow) PlatformThreadRecord();
    if (record == nullptr)
    {
        return nullptr;
    }
    record->Id = sNextThreadId.fetch_add(1);
    record->References.store(2);
    record->Done.store(false);
    record->KillRequested.store(false);
    record->Priority.store(0);
    record->Function = function;
    record->Argument = argument;
    record->Joinable = false;
    ThreadExitKey();

    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    if (stackSize != 0)
    {
        size_t size = stackSize < PTHREAD_STACK_MIN ? PTHREAD_STACK_MIN : stackSize;
        pthread_attr_setstacksize(&attributes, size);
    }
    int error = pthread_create(&record->Thread, &attributes, ThreadStart, record);
    pthread_attr_destroy(&attributes);
    if (error != 0)
    {
        delete record;
        return nullptr;
    }
    return record;
}

PlatformThread PlatformThreadOpenCurrent()
{
    if (tThreadRecord != nullptr)
    {
        tThreadRecord->References.fetch_add(1);
        return tThreadRecord;
    }
    // A thread not started through this layer (the main thread): a record that
    // only carries its identity.
    PlatformThreadRecord *record = new (std::nothrow) PlatformThreadRecord();
    if (record == nullptr)
    {
        return nullptr;
    }
    record->Thread = pthread_self();
    record->Id = PlatformCurrentThreadId();
    record->References.store(1);
    record->Done.store(false);
    record->KillRequested.store(false);
    record->Priority.store(0);
    record->Function = nullptr;
    record->Argument = nullptr;
    record->Joinable = false;
    return record;
}

void PlatformThreadClose(PlatformThread thread)
{
    if (thread != nullptr)
    {
        ReleaseThreadRecord(thread);
    }
}

PlatformThreadId PlatformThreadGetId(PlatformThread thread)
{
    return thread != nullptr ? thread->Id : 0;
}

bool PlatformThreadIsDone(PlatformThread thread)
{
    return thread == nullptr || thread->Done.load();
}

void PlatformThreadSetPriority(PlatformThread thread, int level)
{
    if (thread == nullptr)
    {
        return;
    }
    if (level < -3 || level > 3)
    {
        level = 0;
    }
    // Raising real-time priority needs privileges the game does not have; the
    // level is kept so that it reads back, and the scheduler is left as it is.
    thread->Priority.store(level);
}

int PlatformThreadGetPriority(PlatformThread thread)
{
    return thread != nullptr ? thread->Priority.load() : 0;
}

void PlatformThreadTerminate(PlatformThread thread)
{
    if (thread == nullptr)
    {
        return;
    }
    if (thread->Id == PlatformCurrentThreadId())
    {
        PlatformThreadExitCurrent();
    }
    // The thread ends itself at its next sleep or wait (EndIfKilled): ending it
    // from outside at an arbitrary point could leave a lock it holds taken.
    if (!thread->Done.load() && thread->Function != nullptr)
    {
        thread->KillRequested.store(true);
    }
}

// Ends the calling thread when another thread has asked for its end.
static void EndIfKilled()
{
    if (tThreadRecord != nullptr && tThreadRecord->KillRequested.load())
    {
        PlatformThreadExitCurrent();
    }
}

void PlatformThreadExitCurrent()
{
    pthread_exit(nullptr);
}

int PlatformProcessorCount()
{
    unsigned count = std::thread::hardware_concurrency();
    return count == 0 ? 1 : int(count);
}

// ---------------------------------------------------------------------------
// Events

struct PlatformEventRecord
{
    std::mutex Mutex;
    std::condition_variable Condition;
    bool ManualReset;
    bool Signalled;
};

PlatformEvent PlatformEventCreate(bool manualReset, bool signalled)
{
    PlatformEventRecord *event = new (std::nothrow) PlatformEventRecord();
    if (event != nullptr)
    {
        event->ManualReset = manualReset;
        event->Signalled = signalled;
    }
    return event;
}

void PlatformEventClose(PlatformEvent event)
{
    delete event;
}

void PlatformEventSet(PlatformEvent event)
{
    // Notified under the lock: a waiter woken by this set may close the event
    // as soon as it returns, so nothing here may touch it after the unlock.
    std::lock_guard<std::mutex> lock(event->Mutex);
    event->Signalled = true;
    if (event->ManualReset)
    {
        event->Condition.notify_all();
    }
    else
    {
        event->Condition.notify_one();
    }
}

void PlatformEventReset(PlatformEvent event)
{
    std::lock_guard<std::mutex> lock(event->Mutex);
    event->Signalled = false;
}

bool PlatformEventWait(PlatformEvent event, int timeoutMs)
{
    EndIfKilled();
    std::unique_lock<std::mutex> lock(event->Mutex);
    if (timeoutMs < 0)
    {
        event->Condition.wait(lock, [event] { return event->Signalled; });
    }
    else if (!event->Condition.wait_for(lock, std::chrono::milliseconds(timeoutMs), [event] { return event->Signalled; }))
    {
        return false;
    }
    if (!event->ManualReset)
    {
        event->Signalled = false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Sleeping and the millisecond clock

// A long sleep is taken in slices, so that a thread asked to end ends soon.
void PlatformSleep(uint32_t milliseconds)
{
    EndIfKilled();
    if (milliseconds == 0)
    {
        sched_yield();
        return;
    }
    const uint32_t kSlice = 50;
    while (milliseconds > 0)
    {
        uint32_t step = milliseconds < kSlice ? milliseconds : kSlice;
        timespec request;
        request.tv_sec = 0;
        request.tv_nsec = long(step) * 1000000L;
        while (nanosleep(&request, &request) != 0)
        {
        }
        milliseconds -= step;
        EndIfKilled();
    }
}

uint32_t PlatformMilliseconds()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    uint64_t ms = uint64_t(now.tv_sec) * 1000u + uint64_t(now.tv_nsec) / 1000000u;
    return uint32_t(ms);
}

// ---------------------------------------------------------------------------
// One-shot timer events: one timer thread of our own fires them in due order.

namespace
{
struct TimerEntry
{
    uint32_t Id;
    std::chrono::steady_clock::time_point Due;
    PlatformTimerCallback Callback;
    void *Argument;
};

const int kMaxTimerEntries = 32;

struct TimerState
{
    std::mutex Mutex;
    std::condition_variable Condition;
    TimerEntry Entries[kMaxTimerEntries];
    int Count = 0;
    uint32_t NextId = 1;
    bool Started = false;
    uint32_t RunningId = 0;  // the event whose callback runs now, 0 when none
    PlatformTimerCallback RunningCallback = nullptr;
    PlatformThreadId TimerThreadId = 0;
    std::condition_variable Finished;  // signalled when a callback returns
};
}  // namespace

// Never destroyed: the timer thread may outlive static destruction at exit.
static TimerState &Timers()
{
    static TimerState *state = new TimerState();
    return *state;
}

static void TimerThread(void *)
{
    TimerState &timers = Timers();
    std::unique_lock<std::mutex> lock(timers.Mutex);
    timers.TimerThreadId = PlatformCurrentThreadId();
    for (;;)
    {
        if (timers.Count == 0)
        {
            timers.Condition.wait(lock);
            continue;
        }
        int earliest = 0;
        for (int i = 1; i < timers.Count; ++i)
        {
            if (timers.Entries[i].Due < timers.Entries[earliest].Due)
            {
                earliest = i;
            }
        }
        std::chrono::steady_clock::time_point due = timers.Entries[earliest].Due;
        if (std::chrono::steady_clock::now() < due)
        {
            timers.Condition.wait_until(lock, due);
            continue;
        }
        TimerEntry entry = timers.Entries[earliest];
        timers.Entries[earliest] = timers.Entries[timers.Count - 1];
        --timers.Count;
        timers.RunningId = entry.Id;
        timers.RunningCallback = entry.Callback;
        lock.unlock();
        entry.Callback(entry.Id, entry.Argument);
        lock.lock();
        timers.RunningId = 0;
        timers.RunningCallback = nullptr;
        timers.Finished.notify_all();
    }
}

uint32_t PlatformTimerSetOneShot(uint32_t delayMs, PlatformTimerCallback callback, void *argument)
{
    TimerState &timers = Timers();
    std::lock_guard<std::mutex> lock(timers.Mutex);
    if (!timers.Started)
    {
        PlatformThread thread = PlatformThreadCreate(TimerThread, nullptr, 0);
        if (thread == nullptr)
        {
            return 0;
        }
        PlatformThreadSetPriority(thread, 3);
        PlatformThreadClose(thread);
        timers.Started = true;
    }
    if (timers.Count == kMaxTimerEntries)
    {
        return 0;
    }
    uint32_t id = timers.NextId++;
    if (timers.NextId == 0)
    {
        timers.NextId = 1;
    }
    TimerEntry &entry = timers.Entries[timers.Count++];
    entry.Id = id;
    entry.Due = std::chrono::steady_clock::now() + std::chrono::milliseconds(delayMs);
    entry.Callback = callback;
    entry.Argument = argument;
    timers.Condition.notify_one();
    return id;
}

bool PlatformTimerKill(uint32_t id)
{
    TimerState &timers = Timers();
    std::unique_lock<std::mutex> lock(timers.Mutex);
    for (int i = 0; i < timers.Count; ++i)
    {
        if (timers.Entries[i].Id == id)
        {
            timers.Entries[i] = timers.Entries[timers.Count - 1];
            --timers.Count;
            return true;
        }
    }
    // Its callback may be running: wait until it has returned, so that the
    // caller can free what the callback uses (not from the callback itself).
    if (id != 0 && timers.TimerThreadId != PlatformCurrentThreadId())
    {
        timers.Finished.wait(lock, [&timers, id] { return timers.RunningId != id; });
    }
    return false;
}

int PlatformTimerKillCallback(PlatformTimerCallback callback)
{
    TimerState &timers = Timers();
    std::unique_lock<std::mutex> lock(timers.Mutex);
    bool timerThread = timers.TimerThreadId == PlatformCurrentThreadId();
    int cancelled = 0;
    for (;;)
    {
        for (int i = 0; i < timers.Count;)
        {
            if (timers.Entries[i].Callback == callback)
            {
                timers.Entries[i] = timers.Entries[timers.Count - 1];
                --timers.Count;
                ++cancelled;
                continue;
            }
            ++i;
        }
        if (timerThread || timers.RunningCallback != callback)
        {
            return cancelled;
        }
        // A running call may arm its next event before it returns: look again after it.
        timers.Finished.wait(lock, [&timers, callback] { return timers.RunningCallback != callback; });
    }
}
