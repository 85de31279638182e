// The shared game helpers on game modes, selections, career records and track names.
#include "game/CareerTests.h"
#include "game/GameModeTests.h"
#include "world/TrackNames.h"

#include "anim/NISDirector.h"
#include "base/FEHashFormat.h"
#include "fe/career/CareerDatabase.h"
#include "fe/career/CareerDatabaseRecords.h"
#include "fe/career/CareerRecords.h"
#include "fe/career/CareerSaveData.h"
#include "race/rules/RaceParameters.h"
#include "tools/CareerDatabaseRun.h"
#include "tools/CareerDatabaseWriter.h"
#include "tools/ChunkWriter.h"
#include "world/TrackInfo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

TEST(GameHelpersTest, CycleSelectionWrapsOverFourOrFive)
{
    // Default parameters have to give the range 0..3, so the first three checks show the plain
    // wrap at both ends and a step between.
    TheRaceParameters.SetDefaults();
    EXPECT_EQ(CycleSelection(3, 1), 0);
    EXPECT_EQ(CycleSelection(0, -1), 3);
    EXPECT_EQ(CycleSelection(1, 1), 2);
    TheRaceParameters.RaceFlags[1] = 1; // a split-screen race
    EXPECT_EQ(CycleSelection(3, 1), 4);
    EXPECT_EQ(CycleSelection(4, 1), 0);
    EXPECT_EQ(CycleSelection(0, -1), 4);
    TheRaceParameters.RaceFlags[1] = 0;
    // With the flag off again, only the track number can widen the range. 4179 is the last number
    // that does, and 4180 just past it wraps 3 to 0 again.
    TheRaceParameters.TrackNumber = 4179;
    EXPECT_EQ(CycleSelection(3, 1), 4);
    TheRaceParameters.TrackNumber = 4180;
    EXPECT_EQ(CycleSelection(3, 1), 0);
    // The parameters are global, so they are put back for the tests that follow.
    TheRaceParameters.SetDefaults();
}

TEST(GameHelpersTest, Mappings)
{
    // Indexed by the type itself, with the out-of-range neighbours 0 and 11 at the ends, both
    // expected to give -1.
    const int slots[12] = {-1, 3, 7, 5, 2, 1, 0, 8, 6, 4, 9, -1};
    for (int type = 0; type <= 11; type++)
        EXPECT_EQ(UnlockTypeToSlot(type), slots[type]) << type;
    EXPECT_EQ(UnlockTypeToSlot(-3), -1);
    // Kinds 3 and 5 have no case of their own and fall to the default 0.
    const int indices[6] = {2, 4, 1, 0, 5, 0};
    for (int kind = 0; kind < 6; kind++)
        EXPECT_EQ(RaceKindToIndex(kind), indices[kind]) << kind;
    for (int type : {3, 22, 23, 27})
        EXPECT_TRUE(IsSpecialEventType(type));
    EXPECT_FALSE(IsSpecialEventType(4));
    for (int id : {4000, 4021, 4177})
        EXPECT_TRUE(IsSpecialEventId(id));
    EXPECT_FALSE(IsSpecialEventId(4001));
}

