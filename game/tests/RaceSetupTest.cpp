// The race set-up from the front end's database on the demo garage: race parameters from the
// profile's race options, the player's and the opponents' drivers, and the opponents matched.
#include "game/RaceSetup.h"

#include "base/FEHashFormat.h"
#include "cars/ride/DriverInfo.h"
#include "cars/tests/GarageTestData.h"
#include "fe/career/CareerRecords.h"
#include "fe/career/CareerSaveData.h"
#include "feng/FEDatabase.h"
#include "race/rules/RaceParameters.h"

// Starts each test with profile 0's garage reset, race type 5 on track 4001 and two opponents
// without target ratings. The globals that the set-up writes are reset in TearDown, so tests don't
// depend on their order.
class RaceSetupTest : public DemoGarageTest
{
  protected:
    void SetUp() override
    {
        DemoGarageTest::SetUp();
        TheFEDatabase.Profiles[0].Garage.Reset(0);
        TheFEDatabase.GameMode = GAME_MODE_CAREER;
        TheRaceParameters.SetDefaults();
        // Options is constructed on this block, so clearing it empties every setting before the
        // ones below are made.
        memset(Block, 0, sizeof(Block));
        Options.SetSelectedCar(0, 11);
        Options.SetSelectedCar(1, 13);
        // Chosen before the track settings are touched, because those belong to the current race
        // type: the 3 laps go to type 5 only. Types 3 and 2 get a track number but keep 0 laps.
        Options.SetRaceType(5);
        Options.GetTrackSettings().SetLaps(3);
        Options.GetTrackSettings().SetTrackNumber(4001);
        Options.GetTypeSettings(3).GetTrackSettings().SetTrackNumber(4001);
        Options.GetTypeSettings(2).GetTrackSettings().SetTrackNumber(4001);
        memset(&Opponents, 0, sizeof(Opponents));
        // The cleared memory would not do here: a rating of 0 counts as given, and a shared 0
        // would hide the single ratings.
        Opponents.AllOpponentsRating = -1;
        for (int i = 0; i < RACE_SETUP_OPPONENTS; i++)
            Opponents.OpponentRatings[i] = -1;
        // Position 1 stays 0, so the tests also cover a gap between the opponents.
        Opponents.OpponentKeys[0] = FEHashFormat("STOCK_%s", "HATCH");
        Opponents.OpponentKeys[2] = FEHashFormat("STOCK_%s", "MUSCLE");
        TheFEDatabase.SetPlayerName("RACER");
    }
    void TearDown() override
    {
        TheRaceParameters.SetDefaults();
        TheFEDatabase.GameMode = 0;
        TheCareerState = CareerState();
        TheCareerSaveData.Engage = EngageContext{};
        DemoGarageTest::TearDown();
    }
    uint8_t Block[RACE_OPTIONS_BLOCK_SIZE];
    RaceOptions Options{Block};
    RaceOpponentSettings Opponents;
};

TEST_F(RaceSetupTest, RaceParametersAndDriversComeFromTheDatabase)
{
    // Starting from 0 shows that the 4 expected below comes from race type 5.
    TheRaceParameters.ThirdModeWord = 0;
    DriverInfo *first = SetupRaceFromDatabase(0, Options, Opponents, true);
    const RaceParameters &race = TheRaceParameters;
    ASSERT_NE(first, nullptr);
    // The block's first three words: the race type and both selected cars.
    EXPECT_EQ(race.OptionWords[0], 5);
    EXPECT_EQ(race.OptionWords[1], 11);
    EXPECT_EQ(race.OptionWords[2], 13);
    EXPECT_EQ(race.LapCount, 3);
    EXPECT_EQ(race.Started, 1);
    EXPECT_EQ(race.TrackNumber, 4001);
    EXPECT_EQ(race.ModeValue, 2);        // kind 5
    EXPECT_EQ(race.SecondModeValue, 2);
    EXPECT_EQ(race.ThirdModeWord, 4);
    // The human and two opponents; the empty key adds no driver.
    EXPECT_EQ(race.NumDrivers, 3);
    EXPECT_EQ(race.NumHumanDrivers, 1);
    EXPECT_EQ(race.NumComputerDrivers, 2);
    EXPECT_STREQ(first->GetName(), "RACER");
    EXPECT_EQ(first->GetCarType(), CarType("COUPE")); // career slot 0, the current car
    // The key at position 2 becomes driver 2, since the human takes index 0 and the gap is
    // skipped.
    EXPECT_EQ(race.GetDriverInfo(2)->GetCarType(), CarType("MUSCLE"));
    EXPECT_EQ(race.GetPlayerDriverInfo(0), first);
    EXPECT_EQ(race.GetPlayerDriverInfo(1), nullptr);

    // Without the full flag only the race values change: the three drivers remain, while the mode
    // value falls to 0 for a type that ModeFromKind doesn't list.
    Options.SetRaceType(3);
    SetupRaceFromDatabase(0, Options, Opponents, false); // the drivers stay
    EXPECT_EQ(race.NumDrivers, 3);
    EXPECT_EQ(race.ModeValue, 0);
    EXPECT_EQ(race.ThirdModeWord, 3); // a 4 there becomes 3 outside kind 5
    EXPECT_EQ(race.LapCount, 0) << "race type 3's own track settings";
    // Type 2 sets the first race flag and gives mode 3, but shares second mode value 2 with type
    // 5.
    Options.SetRaceType(2);
    SetupRaceFromDatabase(0, Options, Opponents, true);
    EXPECT_EQ(race.RaceFlags[0], 1);
    EXPECT_EQ(race.ModeValue, 3);
    EXPECT_EQ(race.SecondModeValue, 2);
}

