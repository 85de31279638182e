/*
 * Checks RideInfo against the test car data: which part each slot holds, which slots are visible,
 * and what survives a copy or a snapshot. The tests share a ride of car type 0 with its stock
 * parts fitted, change slots through SetPart and compare the results with parts looked up by name.
 * One SetPart call can reach further than its own slot, since a hood also picks the hood-under
 * part and a widebody kit swaps doors and hides body slots. Performance upgrades take a second
 * path, because they reach the slots only through ApplyPartPerformance. The front-end cases
 * replace hooks in the global gCarLinks, which outlives a single test.
 */
#include "cars/ride/RideInfo.h"
#include "cars/ride/RideSummary.h"

#include "cars/tests/CarTestData.h"
#include "base/SnapshotStream.h"
#include "base/StringHash.h"
#include "base/bRandom.h"
#include "cars/CarLinks.h"
#include "cars/parts/CarTypeInfo.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

// Parts are compared by pointer, so the expected part and the fitted part must come from the same
// loaded database.
class RideInfoTest : public CarDataTest
{
  protected:
    // The base set-up runs first because stocking the ride looks parts up in the car data.
    void SetUp() override
    {
        CarDataTest::SetUp();
        Ride.Init(0, 0, 0, 0);
        Ride.SetStockParts(false);
    }
    void TearDown() override
    {
        CarDataTest::TearDown();
        // Hooks set by one test would otherwise still report the front end or the paint screen to
        // the next one.
        ResetCarLinks();
    }
    const CarPart *Find(int slot, const char *name) { return FindTestPart(0, slot, name); }
    RideInfo Ride;
};

TEST_F(RideInfoTest, StockPartsAndCopies)
{
    EXPECT_EQ(Ride.GetPart(CARSLOT_FRONT_BUMPER), Find(CARSLOT_FRONT_BUMPER, "COUPE_KIT00_FRONT_BUMPER"));
    EXPECT_EQ(Ride.GetPart(CARSLOT_BASE_PAINT), Find(CARSLOT_BASE_PAINT, "GLOSS_L1_COLOR02"));
    EXPECT_EQ(Ride.GetPart(CARSLOT_ENGINE), Find(CARSLOT_ENGINE, "COUPE_ENGINE_STOCK"));
    // Slots without a level-0 part keep what they had (nothing).
    EXPECT_EQ(Ride.GetPart(CARSLOT_SPOILER), nullptr);
    // Vinyl colour slots get the four stock colours, layer by layer.
    EXPECT_EQ(Ride.GetPart(77), Find(77, "VINYL_L1_COLOR09"));
    EXPECT_EQ(Ride.GetPart(92), Find(92, "VINYL_L1_COLOR01"));
    // The hood's "HOODUNDER" attribute chose the hood-under part.
    EXPECT_EQ(Ride.GetPart(CARSLOT_HOOD_UNDER), Find(CARSLOT_HOOD_UNDER, "COUPE_HOOD_UNDER_B"));

    // The flag of SetStockParts picks between two stock outfits, told apart here by the base
    // paint: GLOSS_L1_COLOR02 for false, METAL_L2_COLOR01 for true.
    RideInfo alt;
    alt.Init(0, 0, 0, 0);
    alt.SetStockParts(true);
    EXPECT_EQ(alt.GetPart(CARSLOT_BASE_PAINT), Find(CARSLOT_BASE_PAINT, "METAL_L2_COLOR01"));

    // A copy must carry the visibility as well as the parts, as nothing recomputes it here between
    // the copy and the comparison.
    RideInfo copy = Ride;
    for (int s = 0; s < CAR_SLOT_COUNT; s++)
    {
        EXPECT_EQ(copy.GetPart(s), Ride.GetPart(s));
        EXPECT_EQ(copy.IsVisible(s), Ride.IsVisible(s));
    }
    EXPECT_EQ(copy.GetCarType(), 0);
}

