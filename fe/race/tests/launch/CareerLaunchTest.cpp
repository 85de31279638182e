// What the launches take from the career: a career event's listed opponents,
// the forced preset ride and the start placement of the test track, the shop's
// start-line scene and the world-map markers cleared at a launch.
#include "anim/NISDirector.h"
#include "base/StringHash.h"
#include "cars/parts/CarTypeInfo.h"
#include "fe/career/CareerDatabaseRecords.h"
#include "fe/career/CareerGarageTables.h"
#include "fe/career/CareerSaveData.h"
#include "fe/career/PerformancePackageTable.h"
#include "fe/career/CareerWorldMap.h"
#include "world/paths/TrackPathRecords.h"
#include "fe/race/tests/launch/LaunchTestSupport.h"
#include "performance/PerformanceLinks.h"

#include <cstring>

using namespace launchtest;

namespace
{

// The career's string pool of the fixtures: names at offsets 0, 5 and 11.
const char kPool[] = "ROSA\0MARCO\0LIANE";

class CareerLaunchTest : public LaunchTest
{
  protected:
    void SetUp() override
    {
        LaunchTest::SetUp();
        // The cars' physics data and the performance packages make their scores.
        SavedLinks = gPerformanceLinks;
        InstallCarPerformanceLinks();
        InstallCareerPerformanceLinks();
        TheCareerSaveData = CareerSaveData();
        TheNISDirector.StartLineSceneRequested = false;
        TheNISDirector.StartLineRequestParameter = 0;
        LoadCareerStrings(kPool, sizeof(kPool));
    }
    void TearDown() override
    {
        LoadCareerStrings(nullptr, 0);
        TheCareerSaveData = CareerSaveData();
        TheNISDirector.StartLineSceneRequested = false;
        LaunchTest::TearDown();
        gPerformanceLinks = SavedLinks;
    }

    PerformanceLinks SavedLinks;

    // An event of `extras` extra entrants listing the first four entries.
    static CareerEventRecord EventOf(const CareerOpponentEntry *entries, int listed, int extras)
    {
        CareerEventRecord event{};
        for (int j = 0; j < listed && j < CAREER_EVENT_MAX_OPPONENTS; j++) event.Opponents[j] = entries[j];
        event.ExtraEntrantCount = (uint8_t)extras;
        return event;
    }
    // One human on the stock car of the launches, then the event's opponents.
    static void AddEvent(const CareerOpponentEntry *entries, int count)
    {
        AddHumanRacers(1, TUNING_SET_CIRCUIT);
        AddCareerEventOpponents(EventOf(entries, count, count));
    }

    static DriverInfo *Slot(int slot)
    {
        for (int i = 0; i < TheRaceParameters.NumDrivers; i++)
            if (TheRaceParameters.GetDriverInfo(i)->GetId() == slot) return TheRaceParameters.GetDriverInfo(i);
        return nullptr;
    }

    static float ScoreOf(DriverInfo *d) { return d->GetRide().GetPerformance().GetScore(); }
};

CareerOpponentEntry Entry(uint16_t name, int mode, int target, uint32_t ride, uint8_t l0, uint8_t l1, uint8_t l2,
                          uint8_t flag)
{
    return {name, (uint8_t)mode, (uint8_t)target, ride, {l0, l1, l2}, flag};
}

}  // namespace

TEST_F(CareerLaunchTest, AnEventsListedOpponentsJoinInTheirSlotsWithPoolNamesLevelsAndFlags)
{
    const uint32_t random = bStringHash("RANDOM");
    const uint32_t preset = FEHashUpper("DEMO_PRESET_3");
    const CareerOpponentEntry entries[3] = {
        Entry(0, CAREER_OPPONENT_AS_BUILT, 0, random, 4, 5, 6, 1),
        Entry(5, CAREER_OPPONENT_AS_BUILT, 0, preset, 7, 8, 9, 0),
        Entry(11, CAREER_OPPONENT_AS_BUILT, 0, FEHashUpper("NO_SUCH_PRESET"), 1, 2, 3, 2),
    };
    struct Case
    {
        int skill;
        int levels[3];
    } cases[] = {{0, {4, 7, 1}}, {1, {5, 8, 2}}, {2, {6, 9, 3}}, {3, {6, 9, 3}}};
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.skill);
        TheRaceParameters.SetDefaults();
        TheRaceParameters.AiSkill = c.skill;
        AddEvent(entries, 3);
        EXPECT_EQ(TheRaceParameters.OpponentCount, 3);
        EXPECT_EQ(TheRaceParameters.NumDrivers, 4);
        const char *names[3] = {"ROSA", "MARCO", "LIANE"};
        const int flags[3] = {1, 0, 2};
        for (int j = 0; j < 3; j++)
        {
            DriverInfo *d = Slot(100 + j);
            ASSERT_NE(d, nullptr) << j;
            EXPECT_EQ(d->GetKind(), RACE_DRIVER_COMPUTER);
            EXPECT_STREQ(d->GetName(), names[j]);
            EXPECT_EQ(d->GetAIType(), c.levels[j]);
            EXPECT_EQ(d->GetClass(), flags[j]);
            // Every opponent has a car, the unknown preset a drawn one.
            EXPECT_GE(d->GetCarType(), 0) << j;
            EXPECT_EQ(d->GetRide().IsRandomCar(), j == 0);
        }
        // The preset entry drives the preset's car on dummy skin 3 (i = j + 2).
        RideInfo expected;
        expected.ApplyPresetRide(preset);
        expected.SetDummySkin(3);
        EXPECT_EQ(Slot(101)->GetCarType(), expected.GetCarType());
        EXPECT_EQ(Slot(101)->GetRide().GetDummySkinHash(), expected.GetDummySkinHash());
    }
}