TEST(GameHelpersTest, StateWordsFlagsAndIdleScenes)
{
    struct Case
    {
        int State, Second;
        bool Two, AboveTwo, AboveFive, AboveSix, AboveEight;
    };
    // State 9 is above 8 yet fails every test because it is idle. The two rows for 5 differ only
    // in the second word, and the row for 7 has that word set to show that it matters for 5 alone.
    const Case cases[] = {
        {0, 0, false, false, false, false, false}, {9, 0, false, false, false, false, false},
        {2, 0, true, false, false, false, false},  {5, 0, false, true, false, false, false},
        {5, 1, false, false, false, false, false}, {7, 1, false, true, true, true, false},
        {10, 0, false, true, true, true, true},
    };
    for (const Case &c : cases)
    {
        EXPECT_EQ(IsStateActiveAndTwo(c.State), c.Two) << c.State;
        EXPECT_EQ(IsStateActiveAboveTwo(c.State, c.Second), c.AboveTwo) << c.State << "/" << c.Second;
        EXPECT_EQ(IsStateActiveAboveFive(c.State), c.AboveFive) << c.State;
        EXPECT_EQ(IsStateActiveAboveSix(c.State), c.AboveSix) << c.State;
        EXPECT_EQ(IsStateActiveAboveEight(c.State), c.AboveEight) << c.State;
    }
    uint8_t flag = 0;
    uint8_t *pointer = &flag;
    SetFlagByte(&pointer);
    EXPECT_EQ(flag, 1);

    int32_t word = 0;
    // Each scene condition is raised alone and cleared before the next, so every refusal has a
    // single cause. Once both are clear, the same word changes from 0 to 1.
    TheNISDirector.Slots[2].Pending = 1; // an event scene loading
    SetFirstFlagWhenIdle(&word);
    EXPECT_EQ(word, 0);
    TheNISDirector.Slots[2].Pending = 0;
    TheNISDirector.Slots[2].SceneId = 7; // one playing
    SetFirstFlagWhenIdle(&word);
    EXPECT_EQ(word, 0);
    TheNISDirector.Slots[2].SceneId = 0;
    SetFirstFlagWhenIdle(&word);
    EXPECT_EQ(word, 1);
    // With no scene in the way, a word that isn't 0 must still be left as it is.
    word = 5;
    SetFirstFlagWhenIdle(&word);
    EXPECT_EQ(word, 5);
}

// A career database of events and car unlocks.
static std::vector<uint8_t> CareerDatabaseOf(const std::vector<CareerEventRecord> &events,
                                             const std::vector<CarUnlockRecord> &unlocks)
{
    ChunkWriter w;
    w.BeginChunk(BCHUNK_CAREER_DATABASE);
    AddCareerTable(w, BCHUNK_CAREER_EVENTS, events);
    AddCareerTable(w, BCHUNK_CAREER_CAR_UNLOCKS, unlocks);
    w.EndChunk();
    // Returned by value because the writer ends here. The caller has to keep the vector while the
    // database is loaded, since Load and Unload are both given a pointer into it.
    return w.Bytes().Bytes();
}

TEST(GameHelpersTest, CareerRecordsAndRewards)
{
    PassFirstCareerDatabase();
    std::vector<CareerEventRecord> events(2);
    events[0].Key = 100;
    events[0].Races[0].TrackNumber = 4001;
    events[0].RaceKind = CAREER_RACE_SPRINT;
    // The count limits which opponents are listed. Ride 12 is past it in event 100 but within it
    // in event 200, so the table-wide look-up finds 12 while RacerCheck refuses it once event 100
    // is engaged.
    events[0].ExtraEntrantCount = 2;
    events[0].Opponents[0].Ride = 11;
    events[0].Opponents[1].Ride = 77;
    events[0].Opponents[2].Ride = 12; // beyond the extra entrants: not listed
    events[1].Key = 200;
    events[1].ExtraEntrantCount = 1;
    events[1].Opponents[0].Ride = 12;
    std::vector<uint8_t> bytes = CareerDatabaseOf(events, {});
    ASSERT_TRUE(CareerDatabase::Load((bChunk *)bytes.data()));
    // Fresh save data and state give a start with no engaged event, which the first match check
    // below needs, and with no rewards given.
    TheCareerSaveData = CareerSaveData();
    TheCareerState = CareerState();
    const CareerEventRecord &first = *FindCareerRecord(100);

    EXPECT_TRUE(IsKeyInCareerTables(12));
    EXPECT_TRUE(IsKeyInCareerTables(77));
    EXPECT_FALSE(IsKeyInCareerTables(13));

    EXPECT_FALSE(CareerEventMatches(first));
    CareerEvent::Select(first);
    EXPECT_TRUE(CareerEventMatches(first));
    EXPECT_NE(TheCareerSaveData.FindEventEntry(100), nullptr) << "the selected event has its entry";
    // Copies of the engaged event with one field changed at a time show that an equal key isn't
    // enough: the first track and the race kind have to agree too.
    CareerEventRecord moved = first;
    moved.Races[0].TrackNumber = 4003;
    EXPECT_FALSE(CareerEventMatches(moved));
    moved = first;
    moved.RaceKind = CAREER_RACE_DRAG;
    EXPECT_FALSE(CareerEventMatches(moved));

    EXPECT_TRUE(RacerCheck({77, 1, 0}));
    EXPECT_FALSE(RacerCheck({12, 1, 0})) << "listed past the event's extra entrants";
    // No event lists ride 78, but a racer of kind 2 passes without a look-up.
    EXPECT_TRUE(RacerCheck({78, 2, 0}));
    // Exclusion is tested first, so even a listed ride doesn't help.
    EXPECT_FALSE(RacerCheck({77, 1, 1}));
    TheCareerSaveData.EngagedEvent = nullptr;
    EXPECT_FALSE(RacerCheck({77, 1, 0})) << "no engaged event";

    EXPECT_TRUE(CareerReward::AwardOnce(5));
    EXPECT_FALSE(CareerReward::AwardOnce(5));
    // Key 5 already takes a place, so this loop offers one key more than there is room for and the
    // last is refused.
    for (uint32_t key = 1000; key < 1000 + CAREER_MAX_REWARDS; key++)
        CareerReward::AwardOnce(key);
    EXPECT_FALSE(CareerReward::AwardOnce(9999)); // the list is full
    // Unloaded while the vector still holds the bytes; the state is then reset so that no rewards
    // reach later tests.
    CareerDatabase::Unload((bChunk *)bytes.data());
    TheCareerSaveData = CareerSaveData();
    TheCareerState = CareerState();
}

