// Traffic placement and the teleporter on the demo circuit: the skill by setting, the emitter
// pick, random roads without emitters, the viewers' 250 m, and the teleporter's passes (none at
// traffic level 0, one car a second, unplaceable cars parked and retried).
#include "ai/tests/drivers/DemoCircuitTest.h"

#include "ai/goals/AIGoal.h"
#include "ai/traffic/CrossTrafficEmitter.h"
#include "ai/traffic/TrafficCars.h"
#include "ai/traffic/TrafficController.h"
#include "ai/traffic/TrafficModels.h"
#include "ai/traffic/TrafficPlacement.h"
#include "ai/traffic/TrafficTeleporter.h"
#include "base/WorldTime.h"
#include "control/CarController.h"
#include "race/rules/RaceParameters.h"
#include "race/RaceLinks.h"
#include "race/tests/RaceTestSupport.h"
#include "world/paths/TrackPathManager.h"
#include "world/roads/BuildRoadNetwork.h"
#include "world/roads/TrackTrafficSettings.h"

namespace aitest
{
namespace
{

class TrafficPlacementTest : public DemoCircuitTest
{
  protected:
    std::unique_ptr<World> W;
    std::vector<std::unique_ptr<DriverInfo>> Drivers;
    Car *Player = nullptr;
    float PlayerAlong = 0.0f;

    void SetUp() override
    {
        DemoCircuitTest::SetUp();
        InstallTrafficTeleporterLinks();
        TheRaceParameters.SetDefaults();
        TheRaceParameters.TrackNumber = DEMO_TRACK_NUMBER;
        TheRaceParameters.TrafficLevel = 1;
    }
    void TearDown() override
    {
        W.reset();
        Drivers.clear();
        TheStreamingTrafficCarManager.Clear();
        ResetRaceLinks();
        TheRaceParameters.SetDefaults();
        DemoCircuitTest::TearDown();
    }

    // A world with the human on the grid and n traffic cars (ids 50 up), racing.
    void MakeWorld(int traffic)
    {
        for (int i = 0; i < traffic; i++)
        {
            RideInfo ride;
            StockRide(&ride);
            DriverInfo d(0, RACE_DRIVER_TRAFFIC, &ride, "TRAFFIC", 0, 0);
            d.SetId(TRAFFIC_FIRST_CAR_ID + i);
            TheRaceParameters.AddDriver(d);
        }
        W = StartCountdown();
        RideInfo ride;
        StockRide(&ride);
        Drivers.emplace_back(new DriverInfo(0, DRIVER_KIND_HUMAN, &ride, "PLAYER", 0, 0));
        Player = AddGridCar(W.get(), Drivers.back().get(), CONTROLLER_KIND_REAL, &PlayerAlong);
        ASSERT_NE(Player, nullptr);
        for (int i = 0; i < traffic; i++)
            W->AddCar(nullptr, TheRaceParameters.GetDriverInfo(i), CONTROLLER_KIND_TRAFFIC, nullptr);
        W->RebuildCarArray();
        ASSERT_EQ(W->CarCount - W->RacerCount, traffic);
        ASSERT_NE(W->Teleporter, nullptr) << "a race with traffic drivers has a teleporter";
        Racing();
    }
    void Racing()
    {
        TheRace->Stage = RACE_STAGE_RACING;
        W->PlayerPositions[0] = Player->Body.position;
        W->PlayerTrackDistances[0] = PlayerAlong;
    }
    Car *Traffic(int i) { return W->Cars[W->RacerCount + i]; }
};

TEST(TrafficSkill, ByTheRacesTrafficSetting)
{
    const int cases[][2] = {{0, 9}, {1, 4}, {2, 0}, {3, 255}, {-1, 255}, {7, 255}};
    for (const auto &c : cases) EXPECT_EQ(GetTrafficSkillForSetting(c[0]), c[1]) << "setting " << c[0];
}

TEST_F(TrafficPlacementTest, AnEmitterBoundToSixCarsIsNeverChosen)
{
    MakeWorld(1);
    const int n = GetCrossTrafficEmitterCount();
    ASSERT_GE(n, 2);
    for (int i = 0; i < n; i++) GetCrossTrafficEmitter(i)->CarCount = TRAFFIC_EMITTER_MAX_CARS;
    EXPECT_EQ(PickEmitter(0.0f, DEMO_TRACK_LENGTH, 0.0f, 0, false, 0), -1);
    int open = -1;
    for (int i = 0; i < n && open < 0; i++)
        if (GetCrossTrafficEmitter(i)->RoadId >= 0 && GetCrossTrafficEmitter(i)->IsEnabled(0, 1, 0)) open = i;
    ASSERT_GE(open, 0);
    GetCrossTrafficEmitter(open)->CarCount = TRAFFIC_EMITTER_MAX_CARS - 1;
    for (int k = 0; k < 30; k++) EXPECT_EQ(PickEmitter(0.0f, DEMO_TRACK_LENGTH, 0.0f, 0, false, 0), open);

    // Binding moves the counts: placed at the open emitter, the sixth car fills it.
    for (int i = 0; i < n; i++) GetCrossTrafficEmitter(i)->CarCount = i == open ? 5 : 6;
    TheRace->Stage = RACE_STAGE_COUNTDOWN;
    if (PlaceAtEmitterForDriver(Traffic(0)))
    {
        EXPECT_EQ(GetTrafficController(Traffic(0))->Emitter, open);
        EXPECT_EQ(GetCrossTrafficEmitter(open)->CarCount, TRAFFIC_EMITTER_MAX_CARS);
    }
}

TEST_F(TrafficPlacementTest, WithoutEmittersRaceTrafficGoesOnRandomRoadsButNotInDragRaces)
{
    MakeWorld(1);
    TheRace->Stage = RACE_STAGE_COUNTDOWN;
    const uint32_t emitters = TheRoadNetwork.KeyedRecordCount;
    TheRoadNetwork.KeyedRecordCount = 0;
    Car *car = Traffic(0);
    ASSERT_TRUE(PlaceRaceTrafficCar(car));
    const RoadSegment *s = car->GetRoadSegment();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Flags & (SEGMENT_CLASS1_FORWARD | SEGMENT_CLASS1_BACKWARD),
              (uint32_t)(SEGMENT_CLASS1_FORWARD | SEGMENT_CLASS1_BACKWARD));
    TrafficController *state = GetTrafficController(car);
    EXPECT_EQ(state->Emitter, TRAFFIC_NO_EMITTER);
    EXPECT_EQ(state->Skill, 4) << "traffic setting 1";
    EXPECT_TRUE(state->GetLane() >= 2 && state->GetLane() <= 9);
    EXPECT_TRUE(car->IsInPlay());

