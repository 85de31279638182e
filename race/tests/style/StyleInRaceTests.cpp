// Style points inside a running race: the moment pool and the ranking the
// race makes at its start and drops at its end; a collision of the world
// reaching the racer's moment watcher, and a player's wrong way reaching the
// drift scoring, through the installed links; the ranking refreshed and shown
// as a drift race runs; a phantom's class from its own ride; and a peer's
// score earning nitrous only while the race earns it.
#include "race/tests/RaceTestSupport.h"
#include "tools/DemoStyleData.h"

#include "fe/hud/HudStyleDisplay.h"
#include "physics/collision/CollisionLinks.h"
#include "race/style/DriftManager.h"
#include "race/style/MiscStyleManager.h"
#include "race/online/OnlineCarState.h"
#include "race/online/OnlineRaceManager.h"
#include "race/coordinator/Player.h"
#include "race/rules/Race.h"
#include "race/style/RaceStyleLinks.h"
#include "race/rules/RacingCar.h"
#include "race/style/StyleDisplayLinks.h"
#include "race/style/StylePointAccumulator.h"
#include "race/style/StylePoints.h"

#include <utility>
#include <vector>

namespace racetest
{
namespace
{

// Runs whole races with the style links installed, so that points travel the same path as in play:
// the race hands out accumulators and managers at its start, world steps or direct updates feed
// them, and the results come out in the ranking, the display or the nitrous tank. The race
// parameters must be set before the race starts, since who scores and which moments exist is
// settled then. The links are process-wide tables of function pointers, which the fixture saves
// before a test and puts back after it.
class StyleInRaceTest : public RaceTest
{
  protected:
    DemoStyleTableLoader Table;
    StyleDisplayLinks SavedDisplay = {};
    void (*SavedCollision)(Car *, Collision *) = nullptr;