TEST_F(RideInfoTest, SetPartRefusesProtectedAndOutOfRangeSlots)
{
    const CarPart *hoodUnder = Ride.GetPart(CARSLOT_HOOD_UNDER);
    const CarPart *other = Find(CARSLOT_HOOD_UNDER, "COUPE_HOOD_UNDER_A");
    // The hood-under slot follows the hood, so setting it directly changes nothing and returns the
    // part that stays fitted. The slots refused below return null instead.
    EXPECT_EQ(Ride.SetPart(CARSLOT_HOOD_UNDER, other), hoodUnder);
    EXPECT_EQ(Ride.GetPart(CARSLOT_HOOD_UNDER), hoodUnder);
    for (int slot : {97, 100, 104, -1, 170, 100000})
    {
        // The whole table is compared with a copy taken before the call, so a write that landed in
        // some other slot would show up too.
        RideInfo before = Ride;
        EXPECT_EQ(Ride.SetPart(slot, other), nullptr) << slot;
        for (int s = 0; s < CAR_SLOT_COUNT; s++)
            ASSERT_EQ(Ride.GetPart(s), before.GetPart(s)) << slot;
    }
    EXPECT_EQ(Ride.GetPart(170), nullptr);
    // A settable slot returns the previous part.
    const CarPart *race = Find(CARSLOT_HOOD, "COUPE_HOOD_RACE");
    // The stock hood had chosen COUPE_HOOD_UNDER_B, so finding variant A afterwards proves that
    // the hood-under part was chosen again and not just kept.
    EXPECT_EQ(Ride.SetPart(CARSLOT_HOOD, race), Find(CARSLOT_HOOD, "COUPE_HOOD_STOCK"));
    // A hood without "HOODUNDER" takes the first hood-under part.
    EXPECT_EQ(Ride.GetPart(CARSLOT_HOOD_UNDER), Find(CARSLOT_HOOD_UNDER, "COUPE_HOOD_UNDER_A"));
}

TEST_F(RideInfoTest, WidebodyAndVisibilityRules)
{
    const CarPart *wide = Find(CARSLOT_WIDE_BODY, "COUPE_KITW01");
    // This single call has to bring in the kit's own doors, sills and decals; the test fits none
    // of them itself.
    Ride.SetPart(CARSLOT_WIDE_BODY, wide);
    EXPECT_EQ(Ride.GetPart(CARSLOT_DOOR_LEFT), Find(CARSLOT_DOOR_LEFT, "COUPE_KITW01_DOOR_LEFT"));
    EXPECT_EQ(Ride.GetPart(22), Find(22, "COUPE_KITW01_DOOR_SILL_RIGHT"));
    EXPECT_EQ(Ride.GetPart(59), Find(59, "COUPE_WIDE1_DECAL_LEFT_DOOR_RECT_MEDIUM"));
    EXPECT_EQ(Ride.GetPart(62), Find(62, "COUPE_WIDE1_DECAL_RIGHT_QUARTER_RECT_MEDIUM"));
    // The kit covers these ten body slots, so they are hidden while the kit slot 6 and its decal
    // slots 59 to 62 take their place. The stock part below must reverse both lists exactly.
    for (int s : {1, 2, 5, 11, 23, 24, 55, 56, 57, 58})
        EXPECT_FALSE(Ride.IsVisible(s)) << s;
    for (int s : {6, 59, 60, 61, 62})
        EXPECT_TRUE(Ride.IsVisible(s)) << s;

    // A level-0 part in slot 6 restores the normal doors and shows the body slots again.
    Ride.SetPart(CARSLOT_WIDE_BODY, Find(CARSLOT_WIDE_BODY, "COUPE_WIDEBODY_STOCK"));
    EXPECT_EQ(Ride.GetPart(CARSLOT_DOOR_LEFT), Find(CARSLOT_DOOR_LEFT, "COUPE_DOOR_LEFT"));
    EXPECT_EQ(Ride.GetPart(22), Find(22, "COUPE_DOOR_SILL_RIGHT"));
    for (int s : {1, 2, 5, 11, 23, 24, 55, 56, 57, 58})
        EXPECT_TRUE(Ride.IsVisible(s)) << s;
    for (int s : {6, 59, 60, 61, 62})
        EXPECT_FALSE(Ride.IsVisible(s)) << s;

    // A hiding attribute clears the slot numbered like the part type's row; unknown names hide nothing.
    EXPECT_TRUE(Ride.IsVisible(CARSLOT_ROOF));
    Ride.SetPart(CARSLOT_SPOILER, Find(CARSLOT_SPOILER, "COUPE_SPOILER_HIDES_ROOF"));
    EXPECT_FALSE(Ride.IsVisible(CARSLOT_ROOF));
    // Counting over the whole table catches a hiding attribute that reaches too many slots, which
    // the check of the roof alone would miss.
    int hidden = 0;
    for (int s = 0; s < CAR_SLOT_COUNT; s++)
        hidden += Ride.IsVisible(s) ? 0 : 1;
    EXPECT_EQ(hidden, 6); // the roof and the five widebody slots

    // The engine shows the hood slots in the front end; the paint screen hides the front wheel.
    gCarLinks.GetGameFlowState = []() { return (int)CAR_GAMEFLOW_IN_FRONTEND; };
    // Both hooks must be in place before the wheel is fitted, because SetPart works out the
    // visibility during the call.
    gCarLinks.GetPaintScreenFlag = []() { return true; };
    Ride.SetPart(CARSLOT_FRONT_WHEEL, TheCarPartDatabase.FindPart(0, CARSLOT_FRONT_WHEEL, 0, nullptr, -1));
    EXPECT_FALSE(Ride.IsVisible(CARSLOT_FRONT_WHEEL));

    Ride.SetPart(CARSLOT_HYDRAULICS, Find(CARSLOT_HYDRAULICS, "COUPE_HYDRAULICS_L2"));
    // The level comes from the fitted part, here 2 for COUPE_HYDRAULICS_L2.
    EXPECT_EQ(Ride.GetHydraulicsLevel(), 2);
}

