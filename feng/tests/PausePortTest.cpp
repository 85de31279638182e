// The questions about the port that paused the race: the players' ports, whether the second
// player paused, whether the pausing player may use the pause (not before the race outside free
// roam) and whether it has pause input (its last input not now, its pad plugged in).
#include "feng/PausePort.h"
#include "input/JoystickPort.h"
#include "race/coordinator/Player.h"
#include "race/coordinator/RaceCoordinator.h"
#include "race/rules/RaceParameters.h"
#include "runstate/FrameClock.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

// Runs the pause queries against globals that the fixture fills in: a local race coordinator, up
// to two players and the race mode. SetUp installs coordinator and mode. A test then calls Players
// before it touches First or Second, and puts the port that paused into Rc.PauseValue.
// Coordinator, player table, mode and joystick types outlive a test, so TearDown puts the mode
// back and clears the rest.
struct PausePort : ::testing::Test
{
    RaceCoordinator Rc;
    std::unique_ptr<Player> First, Second;
    int SavedMode = 0;
    void SetUp() override
    {
        TheRaceCoordinator = &Rc;
        SavedMode = TheRaceParameters.GameMode;
        TheRaceParameters.GameMode = RACE_MODE_RACE;
    }
    void TearDown() override
    {
        Second.reset();
        First.reset();
        gPlayersByIndex[0] = gPlayersByIndex[1] = nullptr;
        TheRaceCoordinator = nullptr;
        TheRaceParameters.GameMode = SavedMode;
        // Reports no joystick on ports 0 to 3, so a pad plugged in by one test is gone for the
        // next.
        for (int port = 0; port < 4; port++) OnJoystickTypeChanged(port, 0, JOYSTICK_TYPE_NONE, nullptr);
    }
    // Players 0 and 1 on the ports given (-1: no such player).
    void Players(int first, int second)
    {
        Second.reset();
        First.reset();
        // The table is cleared before the new players are made, not after, so whatever their
        // construction enters there survives.
        gPlayersByIndex[0] = gPlayersByIndex[1] = nullptr;
        if (first != -1) First.reset(new Player(first, 0));
        if (second != -1) Second.reset(new Player(second, 1));
    }
};

TEST_F(PausePort, ThePlayersPortsAndWhetherTheSecondPlayerPaused)
{
    struct Case
    {
        // With both players on port 2 the first one counts as pausing. With no first player the
        // answer is true, even for port 3 where nobody plays.
        int First, Second, Pausing;
        bool SecondPausing;
    } cases[] = {
        {0, 1, 0, false}, {0, 1, 1, true},  {0, 1, 2, false}, {2, 2, 2, false},
        {-1, 1, 1, true}, {0, -1, 1, false}, {-1, -1, 3, true},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.First << "," << c.Second << " paused by " << c.Pausing);
        Players(c.First, c.Second);
        Rc.PauseValue = c.Pausing;
        EXPECT_EQ(GetPortOfPlayer(0), c.First);
        EXPECT_EQ(GetPortOfPlayer(1), c.Second);
        EXPECT_EQ(IsSecondPlayerPausing(), c.SecondPausing);
    }
    EXPECT_EQ(GetPortOfPlayer(2), -1);
    EXPECT_EQ(GetPortOfPlayer(-1), -1);
}

TEST_F(PausePort, ThePausingPlayerMayPauseExceptBeforeTheRaceOutsideFreeRoam)
{
    struct Case
    {
        int Pausing, PreRace, Mode;
        bool Can;
    } cases[] = {
        {1, 0, RACE_MODE_RACE, true},       {1, 1, RACE_MODE_RACE, false}, {1, 1, RACE_MODE_FREE_ROAM, true},
        {0, 1, RACE_MODE_RACE, true},       {3, 0, RACE_MODE_RACE, false}, {-1, 0, RACE_MODE_RACE, false},
    };
    Players(0, 1);
    for (const Case &c : cases)
    {
        SCOPED_TRACE(testing::Message() << "port " << c.Pausing << " pre-race " << c.PreRace << " mode " << c.Mode);
        Rc.PauseValue = c.Pausing;
        // Only the second player carries the flag, so the row for port 0 stays true although its
        // PreRace is 1.
        Second->preRaceFlag = (uint8_t)c.PreRace;
        TheRaceParameters.GameMode = c.Mode;
        EXPECT_EQ(CanPausingPlayerUsePause(), c.Can);
    }
    TheRaceCoordinator = nullptr;
    EXPECT_FALSE(CanPausingPlayerUsePause()) << "no race";
}

TEST_F(PausePort, PauseInputNeedsAnEarlierInputAndThePausingPadPluggedIn)
{
    Players(0, 1);
    Rc.PauseValue = 1;
    TheFrameClock.RealTime4000 = 4000;
    Second->lastInputTime = 3000;
    EXPECT_FALSE(HasPauseInput(1)) << "the pausing pad is unplugged";
    OnJoystickTypeChanged(1, 0, 1, nullptr);
    EXPECT_TRUE(HasPauseInput(1));
    Second->lastInputTime = 4000;
    EXPECT_FALSE(HasPauseInput(1)) << "its input is of this very moment";
    // Port 0 was not plugged in here; the pad examined is the one in Rc.PauseValue, port 1.
    EXPECT_TRUE(HasPauseInput(0)) << "any owner, asked about the pausing pad";
    EXPECT_FALSE(HasPauseInput(2)) << "no such owner";
    // TearDown leaves the clock alone, so the test resets it.
    TheFrameClock.RealTime4000 = 0;
}

} // namespace
