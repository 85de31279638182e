// The random encounters on the demo circuit: the career's offer brings the opponents onto the
// road out of the viewers' sight; a car close ahead becomes the challenger only on the
// conditions of its engaged state; the opponents leave once out of sight.
#include "ai/tests/drivers/DemoCircuitTest.h"

#include "ai/AIEncounterLinks.h"
#include "ai/traffic/RandomEncounterManager.h"
#include "ai/traffic/TrafficPlacement.h"
#include "base/WorldTime.h"
#include "control/CarController.h"
#include "race/rules/RaceParameters.h"

namespace aitest
{
namespace
{

// Plays the encounter manager on a loaded circuit with one human car and one computer car, with
// lambdas in the career's place. The lambdas capture nothing, so the offer they hand out and the
// calls they receive pass through these file-scope variables. The tests do not step the world:
// they move the cars themselves, refresh the viewer's recorded position where sight matters, then
// call the manager and check its state, its first entry and whether the opponent is in play.
int sOffers;
RideInfo sOfferedRide;
Car *sChallenger;
int sResets;

class RandomEncounterPlayTest : public DemoCircuitTest
{
  protected:
    std::unique_ptr<World> W;
    std::vector<std::unique_ptr<DriverInfo>> Drivers;
    Car *Player = nullptr;
    Car *Opponent = nullptr;
    float Along = 0.0f;
    RandomEncounterManager &M = TheRandomEncounterManager;

