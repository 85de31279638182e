// A career event's race set up from its record: the first race's track and direction, the laps by
// the race kind and the track, the kind's flags, the event's traffic level, the human driver on
// the career car, the listed opponents and traffic; and the world map's start of it, which marks
// the race started from the map.
#include "base/StringHash.h"
#include "fe/career/CareerDatabase.h"
#include "fe/career/CareerDatabaseRecords.h"
#include "fe/career/CareerGarageTables.h"
#include "fe/career/CareerRaceEntrants.h"
#include "fe/career/CareerRecords.h"
#include "fe/career/CareerSaveData.h"
#include "fe/race/launch/CareerEventLaunch.h"
#include "fe/race/tests/launch/LaunchTestSupport.h"
#include "race/rules/RaceParameters.h"
#include "tools/ChunkWriter.h"
#include "tools/DemoCareerData.h"
#include "tools/LanguageWriter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace launchtest;

namespace
{

// The names start at offsets 0 and 5, because "ROSA" and its terminator take five bytes. An
// event's name offsets must land on one of these starts; offset 10 is the final terminator and
// reads as an empty name.
const char kPool[] = "ROSA\0MARCO";

// The save data and the career strings are globals, so the fixture resets both before and after a
// test; otherwise markers, flags or names from one test would show up in the next.
class CareerEventLaunchTest : public LaunchTest
{
  protected:
    void SetUp() override
    {
        LaunchTest::SetUp();
        TheCareerSaveData = CareerSaveData();
        LoadCareerStrings(kPool, sizeof(kPool));
    }
    // Undoes SetUp in reverse: the career's own state goes first and the base fixture last.
    // Passing null with size 0 detaches the pool.
    void TearDown() override
    {
        LoadCareerStrings(nullptr, 0);
        TheCareerSaveData = CareerSaveData();
        LaunchTest::TearDown();
    }