// A part that hides the hood and the engine hides them outside the front end; in the front end
// a fitted engine shows the hood slots and itself again.
TEST_F(RideInfoTest, EngineShowsTheHoodSlotsInTheFrontEnd)
{
    // The front-end rule depends on a fitted engine, so without one the checks below would prove
    // nothing.
    ASSERT_NE(Ride.GetPart(CARSLOT_ENGINE), nullptr);
    Ride.SetPart(CARSLOT_SPOILER, Find(CARSLOT_SPOILER, "COUPE_SPOILER_HIDES_HOOD"));
    EXPECT_FALSE(Ride.IsVisible(CARSLOT_HOOD));
    EXPECT_FALSE(Ride.IsVisible(CARSLOT_ENGINE));

    gCarLinks.GetGameFlowState = []() { return (int)CAR_GAMEFLOW_IN_FRONTEND; };
    // Visibility is stored, not worked out on each query, so a change of the game state takes
    // effect only after this call.
    Ride.UpdatePartVisibility();
    for (int s : {CARSLOT_HOOD, CARSLOT_HOOD_UNDER, CARSLOT_DECAL_HOOD, CARSLOT_ENGINE})
        EXPECT_TRUE(Ride.IsVisible(s)) << s;

    // Without an engine the rule does not apply.
    Ride.SetPart(CARSLOT_ENGINE, nullptr);
    // The spoiler is still fitted and hides the hood again as soon as the engine no longer
    // overrides it.
    EXPECT_FALSE(Ride.IsVisible(CARSLOT_HOOD));
}

// The ride is given a value of each kind before writing: parts that alter visibility, a dummy
// skin, an installed package and a fixed flag. A field left out of the block would then differ
// after reading.
TEST_F(RideInfoTest, SnapshotRoundTrips)
{
    Ride.SetPart(CARSLOT_WIDE_BODY, Find(CARSLOT_WIDE_BODY, "COUPE_KITW01"));
    Ride.SetPart(CARSLOT_SPOILER, Find(CARSLOT_SPOILER, "COUPE_SPOILER_HIDES_ROOF"));
    Ride.SetDummySkin(3);
    Ride.GetUpgrades().InstallPackage(2, PERF_PACKAGE_TYPE_ENGINE);
    Ride.GetUpgrades().FixedFlags[4] = 7;

    SnapshotStream *stream = new SnapshotStream;
    stream->Start(SNAPSHOT_WRITE);
    Ride.DoSnapshot(stream);
    ASSERT_FALSE(stream->Failed);
    // Writing has to be finished before the same stream is started again for reading.
    stream->Finish();
    stream->Start(SNAPSHOT_READ);
    // This ride gets no Init call, so the car type and the parts found in it below must come from
    // the stream.
    RideInfo back;
    back.DoSnapshot(stream);
    ASSERT_FALSE(stream->Failed);
    EXPECT_EQ(back.GetCarType(), 0);
    for (int s = 0; s < CAR_SLOT_COUNT; s++)
    {
        EXPECT_EQ(back.GetPart(s), Ride.GetPart(s)) << s;
        EXPECT_EQ(back.IsVisible(s), Ride.IsVisible(s)) << s;
    }
    // One dummy skin number stands behind three hashes, so 3 must come back in the skin, wheel and
    // spinner names alike.
    EXPECT_EQ(back.GetDummySkinHash(), bStringHash("DUMMY_SKIN3"));
    EXPECT_EQ(back.GetDummyWheelHash(), bStringHash("DUMMY_WHEEL3"));
    EXPECT_EQ(back.GetDummySpinnerHash(), bStringHash("DUMMY_SPINNER3"));
    EXPECT_EQ(back.GetUpgrades().GetLevel(PERF_PACKAGE_TYPE_ENGINE), 2);
    EXPECT_EQ(back.GetUpgrades().FixedFlags[4], 7);
    // A matching level alone could hide a wrong set of parts, so the installed parts are compared
    // one by one.
    for (int p = 0; p < NUM_PERFORMANCE_PARTS; p++)
        EXPECT_EQ(back.GetUpgrades().IsPartInstalled(p), Ride.GetUpgrades().IsPartInstalled(p));
    delete stream;
}

