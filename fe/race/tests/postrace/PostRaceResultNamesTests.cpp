// The names the race's result table lists: the local human players by the player's name, every
// other racer by its driver record's.
#include <gtest/gtest.h>

#include <string>

#include "fe/hud/tests/HudTestRace.h"
#include "fe/race/postrace/PostRaceScreenManager.h"
#include "feng/FEDatabase.h"
#include "race/coordinator/RaceCoordinator.h"
#include "tools/LanguageWriter.h"

namespace
{

// Builds the post-race manager over a race of two local players and one computer driver and
// compares the name it lists for each car. The fixture adds a race coordinator to the HUD race and
// takes it away before the base class tears down. ListedName matches racer i of the race with
// entry i of the manager's Names, so it relies on both having the same order. After the profile's
// name changes, the test builds a second manager and asks it again.
class PostRaceResultNames : public HudRaceTest
{
  protected:
    void SetUp() override
    {
        HudRaceTest::SetUp();
        TheRaceCoordinator = &Rc;
    }
    void TearDown() override
    {
        // The database outlives the test, so the name "ACE" would otherwise stay for later tests.
        TheFEDatabase.SetPlayerName("");
        // Rc dies with the fixture, so the global pointer must not go on pointing at it.
        TheRaceCoordinator = nullptr;
        HudRaceTest::TearDown();
    }

    // The name the results list for a car.
    static std::string ListedName(const cPostRaceScreenManager &m, const Car *car)
    {
        for (int i = 0; i < m.ResultCount; i++)
            if (TheRace->GetRacer(i)->TheCar == car) return m.Names[i];
        // Matches no expected name, so a car missing from the results fails the comparison with a
        // readable text.
        return "(not listed)";
    }

    RaceCoordinator Rc;
};

TEST_F(PostRaceResultNames, LocalPlayersGoByThePlayersNameTheOthersByTheirDriverRecords)
{
    const LanguageTableFixture english(DemoLanguage("ENGLISH"));
    ASSERT_TRUE(english.Loaded());
    Car *second = AddCar(7, DRIVER_KIND_HUMAN, 60.0f, 0.0f, CONTROLLER_KIND_REAL);
    ASSERT_NE(second, nullptr);
    Player *p2 = new Player(1, 1);
    p2->AttachCar(second);
    // The racers are made once the second player has his car.
    MakeRacers(1);
    const Car *computer = nullptr;
    for (int i = 0; i < TheRace->GetRacerCount(); i++)
        if (!TheRace->GetRacer(i)->TheCar->IsHuman()) computer = TheRace->GetRacer(i)->TheCar;
    ASSERT_NE(computer, nullptr);
    ASSERT_NE(computer->Info, nullptr);
    PostRaceConditions conditions{};
    conditions.GameMode = FE_MODE_QUICK_RACE;
    {
        cPostRaceScreenManager results(nullptr, conditions);
        ASSERT_EQ(results.ResultCount, 3);
        EXPECT_EQ(ListedName(results, Car1), "PLAYER 1") << "an unnamed profile: the default name";
        EXPECT_EQ(ListedName(results, second), "PLAYER 2") << "the second player's own text";
        EXPECT_EQ(ListedName(results, computer), computer->Info->GetName());
        EXPECT_NE(std::string(Car1->Info->GetName()), "PLAYER 1") << "not the driver record's name";
    }
    TheFEDatabase.SetPlayerName("ACE");
    cPostRaceScreenManager results(nullptr, conditions);
    EXPECT_EQ(ListedName(results, Car1), "ACE");
    EXPECT_EQ(ListedName(results, second), "PLAYER 2");
}

} // namespace
