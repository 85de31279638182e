/*
 * Follows an impact through CarPartDamage: it is spread over a ring of 32 sectors, sector values
 * raise the levels of the parts placed there, and new levels emit effects. A separate grid of
 * regions records the same impacts by position. The fixture replaces the global links, so effects
 * land in sEffects, the damage option follows sDamageOption and a point's x coordinate names its
 * sector. TearDown must restore those links.
 */
#include "cars/ride/CarPartDamage.h"

#include "base/SnapshotStream.h"
#include "cars/CarLinks.h"

#include <gtest/gtest.h>

#include <vector>

struct EmittedEffect
{
    int Effect;
    float Intensity;
};
static std::vector<EmittedEffect> sEffects;
static bool sDamageOption = true;

class CarPartDamageTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        sEffects.clear();
        sDamageOption = true;
        gCarLinks.EmitCarEffect = [](void *, int effect, float intensity) {
            sEffects.push_back({effect, intensity});
        };
        gCarLinks.IsDamageOptionOn = []() { return sDamageOption; };
        // Sector = the x coordinate, so tests strike sectors directly.
        gCarLinks.GetDamageSector = [](const bVector3 &p, const bVector3 &, const bVector3 &) {
            return (int)p.x;
        };
    }
    void TearDown() override { ResetCarLinks(); }
    bVector3 BoxMin = bVector3(-2, -1, 0);
    bVector3 BoxMax = bVector3(2, 1, 1.5f);
};

TEST_F(CarPartDamageTest, ImpactSpreadsOverFourSectorsEachSide)
{
    CarPartDamage damage(nullptr, 0x1234, BoxMin, BoxMax);
    // One live object owns one record, so the count also shows that earlier tests have given
    // theirs back.
    EXPECT_EQ(CountCarDamageSectorRecords(), 1);
    damage.ApplyImpact(bVector3(0, 0, 0), 0.8f);
    // Values are kept in 1/128 steps, truncated.
    EXPECT_NEAR(damage.GetSectorValue(0), 0.8f, 1.0f / 128);
    // Each sector further out gets half of the one before it: 0.8 at the centre, then 0.4, 0.2,
    // 0.1 and 0.05.
    const float spread[4] = {0.4f, 0.2f, 0.1f, 0.05f};
    for (int i = 1; i <= 4; i++)
    {
        EXPECT_NEAR(damage.GetSectorValue(i), spread[i - 1], 1.0f / 128) << i;
        // The sectors form a ring, so the other side of sector 0 is 31 down to 28. That leaves 5
        // to 27 untouched.
        EXPECT_NEAR(damage.GetSectorValue(32 - i), spread[i - 1], 1.0f / 128) << i;
    }
    for (int s = 5; s <= 27; s++)
        EXPECT_EQ(damage.GetSectorValue(s), 0.0f) << s;
    int sum = 0;
    for (int s = 0; s < 32; s++)
        sum += damage.GetSectorRecord().Values[s];
    EXPECT_EQ(damage.GetSectorRecord().Sum, sum);
    // 4096 is 32 sectors times 128 steps, so the total runs from 0 to 1. Sum is stored beside the
    // values and must be kept equal to them by every change, because the total is taken from it.
    EXPECT_FLOAT_EQ(damage.GetTotalDamage(), sum / 4096.0f);
    sDamageOption = false;
    // Turning the option off makes the total read as 0.
    EXPECT_EQ(damage.GetTotalDamage(), 0.0f);
}

TEST_F(CarPartDamageTest, WeakImpactsAndOptionOffDoNothing)
{
    CarPartDamage damage(nullptr, 0, BoxMin, BoxMax);
    damage.ApplyImpact(bVector3(3, 0, 0), 0.04f);
    sDamageOption = false;
    damage.ApplyImpact(bVector3(3, 0, 0), 0.9f);
    for (int s = 0; s < 32; s++)
        EXPECT_EQ(damage.GetSectorValue(s), 0.0f);
    EXPECT_EQ(damage.GetRegionRecord().Damage[0], 0);
}

