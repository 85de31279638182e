#include "base/core/SysCriticalSection.h"
#include "base/core/SysService.h"
#include "base/core/SysThread.h"
#include "base/core/SysTicks.h"

#include <gtest/gtest.h>

#include <atomic>

namespace
{

struct TicksTest : ::testing::Test
{
    void SetUp() override { SysInitMainThread(); }
    void TearDown() override { SysStopTicks(); }
};

// The tick thread's hook counts down and signals when the count runs out, so a
// test waits for ticks that happened, not for time that passed. The bound of
// the wait only keeps a broken clock from hanging the test.
std::atomic<int> sTicksLeft{0};
PlatformEvent sTicksDone;

void CountDownTick()
{
    if (sTicksLeft.fetch_sub(1) == 1)
    {
        PlatformEventSet(sTicksDone);
    }
}

bool WaitForTicks(int ticks)
{
    sTicksDone = PlatformEventCreate(true, false);
    sTicksLeft.store(ticks);
    EXPECT_TRUE(SysAddTickHook(CountDownTick));
    bool counted = PlatformEventWait(sTicksDone, 30000);
    SysRemoveTickHook(CountDownTick);
    PlatformEventClose(sTicksDone);
    return counted;
}

TEST_F(TicksTest, RatesOutOfRangeStartAtOneHundredHertz)
{
    for (int rate : {0, 20000})
    {
        ASSERT_EQ(SysInitTicks(rate), 100) << rate;
        EXPECT_EQ(SysGetTickRate(), 100);
        int before = SysGetTicks();
        // The hook may be installed between a tick's count and its hook
        // calls, so its first call can belong to a tick counted before.
        EXPECT_TRUE(WaitForTicks(4)) << rate;
        EXPECT_GE(SysGetTicks() - before, 3) << rate;
        SysStopTicks();
        EXPECT_EQ(SysGetTickRate(), 0);
    }
}

TEST_F(TicksTest, RepeatedStartAndStopLeaveNoTimerBehind)
{
    // Each stop must wait out a timer event that is firing at that moment, so
    // that the tick event it signals is never used after it was closed.
    for (int round = 0; round < 10; ++round)
    {
        ASSERT_EQ(SysInitTicks(1000), 1000) << round;
        SysStopTicks();
        EXPECT_EQ(SysGetTickRate(), 0);
    }
    // The last stop joined the tick thread: a new clock counts from its own start.
    ASSERT_EQ(SysInitTicks(100), 100);
    EXPECT_TRUE(WaitForTicks(2));
}

TEST_F(TicksTest, TickShorterThanTimerResolutionFails)
{
    EXPECT_EQ(SysInitTicks(2000), 0);
    EXPECT_EQ(SysGetTickRate(), 0);
}

TEST_F(TicksTest, StoppedClockDoesNotCount)
{
    ASSERT_EQ(SysInitTicks(100), 100);
    EXPECT_TRUE(WaitForTicks(1));
    SysStopTicks();
    // The stop joined the tick thread, so the count holds.
    int before = SysGetTicks();
    EXPECT_EQ(SysGetTickRate(), 0);
    EXPECT_EQ(SysGetTicks(), before);
}

TEST(SysTickScheduleTest, StalledTimerRestartsScheduleInsteadOfCatchingUp)
{
    bool reset;
    uint32_t due = 1000;
    // On time and slightly late: the next event follows at once, no reset.
    EXPECT_EQ(SysTickTimerDelay(&due, 990, &reset), 9);
    EXPECT_FALSE(reset);
    EXPECT_EQ(SysTickTimerDelay(&due, 1500, &reset), 1);
    EXPECT_FALSE(reset);
    EXPECT_EQ(due, 1000u);
    // Three seconds behind: the schedule restarts from now, so the missed 300
    // ticks are not delivered in a burst.
    EXPECT_EQ(SysTickTimerDelay(&due, 4000, &reset), 1);
    EXPECT_TRUE(reset);
    EXPECT_EQ(due, 4001u);
    // The millisecond clock wraps without a false reset.
    due = 5;
    EXPECT_EQ(SysTickTimerDelay(&due, 0xFFFFFFFBu, &reset), 9);
    EXPECT_FALSE(reset);
}

struct AlarmLog
{
    int Calls = 0;
    int LastLate = -1;
};

void CountAlarm(void *argument, int late)
{
    AlarmLog *log = static_cast<AlarmLog *>(argument);
    ++log->Calls;
    log->LastLate = late;
}

void OtherAlarm(void *argument, int late)
{
    CountAlarm(argument, late);
}

TEST_F(TicksTest, AlarmsRunOnPollWithLateness)
{
    AlarmLog every, once, late;
    ASSERT_TRUE(SysAddAlarm(CountAlarm, -1, 0, &every));
    // Period -1 runs on every poll, even without the clock moving.
    SysPollAlarms();
    SysPollAlarms();
    EXPECT_EQ(every.Calls, 2);
    SysRemoveAlarm(CountAlarm);

    ASSERT_TRUE(SysAddAlarm(CountAlarm, 0, 0, &once));
    SysPollAlarms();
    SysPollAlarms();
    EXPECT_EQ(once.Calls, 1);  // period 0 is one tick: not again within the same tick
    SysAdvanceAlarmClock(1);
    SysPollAlarms();
    EXPECT_EQ(once.Calls, 2);
    SysRemoveAlarm(CountAlarm);

    ASSERT_TRUE(SysAddAlarm(OtherAlarm, 10, 0, &late));
    SysAdvanceAlarmClock(7);
    SysPollAlarms();
    EXPECT_EQ(late.Calls, 1);
    EXPECT_EQ(late.LastLate, 7);
    SysAdvanceAlarmClock(9);
    SysPollAlarms();
    EXPECT_EQ(late.Calls, 1);  // next due one period after it ran
    SysAdvanceAlarmClock(1);
    SysPollAlarms();
    EXPECT_EQ(late.Calls, 2);
    EXPECT_EQ(late.LastLate, 0);
    SysRemoveAlarm(OtherAlarm);
}

TEST_F(TicksTest, RunningClockMakesAlarmsLateByTheTicksThatPassed)
{
    ASSERT_EQ(SysInitTicks(100), 100);
    AlarmLog log;
    ASSERT_TRUE(SysAddAlarm(CountAlarm, 1000, 0, &log));
    int start = SysGetAlarmClock();
    ASSERT_TRUE(WaitForTicks(6)); // one more: the first hook call may belong to a tick before start
    SysPollAlarms();
    int passed = SysGetAlarmClock() - start;
    EXPECT_EQ(log.Calls, 1);
    EXPECT_GE(passed, 5);
    EXPECT_GE(log.LastLate, 5);  // the tick thread moved the alarm clock on
    EXPECT_LE(log.LastLate, passed);
    SysRemoveAlarm(CountAlarm);
}

AlarmLog sReplacement;

void ReplacementAlarm(void *argument, int late)
{
    CountAlarm(argument, late);
}

// Removes itself and adds another alarm, which takes over the same entry.
void SelfReplacingAlarm(void *, int)
{
    SysRemoveAlarm(SelfReplacingAlarm);
    SysAddAlarm(ReplacementAlarm, 50, 5, &sReplacement);
}

TEST_F(TicksTest, AlarmReplacedInsideItsCallbackKeepsTheNewSchedule)
{
    sReplacement = AlarmLog();
    ASSERT_TRUE(SysAddAlarm(SelfReplacingAlarm, -1, 0, nullptr));
    SysPollAlarms();  // runs the first, which hands its entry to the second
    SysAdvanceAlarmClock(5);
    SysPollAlarms();
    EXPECT_EQ(sReplacement.Calls, 1);  // due 5 ticks after it was added
    EXPECT_EQ(sReplacement.LastLate, 0);
    SysRemoveAlarm(ReplacementAlarm);
}

std::atomic<int> sServiceCalls{0};
PlatformEvent sServiceDone;

// Signals the third call.
void CountService()
{
    if (sServiceCalls.fetch_add(1) == 2)
    {
        PlatformEventSet(sServiceDone);
    }
}

TEST_F(TicksTest, ServiceThreadRunsOnTicksAndStopsWithItsLastFunction)
{
    ASSERT_EQ(SysInitTicks(100), 100);
    for (int round = 0; round < 3; ++round)
    {
        sServiceCalls.store(0);
        sServiceDone = PlatformEventCreate(true, false);
        ASSERT_TRUE(SysAddServiceFunction(CountService));
        EXPECT_TRUE(PlatformEventWait(sServiceDone, 30000));
        EXPECT_GE(sServiceCalls.load(), 3);
        SysRemoveServiceFunction(CountService);  // the ticks keep signalling meanwhile
        int calls = sServiceCalls.load();
        EXPECT_TRUE(WaitForTicks(3));
        EXPECT_EQ(sServiceCalls.load(), calls);
        PlatformEventClose(sServiceDone);
    }
}

std::atomic<int> sThreadPolls{0};

void PollFromThread(void *argument)
{
    SysPollAlarms();
    static_cast<std::atomic<int> *>(argument)->store(1);
}

TEST_F(TicksTest, PollFromOtherThreadRunsNothing)
{
    AlarmLog log;
    ASSERT_TRUE(SysAddAlarm(CountAlarm, -1, 0, &log));
    std::atomic<int> done{0};
    SysThread thread;
    ASSERT_TRUE(SysCreateThread(&thread, PollFromThread, &done, 0, 0, 0));
    EXPECT_TRUE(SysWaitThread(&thread, 0));
    SysCloseThread(&thread);
    EXPECT_EQ(done.load(), 1);
    EXPECT_EQ(log.Calls, 0);
    SysRemoveAlarm(CountAlarm);
}

void NoOpAlarm(void *, int) {}

TEST_F(TicksTest, FullAlarmTableRefusesAndSameCallbackReusesEntry)
{
    // Sixteen distinct callbacks: build them from a template.
    static void (*const callbacks[17])(void *, int) = {
        [](void *, int) {}, [](void *, int) {}, [](void *, int) {}, [](void *, int) {}, [](void *, int) {},
        [](void *, int) {}, [](void *, int) {}, [](void *, int) {}, [](void *, int) {}, [](void *, int) {},
        [](void *, int) {}, [](void *, int) {}, [](void *, int) {}, [](void *, int) {}, [](void *, int) {},
        [](void *, int) {}, [](void *, int) {}};
    for (int i = 0; i < 16; ++i)
    {
        ASSERT_TRUE(SysAddAlarm(callbacks[i], 5, 0, nullptr)) << i;
    }
    EXPECT_FALSE(SysAddAlarm(callbacks[16], 5, 0, nullptr));
    EXPECT_TRUE(SysAddAlarm(callbacks[3], 9, 0, nullptr));  // already there: reused
    for (int i = 0; i < 17; ++i)
    {
        SysRemoveAlarm(callbacks[i]);
    }
    EXPECT_TRUE(SysAddAlarm(NoOpAlarm, 1, 0, nullptr));
    SysRemoveAlarm(NoOpAlarm);
}

struct LockShare
{
    SysCriticalSection Lock;
    int Value = 0;
};

void AddMany(void *argument)
{
    LockShare *share = static_cast<LockShare *>(argument);
    for (int i = 0; i < 10000; ++i)
    {
        share->Lock.Enter();
        share->Lock.Enter();  // re-entrant on the same thread
        ++share->Value;
        share->Lock.Leave();
        share->Lock.Leave();
    }
}

TEST(SysThreadTest, CriticalSectionIsReentrantAndExclusive)
{
    LockShare share;
    share.Lock.Init();
    SysThread a, b;
    ASSERT_TRUE(SysCreateThread(&a, AddMany, &share, 0, 0, 0));
    ASSERT_TRUE(SysCreateThread(&b, AddMany, &share, 0, 0, 0));
    EXPECT_TRUE(SysWaitThread(&a, 0));
    EXPECT_TRUE(SysWaitThread(&b, 0));
    SysCloseThread(&a);
    SysCloseThread(&b);
    EXPECT_EQ(share.Value, 20000);
    share.Lock.Delete();
}

TEST(SysThreadTest, EventsAreAutoReset)
{
    SysEvent event;
    ASSERT_TRUE(SysCreateEvent(&event));
    EXPECT_FALSE(SysPollEvent(&event));
    SysSetEvent(&event);
    EXPECT_TRUE(SysPollEvent(&event));
    EXPECT_FALSE(SysPollEvent(&event));
    EXPECT_FALSE(SysWaitEventTicks(&event, 1));
    SysCloseEvent(&event);
}

void SpinForever(void *argument)
{
    std::atomic<int> *flag = static_cast<std::atomic<int> *>(argument);
    while (flag->load() == 0)
    {
        SysSleep(1);
    }
}

TEST(SysThreadTest, ThreadIdentityPriorityAndKill)
{
    SysInitMainThread();
    EXPECT_TRUE(SysIsThread(SYS_MAIN_THREAD));
    EXPECT_TRUE(SysIsThread(SYS_CURRENT_THREAD));
    std::atomic<int> flag{0};
    SysThread thread;
    ASSERT_TRUE(SysCreateThread(&thread, SpinForever, &flag, 0, 0, 2));
    EXPECT_EQ(SysGetThreadPriority(&thread), 2);
    SysSetThreadPriority(&thread, 7);
    EXPECT_EQ(SysGetThreadPriority(&thread), 0);
    EXPECT_FALSE(SysIsThread(&thread));
    EXPECT_FALSE(SysThreadIsDone(&thread));
    SysKillThread(&thread);  // ends at its next sleep
    EXPECT_EQ(thread.Handle, nullptr);
}

}  // namespace
