// The race set-up from the front end's database on the demo garage: race parameters from the
// profile's race options, the player's and the opponents' drivers, and the opponents matched.
#include "game/RaceSetup.h"

#include "base/FEHashFormat.h"
#include "cars/ride/DriverInfo.h"
#include "cars/tests/GarageTestData.h"
#include "fe/career/CareerRecords.h"
#include "feng/FEDatabase.h"
#include "race/rules/RaceParameters.h"

class RaceSetupTest : public DemoGarageTest
{
  protected:
    void SetUp() override
    {
        DemoGarageTest::SetUp();
        TheFEDatabase.Profiles[0].Garage.Reset(0);
        TheFEDatabase.GameMode = GAME_MODE_CAREER;
        TheRaceParameters.SetDefaults();
        memset(&Options, 0, sizeof(Options));
        Options.Header[0] = 11;
        Options.Header[2] = 13;
        Options.Kind = 5;
        Options.Laps = 3;
        Options.TrackNumber = 4001;
        Options.AllOpponentsRating = -1;
        for (int i = 0; i < RACE_OPTIONS_OPPONENTS; i++)
            Options.OpponentRatings[i] = -1;
        Options.OpponentKeys[0] = FEHashFormat("STOCK_%s", "HATCH");
        Options.OpponentKeys[2] = FEHashFormat("STOCK_%s", "MUSCLE");
        TheFEDatabase.SetPlayerName("RACER");
    }
    void TearDown() override
    {
        TheRaceParameters.SetDefaults();
        TheFEDatabase.GameMode = 0;
        TheCareerState = CareerState();
        DemoGarageTest::TearDown();
    }
    RaceOptions Options;
};

TEST_F(RaceSetupTest, RaceParametersAndDriversComeFromTheDatabase)
{
    TheRaceParameters.ThirdModeWord = 0;
    DriverInfo *first = SetupRaceFromDatabase(0, Options, true);
    const RaceParameters &race = TheRaceParameters;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(race.OptionWords[0], 11);
    EXPECT_EQ(race.OptionWords[2], 13);
    EXPECT_EQ(race.Started, 1);
    EXPECT_EQ(race.TrackNumber, 4001);
    EXPECT_EQ(race.ModeValue, 2);        // kind 5
    EXPECT_EQ(race.SecondModeValue, 2);
    EXPECT_EQ(race.ThirdModeWord, 4);
    EXPECT_EQ(race.NumDrivers, 3);
    EXPECT_EQ(race.NumHumanDrivers, 1);
    EXPECT_EQ(race.NumComputerDrivers, 2);
    EXPECT_STREQ(first->GetName(), "RACER");
    EXPECT_EQ(first->GetCarType(), CarType("COUPE")); // career slot 0, the current car
    EXPECT_EQ(race.GetDriverInfo(2)->GetCarType(), CarType("MUSCLE"));
    EXPECT_EQ(race.GetPlayerDriverInfo(0), first);
    EXPECT_EQ(race.GetPlayerDriverInfo(1), nullptr);

    Options.Kind = 3;
    SetupRaceFromDatabase(0, Options, false); // the drivers stay
    EXPECT_EQ(race.NumDrivers, 3);
    EXPECT_EQ(race.ModeValue, 0);
    EXPECT_EQ(race.ThirdModeWord, 3); // a 4 there becomes 3 outside kind 5
    Options.Kind = 2;
    SetupRaceFromDatabase(0, Options, true);
    EXPECT_EQ(race.RaceFlags[0], 1);
    EXPECT_EQ(race.ModeValue, 3);
    EXPECT_EQ(race.SecondModeValue, 2);
}

TEST_F(RaceSetupTest, OpponentsAreBuiltForTheirTargetOrMatchedToThePlayer)
{
    SetupRaceFromDatabase(0, Options, true);
    Options.OpponentRatings[1] = 8; // the second opponent is built for index 8
    MatchOpponentPerformance(Options);
    CarPerformance &player = TheRaceParameters.GetDriverInfo(0)->GetRide().GetPerformance();
    CarPerformance &matched = TheRaceParameters.GetDriverInfo(1)->GetRide().GetPerformance();
    CarPerformance &built = TheRaceParameters.GetDriverInfo(2)->GetRide().GetPerformance();
    float lowest = 0.0f, highest = 0.0f;
    ASSERT_TRUE(CarPerformance::GetScoreRange(CarType("MUSCLE"), &lowest, &highest));
    EXPECT_GT(built.GetPerformanceIndex(true, -1.0f), 0.0f);
    EXPECT_NEAR(matched.GetPerformanceIndex(true, -1.0f), player.GetPerformanceIndex(true, -1.0f), 3.0f);

    SetupEngageRace(0, Options);
    EXPECT_EQ(TheCareerState.EngageState, ENGAGE_STATE_STARTING);
    EXPECT_EQ(TheCareerState.EngageStarted, 1);
    EXPECT_EQ(TheCareerState.EngageRacerKeys[2], Options.OpponentKeys[2]);
}
