// The platform's re-entrant critical section, the lock under every memory-pool
// call: an uncontended enter and leave, a nested enter, enter, leave, leave,
// and four threads taking turns on one lock. Beside each, the same with the
// std::recursive_mutex the section used to be, held in the same raw storage
// behind out-of-line calls, as the baseline. Both locks skip their atomic
// instructions while the process has one thread, so the uncontended figures
// come twice: alone (other_thread:0, run first) and with a second thread
// alive (other_thread:1; from then on the process stays multi-threaded).
#include "platform/Thread.h"

#include <benchmark/benchmark.h>

#include <mutex>
#include <new>

namespace
{

struct MutexSection
{
    alignas(16) unsigned char Storage[64];
};

static_assert(sizeof(std::recursive_mutex) <= sizeof(MutexSection::Storage), "mutex storage too small");

std::recursive_mutex *MutexOf(MutexSection *cs)
{
    return std::launder(reinterpret_cast<std::recursive_mutex *>(cs->Storage));
}

__attribute__((noinline)) void MutexSectionInit(MutexSection *cs) { new (cs->Storage) std::recursive_mutex(); }
__attribute__((noinline)) void MutexSectionDelete(MutexSection *cs) { MutexOf(cs)->~recursive_mutex(); }
__attribute__((noinline)) void MutexSectionEnter(MutexSection *cs) { MutexOf(cs)->lock(); }
__attribute__((noinline)) void MutexSectionLeave(MutexSection *cs) { MutexOf(cs)->unlock(); }

// The two locks behind one shape of calls, so each benchmark body is written once.
struct PlatformLock
{
    PlatformCriticalSection Section;
    void Init() { PlatformCriticalSectionInit(&Section); }
    void Delete() { PlatformCriticalSectionDelete(&Section); }
    void Enter() { PlatformCriticalSectionEnter(&Section); }
    void Leave() { PlatformCriticalSectionLeave(&Section); }
};

struct MutexLock
{
    MutexSection Section;
    void Init() { MutexSectionInit(&Section); }
    void Delete() { MutexSectionDelete(&Section); }
    void Enter() { MutexSectionEnter(&Section); }
    void Leave() { MutexSectionLeave(&Section); }
};

// Keeps a second thread parked on an event while it lives, when asked to.
struct OtherThread
{
    PlatformEvent Release = nullptr;
    PlatformThread Thread = nullptr;

    static void Park(void *argument) { PlatformEventWait(static_cast<PlatformEvent>(argument), -1); }

    explicit OtherThread(bool wanted)
    {
        if (!wanted) return;
        Release = PlatformEventCreate(true, false);
        Thread = PlatformThreadCreate(Park, Release, 0);
    }

    ~OtherThread()
    {
        if (Release == nullptr) return;
        PlatformEventSet(Release);
        while (!PlatformThreadIsDone(Thread)) PlatformSleep(0);
        PlatformThreadClose(Thread);
        PlatformEventClose(Release);
    }
};

template <typename Lock>
void BM_EnterLeave(benchmark::State &state)
{
    OtherThread other(state.range(0) != 0);
    Lock lock;
    lock.Init();
    for (auto _ : state)
    {
        lock.Enter();
        lock.Leave();
    }
    lock.Delete();
}

template <typename Lock>
void BM_NestedEnterLeave(benchmark::State &state)
{
    OtherThread other(state.range(0) != 0);
    Lock lock;
    lock.Init();
    for (auto _ : state)
    {
        lock.Enter();
        lock.Enter();
        lock.Leave();
        lock.Leave();
    }
    lock.Delete();
}

// One lock shared by the benchmark's threads, each incrementing a counter
// under it; thread 0 sets it up and tears it down.
template <typename Lock>
void BM_Contended(benchmark::State &state)
{
    static Lock lock;
    static long counter;
    if (state.thread_index() == 0)
    {
        lock.Init();
        counter = 0;
    }
    for (auto _ : state)
    {
        lock.Enter();
        counter++;
        lock.Leave();
    }
    if (state.thread_index() == 0)
    {
        lock.Delete();
    }
}

BENCHMARK_TEMPLATE(BM_EnterLeave, PlatformLock)->ArgName("other_thread")->Arg(0);
BENCHMARK_TEMPLATE(BM_EnterLeave, MutexLock)->ArgName("other_thread")->Arg(0);
BENCHMARK_TEMPLATE(BM_NestedEnterLeave, PlatformLock)->ArgName("other_thread")->Arg(0);
BENCHMARK_TEMPLATE(BM_NestedEnterLeave, MutexLock)->ArgName("other_thread")->Arg(0);
BENCHMARK_TEMPLATE(BM_EnterLeave, PlatformLock)->ArgName("other_thread")->Arg(1);
BENCHMARK_TEMPLATE(BM_EnterLeave, MutexLock)->ArgName("other_thread")->Arg(1);
BENCHMARK_TEMPLATE(BM_NestedEnterLeave, PlatformLock)->ArgName("other_thread")->Arg(1);
BENCHMARK_TEMPLATE(BM_NestedEnterLeave, MutexLock)->ArgName("other_thread")->Arg(1);
BENCHMARK_TEMPLATE(BM_Contended, PlatformLock)->Threads(4)->UseRealTime();
BENCHMARK_TEMPLATE(BM_Contended, MutexLock)->Threads(4)->UseRealTime();

}  // namespace