TEST_F(CareerLaunchTest, AnEventWithoutOpponentsAddsNoneAndAFullFieldStopsAdding)
{
    AddEvent(nullptr, 0);
    EXPECT_EQ(TheRaceParameters.OpponentCount, 0);
    EXPECT_EQ(TheRaceParameters.NumDrivers, 1);

    // Six extra entrants: the record lists four, and the race takes those.
    const std::vector<CareerOpponentEntry> many(CAREER_EVENT_MAX_OPPONENTS,
                                                Entry(0, CAREER_OPPONENT_AS_BUILT, 0, FEHashUpper("DEMO_PRESET_1"), 1, 1, 1, 0));
    TheRaceParameters.SetDefaults();
    AddHumanRacers(1, TUNING_SET_CIRCUIT);
    AddCareerEventOpponents(EventOf(many.data(), (int)many.size(), 6));
    EXPECT_EQ(TheRaceParameters.OpponentCount, CAREER_EVENT_MAX_OPPONENTS);
    EXPECT_EQ(TheRaceParameters.NumDrivers, 1 + CAREER_EVENT_MAX_OPPONENTS);

    // A field two short of full takes two of the four.
    TheRaceParameters.SetDefaults();
    AddHumanRacers(1, TUNING_SET_CIRCUIT);
    AddAIRacers(RACE_MAX_DRIVERS - 3);
    ASSERT_EQ(TheRaceParameters.NumDrivers, RACE_MAX_DRIVERS - 2);
    AddCareerEventOpponents(EventOf(many.data(), (int)many.size(), 4));
    EXPECT_EQ(TheRaceParameters.NumDrivers, RACE_MAX_DRIVERS);
}

TEST_F(CareerLaunchTest, FixedTargetOpponentsFollowTheirLevelWithinThePlayersScoreRange)
{
    AddHumanRacers(1, TUNING_SET_CIRCUIT);
    float low = 0.0f, high = 0.0f;
    ASSERT_TRUE(CarPerformance::GetScoreRange(TheRaceParameters.GetDriverInfo(0)->GetCarType(), &low, &high));
    ASSERT_LT(low, high);
    const uint32_t preset = FEHashUpper("DEMO_PRESET_1");
    // Levels 0 and 10 of a fixed target, 10 from the career stage (its end
    // value 12 is clamped to 10), the same preset as built and matched to the
    // player.
    static CareerStageRecord stage{};
    stage.EndValue = 12.0f;
    TheCareerSaveData.Stages[0].Stage = &stage;
    const CareerOpponentEntry entries[4] = {
        Entry(0, CAREER_OPPONENT_FIXED_TARGET, 0, preset, 1, 1, 1, 0),
        Entry(0, CAREER_OPPONENT_FIXED_TARGET, 10, preset, 1, 1, 1, 0),
        Entry(0, CAREER_OPPONENT_STAGE, 0, preset, 1, 1, 1, 0),
        Entry(0, CAREER_OPPONENT_AS_BUILT, 0, preset, 1, 1, 1, 0),
    };
    AddCareerEventOpponents(EventOf(entries, 4, 4));
    const float bottom = ScoreOf(Slot(100)), top = ScoreOf(Slot(101));
    EXPECT_LT(bottom, top);
    EXPECT_FLOAT_EQ(ScoreOf(Slot(102)), top);
    RideInfo built;
    built.ApplyPresetRide(preset);
    EXPECT_FLOAT_EQ(ScoreOf(Slot(103)), built.GetPerformance().GetScore());
    // The player's stock car scores apart from the preset as built; the
    // matched opponent (another event's) scores as the player.
    const float player = ScoreOf(TheRaceParameters.GetDriverInfo(0));
    ASSERT_NE(player, built.GetPerformance().GetScore());
    const CareerOpponentEntry matched = Entry(0, CAREER_OPPONENT_MATCHED, 0, preset, 1, 1, 1, 0);
    TheRaceParameters.SetDefaults();
    AddEvent(&matched, 1);
    EXPECT_FLOAT_EQ(ScoreOf(Slot(100)), player);
}