// Reading a snapshot keeps only what the loaded car data can hold: a car type without a record
// becomes -1 (no car), and a part of another part type than its slot's leaves the slot empty.
TEST_F(RideInfoTest, SnapshotReadRefusesWhatTheCarDataCannotHold)
{
    const CarPart *hood = Find(CARSLOT_HOOD, "COUPE_HOOD_STOCK");
    ASSERT_NE(hood, nullptr);
    Ride.SetPart(CARSLOT_SPOILER, hood); // a hood in the spoiler slot
    RideInfo unknown;
    unknown.Init(CAR_TYPE_COUNT, 0, 0, 0); // one past the car type table
    // Both rides go through the same write and read, one with a misplaced part and one with an
    // unknown car type.
    for (RideInfo *written : {&Ride, &unknown})
    {
        SnapshotStream *stream = new SnapshotStream;
        stream->Start(SNAPSHOT_WRITE);
        written->DoSnapshot(stream);
        stream->Finish();
        stream->Start(SNAPSHOT_READ);
        RideInfo back;
        back.DoSnapshot(stream);
        // A value that the car data cannot hold is dropped without failing the stream, so the rest
        // of the ride still loads.
        EXPECT_FALSE(stream->Failed);
        if (written == &Ride)
        {
            EXPECT_EQ(back.GetCarType(), 0);
            EXPECT_EQ(back.GetPart(CARSLOT_SPOILER), nullptr);
            // Only the misplaced part is dropped; the same hood in its own slot is kept.
            EXPECT_EQ(back.GetPart(CARSLOT_HOOD), hood);
        }
        else
        {
            EXPECT_EQ(back.GetCarType(), -1);
        }
        delete stream;
    }
}

TEST_F(RideInfoTest, RandomOutfitsUseOnlyTheCarsParts)
{
    // A fixed seed makes the twenty random outfits the same on every run, so a failure can be
    // repeated.
    bSetRandomSeed(0x12345678);
    for (int round = 0; round < 20; round++)
    {
        RideInfo ride;
        ride.Init(0, 0, 0, 0);
        ride.SetStockParts(false);
        // The remainder runs through levels 0 to 3, so twenty rounds try each level five times.
        ride.GetUpgrades().InstallPackage(round % 4, -1);
        ride.ApplyPartPerformance(true, true);
        for (int s = 0; s < CAR_SLOT_COUNT; s++)
        {
            const CarPart *p = ride.GetPart(s);
            // A random outfit may leave slots empty, so only fitted parts are checked.
            if (p == nullptr)
                continue;
            EXPECT_EQ(p->GetPartType(), GetPartTypeForSlot(s)) << s;
            // A slot is searched under two car type keys, and a part found under either one is
            // allowed.
            const uint32_t *keys = GetSlotSearchKeys(s, 0);
            EXPECT_TRUE(p->GetCarTypeKey() == keys[0] || p->GetCarTypeKey() == keys[1]) << s;
        }
        ASSERT_NE(ride.GetPart(CARSLOT_BASE_PAINT), nullptr);
        // The rim fits the coupe's wheel class and size range (16..18: only RIM_1 and RIM_2).
        const CarPart *rim = ride.GetPart(CARSLOT_FRONT_WHEEL);
        // No rim at all is accepted, but a fitted one must differ from the first front wheel that
        // the database finds.
        if (rim != nullptr)
        {
            EXPECT_NE(rim, TheCarPartDatabase.FindPart(0, CARSLOT_FRONT_WHEEL, 0, nullptr, -1));
        }
        // Front and rear must hold the very same part, which also means that both are empty or
        // neither is.
        EXPECT_EQ(rim, ride.GetPart(CARSLOT_REAR_WHEEL));
    }
    // A level without a matching part gives null; it does not fall back to a spoiler of another
    // level.
    EXPECT_EQ(Ride.GetRandomPartOfLevel(CARSLOT_SPOILER, 3), nullptr);
}

