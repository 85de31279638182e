// The drivers of a launch: online races take no opponents or traffic, traffic
// follows the track's count for its level and direction (at most 16, no start
// position), opponents' names never repeat, their cars come only from the
// candidate types the car table holds, and the start positions follow the
// grid type, the humans' shuffle and the breakaway's start choice.
#include "fe/race/tests/launch/LaunchTestSupport.h"

#include "base/StringHash.h"
#include "cars/garage/PlayerGarage.h"
#include "cars/parts/CarTypeInfo.h"
#include "fe/career/CareerSaveData.h"
#include "feng/RaceOptions.h"

#include <set>
#include <string>

namespace
{

using launchtest::LaunchTest;

// A race record with `humans` humans of player 0 and 1 and `opponents` opponents.
void AddField(int humans, int opponents)
{
    TheRaceParameters.NumPlayers = humans;
    AddHumanRacers(humans, TUNING_SET_CIRCUIT);
    AddAIRacers(opponents);
}

int PositionOf(int slot) { return TheRaceParameters.FindDriver(slot)->GetGridSlot(); }

// The selected key names a sponsor car (a preset): the human races that preset, its car type and
// its parts; a key no garage car carries gives the first car type's stock car.
TEST_F(LaunchTest, AHumanRacesTheSelectedGarageCarAPresetIncluded)
{
    PlayerGarage &garage = TheFEDatabase.Profiles[0].Garage;
    PresetCarEntry &sponsor = garage.PresetCars[0];
    sponsor.Key = 0x5107u;
    sponsor.PresetKey = FEHashUpper("DEMO_PRESET_3");
    sponsor.State = 1;
    sponsor.Status = 8;
    garage.LinkCars();
    RideInfo preset;
    preset.ApplyPresetRide(FEHashUpper("DEMO_PRESET_3"));
    ASSERT_GT(preset.GetCarType(), 0) << "a car type other than the fallback's";
    RideInfo stock;
    stock.Init(0, 1, 0, 0);
    stock.SetStockParts(false);
    const struct
    {
        uint32_t Key;
        const RideInfo *Expect;
    } cases[] = {{0x5107u, &preset}, {0xBAD0u, &stock}};
    for (const auto &c : cases)
    {
        SCOPED_TRACE(testing::Message() << "key " << std::hex << c.Key);
        TheFEDatabase.GetRaceOptions().SetSelectedCar(0, c.Key);
        RideInfo ride;
        BuildPlayerRide(0, TUNING_SET_CIRCUIT, &ride);
        EXPECT_EQ(ride.GetCarType(), c.Expect->GetCarType());
        for (int slot = 0; slot < CAR_SLOT_COUNT; slot++)
            EXPECT_EQ(ride.GetPart(slot), c.Expect->GetPart(slot)) << "slot " << slot;
        if (c.Expect == &preset)
        {
            // Without a forced preset the career's event ride is the selected garage car too.
            RideInfo event;
            EXPECT_TRUE(TheCareerSaveData.BuildEventRideInfo(&event, TUNING_SET_CIRCUIT));
            EXPECT_EQ(event.GetCarType(), preset.GetCarType());
        }
    }
    sponsor.Key = 0;
    sponsor.PresetKey = 0;
    sponsor.State = 0;
    TheFEDatabase.GetRaceOptions().SetSelectedCar(0, 0);
}

TEST_F(LaunchTest, TrafficFollowsTheTrackCountUpToSixteenAndNoneOnline)
{
    const struct
    {
        int Level, Direction, Online, Expect;
    } cases[] = {{2, 0, 0, 16}, {1, 1, 0, 3}, {1, 0, 0, 3}, {0, 0, 0, 0}, {2, 0, 1, 0}};
    for (const auto &c : cases)
    {
        SCOPED_TRACE(testing::Message() << "level " << c.Level << " direction " << c.Direction
                                        << " online " << c.Online);
        TheRaceParameters.SetDefaults();
        TheRaceParameters.EventId = 4800;
        TheRaceParameters.TrafficLevel = c.Level;
        TheRaceParameters.Direction = c.Direction;
        TheRaceParameters.Online = (uint8_t)c.Online;
        AddField(1, 3);
        AssignGridPositions(GRID_HUMANS_FIRST);
        AddTrafficRacers();
        EXPECT_EQ(Count(RACE_DRIVER_COMPUTER), c.Online ? 0 : 3);
        ASSERT_EQ(Count(RACE_DRIVER_TRAFFIC), c.Expect);
        for (int i = 0; i < c.Expect; i++)
        {
            const DriverInfo *t = TheRaceParameters.FindDriver(DRIVER_SLOT_TRAFFIC_FIRST + i);
            ASSERT_NE(t, nullptr) << i;
            EXPECT_EQ(t->GetKind(), RACE_DRIVER_TRAFFIC);
            EXPECT_EQ(t->GetGridSlot(), 0) << "traffic starts from no grid position";
            EXPECT_EQ(t->GetAIType(), DRIVER_LEVEL_TRAFFIC);
        }
    }
}

// With every name asked for, the last names' draws mostly hit taken ones: the
// names still come out all different, none missing.
TEST_F(LaunchTest, DrawnNamesNeverRepeatEvenWhenTheDrawsRunOut)
{
    for (unsigned seed = 1; seed <= 20; seed++)
    {
        bSetRandomSeed(seed);
        const char *names[DRIVER_NAME_COUNT] = {};
        PickRandomDriverNames(names, DRIVER_NAME_COUNT);
        std::set<std::string> seen;
        for (const char *n : names)
        {
            ASSERT_NE(n, nullptr) << "seed " << seed;
            EXPECT_NE(n[0], 0);
            seen.insert(n);
        }
        EXPECT_EQ(seen.size(), (size_t)DRIVER_NAME_COUNT) << "seed " << seed;
    }
}

TEST_F(LaunchTest, OpponentsAreNamedLevelledAndNumberedBehindTheHuman)
{
    AddField(1, 5);
    AssignGridPositions(GRID_HUMANS_FIRST);
    std::set<std::string> names;
    for (int k = 0; k < 5; k++)
    {
        const DriverInfo *d = TheRaceParameters.FindDriver(DRIVER_SLOT_OPPONENT_FIRST + k);
        ASSERT_NE(d, nullptr) << k;
        names.insert(d->GetName());
        EXPECT_GE(d->GetAIType(), 0);
        EXPECT_LE(d->GetAIType(), 9);
        EXPECT_EQ(d->GetGridSlot(), 2 + k);
        const CarTypeInfo *type = GetCarTypeInfoByIndex(d->GetRide().GetCarType());
        ASSERT_NE(type, nullptr);
        EXPECT_FALSE(type->IsTraffic());
    }
    EXPECT_EQ(names.size(), 5u);
    EXPECT_EQ(TheRaceParameters.HumanStartPositions[0], 1);
}

// The candidate list keeps only car types the car table holds; with none of
// them there, the opponent takes the reference's car; a forced type the table
// lacks is refused.
TEST_F(LaunchTest, OpponentCarsComeOnlyFromLoadedCandidates)
{
    AddField(1, 0);
    const RideInfo &reference = TheRaceParameters.GetDriverInfo(0)->GetRide();
    const struct
    {
        int Count;
        int Types[4];
        int Forced;
        int Expect;  // -1: the reference's type
    } cases[] = {{3, {22, 2, 27}, -1, 2}, {2, {22, 27}, -1, -1}, {4, {22, 1, 27, 23}, 19, 1}, {1, {2}, 1, 1}};
    for (const auto &c : cases)
    {
        AITuningDesc desc = BuildDemoAITuning();
        desc.OpponentCandidateCount = c.Count;
        std::memcpy(desc.OpponentCandidates, c.Types, sizeof(c.Types));
        LoadTuning(desc);
        gForcedOpponentCarType = c.Forced;
        for (unsigned seed = 1; seed <= 4; seed++)
        {
            bSetRandomSeed(seed);
            RideInfo ride;
            ChooseOpponentCar(&ride, DRIVER_SLOT_OPPONENT_FIRST, 2, true, &reference, -1.0f);
            EXPECT_EQ(ride.GetCarType(), c.Expect >= 0 ? c.Expect : reference.GetCarType())
                << "first candidate " << c.Types[0] << " forced " << c.Forced << " seed " << seed;
        }
    }
}

TEST_F(LaunchTest, OpponentLevelsFollowTheCumulativeProbabilitiesOfTheSkill)
{
    AITuningDesc desc = BuildDemoAITuning();
    const float all4[10] = {0, 0, 0, 0, 1, 1, 1, 1, 1, 1};
    const float half1half8[10] = {0, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 1, 1};
    std::memcpy(desc.LevelProbabilities[0], all4, sizeof(all4));
    std::memcpy(desc.LevelProbabilities[2], half1half8, sizeof(half1half8));
    LoadTuning(desc);
    std::set<int> levels0, levels2;
    for (int i = 0; i < 200; i++)
    {
        levels0.insert(PickOpponentLevel(0));
        levels2.insert(PickOpponentLevel(2));
    }
    EXPECT_EQ(levels0, std::set<int>({4}));
    EXPECT_EQ(levels2, std::set<int>({1, 8}));
}

TEST_F(LaunchTest, GridTypesNumberHumansAndOpponentsInTheirOrder)
{
    for (int type : {GRID_HUMANS_FIRST, GRID_OPPONENTS_FIRST})
    {
        TheRaceParameters.SetDefaults();
        AddField(2, 3);
        TheRaceParameters.EventId = 4800;
        TheRaceParameters.TrafficLevel = 1;
        AddTrafficRacers();
        AssignGridPositions(type);
        const int firstHuman = type == GRID_HUMANS_FIRST ? 1 : 4;
        const int firstOpponent = type == GRID_HUMANS_FIRST ? 3 : 1;
        EXPECT_EQ(PositionOf(0), firstHuman) << type;
        EXPECT_EQ(PositionOf(1), firstHuman + 1) << type;
        for (int k = 0; k < 3; k++) EXPECT_EQ(PositionOf(100 + k), firstOpponent + k) << type;
        EXPECT_EQ(TheRaceParameters.HumanStartPositions[0], firstHuman);
        EXPECT_EQ(TheRaceParameters.HumanStartPositions[1], firstHuman + 1);
        EXPECT_EQ(Count(RACE_DRIVER_TRAFFIC), 3);
        EXPECT_EQ(PositionOf(DRIVER_SLOT_TRAFFIC_FIRST), 0);
    }
}

// Two humans among three opponents: the draw c picks the target pair (1, 2),
// (3, 1), (2, 4) or none; the draw b picks which human takes the first.
TEST_F(LaunchTest, TwoShuffledHumansTakeTheTargetPairOfTheDraw)
{
    const int targets[4][2] = {{1, 2}, {3, 1}, {2, 4}, {1, 2}};
    std::set<int> seenC;
    for (unsigned s = 1; s <= 60; s++)
    {
        const unsigned seed = s * 2654435761u;
        TheRaceParameters.SetDefaults();
        AddField(2, 3);
        bSetRandomSeed(seed);
        unsigned copy = seed;
        const int b = (int)bRandomSeeded(2, &copy);
        const int c = (int)bRandomSeeded(4, &copy);
        seenC.insert(c);
        AssignGridPositions(GRID_HUMANS_SHUFFLED);
        const int first = c <= 2 ? b : 0;
        EXPECT_EQ(PositionOf(first), targets[c][0]) << "seed " << seed << " b " << b << " c " << c;
        EXPECT_EQ(PositionOf(1 - first), targets[c][1]) << "seed " << seed << " b " << b << " c " << c;
        std::set<int> positions;
        for (int i = 0; i < TheRaceParameters.NumDrivers; i++)
            positions.insert(TheRaceParameters.GetDriverInfo(i)->GetGridSlot());
        EXPECT_EQ(positions, std::set<int>({1, 2, 3, 4, 5})) << "each position once";
    }
    EXPECT_EQ(seenC.size(), 4u) << "every draw of c was met";
}

// A quick-race breakaway's start byte (the points race's leader byte): 0 the first human leads,
// 255 a draw, others the second human leads.
TEST_F(LaunchTest, BreakawayStartByteChoosesWhichHumanStartsFirst)
{
    TheFEDatabase.GameMode = GAME_MODE_QUICK_RACE;
    TheFEDatabase.GetRaceOptions().SetRaceType(FE_RACE_KIND_BREAKAWAY);
    for (int start : {0, 3, 255})
    {
        for (unsigned seed = 1; seed <= 8; seed++)
        {
            TheRaceParameters.SetDefaults();
            AddField(2, 0);
            TheFEDatabase.GetRaceOptions().SetLeader(start);
            bSetRandomSeed(seed);
            unsigned copy = seed;
            const bool secondFirst = start == 255 ? bRandomSeeded(2, &copy) == 1 : start != 0;
            AssignGridPositions(GRID_HUMANS_FIRST);
            EXPECT_EQ(PositionOf(1), secondFirst ? 1 : 2) << "start " << start << " seed " << seed;
            EXPECT_EQ(PositionOf(0), secondFirst ? 2 : 1) << "start " << start << " seed " << seed;
        }
    }
}

// In career free roam a series (an event of more than one race) starts the player where it
// finished in the series' race; a single race keeps the numbering.
TEST_F(LaunchTest, ACareerSeriesStartsThePlayerWhereItsRaceResultPlacedIt)
{
    TheFEDatabase.GameMode = GAME_MODE_CAREER;
    CareerRaceEntrants &entrants = TheCareerSaveData.Entrants;
    RacerInfo results[3] = {};
    results[0].Place = 2;
    results[0].CarId = 100;
    results[1].Place = 3;
    results[1].CarId = CAREER_ENTRANT_PLAYER;
    results[2].Place = 1;
    results[2].CarId = 101;
    const struct
    {
        int Slots, Expect;
    } cases[] = {{2, 3}, {4, 3}, {1, 1}, {0, 1}};
    for (const auto &c : cases)
    {
        entrants.Init();
        entrants.RaceSlotCount = c.Slots;
        entrants.FirstSlot = &entrants.Slots[0];
        entrants.Slots[0].SetResults(results, 3);
        TheRaceParameters.SetDefaults();
        AddField(1, 4);
        AssignGridPositions(GRID_HUMANS_FIRST);
        EXPECT_EQ(PositionOf(0), c.Expect) << c.Slots << " races";
    }
    entrants.Init();
    TheFEDatabase.GameMode = 0;
}

// A human's start-position override moves it there; one beyond the field is refused.
TEST_F(LaunchTest, AStartPositionOverrideMovesTheHumanWithinTheField)
{
    const struct
    {
        int Asked, Expect, MovedSlot;
    } cases[] = {{6, 6, 104}, {3, 3, 101}, {7, 1, -1}, {-1, 1, -1}};
    for (const auto &c : cases)
    {
        TheRaceParameters.SetDefaults();
        AddField(1, 5);
        gHumanStartPositionOverride[0] = c.Asked;
        AssignGridPositions(GRID_HUMANS_FIRST);
        EXPECT_EQ(PositionOf(0), c.Expect) << c.Asked;
        EXPECT_EQ(TheRaceParameters.HumanStartPositions[0], c.Expect) << c.Asked;
        if (c.MovedSlot >= 0) EXPECT_EQ(PositionOf(c.MovedSlot), 1) << c.Asked;
    }
}

}  // namespace
