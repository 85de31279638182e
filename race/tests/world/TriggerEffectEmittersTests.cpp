/*
 * Drives the trigger effect emitters from faked place lists and checks which slots turn active
 * around one human car at the origin. Each test fills the shared lists, calls Update and reads the
 * slots back. The fixture hooks the fake source in before every test and puts the links and race
 * parameters back afterwards, so neither leaks into the next test.
 */
#include "race/tests/RaceTestSupport.h"

#include "race/rules/RaceParameters.h"
#include "race/RaceLinks.h"
#include "race/world/TriggerEffectEmitters.h"

namespace racetest
{
namespace
{

std::vector<TriggerPlace> sPlaces[3];

// Copies at most max entries of one list and returns how many were written. The source indexes the
// lists directly, so it must be 0 to 2.
int Places(int source, TriggerPlace *out, int max)
{
    int n = 0;
    for (const TriggerPlace &p : sPlaces[source])
        if (n < max) out[n++] = p;
    return n;
}

class TriggerEffectEmittersTest : public RaceTest
{
  protected:
    Car *Player = nullptr;

    void SetUp() override
    {
        RaceTest::SetUp();
        for (auto &p : sPlaces)
            p.clear();
        gRaceCareerLinks.GetTriggerPlaces = Places;
        TheRaceParameters.GameMode = 0;
        Player = AddCar(1, DRIVER_KIND_HUMAN, 0, 0, CONTROLLER_KIND_NULL);
        GetWorld()->RebuildCarArray();
    }

    void TearDown() override
    {
        ResetRaceLinks();
        TheRaceParameters.SetDefaults();
        RaceTest::TearDown();
    }
};

TEST_F(TriggerEffectEmittersTest, NearestPlaceWithinTwoHundredMetres)
{
    // A drag event 199 m away (2-D), a street event 200 m away, a bank 150 m away.
    sPlaces[TRIGGER_PLACE_EVENT_MARKERS] = {{bVector3(199.0f, 0, 30.0f), 1}, {bVector3(0, 200.0f, 1.0f), 2}};
    sPlaces[TRIGGER_PLACE_BANKS] = {{bVector3(150.0f, 0, 2.0f), 0}, {bVector3(120.0f, 0, 2.0f), 0}};
    TriggerEffectEmitters::Update();
    // The marker stands 30 m up, about 201.2 m away in 3-D, so this slot fills only because height
    // is left out.
    EXPECT_TRUE(TriggerEffectEmitters::GetSlot(1)->Active);
    EXPECT_FLOAT_EQ(TriggerEffectEmitters::GetSlot(1)->Position.x, 199.0f);
    // The limit is strict: 200 m exactly is too far.
    EXPECT_FALSE(TriggerEffectEmitters::GetSlot(2)->Active);
    EXPECT_TRUE(TriggerEffectEmitters::GetSlot(11)->Active);
    // The nearer bank comes second in its list, so distance decides, not list order.
    EXPECT_FLOAT_EQ(TriggerEffectEmitters::GetSlot(11)->Position.x, 120.0f) << "the nearest bank position";
    EXPECT_STREQ(TriggerEffectEmitters::GetGroupName(11), "XEE_BANK");

    // A world-challenge marker (event kind 15) fills slot 7.
    sPlaces[TRIGGER_PLACE_EVENT_MARKERS].push_back({bVector3(10, 10, 0), 15});
    TriggerEffectEmitters::Update();
    EXPECT_TRUE(TriggerEffectEmitters::GetSlot(7)->Active);
}

TEST_F(TriggerEffectEmittersTest, SamePlaceKeepsTheSlot)
{
    EmitterSlot slot;
    EXPECT_TRUE(slot.PlaceAt(bVector3(5, 5, 5)));
    EXPECT_TRUE(slot.Active);
    EXPECT_TRUE(slot.PlaceAt(bVector3(5.0005f, 5, 5)));
    EXPECT_FLOAT_EQ(slot.Position.x, 5.0f) << "within 0.001: kept";
    // PlaceAt returns true for a kept place and for a moved one alike; only Position tells them
    // apart.
    EXPECT_TRUE(slot.PlaceAt(bVector3(6, 5, 5)));
    EXPECT_FLOAT_EQ(slot.Position.x, 6.0f);
    slot.Clear();
    EXPECT_FALSE(slot.Active);
}

TEST_F(TriggerEffectEmittersTest, RacesAndClearingRemoveEveryEmitter)
{
    sPlaces[TRIGGER_PLACE_GAME_TIPS] = {{bVector3(20, 0, 1), 0}};
    TriggerEffectEmitters::Update();
    ASSERT_TRUE(TriggerEffectEmitters::GetSlot(10)->Active);

    TheRaceParameters.GameMode = 1;
    TheRaceParameters.LapCount = 3;
    TriggerEffectEmitters::Update();
    EXPECT_FALSE(TriggerEffectEmitters::GetSlot(10)->Active) << "a race with laps";

    TheRaceParameters.LapCount = 0;
    TriggerEffectEmitters::Update();
    EXPECT_TRUE(TriggerEffectEmitters::GetSlot(10)->Active) << "mode 1 without laps counts as free roam";

    // ClearAll also switches the emitters off, so Update alone leaves the slot empty until Enable.
    TriggerEffectEmitters::ClearAll();
    EXPECT_FALSE(TriggerEffectEmitters::GetSlot(10)->Active);
    TriggerEffectEmitters::Update();
    EXPECT_FALSE(TriggerEffectEmitters::GetSlot(10)->Active) << "disabled until enabled";
    TriggerEffectEmitters::Enable();
    TriggerEffectEmitters::Update();
    EXPECT_TRUE(TriggerEffectEmitters::GetSlot(10)->Active);
}

} // namespace
} // namespace racetest
