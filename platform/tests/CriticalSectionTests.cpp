#include "platform/Thread.h"

#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>

namespace
{

// The waits are bounded only so that a broken lock fails the test instead of
// hanging it.
const int kHangBoundMs = 30000;

// Runs function(argument) on a platform thread and waits for it to return.
struct RunOnThread
{
    void (*Function)(void *);
    void *Argument;
    PlatformEvent Done;
};

void RunOnThreadMain(void *argument)
{
    RunOnThread *run = static_cast<RunOnThread *>(argument);
    run->Function(run->Argument);
    PlatformEventSet(run->Done);
}

bool RunAndWait(void (*function)(void *), void *argument)
{
    RunOnThread run = {function, argument, PlatformEventCreate(true, false)};
    PlatformThread thread = PlatformThreadCreate(RunOnThreadMain, &run, 0);
    bool finished = thread != nullptr && PlatformEventWait(run.Done, kHangBoundMs);
    PlatformThreadClose(thread);
    PlatformEventClose(run.Done);
    return finished;
}

struct TryFromElsewhere
{
    PlatformCriticalSection *Section;
    bool Entered;
};

// Another thread's TryEnter; a successful one is left again at once.
void TryEnterAndLeave(void *argument)
{
    TryFromElsewhere *attempt = static_cast<TryFromElsewhere *>(argument);
    attempt->Entered = PlatformCriticalSectionTryEnter(attempt->Section);
    if (attempt->Entered) PlatformCriticalSectionLeave(attempt->Section);
}

bool OtherThreadCanEnter(PlatformCriticalSection *section)
{
    TryFromElsewhere attempt = {section, false};
    EXPECT_TRUE(RunAndWait(TryEnterAndLeave, &attempt));
    return attempt.Entered;
}

TEST(PlatformCriticalSectionTest, StaysHeldUntilEveryEnterIsLeft)
{
    PlatformCriticalSection section;
    PlatformCriticalSectionInit(&section);
    // Entered three times by this thread (the last by TryEnter, which also
    // nests); the lock is free for another thread only after the third leave.
    // Run on its own, the process has one thread until the first attempt, so
    // this also checks the enters made before any other thread existed.
    PlatformCriticalSectionEnter(&section);
    PlatformCriticalSectionEnter(&section);
    ASSERT_TRUE(PlatformCriticalSectionTryEnter(&section));
    struct Step
    {
        int LeavesSoFar;
        bool OtherEnters;
    };
    const Step steps[] = {{0, false}, {1, false}, {2, false}, {3, true}};
    int leaves = 0;
    for (const Step &step : steps)
    {
        while (leaves < step.LeavesSoFar)
        {
            PlatformCriticalSectionLeave(&section);
            leaves++;
        }
        EXPECT_EQ(OtherThreadCanEnter(&section), step.OtherEnters) << "after " << leaves << " leaves";
    }
    // Free again: a fresh enter by this thread is a single level deep.
    PlatformCriticalSectionEnter(&section);
    EXPECT_FALSE(OtherThreadCanEnter(&section));
    PlatformCriticalSectionLeave(&section);
    EXPECT_TRUE(OtherThreadCanEnter(&section));
    PlatformCriticalSectionDelete(&section);
}

struct CountingShared
{
    PlatformCriticalSection Section;
    int Counter;  // plain on purpose: only the lock keeps the increments whole
    int Rounds;
};

// Increments the shared counter under the lock, every other round through a
// nested enter.
void CountUnderLock(void *argument)
{
    CountingShared *shared = static_cast<CountingShared *>(argument);
    for (int i = 0; i < shared->Rounds; i++)
    {
        PlatformCriticalSectionEnter(&shared->Section);
        if (i & 1) PlatformCriticalSectionEnter(&shared->Section);
        shared->Counter = shared->Counter + 1;
        if (i & 1) PlatformCriticalSectionLeave(&shared->Section);
        PlatformCriticalSectionLeave(&shared->Section);
    }
}

TEST(PlatformCriticalSectionTest, KeepsContendingThreadsApart)
{
    const int kThreads = 4;
    CountingShared shared;
    PlatformCriticalSectionInit(&shared.Section);
    shared.Counter = 0;
    shared.Rounds = 50000;
    RunOnThread runs[kThreads];
    PlatformThread threads[kThreads];
    for (int t = 0; t < kThreads; t++)
    {
        runs[t] = {CountUnderLock, &shared, PlatformEventCreate(true, false)};
        threads[t] = PlatformThreadCreate(RunOnThreadMain, &runs[t], 0);
        ASSERT_NE(threads[t], nullptr);
    }
    for (int t = 0; t < kThreads; t++)
    {
        EXPECT_TRUE(PlatformEventWait(runs[t].Done, kHangBoundMs));
        PlatformThreadClose(threads[t]);
        PlatformEventClose(runs[t].Done);
    }
    EXPECT_EQ(shared.Counter, kThreads * shared.Rounds);
    PlatformCriticalSectionDelete(&shared.Section);
}

struct Waiter
{
    PlatformCriticalSection *Section;
    const int *Guarded;
    std::atomic<long> Tid;
    std::atomic<bool> Entered;
    int Seen;
    PlatformEvent Done;
};

void EnterAsWaiter(void *argument)
{
    Waiter *waiter = static_cast<Waiter *>(argument);
    waiter->Tid.store(syscall(SYS_gettid));
    PlatformCriticalSectionEnter(waiter->Section);
    waiter->Entered.store(true);
    waiter->Seen = *waiter->Guarded;
    PlatformCriticalSectionLeave(waiter->Section);
    PlatformEventSet(waiter->Done);
}

// The scheduler state of one of this process's threads ('R' running, 'S'
// asleep, ...), or 0 when the system does not tell.
char ThreadState(long tid)
{
    char path[64];
    std::snprintf(path, sizeof(path), "/proc/self/task/%ld/stat", tid);
    FILE *file = std::fopen(path, "r");
    if (file == nullptr) return 0;
    char line[512] = {};
    size_t length = std::fread(line, 1, sizeof(line) - 1, file);
    std::fclose(file);
    // The state follows the command name, which is in parentheses.
    for (size_t i = length; i-- > 0;)
    {
        if (line[i] == ')') return i + 2 < length ? line[i + 2] : 0;
    }
    return 0;
}

// Waits until the thread has gone to sleep (in the lock, as nothing else it
// does between starting and entering blocks for long); false when it never
// did within the bound, or the system does not tell.
bool WaitUntilAsleep(const Waiter &waiter)
{
    for (int tries = 0; tries < kHangBoundMs; tries++)
    {
        long tid = waiter.Tid.load();
        char state = tid != 0 ? ThreadState(tid) : 'R';
        if (state == 'S') return true;
        if (state == 0) return false;
        PlatformSleep(1);
    }
    return false;
}

TEST(PlatformCriticalSectionTest, LeavingWakesTheThreadsAsleepInEnter)
{
    // One sleeper, and several: each woken thread must leave the lock marked
    // as having sleepers, or the ones behind it are never woken.
    const int kWaiterCounts[] = {1, 3};
    for (int count : kWaiterCounts)
    {
        PlatformCriticalSection section;
        PlatformCriticalSectionInit(&section);
        int guarded = 0;
        Waiter waiters[3];
        PlatformThread threads[3];
        PlatformCriticalSectionEnter(&section);
        for (int w = 0; w < count; w++)
        {
            waiters[w].Section = &section;
            waiters[w].Guarded = &guarded;
            waiters[w].Tid.store(0);
            waiters[w].Entered.store(false);
            waiters[w].Seen = -1;
            waiters[w].Done = PlatformEventCreate(true, false);
            threads[w] = PlatformThreadCreate(EnterAsWaiter, &waiters[w], 0);
            ASSERT_NE(threads[w], nullptr);
        }
        for (int w = 0; w < count; w++)
        {
            EXPECT_TRUE(WaitUntilAsleep(waiters[w])) << count << " waiters, waiter " << w;
            EXPECT_FALSE(waiters[w].Entered.load());
        }
        // Written under the lock, read by the waiters once they are in.
        guarded = 42;
        PlatformCriticalSectionLeave(&section);
        for (int w = 0; w < count; w++)
        {
            EXPECT_TRUE(PlatformEventWait(waiters[w].Done, kHangBoundMs)) << count << " waiters, waiter " << w;
            EXPECT_TRUE(waiters[w].Entered.load());
            EXPECT_EQ(waiters[w].Seen, 42);
            PlatformThreadClose(threads[w]);
            PlatformEventClose(waiters[w].Done);
        }
        PlatformCriticalSectionDelete(&section);
    }
}

}  // namespace
