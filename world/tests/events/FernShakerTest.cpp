// Bush shakers: one record per bush for 240 world ticks, at most 32 at once.
#include "base/WorldTime.h"
#include "base/bVector.h"
#include "world/events/FernShaker.h"
#include "world/scenery/SceneryInstance.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// Gives each test an empty pool and a clock at tick 1000, so the expected start and expiry ticks
// can be written as plain numbers.
class FernShakerTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        InitFernShakers();
        gWorldTime.Ticks60 = 1000;
    }
    void TearDown() override { ShutdownFernShakers(); }
    const bVector3 At{1.0f, 2.0f, 0.0f};
};

TEST_F(FernShakerTest, TheSameBushWithin240TicksReturnsItsRecord)
{
    FernShaker *first = StartFernShake(7, At);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->StartTick, 1000);
    // 1240 - 1000 is exactly 240 ticks, which still counts as running. One tick later the age is
    // 241 and the record has expired.
    gWorldTime.Ticks60 = 1240;
    EXPECT_EQ(StartFernShake(7, At), first);
    EXPECT_EQ(first->StartTick, 1000) << "not restarted";
    EXPECT_EQ(CountFernShakers(), 1);
    gWorldTime.Ticks60 = 1241;
    FernShaker *again = StartFernShake(7, At);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->StartTick, 1241) << "the old record expired and a new one started";
    EXPECT_EQ(CountFernShakers(), 1);
}

TEST_F(FernShakerTest, AThirtyThirdBushGetsNoRecord)
{
    for (uint32_t key = 0; key < 32; key++)
        ASSERT_NE(StartFernShake(key, At), nullptr) << key;
    // Keys 0 to 31 fill the pool, so a new key is refused. Key 5 already has a record and needs no
    // free slot, which is why it still succeeds.
    EXPECT_EQ(StartFernShake(32, At), nullptr);
    EXPECT_NE(StartFernShake(5, At), nullptr) << "a running bush is still found";
    EXPECT_EQ(CountFernShakers(), 32);
}

TEST_F(FernShakerTest, AnExpiredShakeStopsItsInstanceShaking)
{
    SceneryInstance instance;
    std::memset(&instance, 0, sizeof(instance));
    instance.Flags = SCENERY_FLAG_HIDDEN | 0x60;
    FernShaker *s = StartFernShake(1, At);
    ASSERT_NE(s, nullptr);
    s->Instance = &instance;
    gWorldTime.Ticks60 += 300;
    // No update call is made: starting another bush is what retires the first, now 300 ticks old.
    // Its instance loses the hidden flag but keeps the other bits, 0x60.
    StartFernShake(2, At);
    EXPECT_EQ(instance.Flags, 0x60);
    EXPECT_EQ(CountFernShakers(), 1);
}

TEST(FernShakerPoolTest, NothingIsMadeWithoutThePool)
{
    // This test stands outside the fixture because it needs the pool to be absent.
    EXPECT_EQ(StartFernShake(1, bVector3(0.0f, 0.0f, 0.0f)), nullptr);
    InitFernShakers();
    EXPECT_EQ(GetFernShakerInfoTable().Count, 2);
    ShutdownFernShakers();
}
}  // namespace
