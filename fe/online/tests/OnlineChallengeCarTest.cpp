// A ranked challenge accepted makes the garage's online car of the game's kind the player's car:
// the first extra car whose race mode is the game mode becomes the selected slot; an unranked or
// breakaway challenge, or one of a kind the garage has no car for, leaves the selection alone.
// Over the demo cars, with the challenge screen on no package.
#include "fe/online/OnlineChallenge.h"
#include "fe/online/OnlineMessenger.h"

#include "cars/garage/PlayerGarage.h"
#include "cars/parts/CarTypeInfo.h"
#include "cars/tests/GarageStockCars.h"
#include "fe/garage/GarageMainScreen.h"
#include "fe/race/tests/launch/LaunchTestSupport.h"
#include "feng/FEngine.h"
#include "feng/GarageSelection.h"
#include "net/lobby/LobbyPersona.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

namespace
{

class OnlineChallengeCarTest : public launchtest::LaunchTest
{
  protected:
    void SetUp() override
    {
        LaunchTest::SetUp();
        InitFrontEndEngine();
        for (int t = 0; t < CAR_TYPE_COUNT && Types.size() < 3; t++)
        {
            const CarTypeInfo *type = GetCarTypeInfoByIndex(t);
            if (type != nullptr && type->Name[0] != '\0' && !type->IsTraffic())
                Types.push_back(t);
        }
        ASSERT_EQ(Types.size(), 3u) << "three demo car types";
        PlayerGarage &garage = TheFEDatabase.Profiles[0].Garage;
        FillStockCars(garage, Types);
        // The online cars: keys 500, 501 and 502 kept for race modes 3, 0 and 8.
        const int32_t modes[3] = {3, 0, 8};
        for (int i = 0; i < 3; i++)
        {
            TunedCarRecord &online = garage.TunedCars[i];
            online.InitFromCarType(500 + (uint32_t)i, garage.FindStockCarByType(Types[(size_t)i]));
            online.Word1 = modes[i];
            online.Status = GARAGE_CAR_STATUS_EXTRA;
        }
        garage.LinkCars();
        LobbyPersona::Get().Clear();
    }
    void TearDown() override
    {
        GarageSelection::SetSlot(0, 0);
        TheFEDatabase.Profiles[0].Garage = PlayerGarage();
        LobbyPersona::Get().Clear();
        ShutdownFrontEndEngine();
        LaunchTest::TearDown();
    }

    std::vector<int> Types;
};

TEST_F(OnlineChallengeCarTest, ARankedChallengeMakesTheOnlineCarOfItsKindThePlayersCar)
{
    const struct
    {
        const char *Text;
        uint32_t Selected; // 0: the selection stays empty
    } cases[] = {
        {"GAMEID=1 GAMEMODE=3 RANKED=1", 500},
        {"GAMEID=1 GAMEMODE=0 RANKED=1", 501},
        {"GAMEID=1 GAMEMODE=3", 0},            // unranked
        {"GAMEID=1 GAMEMODE=8 RANKED=1", 0},   // breakaway, though a car is kept for it
        {"GAMEID=1 GAMEMODE=1 RANKED=1", 0},   // no car of that kind
    };
    static FEScreenCreateData data = {OL_CHALLENGE_PACKAGE, nullptr, 0, 0, nullptr};
    for (const auto &c : cases)
    {
        GarageSelection::SetSlot(0, 0);
        uiOnlineChallengeInvite screen(&data);
        std::snprintf(screen.Text, sizeof(screen.Text), "%s", c.Text);
        screen.ShowSettings();
        screen.NotificationMessage(OL_MSG_CHALLENGE_ACCEPTED, nullptr, 1, nullptr);
        EXPECT_EQ(GarageSelection::GetSlot(0), c.Selected) << c.Text;
        EXPECT_EQ(screen.Accepted, 1) << c.Text;
    }
}

} // namespace