TEST(GameHelpersTest, ACarTypesUnlockingEventDependsOnTheTerritory)
{
    PassFirstCareerDatabase();
    std::vector<CareerEventRecord> events(3);
    // The keys come out as 100, 200 and 300; no car unlock names 300.
    for (int i = 0; i < 3; i++) events[i].Key = 100u + 100u * i;
    // Car type 55 is unlocked by event 100 in territory 0 and by 200 elsewhere; car type 56 by a
    // missing event.
    std::vector<uint8_t> bytes = CareerDatabaseOf(events, {{55, {100, 200}}, {56, {999, 999}}});
    ASSERT_TRUE(CareerDatabase::Load((bChunk *)bytes.data()));
    EXPECT_EQ(GetRecordForTerritory(55, 0), FindCareerRecord(100));
    // Territory 3 stands for every value other than 0: they all choose the second event key, here
    // 200.
    ASSERT_NE(GetRecordForTerritory(55, 3), nullptr);
    EXPECT_EQ(GetRecordForTerritory(55, 3)->Key, 200u);
    EXPECT_EQ(GetRecordForTerritory(56, 0), nullptr) << "the unlocking event is missing";
    EXPECT_EQ(GetRecordForTerritory(57, 0), nullptr) << "no entry for the car type";
    CareerDatabase::Unload((bChunk *)bytes.data());
}

TEST(GameHelpersTest, TrackNamesOfKnownTracksOnly)
{
    static TrackInfo tracks[2];
    memset(tracks, 0, sizeof(tracks));
    tracks[0].TrackNumber = 4001;
    tracks[1].TrackNumber = 4177;
    // The look-up goes through this global table, so the test can supply its own two tracks.
    TrackInfoTable = tracks;
    TrackInfoCount = 2;
    EXPECT_EQ(GetTrackNameStringHash(4177, false), FEHashFormat("TRACK_NAME_%d", 4177));
    EXPECT_EQ(GetTrackNameStringHash(4001, true), FEHashFormat("REVERSE_TRACK_NAME_%d", 4001));
    // A number missing from the table gives hash 0 rather than a hash of a formatted name.
    EXPECT_EQ(GetTrackNameStringHash(4002, false), 0u);
    // An empty table has to give 0 even for 4001, which was found before. Clearing it also keeps
    // the local tracks from reaching later tests.
    TrackInfoTable = nullptr;
    TrackInfoCount = 0;
    EXPECT_EQ(GetTrackNameStringHash(4001, false), 0u);
}