    void SetUp() override
    {
        RaceTest::SetUp();
        // Saved before the install calls below overwrite them; the other way round, TearDown would
        // put the test's own links back.
        SavedDisplay = gStyleDisplayLinks;
        SavedCollision = gCollisionLinks.OnStyleCollision;
        InstallRaceStyleLinks();
        InstallHudStyleDisplayLinks();
        ASSERT_TRUE(Table.Load());
    }
    void TearDown() override
    {
        // The race goes first, while the links it was started with are still in place and the base
        // fixture's world still stands.
        delete TheRace;
        gStyleDisplayLinks = SavedDisplay;
        gCollisionLinks.OnStyleCollision = SavedCollision;
        RaceTest::TearDown();
    }
    // A car that the race parameters know as a driver too.
    Car *AddDriverCar(int id, int kind, float x, int controllerKind)
    {
        Car *car = AddCar(id, kind, x, 0.0f, controllerKind);
        // The ranking and the phantoms are worked out from the drivers in the race parameters, so
        // a car that is only in the world would be missing from them.
        TheRaceParameters.AddDriver(*car->Info);
        return car;
    }
    Race *StartRacing()
    {
        // The car array has to list the cars added so far before the race is started on them. A
        // car added after this call is not part of the race set-up.
        GetWorld()->RebuildCarArray();
        Race *race = new Race;
        race->Start(RACE_STAGE_NONE);
        race->SetState(RACE_STAGE_RACING);
        return race;
    }
};

TEST_F(StyleInRaceTest, TheRaceMakesTheMomentPoolAtItsStartAndDropsItAtItsEnd)
{
    ASSERT_FALSE(HasStyleMomentPool());
    // Leaves just the two drivers added below, so the ranks 1 and 2 are fully determined.
    TheRaceParameters.ClearDrivers();
    Car *human = AddDriverCar(1, DRIVER_KIND_HUMAN, 0.0f, CONTROLLER_KIND_REAL);
    Car *computer = AddDriverCar(2, DRIVER_KIND_RACER, 20.0f, CONTROLLER_KIND_NULL);
    Race *race = StartRacing();
    EXPECT_TRUE(HasStyleMomentPool());
    EXPECT_EQ(StylePoints::GetCarRank(1), 1) << "a racer that starts scoring has the ranking made";
    EXPECT_EQ(StylePoints::GetCarRank(2), 2);
    RacingCar *h = race->FindRacer(human);
    ASSERT_NE(h->StyleAccumulator, nullptr);
    EXPECT_NE(h->MiscStyle, nullptr);
    EXPECT_NE(h->StyleAccumulator->GetMoment(21), nullptr) << "a circuit race's near miss";
    EXPECT_EQ(h->StyleAccumulator->GetMoment(0), nullptr) << "no drift outside drift races";
    EXPECT_EQ(race->FindRacer(computer)->StyleAccumulator, nullptr) << "computer racers score only in drift races";
    delete race;
    EXPECT_FALSE(HasStyleMomentPool());
    // Rank 0 means that the car is not in any ranking.
    EXPECT_EQ(StylePoints::GetCarRank(1), 0);

    // A point-to-point race's moments are the sprint's.
    TheRaceParameters.PointToPoint = 1;
    EXPECT_EQ(GetStyleRaceKindBit(TheRaceParameters), STYLE_RACE_SPRINT);
    // Point-to-point stays set, which shows that the drift type takes precedence over the sprint.
    TheRaceParameters.DriftTypeRace = 1;
    EXPECT_EQ(GetStyleRaceKindBit(TheRaceParameters), STYLE_RACE_DRIFT);
    TheRaceParameters.NumPlayers = 1;
    // In a drift race the pool needs room for 1 player and 3 opponents, 4 racers in all. With the
    // drift flag cleared the same numbers give 1, as the opponents do not score.
    TheRaceParameters.OpponentCount = 3;
    EXPECT_EQ(GetStyleMomentPoolRacers(TheRaceParameters), 4) << "the drift opponents score too";
    TheRaceParameters.DriftTypeRace = 0;
    EXPECT_EQ(GetStyleMomentPoolRacers(TheRaceParameters), 1);
}

// The moments a player's display is shown, as (index, points) pairs.
static std::vector<std::pair<int, float>> sShown;
// Copies the index and points out of the list instead of keeping the moments, because the update
// that reports a moment also returns it to idle.
static void RecordShownMoments(Player *, bTList<StyleMoment> *moments)
{
    for (StyleMoment *m = moments->GetHead(); m != moments->EndOfList(); m = m->GetNext())
        sShown.push_back({m->Index, m->Points});
}

// An instantaneous moment banks when triggered; the next update reports it to
// the player's display once and returns it to idle.
TEST_F(StyleInRaceTest, ACompletedMomentIsReportedOnTheNextUpdateOnly)
{
    Car *human = AddDriverCar(1, DRIVER_KIND_HUMAN, 0.0f, CONTROLLER_KIND_REAL);
    Race *race = StartRacing();
    Player *player = new Player(0, 0);
    // Moments are shown through the player attached to the car; the race alone gives the
    // accumulator no display to report to.
    player->AttachCar(human);
    // Replaces just this one link, after the fixture has installed the real ones. TearDown
    // restores the whole table.
    gStyleDisplayLinks.ShowMoments = RecordShownMoments;
    // The list is static and outlives a test, so entries from an earlier run have to go.
    sShown.clear();
    StylePointAccumulator *a = race->FindRacer(human)->StyleAccumulator;
    ASSERT_NE(a, nullptr);
    StyleMoment *zone = a->GetMoment(20);
    ASSERT_NE(zone, nullptr);
    a->TriggerSlot(20, 1.0f, 0);
    ASSERT_EQ(zone->State, STYLE_STATE_COMPLETED);
    // Read before the update, which takes the completed moment back to idle.
    const float points = zone->Points;
    EXPECT_GT(points, 0.0f);
    EXPECT_TRUE(sShown.empty()) << "nothing shown before the update";
    a->Update(human, 1.0f / 60.0f);
    ASSERT_EQ(sShown.size(), 1u);
    EXPECT_EQ(sShown[0].first, 20);
    EXPECT_FLOAT_EQ(sShown[0].second, points);
    EXPECT_EQ(zone->State, STYLE_STATE_IDLE);
    // The second update finds the moment idle and must add nothing to the list.
    a->Update(human, 1.0f / 60.0f);
    EXPECT_EQ(sShown.size(), 1u) << "reported once";
    delete player;
}

TEST_F(StyleInRaceTest, ACollisionInTheWorldReachesTheRacersMomentWatcher)
{
    Car *human = AddCar(1, DRIVER_KIND_HUMAN, 0.0f, 0.0f, CONTROLLER_KIND_REAL);
    Car *other = AddCar(2, DRIVER_KIND_RACER, 12.0f, 0.0f, CONTROLLER_KIND_NULL);
    // The car that is hit gets the full physics mover as well, so both sides of the collision are
    // simulated in the same way.
    other->SetMover(MOVER_KIND_PHYSICS);
    Race *race = StartRacing();
    MiscStyleManager *watcher = race->FindRacer(human)->MiscStyle;
    ASSERT_NE(watcher, nullptr);
    // The chain has to be armed beforehand, or finding it at 0 after the crash would say nothing.
    ASSERT_EQ(watcher->SplitChain, 1);
    human->Place(human->Body.position, 20.0f, 0);  // straight at the other car
    // A collision time of 0 means that there was no hit yet. The gap of 12 m takes 0.6 s at 20
    // m/s, so 90 steps is a bound that lets a missing hit end in the assertion below instead of
    // looping on.
    for (int f = 0; f < 90 && watcher->LastCollisionTime == 0; f++)
        Step();
    ASSERT_NE(watcher->LastCollisionTime, 0) << "the hit reached the watcher";
    EXPECT_EQ(watcher->LastCollisionKind, 0) << "car against car";
    EXPECT_GT(watcher->LastCollisionSpeed, 10.0f);
    EXPECT_EQ(watcher->SplitChain, 0) << "a hard crash disarms the chains";
    // Holds because the loop stops at the very step that recorded the hit.
    EXPECT_LT(watcher->TimeSinceCollision(), 0.1f);
}

TEST_F(StyleInRaceTest, TheRankingFollowsTheDriftScoresAsTheRaceRuns)
{
    // Set before the start: only in a drift race do the computer racers receive accumulators and
    // does slot 0, the drift moment, exist.
    TheRaceParameters.DriftTypeRace = 1;
    TheRaceParameters.ClearDrivers();
    Car *human = AddDriverCar(1, DRIVER_KIND_HUMAN, 0.0f, CONTROLLER_KIND_REAL);
    Car *first = AddDriverCar(2, DRIVER_KIND_RACER, 20.0f, CONTROLLER_KIND_NULL);
    Car *second = AddDriverCar(3, DRIVER_KIND_RACER, 40.0f, CONTROLLER_KIND_NULL);
    Race *race = StartRacing();
    ASSERT_EQ(StylePoints::GetCarRank(1), 1);
    ASSERT_NE(StylePoints::FindRankingEntry(3), nullptr);
    StyleMoment *drift[3];
    Car *cars[3] = {human, first, second};
    for (int i = 0; i < 3; i++)
    {
        ASSERT_NE(race->FindRacer(cars[i])->StyleAccumulator, nullptr) << "drift racers all score";
        drift[i] = race->FindRacer(cars[i])->StyleAccumulator->GetMoment(0);
        ASSERT_NE(drift[i], nullptr);
    }
    // Points are written straight into the bank, so the ranking is tested without having to drive
    // a drift.
    drift[2]->Banked = 500.0f;
    Step();
    EXPECT_EQ(StylePoints::GetCarRank(3), 1) << "the world's step ran the race's ranking";
    EXPECT_FLOAT_EQ(StylePoints::FindRankingEntry(3)->Score, 500.0f);
    EXPECT_EQ(TheHudStyleDisplay.LeaderCarId, 3) << "and showed it";
    EXPECT_EQ(TheHudStyleDisplay.RankingSize, 3);
    // The counter is read between the two steps, so the later check finds exactly one more showing
    // for one more step.
    const int shows = TheHudStyleDisplay.RankingShows;
    // Now 900 for car 1 beats 500 for car 3, and car 2 has banked nothing, which gives the order
    // 1, 3, 2.
    drift[0]->Banked = 900.0f;
    Step();
    EXPECT_EQ(StylePoints::GetCarRank(1), 1);
    EXPECT_EQ(StylePoints::GetCarRank(3), 2);
    EXPECT_EQ(StylePoints::GetCarRank(2), 3);
    EXPECT_EQ(TheHudStyleDisplay.RankingShows, shows + 1);
    delete race;
    EXPECT_EQ(StylePoints::GetCarRank(1), 0) << "the ranking ends with the race";
}

TEST_F(StyleInRaceTest, TheDriftsWrongWayTimerAsksThePlayer)
{
    TheRaceParameters.DriftTypeRace = 1;
    Car *human = AddCar(1, DRIVER_KIND_HUMAN, 0.0f, 0.0f, CONTROLLER_KIND_REAL);
    Race *race = StartRacing();
    Player *player = new Player(0, 0);
    player->AttachCar(human);
    DriftManager *drift = race->FindRacer(human)->Drift;
    ASSERT_NE(drift, nullptr);
    // The car's own motion is the same for both updates below, so the player's flag is the only
    // thing that can start the timer.
    human->Body.forwardSpeed = 10.0f;
    // Moves the world clock on by one second, at 4000 ticks a second.
    gWorldTime.Ticks4000 += 4000;
    drift->Update(1.0f / 60.0f);
    EXPECT_EQ(drift->WrongWayTimer, 0) << "going the right way";
    player->wrongWay = 1;
    drift->Update(1.0f / 60.0f);
    EXPECT_NE(drift->WrongWayTimer, 0) << "the player's wrong way starts the timer";
    delete player;
}

TEST_F(StyleInRaceTest, APhantomTakesItsClassFromItsOwnRideAndItsScoreFromTheEvent)
{
    TheRaceParameters.DriftTypeRace = 1;
    TheRaceParameters.ClearDrivers();
    TheRaceParameters.EventId = 4175;
    // The phantom's score is looked up by event, class, skill and place, so event and skill are
    // fixed here before the race builds the ranking.
    TheRaceParameters.AiSkill = 2;
    Car *human = AddDriverCar(1, DRIVER_KIND_HUMAN, 0.0f, CONTROLLER_KIND_REAL);
    AddDriverCar(2, DRIVER_KIND_RACER, 20.0f, CONTROLLER_KIND_NULL);
    StartRacing();
    const int humanClass = StylePoints::FindRankingEntry(1)->Class;
    EXPECT_EQ(StylePoints::FindRankingEntry(2), nullptr) << "phantoms stand in for the computer racers";
    // The human's ride has no car type: its computer-driven copy rates the same.
    DriverInfo *d = TheRaceParameters.FindDriver(1);
    // The rating is worked out on a separate RideInfo, with the flags for a computer-driven car,
    // and is compared with what the ranking holds.
    RideInfo copy(d->GetRide());
    copy.UpdatePerformance(true, false, true, false);
    // Phantoms have the ids 100, 101 and 102, apart from the ids of the real cars. Their class
    // comes from their own ride, while their score is looked up with the human's class.
    for (int k = 0; k < 3; k++)
    {
        const StyleRankingEntry *e = StylePoints::FindRankingEntry(100 + k);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->Class, (int)copy.GetPerformance().GetClass());
        EXPECT_FLOAT_EQ(e->Score, StylePoints::GetPhantomScore(4175, humanClass, 2, k));
    }
    (void)human;
}

// Nitrous earned or lost from style points goes through the car state's
// tanks: up to two full tanks, never below empty.
TEST_F(StyleInRaceTest, StylePointsFillTheNitrousUpToTwoTanksAndNeverBelowEmpty)
{
    Car *human = AddDriverCar(1, DRIVER_KIND_HUMAN, 0.0f, CONTROLLER_KIND_REAL);
    Race *race = StartRacing();
    RacingCar *r = race->FindRacer(human);
    ASSERT_NE(r->StyleAccumulator, nullptr);
    // The racer is paid for the difference between this total and StyleTotal, the total it last
    // saw. Shifting StyleTotal below or above it therefore imitates points won or lost without
    // triggering any moment.
    const float total = r->StyleAccumulator->GetTotal(false);
    CarState &body = human->Body;
    // The tank is kept in ticks, 24000 for 6 s. At 1500 points a tank, 4500 points would add
    // 72000, which is cut to 48000.
    body.nitrousTank = 4000 * 6;  // a 6 s tank
    body.nitrousStart = 0;
    body.nitrousRemaining = 0;
    r->StyleTotal = total - 4500.0f;  // 4500 points: three tanks
    r->Update();
    EXPECT_EQ(body.nitrousRemaining, 2 * 4000 * 6) << "held at two tanks";
    // The new total has to be taken over in full even though the tank was capped, or the rest
    // would be paid again at the next update.
    EXPECT_EQ(r->StyleTotal, total);
    // Five tanks are 120000 ticks against the 48000 in store, so the result would be negative
    // without the lower bound.
    r->StyleTotal = total + 7500.0f;  // 7500 points lost: five tanks
    r->Update();
    EXPECT_EQ(body.nitrousRemaining, 0) << "held at empty";
}

TEST_F(StyleInRaceTest, APeersScoreEarnsNitrousOnlyWhileTheRaceEarnsIt)
{
    Car *car = AddCar(7, DRIVER_KIND_HUMAN, 0.0f, 0.0f, CONTROLLER_KIND_NULL);
    GetWorld()->RebuildCarArray();
    OnlineCarState state(car);
    car->OnlineState = &state;
    car->Body.nitrousTank = 4000 * 6;
    OnlineRacer racer = {};
    // The racer finds its car by this number, which matches the id given to the car above.
    racer.DriverIndex = 7;
    // The allowance counts seconds, while the tank above counts ticks; 6.0 is one full tank.
    state.NitrousAllowance = 6.0f;
    TheRaceParameters.EarnedNitrous = 0;
    racer.SetScore(1500);
    EXPECT_EQ(racer.Score, 1500);
    EXPECT_FLOAT_EQ(state.NitrousAllowance, 6.0f) << "no earned nitrous: the allowance stays";
    TheRaceParameters.EarnedNitrous = 1;
    // Only the gain since the last score counts: 3000 - 1500 is one tank, so 6 becomes 12. Had the
    // first 1500 points been held over, the result would be 18.
    racer.SetScore(3000);
    EXPECT_FLOAT_EQ(state.NitrousAllowance, 12.0f) << "one tank for 1500 points";
    // The state is a local and is destroyed at the end of this test, before TearDown deals with
    // the car, so the car must not keep the pointer.
    car->OnlineState = nullptr;
}

} // namespace
} // namespace racetest