TEST_F(RideInfoTest, PartPerformanceFollowsTheBodyKit)
{
    Ride.SetPart(CARSLOT_FRONT_BUMPER, Find(CARSLOT_FRONT_BUMPER, "COUPE_KIT01_FRONT_BUMPER"));
    Ride.ApplyPartPerformance(false, false);
    // The kit 1 bumper alone brings in performance part 56 and leaves part 62 out.
    EXPECT_TRUE(Ride.GetUpgrades().IsPartInstalled(56));
    EXPECT_FALSE(Ride.GetUpgrades().IsPartInstalled(62));
    Ride.SetPart(CARSLOT_WIDE_BODY, Find(CARSLOT_WIDE_BODY, "COUPE_KITW01"));
    // With the widebody kit fitted as well, the update raises the aero package to level 3.
    Ride.UpdatePerformance(false, 1, 1, 1);
    EXPECT_EQ(Ride.GetUpgrades().GetLevel(PERF_PACKAGE_TYPE_AERO), 3);

    Ride.GetUpgrades().InstallPackage(3, -1);
    Ride.GetUpgrades().InstallPartById(40, false, false);
    // Here the influence runs the other way: the installed upgrades choose the parts in the slots,
    // so they must be installed before this call. The engine moves from stock to L3 and the front
    // brake ends at L2.
    Ride.ApplyPartPerformance(false, false);
    EXPECT_EQ(Ride.GetPart(CARSLOT_ENGINE), Find(CARSLOT_ENGINE, "COUPE_ENGINE_L3"));
    EXPECT_EQ(Ride.GetPart(CARSLOT_FRONT_BRAKE), Find(CARSLOT_FRONT_BRAKE, "COUPE_BRAKE_L2"));
}

TEST_F(RideInfoTest, AudioComponentSlots)
{
    // Without a trunk audio part there is nothing to hold a component, so slot 35 is not usable.
    EXPECT_FALSE(Ride.IsAudioComponentSlotUsable(35));
    Ride.SetPart(CARSLOT_TRUNK_AUDIO, Find(CARSLOT_TRUNK_AUDIO, "COUPE_TRUNK_AUDIO_L1"));
    EXPECT_TRUE(Ride.IsAudioComponentSlotUsable(36));
    // The trunk part's level sets how far the usable slots reach: L1 opens 36 but not 37, and L2
    // opens 37 and 38 but not 39.
    EXPECT_FALSE(Ride.IsAudioComponentSlotUsable(37));
    // Slots 34 and 47 stay unusable even with the trunk part that opens slot 36.
    EXPECT_FALSE(Ride.IsAudioComponentSlotUsable(34));
    EXPECT_FALSE(Ride.IsAudioComponentSlotUsable(47));
    Ride.SetPart(CARSLOT_TRUNK_AUDIO, Find(CARSLOT_TRUNK_AUDIO, "COUPE_TRUNK_AUDIO_L2"));
    EXPECT_TRUE(Ride.IsAudioComponentSlotUsable(37));
    EXPECT_TRUE(Ride.IsAudioComponentSlotUsable(38));
    EXPECT_FALSE(Ride.IsAudioComponentSlotUsable(39));
}

TEST_F(RideInfoTest, CollisionVolumeAndVinyls)
{
    EXPECT_EQ(Ride.GetCollisionVolumeHash(), bStringHash("COUPE_CV"));
    Ride.SetPart(CARSLOT_BODY, Find(CARSLOT_BODY, "COUPE_BODY_CV"));
    // A body part with its own collision volume takes precedence over the hash made from the car's
    // name.
    EXPECT_EQ(Ride.GetCollisionVolumeHash(), 0xC0FFEEu);

    Ride.SetPart(CARSLOT_BASE_PAINT, nullptr);
    Ride.ClearVinyls();
    // Clearing the vinyls also fills an empty base paint slot, so the car is not left without
    // paint.
    EXPECT_NE(Ride.GetPart(CARSLOT_BASE_PAINT), nullptr);
    RideInfo empty;
    // A ride that was not initialised has no car to name a volume after and gives 0.
    EXPECT_EQ(empty.GetDefaultCollisionVolumeHash(), 0u);
}

