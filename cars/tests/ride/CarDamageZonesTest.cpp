// The six damage zones of a car's part damage: impacts raise them, the car draw asks whether one
// is damaged.
#include "cars/CarLinks.h"
#include "cars/ride/CarPartDamage.h"

#include <gtest/gtest.h>

// Runs zone damage with the damage option under the test's control. The option link and the zone
// enable flags are global, so TearDown puts the links back and disables every zone again; without
// that, one test's enabled zone would leak into the next.
class CarDamageZonesTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        gCarLinks.IsDamageOptionOn = []() { return sOption; };
        sOption = true;
    }
    void TearDown() override
    {
        ResetCarLinks();
        for (int z = 0; z < NUM_DAMAGE_ZONES; z++) SetDamageZoneEnabled(z, 0);
    }
    // Static because the link's lambda captures nothing and can reach only static data.
    static bool sOption;
    // The front of the box at its floor: zone 0's weight there is 1.
    bVector3 Front = bVector3(1.99f, 0.0f, 0.0f);
    CarPartDamage Damage{nullptr, 0, bVector3(-2, -1, 0), bVector3(2, 1, 1.5f)};
};
bool CarDamageZonesTest::sOption = true;

TEST_F(CarDamageZonesTest, ImpactsRaiseZonesByWeightTimesFiveAndStopBelowTheCeiling)
{
    Damage.AddImpactToZones(Front, 0.05f);
    // Weight 1 times force 0.05 times 5 gives 0.25.
    EXPECT_FLOAT_EQ(Damage.GetZoneDamage(0), 0.25f);
    for (int i = 0; i < 40; i++) Damage.AddImpactToZones(Front, 10.0f);
    // All six zones reach the ceiling, so each has some weight even for a hit at the front.
    for (int z = 0; z < NUM_DAMAGE_ZONES; z++) EXPECT_FLOAT_EQ(Damage.GetZoneDamage(z), 3.99f) << z;
}

TEST_F(CarDamageZonesTest, RaceImpactsReachTheZonesOnlyWithDamageOnAndAboveTheWeakLimit)
{
    // ApplyImpact drops 0.04 as too weak but lets 0.05 through, while AddImpactToZones has neither
    // this check nor the option check in front of it.
    Damage.ApplyImpact(Front, 0.04f);
    EXPECT_EQ(Damage.GetZoneDamage(0), 0.0f);
    sOption = false;
    Damage.ApplyImpact(Front, 1.0f);
    EXPECT_EQ(Damage.GetZoneDamage(0), 0.0f);
    sOption = true;
    Damage.ApplyImpact(Front, 0.05f);
    EXPECT_FLOAT_EQ(Damage.GetZoneDamage(0), 0.25f);
}

TEST_F(CarDamageZonesTest, DamagedMeansEnabledAndStrictlyAboveTheLine)
{
    Damage.AddImpactToZones(Front, 0.05f); // exactly 0.25
    EXPECT_FALSE(Damage.IsZoneDamaged(0)) << "the shipped table enables no zone";
    SetDamageZoneEnabled(0, 1);
    EXPECT_FALSE(Damage.IsZoneDamaged(0)) << "exactly on the line";
    // Adds 0.001 * 5 = 0.005, which takes the zone from 0.25 to 0.255, just over the line.
    Damage.AddImpactToZones(Front, 0.001f);
    EXPECT_TRUE(Damage.IsZoneDamaged(0));
    // Zones run from 0 to 5. Numbers outside must be ignored when set and read as undamaged.
    for (int z : {-1, 6, 1000})
    {
        SetDamageZoneEnabled(z, 1);
        EXPECT_FALSE(Damage.IsZoneDamaged(z)) << z;
    }
}
