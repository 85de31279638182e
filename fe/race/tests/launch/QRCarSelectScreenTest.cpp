// The demo car select starts the race of the boot record from the front end once, however often
// the package's start message comes, and leaves the boot flag clear so that the race plays its intro.
#include "fe/race/launch/QRCarSelectScreen.h"
#include "fe/race/tests/launch/LaunchTestSupport.h"
#include "runstate/JoylogConfig.h"

using namespace launchtest;

TEST_F(LaunchTest, TheCarSelectsStartMessageLaunchesTheBootRecordsRaceOnceFromTheFrontEnd)
{
    const JoylogConfig saved = TheJoylogConfig;
    TheJoylogConfig = kDefaultJoylogConfig;
    TheJoylogConfig.BootRaceSetting4 = 5; // five computer racers
    TheJoylogConfig.BootRaceSetting6 = 6; // the human last on the grid
    gFlowState = GAME_FLOW_STATE_IN_FRONTEND;
    const FEScreenCreateData data = {QR_CAR_SELECT_PACKAGE, nullptr, 0, 0, nullptr};
    QRCarSelectScreen screen(&data);
    screen.NotificationMessage(FE_MESSAGE_TICK, nullptr, 1, nullptr);
    EXPECT_EQ(gUnloads, 0) << "nothing starts before the start message";
    for (int i = 0; i < 3; i++) screen.NotificationMessage(QR_CAR_SELECT_START_RACE, nullptr, 1, nullptr);
    EXPECT_EQ(gUnloads, 1) << "the front end unloads for one race";
    EXPECT_EQ(gRegionLoads, 0);
    EXPECT_EQ(TheRaceParameters.NumRacers, 6);
    ASSERT_NE(TheRaceParameters.GetPlayerDriverInfo(0), nullptr);
    EXPECT_EQ(TheRaceParameters.GetPlayerDriverInfo(0)->GetGridSlot(), 6);
    EXPECT_NE(TheRaceParameters.RaceKind, 0);
    EXPECT_EQ(TheJoylogConfig.BootToRace, 0) << "a race from the front end is no boot race";
    TheJoylogConfig = saved;
}
