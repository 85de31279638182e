/*
 * The lock tests use short-lived threads to show who may enter a NetLock, since only another
 * thread can see it as taken. The idle tests run the routine table in two ways: by calling
 * IdleServicePass directly with no thread running, and through the idle thread. The table is
 * shared by both, so each idle test deals with the thread's state itself.
 */
#include "net/lib/NetIdleThread.h"
#include "net/lib/NetLock.h"

#include "platform/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

TEST(NetLock, TheOwnerReentersAndOtherThreadsTryFailAtOnce)
{
    NetLock lock;
    NetLockInit(&lock);
    EXPECT_EQ(NetLockTry(&lock), 1);
    NetLockAcquire(&lock);  // a second level
    int otherTry = -1;
    // A try from this thread would succeed because it is the owner. Joining at once makes otherTry
    // ready to read without a race.
    std::thread([&] { otherTry = NetLockTry(&lock); }).join();
    EXPECT_EQ(otherTry, 0);

    NetLockRelease(&lock);  // one level still held
    std::thread([&] { otherTry = NetLockTry(&lock); }).join();
    EXPECT_EQ(otherTry, 0);

    NetLockRelease(&lock);
    // This try succeeds, so the thread must release the lock before it ends; otherwise the lock
    // would still be held when it is deleted.
    std::thread([&] {
        otherTry = NetLockTry(&lock);
        if (otherTry == 1) NetLockRelease(&lock);
    }).join();
    EXPECT_EQ(otherTry, 1);

    // A waiting acquire gets the lock once the holder lets go.
    NetLockAcquire(nullptr);
    std::atomic<int> got{0};
    std::thread waiter([&] {
        NetLockAcquire(nullptr);
        got = 1;
        NetLockRelease(nullptr);
    });
    // Gives the waiter time to reach the lock. If it starts late the check still passes, so a slow
    // machine cannot fail the test here.
    PlatformSleep(20);
    EXPECT_EQ(got.load(), 0);
    NetLockRelease(nullptr);
    waiter.join();
    EXPECT_EQ(got.load(), 1);
    NetLockDelete(&lock);
}

struct IdleProbe
{
    int Calls;
    bool RemoveSelf;
};

// Removes its own entry while the pass is calling it. Entries are identified by routine and
// argument together, so the other probes stay.
static void ProbeRoutine(void *argument)
{
    IdleProbe *probe = (IdleProbe *)argument;
    probe->Calls++;
    if (probe->RemoveSelf) IdleRoutineRemove(ProbeRoutine, argument);
}

TEST(NetIdleThread, ARoutineRemovingItselfIsCompactedAndItsReplacementRunsInThePass)
{
    // A running thread could make its own pass and spoil the exact call counts.
    IdleThreadStop();
    IdleProbe first = {0, true};
    IdleProbe second = {0, false};
    IdleProbe third = {0, false};
    // The table is managed by the pass alone here: no thread is running.
    ASSERT_EQ(IdleRoutineAdd(ProbeRoutine, &first), 0);
    IdleRoutineAdd(ProbeRoutine, &second);
    IdleRoutineAdd(ProbeRoutine, &third);
    // The first probe removes itself, the last entry (third) moves into its place and runs there,
    // and then second runs. Each is called once.
    IdleServicePass();
    EXPECT_EQ(first.Calls, 1);
    EXPECT_EQ(second.Calls, 1);
    EXPECT_EQ(third.Calls, 1);  // moved into the first entry's place and run in the same pass
    EXPECT_EQ(IdleRoutineCount(), 2);
    EXPECT_EQ(IdleRoutineRemove(ProbeRoutine, &second), 1);
    EXPECT_EQ(IdleRoutineRemove(ProbeRoutine, &first), -1);
    IdleServicePass();
    EXPECT_EQ(IdleRoutineCount(), 1);
    EXPECT_EQ(third.Calls, 2);
    // The probes are on the stack, so the table must not keep them; the pass after the removal
    // clears the entry.
    IdleRoutineRemove(ProbeRoutine, &third);
    IdleServicePass();
}

static std::atomic<int> gThreadCalls{0};
static void CountRoutine(void *)
{
    gThreadCalls++;
}

TEST(NetIdleThread, TheThreadRunsRoutinesUntilStoppedAndThePassSkipsWhileTheServiceLockIsHeld)
{
    static int token;
    gThreadCalls = 0;
    ASSERT_EQ(IdleThreadStart(2), 1);
    IdleRoutineAdd(CountRoutine, &token);
    // Waits at most 200 times 10 ms, two seconds, and leaves as soon as both conditions hold.
    for (int i = 0; i < 200 && (gThreadCalls.load() < 2 || IdleThreadState() != 1); i++) PlatformSleep(10);
    EXPECT_GE(gThreadCalls.load(), 2);
    EXPECT_EQ(IdleThreadState(), 1);

    NetLockAcquire(NetServiceLock());
    // Read after the lock is taken, so the count can be compared across the sleep.
    const int held = gThreadCalls.load();
    PlatformSleep(150);
    EXPECT_EQ(gThreadCalls.load(), held);  // passes skipped while the barrier's lock is held
    NetLockRelease(NetServiceLock());
    IdleBarrier();

    IdleThreadStop();
    EXPECT_EQ(IdleThreadState(), 0);
    const int stopped = gThreadCalls.load();
    PlatformSleep(120);
    EXPECT_EQ(gThreadCalls.load(), stopped);
}