TEST_F(CareerLaunchTest, ALaunchFromAShopMarkerAsksForItsSceneAndEveryLaunchClearsTheMarkers)
{
    static const TrackPathZone zone = {};
    static CareerShopRecord shop = {};
    shop.Key = 0xABCD1234u;
    TheCareerSaveData.Markers[5].Zone = &zone;
    TheCareerSaveData.Markers[5].Shop = &shop;
    TheCareerSaveData.SelectedShop = &shop;
    Kind(RACE_KIND_CIRCUIT).SetNumPlayers(1);
    TheFEDatabase.GetRaceOptions().SetRaceType(RACE_KIND_CIRCUIT);
    LaunchRaceFromFE();
    EXPECT_TRUE(TheNISDirector.StartLineSceneRequested);
    EXPECT_EQ(TheNISDirector.StartLineRequestParameter, 0xABCD1234u);
    EXPECT_TRUE(TheCareerSaveData.Markers[5].IsEmpty());

    // The cleared marker is no longer up: the next launch asks for nothing.
    TheNISDirector.StartLineSceneRequested = false;
    LaunchTestTrack();
    EXPECT_FALSE(TheNISDirector.StartLineSceneRequested);

    // A marker up that is not the selected shop's asks for no scene either.
    static CareerShopRecord other = {};
    other.Key = 77;
    TheCareerSaveData.Markers[5].Zone = &zone;
    TheCareerSaveData.Markers[5].Shop = &other;
    LaunchTestTrack();
    EXPECT_FALSE(TheNISDirector.StartLineSceneRequested);

    TheCareerSaveData.Markers[5].Shop = &shop;
    TheFEDatabase.User.OnlineRaceKind = RACE_KIND_CIRCUIT;
    LaunchOnlineRace();
    EXPECT_TRUE(TheCareerSaveData.Markers[5].IsEmpty()) << "the online launch clears the markers too";
    TheCareerSaveData.SelectedShop = nullptr;
}

TEST_F(CareerLaunchTest, TheTestTrackDrivesTheCareersForcedPresetFromItsStartPlacement)
{
    const float position[3] = {12.5f, -40.0f, 3.25f};
    TheCareerSaveData.PositionValid = 1;
    std::memcpy(TheCareerSaveData.Position, position, sizeof(position));
    TheCareerSaveData.Heading = (uint16_t)-1234;
    RideInfo garage;
    BuildPlayerRide(0, TUNING_SET_CIRCUIT, &garage);
    RideInfo preset;
    preset.ApplyPresetRide(FEHashUpper("DEMO_PRESET_3"));
    preset.SetDummySkin(1);
    ASSERT_NE(preset.GetCarType(), garage.GetCarType());
    struct Case
    {
        uint32_t engaged, story;
        int type;
    } cases[] = {
        {0, 0, garage.GetCarType()},
        {FEHashUpper("DEMO_PRESET_3"), FEHashUpper("DEMO_PRESET_1"), preset.GetCarType()},
        {0, FEHashUpper("DEMO_PRESET_3"), preset.GetCarType()},
        {FEHashUpper("NO_SUCH_PRESET"), 0, garage.GetCarType()},
    };
    CareerEventRecord engaged{}, story{};
    TheCareerSaveData.EngagedEvent = &engaged;
    TheCareerSaveData.StoryEvent = &story;
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.type);
        engaged.PresetRideKey = c.engaged;
        story.PresetRideKey = c.story;
        for (int relaunch = 0; relaunch < 2; relaunch++)
        {
            if (relaunch != 0)
                RelaunchTestTrack();
            else
                LaunchTestTrack();
            DriverInfo *human = TheRaceParameters.GetDriverInfo(0);
            ASSERT_EQ(human->GetKind(), RACE_DRIVER_HUMAN);
            EXPECT_EQ(human->GetCarType(), c.type);
            if (c.type == preset.GetCarType())
            {
                EXPECT_EQ(human->GetRide().GetDummySkinHash(), preset.GetDummySkinHash());
            }
            ASSERT_TRUE(human->HasStartPlacement());
            for (int k = 0; k < 3; k++) EXPECT_EQ(human->GetStartPosition()[k], position[k]);
            EXPECT_EQ(human->GetStartHeading(), -1234);
            for (int i = 1; i < TheRaceParameters.NumDrivers; i++)
                EXPECT_FALSE(TheRaceParameters.GetDriverInfo(i)->HasStartPlacement());
        }
    }

    // Free roam launched from the front end places its first driver too;
    // without a kept placement nobody gets one.
    Kind(RACE_KIND_FREE_ROAM).GetTrackSettings().SetTrackNumber(TEST_TRACK_EVENT);
    TheFEDatabase.GetRaceOptions().SetRaceType(RACE_KIND_FREE_ROAM);
    LaunchRaceFromFE();
    EXPECT_TRUE(TheRaceParameters.GetDriverInfo(0)->HasStartPlacement());
    TheCareerSaveData.PositionValid = 0;
    LaunchRaceFromFE();
    EXPECT_FALSE(TheRaceParameters.GetDriverInfo(0)->HasStartPlacement());
}