TEST_F(CarPartDamageTest, PartLevelsAndTheLightImpactUndo)
{
    CarPartDamage damage(nullptr, 0, BoxMin, BoxMax);
    // Rear window (part 9) at sector 10, radiator (part 14) at sector 20.
    CarDamageMarker markers[2] = {{CarPartDamage::GetPartMarkerHash(9), bVector3(10, 0, 0)},
                                  {CarPartDamage::GetPartMarkerHash(14), bVector3(20, 0, 0)}};
    damage.FindPartSectors(markers, 2);
    EXPECT_EQ(damage.GetPartSector(9), 10);
    EXPECT_EQ(damage.GetPartSector(14), 20);
    // A part for which no marker was given has no sector and reports -1.
    EXPECT_EQ(damage.GetPartSector(0), -1);
    damage.SetEnabled(true);

    // A force below 0.2 that would raise a level is undone; 0.3 raises it.
    damage.AddDamage(10, 0.06f, 0.1f);
    EXPECT_EQ(damage.GetSectorValue(10), 0.0f);
    damage.AddDamage(10, 0.06f, 0.3f);
    EXPECT_EQ(damage.GetAcceptedLevel(9), 1);
    // AddDamage raises the accepted level; the part's own level is read after ApplyLevels has
    // taken it over, by which point one effect has been emitted.
    damage.ApplyLevels();
    EXPECT_EQ(damage.GetPartLevel(9), 1);
    ASSERT_EQ(sEffects.size(), 1u);
    EXPECT_EQ(sEffects[0].Effect, 25);
    EXPECT_FLOAT_EQ(sEffects[0].Intensity, 0.1f);
    // A light impact that changes no level stays.
    damage.AddDamage(10, 0.01f, 0.1f);
    // In steps, 0.06 is stored as 7 and the light hit brings it to 8, or 0.0625, which is just
    // enough to show that it was kept.
    EXPECT_GT(damage.GetSectorValue(10), 0.06f);

    // The radiator needs 0.7.
    damage.AddDamage(20, 0.69f, 1.0f);
    damage.ApplyLevels();
    EXPECT_EQ(damage.GetPartLevel(14), 0);
    damage.AddDamage(20, 0.02f, 1.0f);
    damage.ApplyLevels();
    EXPECT_EQ(damage.GetPartLevel(14), 1);
    EXPECT_EQ(sEffects.back().Effect, 6);

    // DamageAll sets the part levels itself, without a call to ApplyLevels, and fills every
    // sector: 32 * 128 / 4096 is 1.
    damage.DamageAll();
    EXPECT_EQ(damage.GetPartLevel(9), 3);
    EXPECT_EQ(damage.GetPartLevel(14), 3);
    EXPECT_FLOAT_EQ(damage.GetTotalDamage(), 1.0f);
    damage.RepairAll();
    EXPECT_EQ(damage.GetPartLevel(9), 0);
    EXPECT_EQ(damage.GetTotalDamage(), 0.0f);
    // After a repair a light bump that raises no level is kept.
    damage.AddDamage(3, 0.5f, 0.1f);
    EXPECT_GT(damage.GetSectorValue(3), 0.0f);
}

TEST_F(CarPartDamageTest, ShownValuesFollowChangesAboveTwoPercent)
{
    CarPartDamage damage(nullptr, 0, BoxMin, BoxMax);
    damage.SetEnabled(true);
    // Only the difference in resets is checked, so the starting count is read first.
    int resets = damage.GetSectorRecord().EffectResets;
    // With its spread the impact adds 0.5 * 2.875 / 32, about 0.045 of the total, so the shown
    // values are refreshed. The later 0.06 adds only about 0.005 and leaves them behind the real
    // ones.
    damage.ApplyImpact(bVector3(5, 0, 0), 0.5f);
    EXPECT_EQ(damage.GetSectorRecord().EffectResets, resets + 1);
    EXPECT_EQ(damage.GetSectorRecord().ShownValues[5], damage.GetSectorRecord().Values[5]);
    damage.ApplyImpact(bVector3(5, 0, 0), 0.06f); // total grows by less than 0.02
    EXPECT_EQ(damage.GetSectorRecord().EffectResets, resets + 1);
    EXPECT_NE(damage.GetSectorRecord().ShownValues[5], damage.GetSectorRecord().Values[5]);
}

TEST_F(CarPartDamageTest, RegionCellsAndSnapshot)
{
    CarPartDamage damage(nullptr, 0, BoxMin, BoxMax);
    CarDamageRegionRecord &region = damage.GetRegionRecord();
    // Points outside the box are accepted and fall into the nearest corner cell: 0 at the low end
    // of all axes, 23 at the high end.
    EXPECT_EQ(GetRegionCell(&region, bVector3(-5, -5, -5)), 0);
    EXPECT_EQ(GetRegionCell(&region, bVector3(5, 5, 5)), 3 + 12 + 8);
    EXPECT_EQ(GetRegionCell(&region, bVector3(1.5f, 0, 0.1f)), 3 + 4);
    damage.ApplyImpact(bVector3(1.9f, 0, 0.1f), 1.0f);
    EXPECT_GT(region.Damage[0], region.Damage[1]);

    SnapshotStream *stream = new SnapshotStream;
    stream->Start(SNAPSHOT_WRITE);
    damage.DoSnapshot(stream);
    stream->Finish();
    stream->Start(SNAPSHOT_READ);
    CarPartDamage other(nullptr, 0, BoxMin, BoxMax);
    // Effects holds pointers, which mean nothing in a snapshot. The dummy address shows that
    // reading clears such an entry and does not leave the old one beside the restored damage.
    int marker = 1;
    other.GetRegionRecord().Effects[2] = &marker;
    other.DoSnapshot(stream);
    EXPECT_FALSE(stream->Failed);
    for (int i = 0; i < NUM_DAMAGE_REGIONS; i++)
        EXPECT_EQ(other.GetRegionRecord().Damage[i], region.Damage[i]);
    EXPECT_EQ(other.GetRegionRecord().Effects[2], nullptr);
    delete stream;
}
