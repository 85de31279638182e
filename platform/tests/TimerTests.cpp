#include "platform/Thread.h"

#include <gtest/gtest.h>

#include <atomic>

namespace
{

// A callback that arms its next event (due at once) while Rearm is set, and
// signals Called after each call. The waits are bounded only so that a broken
// timer fails the test instead of hanging it.
std::atomic<bool> sRearm{false};
std::atomic<int> sCalls{0};
std::atomic<int> sInside{0};
std::atomic<uint32_t> sLastArmed{0};
PlatformEvent sCalled;
PlatformEvent sMarkerDone;
const int kHangBoundMs = 30000;

void Rearming(uint32_t, void *)
{
    sInside.fetch_add(1);
    if (sRearm.load()) sLastArmed.store(PlatformTimerSetOneShot(0, Rearming, nullptr));
    sCalls.fetch_add(1);
    sInside.fetch_sub(1);
    PlatformEventSet(sCalled);
}

void Marker(uint32_t, void *) { PlatformEventSet(sMarkerDone); }

TEST(PlatformTimerTest, KillingACallbackAlsoCatchesWhatItsRunningCallArms)
{
    sCalled = PlatformEventCreate(false, false);
    sMarkerDone = PlatformEventCreate(false, false);
    sRearm.store(true);
    ASSERT_NE(PlatformTimerSetOneShot(0, Rearming, nullptr), 0u);
    // The callback keeps itself going: several calls, each arming the next.
    for (int i = 0; i < 3; i++) ASSERT_TRUE(PlatformEventWait(sCalled, kHangBoundMs));
    // A call may be under way that has already decided to arm once more.
    sRearm.store(false);
    PlatformTimerKillCallback(Rearming);
    EXPECT_EQ(sInside.load(), 0);
    EXPECT_FALSE(PlatformTimerKill(sLastArmed.load()));
    const int calls = sCalls.load();
    // The timer thread runs the earliest event first: a Rearming event still
    // due at once would run before this later marker.
    ASSERT_NE(PlatformTimerSetOneShot(5, Marker, nullptr), 0u);
    ASSERT_TRUE(PlatformEventWait(sMarkerDone, kHangBoundMs));
    EXPECT_EQ(sCalls.load(), calls);
    EXPECT_EQ(PlatformTimerKillCallback(Rearming), 0);
    PlatformEventClose(sCalled);
    PlatformEventClose(sMarkerDone);
}

}  // namespace
