// The players' car option: the car a player takes gets the player's option,
// and at the race's begin it is shared out over the grid.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cars/ride/DriverInfo.h"
#include "race/RaceLinks.h"
#include "race/coordinator/Player.h"
#include "race/coordinator/PlayerCarOption.h"
#include "race/rules/RaceParameters.h"
#include "race/tests/PlayerTestSupport.h"
#include "race/world/Car.h"
#include "race/world/World.h"

namespace
{
// Player 0's option and player 1's, as the profile hands them over.
const uint8_t kOptions[2] = {0x41, 0xB7};

class PlayerCarOptionTest : public racetest::PlayerRaceTest
{
  protected:
    void SetUp() override
    {
        PlayerRaceTest::SetUp();
        gRaceFrontEndLinks.GetCarOption = [](int index) { return kOptions[index]; };
    }

    // A world of one car per grid slot 1..gridSize, the players' cars at
    // their slots, and a traffic car that has no grid slot (0); the players
    // take their cars.
    std::vector<Car *> MakeRace(int gridSize, const std::vector<int> &playerSlots)
    {
        while (gPlayerCount > 0) delete gPlayers[gPlayerCount - 1];
        RemakeWorld(7);
        std::vector<Car *> cars(gridSize + 1);
        for (int slot = 1; slot <= gridSize; slot++)
        {
            bool human = false;
            for (int s : playerSlots) human = human || s == slot;
            cars[slot] = AddCar(slot, human ? DRIVER_KIND_HUMAN : DRIVER_KIND_RACER, 10.0f * slot, 0.0f,
                                human ? CONTROLLER_KIND_REAL : CONTROLLER_KIND_NULL);
            cars[slot]->Info->SetGridSlot(slot);
        }
        cars[0] = AddCar(50, DRIVER_KIND_TRAFFIC, 0.0f, 40.0f, CONTROLLER_KIND_NULL);
        cars[0]->Info->SetGridSlot(0);
        GetWorld()->RebuildCarArray();
        for (int i = 0; i < (int)playerSlots.size(); i++)
        {
            Player *p = new Player(i, i);
            p->AttachCar(cars[playerSlots[i]]);
        }
        return cars;
    }

    // The options the cars hold, 'A' player 0's, 'B' player 1's, '-' other:
    // the traffic car first, then grid slots 1, 2 and so on.
    static std::string Options(const std::vector<Car *> &cars)
    {
        std::string s;
        for (const Car *car : cars)
            s += car->CarOption == kOptions[0] ? 'A' : car->CarOption == kOptions[1] ? 'B' : '-';
        return s;
    }
};

TEST_F(PlayerCarOptionTest, TheCarAPlayerTakesGetsThePlayersOption)
{
    const std::vector<Car *> cars = MakeRace(3, {2});
    EXPECT_EQ(Options(cars), "--A-") << "only the player's own car has it before the race's begin";
    ApplyPlayerCarOption();
    EXPECT_EQ(Options(cars), "AAAA") << "one player: every car of the world";
}

// Two players: half the opponents (rounded down) before the split; each
// player at or before it moves it one back, the player in front counted
// first; the cars behind the split take the option of the player further
// back, the others (the traffic too) the front player's.
TEST_F(PlayerCarOptionTest, TwoPlayersSplitTheGridAtHalfTheOpponents)
{
    const struct
    {
        int Opponents;
        int Slots[2];      // players 0 and 1
        const char *Want;  // traffic, then slots 1..
    } cases[] = {
        {4, {5, 6}, "AAABBBB"},   // both behind the split of 2: player 0's car takes player 1's option
        {4, {1, 6}, "AAAABBB"},   // the front player moves the split to 3
        {4, {2, 3}, "AAAAABB"},   // 2 moves it to 3, and then 3 lies at it: 4
        {4, {3, 2}, "BBBBBAA"},   // the same grid, the players the other way round
        {4, {6, 1}, "BBBBAAA"},   // the player further back decides by grid, not by number
        {4, {1, 3}, "AAAAABB"},   // 1 moves it to 3, where the second player stands: 4
        {5, {1, 7}, "AAAABBBB"},  // five opponents split at 2, moved to 3
        {0, {1, 2}, "ABB"},       // no opponents: the split stays before the grid's first slot
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.Opponents << " opponents, players at " << c.Slots[0] << " and "
                                        << c.Slots[1]);
        TheRaceParameters.OpponentCount = c.Opponents;
        const std::vector<Car *> cars = MakeRace(c.Opponents + 2, {c.Slots[0], c.Slots[1]});
        ApplyPlayerCarOption();
        EXPECT_EQ(Options(cars), c.Want);
    }
}
} // namespace