    // Builds a record with a single race. Bit 0 of `flags` is the direction, and `value` is the
    // lap count where the race kind uses one. `extras` is both the announced entrant count and the
    // number of opponents filled in; the loop does not bound it, so it must fit the record's
    // opponent array, and beyond two the names run past the pool's.
    static CareerEventRecord Event(int kind, int track, int flags, int value, int traffic, int extras)
    {
        CareerEventRecord event{};
        event.RaceKind = (uint8_t)kind;
        event.Races[0] = CareerRaceEntry{(int16_t)track, (uint8_t)flags, (uint8_t)value};
        event.RaceCount = 1;
        event.TrafficLevel = (int8_t)traffic;
        event.ExtraEntrantCount = (uint8_t)extras;
        // Opponent j takes the name at 5 * j: 0 gives "ROSA", 1 gives "MARCO".
        for (int j = 0; j < extras; j++)
            event.Opponents[j] = CareerOpponentEntry{(uint16_t)(5 * j), CAREER_OPPONENT_AS_BUILT, 0,
                                                     bStringHash("RANDOM"), {1, 2, 3}, 0};
        return event;
    }
};

TEST_F(CareerEventLaunchTest, TheRaceTakesTheEventsTrackDirectionLapsKindAndTraffic)
{
    // The value 3 gives three laps on a looping circuit, but one in a sprint, a drag or on a
    // point-to-point track. Drift keeps its given 4 and is the only row with damage off.
    const struct
    {
        int Kind, Track, Flags, Value, PointToPoint, Laps;
        uint8_t Drag, Drift, Damage;
    } cases[] = {
        {CAREER_RACE_CIRCUIT, 4021, 0, 3, 0, 3, 0, 0, 1},
        {CAREER_RACE_CIRCUIT, 4021, 1, 0, 0, 2, 0, 0, 1},  // no laps given: two
        {CAREER_RACE_CIRCUIT, 4021, 0, 3, 1, 1, 0, 0, 1},  // a track that does not loop
        {CAREER_RACE_SPRINT, 4021, 1, 3, 0, 1, 0, 0, 1},
        {CAREER_RACE_DRAG, 4021, 0, 3, 0, 1, 1, 0, 1},
        {CAREER_RACE_DRIFT, 4021, 0, 4, 0, 4, 0, 1, 0},
    };
    for (const auto &c : cases)
    {
        // The track record is shared, so each row writes its own setting before the launch reads
        // it, and the loop is followed by a reset to 0.
        TrackInfo::GetTrackInfo(4021)->PointToPoint = (int8_t)c.PointToPoint;
        const CareerEventRecord event = Event(c.Kind, c.Track, c.Flags, c.Value, 2, 2);
        LaunchCareerEventRace(&event);
        const RaceParameters &race = TheRaceParameters;
        EXPECT_EQ(race.EventId, c.Track) << c.Kind;
        EXPECT_EQ(race.TrackNumber, c.Track) << c.Kind;
        EXPECT_EQ(race.Direction, c.Flags & 1) << c.Kind;
        EXPECT_EQ(race.LapCount, c.Laps) << c.Kind << " p2p " << c.PointToPoint;
        EXPECT_EQ(race.DragRace, c.Drag) << c.Kind;
        EXPECT_EQ(race.DriftTypeRace, c.Drift) << c.Kind;
        EXPECT_EQ(race.DamageOn, c.Damage) << c.Kind;
        EXPECT_EQ(race.TrafficLevel, 2) << c.Kind;
        EXPECT_EQ(race.GameMode, RACE_MODE_RACE) << c.Kind;
        // Stops here if drivers are missing, since the next line reads driver 0. Three is the
        // human plus the two listed opponents.
        ASSERT_GE(race.NumDrivers, 3) << c.Kind;
        EXPECT_EQ(race.GetDriverInfo(0)->GetKind(), RACE_DRIVER_HUMAN) << c.Kind;
        EXPECT_EQ(race.NumComputerDrivers, 2) << "the event's two opponents";
        // One human and two opponents make 3, so a larger total can only come from traffic, which
        // the computer driver count above leaves out.
        EXPECT_GT(race.NumDrivers, 3) << "and traffic";
    }
    TrackInfo::GetTrackInfo(4021)->PointToPoint = 0;
    EXPECT_EQ(gUnloads + gRegionLoads, 0) << "the set-up calls no game flow";
}

// The demo career's events race the laps their engage texts name ("THREE LAPS ...", in English).
TEST_F(CareerEventLaunchTest, TheDemoCareersEventsRaceTheLapsTheirTextsName)
{
    // The database is written into memory and loaded from `bytes`, which stays in scope until
    // Unload is given the same pointer at the end.
    ChunkWriter w;
    WriteDemoCareerDatabase(w);
    std::vector<uint8_t> bytes = w.Bytes().Bytes();
    ASSERT_TRUE(CareerDatabase::Load((bChunk *)bytes.data()));
    if (FindCareerRecord(bStringHash(kDemoCircuitEvent)) == nullptr) // the run's first database goes unread
        ASSERT_TRUE(CareerDatabase::Load((bChunk *)bytes.data()));
    LanguageDesc english;
    AddDemoEngageStrings(english, false);
    const char *const kNumbers[] = {"ONE", "TWO", "THREE", "FOUR", "FIVE", "SIX"};
    int named = 0;
    for (int i = 0; i < GetCareerEventCount(); i++)
    {
        const CareerEventRecord *event = GetCareerEvent(i);
        if (event->RaceCount == 0)
            continue;
        // The language strings are found by the hash of their label, so the event's name is put
        // into "ENGAGE_<name>" and hashed for the comparison.
        char label[96];
        std::snprintf(label, sizeof(label), "ENGAGE_%s", GetCareerString(event->NameOffset));
        for (const LanguageStringDesc &text : english.Strings)
        {
            if (text.Label != bStringHash(label))
                continue;
            // The words are listed from one upwards, so index n stands for n + 1 laps: "THREE
            // LAPS" matches at n = 2 and expects 3.
            for (int n = 0; n < (int)(sizeof(kNumbers) / sizeof(kNumbers[0])); n++)
                if (text.Text.find(std::string(kNumbers[n]) + " LAPS") != std::string::npos)
                {
                    LaunchCareerEventRace(event);
                    EXPECT_EQ(TheRaceParameters.LapCount, n + 1) << label << ": " << text.Text;
                    named++;
                }
        }
    }
    // Without this count the test would pass even if no label or lap text had matched.
    EXPECT_GE(named, 1) << "the circuit event's text names its laps";
    CareerDatabase::Unload((bChunk *)bytes.data());
}

TEST_F(CareerEventLaunchTest, TheWorldMapsStartMarksTheRaceAsACareerRaceFromTheMap)
{
    // Two different ports show that each player's own setting reaches the race, including the -1
    // of the second.
    TheFEDatabase.PlayerSettings[0].Port = 3;
    TheFEDatabase.PlayerSettings[1].Port = -1;
    TheCareerSaveData.IntroState = 4;
    const CareerEventRecord event = Event(CAREER_RACE_CIRCUIT, 4021, 0, 2, 1, 1);
    SetUpCareerRace(&event);
    EXPECT_EQ(TheCareerSaveData.IntroState, CAREER_INTRO_DONE);
    EXPECT_EQ(TheCareerSaveData.Entrants.Flags[CAREER_ENTRANTS_FROM_MAP], 1);
    EXPECT_EQ(TheCareerSaveData.Entrants.Flags[CAREER_ENTRANTS_RACE_RUNNING], 1);
    EXPECT_EQ(TheRaceParameters.PlayerPorts[0], 3);
    EXPECT_EQ(TheRaceParameters.PlayerPorts[1], -1);
    EXPECT_EQ(TheRaceParameters.RaceKind, 1);
    EXPECT_EQ(TheRaceParameters.LaunchFlag, 1);
    // Racers are the human and computer drivers together; traffic counts in neither.
    EXPECT_EQ(TheRaceParameters.NumRacers, TheRaceParameters.NumHumanDrivers + TheRaceParameters.NumComputerDrivers);

    // The race of an event engaged in free roam is the same race, not started from the map: its
    // first win pays.
    TheCareerSaveData.IntroState = 4;
    // Raised beforehand, so the 0 expected below shows that the engaged start clears the flag
    // itself.
    TheCareerSaveData.Entrants.Flags[CAREER_ENTRANTS_FROM_MAP] = 1;
    SetUpEngagedCareerRace(&event);
    EXPECT_EQ(TheCareerSaveData.IntroState, CAREER_INTRO_DONE);
    EXPECT_EQ(TheCareerSaveData.Entrants.Flags[CAREER_ENTRANTS_FROM_MAP], 0);
    EXPECT_EQ(TheCareerSaveData.Entrants.Flags[CAREER_ENTRANTS_RACE_RUNNING], 1);
    EXPECT_EQ(TheRaceParameters.RaceKind, 1);
    EXPECT_EQ(TheRaceParameters.LaunchFlag, 1);

    // Without an event nothing is set up.
    TheRaceParameters.SetDefaults();
    // With the parameters at their defaults and the flag down, a driver or a raised flag after the
    // null call could only come from that call.
    TheCareerSaveData.Entrants.Flags[CAREER_ENTRANTS_FROM_MAP] = 0;
    SetUpCareerRace(nullptr);
    EXPECT_EQ(TheCareerSaveData.Entrants.Flags[CAREER_ENTRANTS_FROM_MAP], 0);
    EXPECT_EQ(TheRaceParameters.NumDrivers, 0);
}

} // namespace