    TheRaceParameters.DragRace = 1;
    EXPECT_FALSE(PlaceRaceTrafficCar(car)) << "drag races use no random roads";
    TheRaceParameters.DragRace = 0;
    TheRoadNetwork.KeyedRecordCount = emitters;
}

TEST_F(TrafficPlacementTest, NothingIsPlacedWithin250MetresOfAViewerWhileRacing)
{
    MakeWorld(1);
    Car *car = Traffic(0);
    int placed = 0;
    for (int k = 0; k < 40; k++)
    {
        if (!PlaceOnRandomRoad(car)) continue;
        placed++;
        EXPECT_GE(W->GetDistance2DToNearestPlayer(car->Body.position), TRAFFIC_PLACEMENT_DISTANCE);
    }
    // The same segments near the grid take a car before the start.
    RoadSegment *nearGrid = Player->GetRoadSegment();
    ASSERT_NE(nearGrid, nullptr);
    EXPECT_FALSE(PlacementOk(nearGrid, 0.0f, car));
    TheRace->Stage = RACE_STAGE_COUNTDOWN;
    EXPECT_FALSE(PlacementOk(nearGrid, GetTrafficClearance(), car)) << "the grid keeps the clearance";
    EXPECT_GT(GetTrafficClearance(), 0.0f);
    (void)placed;
}

TEST_F(TrafficPlacementTest, TrafficLevelZeroRePlacesNothing)
{
    MakeWorld(2);
    TheRaceParameters.TrafficLevel = 0;
    for (int i = 0; i < 2; i++) W->Teleporter->ParkCar(Traffic(i));
    for (int step = 0; step < 300; step++) W->Teleporter->Update(0.05f);
    for (int i = 0; i < 2; i++)
    {
        EXPECT_EQ(GetTrafficController(Traffic(i))->NeedsPlacement, 1);
        EXPECT_FALSE(Traffic(i)->IsInPlay());
    }
}

// Outside drag races one car a pass, a pass a second; a car that cannot be placed is parked
// and tried again on a later pass.
TEST_F(TrafficPlacementTest, OneCarASecondAndUnplaceableCarsAreParkedAndRetried)
{
    MakeWorld(3);
    TrafficTeleporter *t = W->Teleporter;
    for (int i = 0; i < 3; i++) t->ParkCar(Traffic(i));
    // No TRAFFIC_TYPE zone gives no spawn distance, and there is no emitter: nothing can be
    // placed near the player.
    Player->Body.position = bVector3(5000.0f, 5000.0f, 0.0f);
    const uint32_t emitters = TheRoadNetwork.KeyedRecordCount;
    TheRoadNetwork.KeyedRecordCount = 0;
    Racing();
    auto handled = [&]() {
        int n = 0;
        for (int i = 0; i < 3; i++) n += GetTrafficController(Traffic(i))->PlacementStamp != 0 ? 1 : 0;
        return n;
    };
    t->Timer = 1.0f;
    t->Update(0.5f);
    EXPECT_EQ(t->WalkIndex, 0) << "no pass before the second is up";
    t->Update(0.5f);
    EXPECT_EQ(t->WalkIndex, 1) << "one car handled";
    EXPECT_EQ(handled(), 0) << "nothing could be placed";
    EXPECT_FALSE(Traffic(1)->IsInPlay()) << "parked";
    EXPECT_EQ(GetTrafficController(Traffic(1))->NeedsPlacement, 1) << "kept for a later pass";
    for (int pass = 0; pass < 3; pass++) t->Update(1.0f);
    EXPECT_EQ(t->WalkIndex, 1) << "the walk came round once, one car a pass";
    EXPECT_EQ(handled(), 0);

    // Back on the circuit at a level whose zone gives spawn distances, with emitters, a later
    // pass places a parked car.
    TheRoadNetwork.KeyedRecordCount = emitters;
    TheRaceParameters.TrafficLevel = 2;
    PlaceAtWestEnd(Player, &PlayerAlong);
    Racing();
    for (int pass = 0; pass < 60 && handled() == 0; pass++) t->Update(1.0f);
    EXPECT_EQ(handled(), 1) << "one car placed, on a pass of its own";
}

// The road placement ahead of a fast player: the first spot out of sight takes a car; the next
// car finds that spot taken and walks on until it is clear of the first by the clearance,
// still within 500 m of the player; a distance beyond 500 m places nothing.
TEST_F(TrafficPlacementTest, TheRoadPlacementWalksOnPastATakenSpot)
{
    // A race on the circuit: its route marked on the segments with their track distances.
    TheRaceParameters.GameMode = RACE_MODE_RACE;
    TheRoadNetwork.RouteLoaded = 1;
    BuildRoadNetwork(DEMO_TRACK_NUMBER);
    ASSERT_TRUE(TheRoadNetwork.GetRoad(0)->GetSegment(5)->IsOnRaceRoute());
    MakeWorld(3);
    Player->Body.forwardSpeed = 30.0f;
    ASSERT_NE(Player->GetRoadSegment(), nullptr);
    for (int i = 0; i < 3; i++) W->Teleporter->ParkCar(Traffic(i));
    const float clearance = GetTrafficClearance();
    ASSERT_GT(clearance, 0.0f);
    int32_t turn = 0;
    float ahead[2];
    for (int i = 0; i < 2; i++)
    {
        ASSERT_TRUE(PlaceAtCrossingRoad(Traffic(i), Player, 260.0f, &turn)) << i;
        ASSERT_TRUE(Traffic(i)->IsInPlay());
        Traffic(i)->RoadPosition.Update(bVector2(Traffic(i)->Body.position.x, Traffic(i)->Body.position.y));
        ahead[i] = TheTrackPathManager.LoopDistanceDelta(Traffic(i)->RoadPosition.Distance, PlayerAlong);
        EXPECT_GE(ahead[i], TRAFFIC_PLACEMENT_DISTANCE) << i << ": out of the player's sight, ahead";
        EXPECT_LE(ahead[i], 500.0f) << i;
        // Past its spawn fade, when the clearance tests count it.
        racetest::AdvanceWorldClock(2.5f);
    }
    EXPECT_GE(ahead[1] - ahead[0], clearance) << "beyond the first car by the clearance";
    EXPECT_FALSE(PlaceAtCrossingRoad(Traffic(2), Player, 600.0f, &turn)) << "beyond 500 m";
    EXPECT_FALSE(Traffic(2)->IsInPlay());
}

// An ambient traffic car bound to an emitter looks for its segment on the emitter's road alone;
// unbound, on the alternate road list (the whole road table).
TEST_F(TrafficPlacementTest, AnAmbientCarAtAnEmitterLooksForItsRoadThereAlone)
{
    MakeWorld(1);
    TheRace->Stage = RACE_STAGE_COUNTDOWN;
    Car *car = Traffic(0);
    TrafficController *s = GetTrafficController(car);
    ASSERT_TRUE(PlaceAtEmitterForDriver(car));
    s->SetGoal(AI_GOAL_BE_AMBIENT_TRAFFIC_CAR);
    const CrossTrafficEmitter *e = s->GetEmitter();
    ASSERT_NE(e, nullptr);
    EXPECT_GE(e->RoadId, 0);
    EXPECT_TRUE(s->UsesAlternateRoads());
    EXPECT_EQ(s->GetCandidateRoadCount(), 1);
    EXPECT_EQ(s->GetCandidateRoad(0), e->RoadId);

    ASSERT_TRUE(PlaceOnRandomRoad(car));
    s->SetGoal(AI_GOAL_BE_AMBIENT_TRAFFIC_CAR);
    EXPECT_EQ(s->GetEmitter(), nullptr);
    EXPECT_EQ(s->GetCandidateRoadCount(), ROAD_TABLE_SIZE);
    EXPECT_EQ(s->GetCandidateRoad(e->RoadId), e->RoadId);
}

// The placement gives the car its goal: ambient traffic when bound to an emitter, plain traffic
// otherwise, whatever it was before.
TEST_F(TrafficPlacementTest, APlacedCarIsAmbientTrafficAtAnEmitterAndPlainTrafficElsewhere)
{
    MakeWorld(1);
    TheRace->Stage = RACE_STAGE_COUNTDOWN;
    Car *car = Traffic(0);
    TrafficController *s = GetTrafficController(car);
    for (int round = 0; round < 2; round++)
    {
        ASSERT_TRUE(PlaceAtEmitterForDriver(car));
        ASSERT_NE(s->GetEmitter(), nullptr);
        ASSERT_NE(s->Goal, nullptr);
        EXPECT_EQ(s->Goal->Type, AI_GOAL_BE_AMBIENT_TRAFFIC_CAR);
        EXPECT_TRUE(s->UsesAlternateRoads());
        ASSERT_NE(s->CurrentAction, nullptr) << "the placement's restart gave it its lane action";

        ASSERT_TRUE(PlaceOnRandomRoad(car));
        EXPECT_EQ(s->GetEmitter(), nullptr);
        ASSERT_NE(s->Goal, nullptr);
        EXPECT_EQ(s->Goal->Type, AI_GOAL_BE_TRAFFIC_CAR);
        EXPECT_FALSE(s->UsesAlternateRoads());
        ASSERT_NE(s->CurrentAction, nullptr);
    }
}

// The teleporter's rule for ambient traffic: it goes once past its emitter's stretch unless a
// player under 20 m/s is within 50 m of it along the track, and at any time once 250 m or more
// from every viewer along the track. Plain traffic in the same spots stays within 250 m.
TEST_F(TrafficPlacementTest, AmbientTrafficGoesPastItsStretchUnlessASlowPlayerIsClose)
{
    MakeWorld(1);
    Car *car = Traffic(0);
    TrafficController *s = GetTrafficController(car);
    ASSERT_TRUE(PlaceAtEmitterForDriver(car));
    const float at = TheTrackPathManager.TrackLength * 0.5f;
    const struct
    {
        bool Passed;
        float PlayerAhead, PlayerSpeed;
        bool Ambient, Plain;
    } cases[] = {
        {false, 100.0f, 0.0f, false, false},   // on its stretch, in sight
        {true, 100.0f, 0.0f, true, false},     // past it, nobody close
        {true, 40.0f, 10.0f, false, false},    // a slow player 40 m ahead sees it go
        {true, -40.0f, 19.9f, false, false},   // ... or 40 m behind
        {true, 40.0f, 20.0f, true, false},     // a player at 20 m/s does not hold it
        {true, 50.0f, 10.0f, true, false},     // 50 m is not close
        {false, 250.0f, 0.0f, true, true},     // out of sight
        {false, -249.0f, 0.0f, false, false},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(testing::Message() << "passed " << c.Passed << " player " << c.PlayerAhead << " m at "
                                        << c.PlayerSpeed << " m/s");
        for (bool ambient : {true, false})
        {
            s->SetGoal(ambient ? AI_GOAL_BE_AMBIENT_TRAFFIC_CAR : AI_GOAL_BE_TRAFFIC_CAR);
            s->PassedIntersection = c.Passed ? 1 : 0;
            car->RoadPosition.Distance = at;
            Player->RoadPosition.Distance = W->PlayerTrackDistances[0] = at + c.PlayerAhead;
            Player->Body.forwardSpeed = c.PlayerSpeed;
            EXPECT_EQ(W->Teleporter->NeedsPlacement(car), ambient ? c.Ambient : c.Plain)
                << (ambient ? "ambient" : "plain");
        }
    }
}

TEST_F(TrafficPlacementTest, AWalkThatFindsNothingToPlaceChangesNothing)
{
    MakeWorld(2);
    // Both cars near the player: nothing needs placement.
    for (int i = 0; i < 2; i++)
    {
        Traffic(i)->Place(Player->Body.position + bVector3(0.0f, 8.0f + 6.0f * i, 0.0f), 0.0f, 0);
        Traffic(i)->RoadPosition.Distance = PlayerAlong;
        GetTrafficController(Traffic(i))->NeedsPlacement = 0;
    }
    TrafficTeleporter *t = W->Teleporter;
    t->WalkIndex = 1;
    for (int i = 0; i < 2; i++) EXPECT_FALSE(t->NeedsPlacement(Traffic(i)));
    t->Update(1.5f);
    EXPECT_EQ(t->WalkIndex, 1);
    for (int i = 0; i < 2; i++) EXPECT_TRUE(Traffic(i)->IsInPlay());
}

// A scene that hides the traffic parks every car out of sight without marking the traffic as
// stopped; waking it shows the cars it puts back.
TEST_F(TrafficPlacementTest, HiddenTrafficIsParkedAndUndrawnAndShowsAgainWhenWoken)
{
    MakeWorld(2);
    ResetTrafficCarsRecord();
    HideTrafficCars();
    EXPECT_TRUE(AreTrafficCarsRunning()) << "hiding leaves the running flag";
    for (int i = 0; i < 2; i++)
    {
        EXPECT_EQ(Traffic(i)->Drawable, 0) << i;
        EXPECT_EQ(GetTrafficController(Traffic(i))->Parked, 1) << i;
    }
    ResumeTrafficCars();
    for (int i = 0; i < 2; i++)
    {
        const TrafficController *s = GetTrafficController(Traffic(i));
        EXPECT_EQ(Traffic(i)->Drawable, s->Parked ? 0 : 1) << i;
    }
    ResetTrafficCarsRecord();
}

// A traffic car handed its model at the race start takes the model's ride with its paint number,
// and its render data, built from the ride it had before, takes that ride's skins.
TEST_F(TrafficPlacementTest, ACarHandedItsModelRefreshesItsSkins)
{
    MakeWorld(1);
    StreamingTrafficCarManager &m = TheStreamingTrafficCarManager;
    m.Build();
    ASSERT_GT(m.ModelCount, 0);
    Car *car = Traffic(0);
    StreamingTrafficCar *model = &m.Storage[0];
    model->Ride.SetDummySkin(7);
    ASSERT_NE(model->Ride.GetDummySkinHash(), 0u) << "the demo's traffic types take dummy skins";
    car->Info->SetCarType(model->GetCarType());
    ASSERT_NE(car->Ride->GetDummySkinHash(), model->Ride.GetDummySkinHash());
    static uint32_t sRefreshedSkin;
    static int sRefreshes;
    sRefreshedSkin = 0;
    sRefreshes = 0;
    gRaceCarRenderLinks.RefreshCarSkins = [](Car *c, void *) {
        sRefreshes++;
        sRefreshedSkin = c->Ride->GetDummySkinHash();
    };
    int renderData = 0;
    car->RenderData = &renderData;
    m.ApplyModel(car);
    car->RenderData = nullptr;
    EXPECT_EQ(sRefreshes, 1);
    EXPECT_EQ(sRefreshedSkin, model->Ride.GetDummySkinHash()) << "the skins are refreshed from the new ride";
}

} // namespace
} // namespace aitest