TEST_F(RaceSetupTest, OpponentsAreBuiltForTheirTargetOrMatchedToThePlayer)
{
    SetupRaceFromDatabase(0, Options, Opponents, true);
    // Rating position 1 belongs to the second computer driver although its car key is at position
    // 2. The first keeps -1 and is matched to the player instead.
    Opponents.OpponentRatings[1] = 8; // the second opponent is built for index 8
    MatchOpponentPerformance(&Opponents, Options.GetRaceType());
    CarPerformance &player = TheRaceParameters.GetDriverInfo(0)->GetRide().GetPerformance();
    CarPerformance &matched = TheRaceParameters.GetDriverInfo(1)->GetRide().GetPerformance();
    CarPerformance &built = TheRaceParameters.GetDriverInfo(2)->GetRide().GetPerformance();
    float lowest = 0.0f, highest = 0.0f;
    ASSERT_TRUE(CarPerformance::GetScoreRange(CarType("MUSCLE"), &lowest, &highest));
    EXPECT_GT(built.GetPerformanceIndex(true, -1.0f), 0.0f);
    // The two cars are of different types, so the match is only expected to come within 3 of the
    // player's index.
    EXPECT_NEAR(matched.GetPerformanceIndex(true, -1.0f), player.GetPerformanceIndex(true, -1.0f), 3.0f);

    // Runs the full set-up again, so the drivers matched above are replaced.
    SetupEngageRace(0, Options, Opponents);
    EXPECT_EQ(TheCareerSaveData.Engage.State, ENGAGE_STATE_STARTING);
    EXPECT_EQ(TheCareerState.EngageStarted, 1);
    // The keys are kept position by position, gap included, unlike the drivers.
    EXPECT_EQ(TheCareerState.EngageRacerKeys[2], Opponents.OpponentKeys[2]);
}

// Each player's selected car key is looked up in that player's own garage and fills the ride.
TEST_F(RaceSetupTest, EachPlayersSelectedCarFillsItsRide)
{
    // The fixture resets only the garage of profile 0.
    TheFEDatabase.Profiles[1].Garage.Reset(0);
    PlayerGarage &first = TheFEDatabase.Profiles[0].Garage;
    PlayerGarage &second = TheFEDatabase.Profiles[1].Garage;
    const uint32_t hatch = FEHashFormat("STOCK_%s", "HATCH"), muscle = FEHashFormat("STOCK_%s", "MUSCLE");
    ASSERT_NE(first.FindCar(hatch), nullptr);
    ASSERT_NE(second.FindCar(muscle), nullptr);
    // These are the database's own options, not the fixture's, because GetPlayerRideInfo takes the
    // selected keys from there.
    RaceOptions options = TheFEDatabase.GetRaceOptions();
    const uint32_t saved[2] = {options.GetSelectedCar(0), options.GetSelectedCar(1)};
    options.SetSelectedCar(0, hatch);
    options.SetSelectedCar(1, muscle);
    RideInfo ride;
    EXPECT_NE(TheFEDatabase.GetPlayerRideInfo(0, &ride, 0), nullptr);
    EXPECT_EQ(ride.GetCarType(), CarType("HATCH"));
    EXPECT_NE(TheFEDatabase.GetPlayerRideInfo(1, &ride, 0), nullptr);
    EXPECT_EQ(ride.GetCarType(), CarType("MUSCLE"));
    options.SetSelectedCar(1, 0x12345678);
    EXPECT_EQ(TheFEDatabase.GetPlayerRideInfo(1, &ride, 0), nullptr) << "no car with that key";
    // A player index past the two profiles and a missing ride both give null.
    EXPECT_EQ(TheFEDatabase.GetPlayerRideInfo(2, &ride, 0), nullptr);
    EXPECT_EQ(TheFEDatabase.GetPlayerRideInfo(0, nullptr, 0), nullptr);
    // TearDown doesn't restore the database's selected cars, so the test puts them back itself.
    options.SetSelectedCar(0, saved[0]);
    options.SetSelectedCar(1, saved[1]);
}