    void SetUp() override
    {
        DemoCircuitTest::SetUp();
        TheRaceParameters.SetDefaults();
        TheRaceParameters.GameMode = RACE_MODE_FREE_ROAM;
        sOffers = 0;
        sChallenger = nullptr;
        sResets = 0;
        gAIEncounterLinks.GetReadyEncounter = [](int *count, RideInfo *rides) {
            // While sOffers is zero the link reports no offer and leaves count and rides
            // untouched, which keeps the manager polling.
            if (sOffers == 0) return false;
            *count = 1;
            rides[0] = sOfferedRide;
            return true;
        };
        gAIEncounterLinks.SetChallenger = [](int, Car *car) { sChallenger = car; };
        gAIEncounterLinks.ResetEncounter = [] { sResets++; };
        W = StartCountdown();
        RideInfo ride;
        StockRide(&ride);
        Drivers.emplace_back(new DriverInfo(0, DRIVER_KIND_HUMAN, &ride, "PLAYER", 0, 0));
        Player = AddGridCar(W.get(), Drivers.back().get(), CONTROLLER_KIND_REAL, &Along);
        Drivers.emplace_back(new DriverInfo(0, DRIVER_KIND_RACER, &ride, "RIVAL", 5, 0));
        Drivers.back()->SetId(100);
        Opponent = W->AddCar(nullptr, Drivers.back().get(), CONTROLLER_KIND_RACE_CAR, nullptr);
        W->RebuildCarArray();
        ASSERT_EQ(W->HumanCount, 1);
        ASSERT_EQ(W->RacerCount, 2);
        Opponent->Park();
        // The manager is one global object shared by the tests, so state left by an earlier one
        // must go before the first Update.
        M.Reset();
        SeePlayer();
    }
    void TearDown() override
    {
        // The cars were given raw pointers to these drivers, so the world is destroyed while the
        // drivers still exist.
        W.reset();
        Drivers.clear();
        ResetAIEncounterLinks();
        TheRaceParameters.SetDefaults();
        DemoCircuitTest::TearDown();
    }
    void SeePlayer()
    {
        // Does by hand what no world step does here: after a Place, the recorded viewer position
        // is stale until this runs.
        W->PlayerPositions[0] = Player->Body.position;
        W->PlayerTrackDistances[0] = Along;
    }
    // The player driving along +x at a speed, the opponent at an offset from it at another.
    void Drive(float playerSpeed)
    {
        Player->Place(bVector3(100.0f, 100.0f, 0.5f), 0.0f, 0);
        // The heading is read after Place, so the velocity follows the new direction; Body.speed
        // is set to match it.
        Player->Body.velocity = Player->GetForwardVector() * playerSpeed;
        Player->Body.speed = playerSpeed;
        Opponent->Activate();
    }
};

TEST_F(RandomEncounterPlayTest, ACarThirtyFiveMetresAheadIsAChallengerOnlyWhenEngagedBefore)
{
    M.Entries[0].TheCar = Opponent;
    struct Case
    {
        // Speeds are in m/s and Ahead in metres along the player's heading, negative for behind.
        // 13 m/s is about 29 mph, just under the 30 mph bound; 26 against 20 is 6 m/s, about 13
        // mph.
        float PlayerSpeed, Ahead, OpponentSpeed;
        bool Engaged, Challenger;
        const char *What;
    } cases[] = {
        {20.0f, 25.0f, 20.0f, false, true, "close, level, at the same speed"},
        {20.0f, 35.0f, 20.0f, false, false, "35 m ahead, not engaged"},
        {20.0f, 35.0f, 20.0f, true, true, "35 m ahead, engaged the step before"},
        {20.0f, 45.0f, 20.0f, true, false, "beyond 40 m"},
        {13.0f, 10.0f, 13.0f, false, false, "the player under 30 mph"},
        {13.0f, 10.0f, 13.0f, true, false, "under 30 mph, engaged"},
        {20.0f, 20.0f, 26.0f, false, false, "13 mph apart"},
        {20.0f, 20.0f, 26.0f, true, true, "13 mph apart, engaged"},
        {20.0f, -10.0f, 20.0f, true, false, "behind"},
    };
    for (const Case &c : cases)
    {
        Drive(c.PlayerSpeed);
        const bVector3 f = Player->GetForwardVector();
        Opponent->Place(Player->Body.position + f * c.Ahead, 0.0f, 0);
        Opponent->Body.velocity = Opponent->GetForwardVector() * c.OpponentSpeed;
        Opponent->Body.speed = c.OpponentSpeed;
        // Engaged is both input and result: FindChallenger widens its limits when it is set, then
        // rewrites it, so each case must set it afresh.
        M.Entries[0].Engaged = c.Engaged ? 1 : 0;
        Car *found = M.FindChallenger(0);
        EXPECT_EQ(found == Opponent, c.Challenger) << c.What;
        // The link must be called with null too: the second case finds nobody, and without that
        // call sChallenger would still hold the opponent from the first.
        EXPECT_EQ(sChallenger, found) << c.What << ": the career is told";
        EXPECT_EQ(M.Entries[0].Engaged, c.Challenger ? 1 : 0) << c.What;
    }
}

TEST_F(RandomEncounterPlayTest, TheOfferedOpponentIsPlacedOutOfSightAndClearOfOtherCars)
{
    M.Update();
    EXPECT_EQ(M.State, ENCOUNTER_POLL_CAREER);
    EXPECT_EQ(M.Entries[0].TheCar, Opponent) << "the world's first computer car";
    M.Update();
    EXPECT_EQ(M.State, ENCOUNTER_POLL_CAREER) << "no offer yet";
    PlaceAtWestEnd(Player, &Along);
    SeePlayer();
    sOffers = 1;
    StockRide(&sOfferedRide);
    // Taking the offer and placing the car are separate steps: this Update only changes the state,
    // and the opponent enters play on the next one.
    M.Update();
    ASSERT_EQ(M.State, ENCOUNTER_TRYING_TO_ENGAGE);
    EXPECT_EQ(M.OpponentCount, 1);
    EXPECT_FALSE(Opponent->IsInPlay());
    M.Update();
    ASSERT_TRUE(Opponent->IsInPlay()) << "placed ahead on the circuit";
    EXPECT_GE(W->GetDistance2DToNearestPlayer(Opponent->Body.position), ENCOUNTER_VIEW_DISTANCE);
    const float dx = Opponent->Body.position.x - Player->Body.position.x;
    const float dy = Opponent->Body.position.y - Player->Body.position.y;
    EXPECT_GE(dx * dx + dy * dy, 30.0f * 30.0f);
    EXPECT_EQ(M.Entries[0].Side, 1);
    EXPECT_NE(M.Entries[0].Stamp, 0);
}

TEST_F(RandomEncounterPlayTest, AfterTheRaceACarNearAViewerStaysUntilTheViewerDrivesAway)
{
    M.Update();
    M.Entries[0].TheCar = Opponent;
    Opponent->Activate();
    // 200 m is still within sight, so the five updates below must neither remove the car nor reset
    // the career's record.
    Opponent->Place(Player->Body.position + bVector3(200.0f, 0.0f, 0.0f), 0.0f, 0);
    M.StartRace();
    M.EndRace();
    ASSERT_EQ(M.State, ENCOUNTER_DEACTIVATE_OPPONENT);
    for (int step = 0; step < 5; step++) M.Update();
    EXPECT_TRUE(Opponent->IsInPlay()) << "200 m from the viewer";
    EXPECT_EQ(M.State, ENCOUNTER_DEACTIVATE_OPPONENT);
    EXPECT_EQ(sResets, 0);
    // Moving the player back 400 m widens the gap from 200 m to 600 m, which is out of sight.
    Player->Place(Player->Body.position + bVector3(-400.0f, 0.0f, 0.0f), 0.0f, 0);
    SeePlayer();
    M.Update();
    EXPECT_FALSE(Opponent->IsInPlay()) << "gone once out of sight";
    EXPECT_EQ(M.State, ENCOUNTER_NONE);
    EXPECT_EQ(sResets, 1) << "the career's record is reset";
}

} // namespace
} // namespace aitest