TEST_F(RideInfoTest, CustomTuningValueIsMappedThroughTheRange)
{
    // With the second argument false the value counts as already mapped, so 0.25 is kept as it is.
    // With true it goes through the tuning range first, which turns 3.0 into 0.3.
    Ride.SetCustomTuningValue(0.25f, false, true);
    EXPECT_FLOAT_EQ(Ride.GetPerformance().GetCustomTuningMapped(), 0.25f);
    Ride.SetCustomTuningValue(3.0f, true, true);
    EXPECT_FLOAT_EQ(Ride.GetPerformance().GetCustomTuningMapped(), 0.3f);
    Ride.SetCustomTuningValue(30.0f, true, true); // clamped to the top of the range
    EXPECT_FLOAT_EQ(Ride.GetPerformance().GetCustomTuningMapped(), 1.0f);
    Ride.SetCustomTuningValue(0.5f, false, false);
    // With the last argument false the mapped value reads -1, while the value itself is still
    // kept.
    EXPECT_FLOAT_EQ(Ride.GetPerformance().GetCustomTuningMapped(), -1.0f);
    EXPECT_FLOAT_EQ(Ride.GetPerformance().GetCustomTuningValue(), 0.5f);
}

// The trace line of a ride: its type, its body paint's key, its ratings and peak torque as the
// performance model gives them, its installed performance parts in id order ("none" without
// any), and a short buffer takes the line's start, terminated.
TEST_F(RideInfoTest, TheTraceLineTellsThePaintTheRatingsAndTheInstalledParts)
{
    char line[256];
    DescribeRide(Ride, line, sizeof(line));
    unsigned paint = 0;
    int type = -1, at = 0;
    float acceleration = -1, topSpeed = -1, handling = -1, torque = -1;
    // The %n stores how many characters were read but does not count as a conversion, so a full
    // match returns 6. It leaves the start of the installed list in the variable at.
    ASSERT_EQ(std::sscanf(line, "type %d paint 0x%X acceleration %f top speed %f handling %f peak torque %f installed %n",
                          &type, &paint, &acceleration, &topSpeed, &handling, &torque, &at),
              6)
        << line;
    EXPECT_EQ(type, 0);
    EXPECT_EQ(paint, Find(CARSLOT_BASE_PAINT, "GLOSS_L1_COLOR02")->GetKey()) << line;
    CarPerformance &performance = Ride.GetPerformance();
    float rpm = 0.0f;
    // The line holds rounded decimal text, so the ratings can match only within a tolerance.
    EXPECT_NEAR(acceleration, performance.GetAccelerationRating(), 1e-4f);
    EXPECT_NEAR(topSpeed, performance.GetTopSpeedRating(), 1e-4f);
    EXPECT_NEAR(handling, performance.GetHandlingRating(), 1e-4f);
    EXPECT_NEAR(torque, performance.GetPeakTorque(&rpm, false), 0.01f);
    EXPECT_STREQ(line + at, "none");

    // Parts lists the ids to install in any order, and Installed is the text expected for them.
    struct Case
    {
        std::vector<int> Parts;
        const char *Installed;
    };
    // The ids 40 and 3 must print as "3,40", and 0 shows that the first id is not taken for an
    // empty entry.
    const Case cases[] = {{{40}, "40"}, {{40, 3}, "3,40"}, {{0, 67, 12}, "0,12,67"}};
    for (const Case &c : cases)
    {
        // Each case starts from a fresh copy, so parts installed for one case do not appear in the
        // next.
        RideInfo ride = Ride;
        for (int part : c.Parts) ride.GetUpgrades().Installed[part] = 1;
        DescribeRide(ride, line, sizeof(line));
        const char *installed = std::strstr(line, " installed ");
        ASSERT_NE(installed, nullptr) << line;
        // The search text " installed " is 11 characters long, so this skips to the first id.
        EXPECT_STREQ(installed + 11, c.Installed);
    }

    // After the loop the buffer still holds the last case's line, so the short line below is made
    // from the same parts.
    const std::string whole = line;
    char shortLine[20];
    // Filling the buffer with a letter leaves no zero byte behind that could pass for the
    // terminator.
    std::memset(shortLine, 'x', sizeof(shortLine));
    RideInfo ride = Ride;
    for (int part : cases[2].Parts) ride.GetUpgrades().Installed[part] = 1;
    DescribeRide(ride, shortLine, sizeof(shortLine));
    // A buffer of 20 bytes holds 19 characters and the terminator.
    EXPECT_EQ(std::string(shortLine), whole.substr(0, sizeof(shortLine) - 1));
}
