/*
 * Exercises the world as a whole: its construction and random seed, the order of the car array and
 * the sorted car list, distances to players, the order of steps inside an update, time callbacks,
 * snapshots, replay checks and the hash. Most tests add cars, rebuild the car array, step the
 * world and then read its public fields. Adding a car does not fill the array, so the rebuild has
 * to come before the step. Several tests point globals at local objects or change global flags,
 * and put them back before they end.
 */
#include "race/tests/RaceTestSupport.h"

#include "base/SnapshotStream.h"
#include "race/online/OnlineRaceManager.h"
#include "race/coordinator/RaceCoordinator.h"
#include "race/replay/ReplayManager.h"
#include "race/replay/bRepeat.h"
#include "world/events/FernShaker.h"
#include "world/events/WorldEvents.h"
#include "race/coordinator/Player.h"
#include "input/CameraShake.h"
#include "input/Rumble.h"

#include <cmath>

namespace racetest
{
namespace
{

class WorldTest : public RaceTest
{
};

TEST_F(WorldTest, ConstructionMakesTheCurrentWorldAndDestructionRestoresTheClock)
{
    EXPECT_EQ(TheWorld, GetWorld());
    EXPECT_EQ(gWorldTime.Ticks4000, 4000);
    EXPECT_EQ(gWorldTime.FrameCounter, 0);
    EXPECT_EQ(GetWorld()->QueryCounterA, 1);
    EXPECT_EQ(GetWorld()->AiQueryCounter, 1);
    EXPECT_FLOAT_EQ(GetWorld()->TimeScale, 1.0f);
    EXPECT_NE(GetWorld()->WallCollisionManager, nullptr);
    // Destroying the world clears the global pointer and puts the frame counter back to its start
    // value, which a test can see without a world.
    TheTestWorld.reset();
    EXPECT_EQ(TheWorld, nullptr);
    EXPECT_EQ(gWorldTime.FrameCounter, WORLD_FRAME_COUNTER_START);
}

TEST_F(WorldTest, SeedFollowsTheGlobalSequence)
{
    TheTestWorld.reset();
    // The constructor takes its seed as one draw from the global generator. The same global seed
    // is therefore set twice: once to learn the draw, once for the constructor to make it.
    bSetRandomSeed(777);
    const uint32_t expected = bRandom(0x7FFFFFFF);
    bSetRandomSeed(777);
    TheTestWorld.reset(new World);
    EXPECT_EQ(GetWorld()->RandomSeed, expected);

    // A local copy of the seed is advanced beside the world's own, so both the number drawn and
    // the seed left behind are compared.
    uint32_t seed = expected;
    const uint32_t a = bRandomSeeded(1000, &seed);
    EXPECT_EQ(GetWorld()->RandomInt(1000), a);
    EXPECT_EQ(GetWorld()->RandomSeed, seed);
}

TEST_F(WorldTest, ArrayHoldsHumansThenRacersThenTraffic)
{
    // The cars are added in mixed order on purpose; the rebuild has to group them by kind and keep
    // the order of adding within a kind, so racer 20 stays before racer 21.
    Car *traffic = AddCar(30, DRIVER_KIND_TRAFFIC, 0, 10, CONTROLLER_KIND_TRAFFIC);
    Car *racer = AddCar(20, DRIVER_KIND_RACER, 0, 20, CONTROLLER_KIND_RACE_CAR);
    Car *human = AddCar(10, DRIVER_KIND_HUMAN, 0, 30, CONTROLLER_KIND_REAL);
    Car *racer2 = AddCar(21, DRIVER_KIND_RACER, 0, 40, CONTROLLER_KIND_RACE_CAR);
    World *w = GetWorld();
    EXPECT_EQ(w->CarCount, 0) << "the caller rebuilds the array";
    w->RebuildCarArray();
    EXPECT_EQ(w->CarCount, 4);
    EXPECT_EQ(w->HumanCount, 1);
    // RacerCount includes the human: one human and two racers give 3, which is also the index of
    // the first traffic car.
    EXPECT_EQ(w->RacerCount, 3);
    const Car *expected[] = {human, racer, racer2, traffic};
    for (int i = 0; i < 4; i++)
    {
        EXPECT_EQ(w->Cars[i], expected[i]);
        EXPECT_EQ(w->Cars[i]->Slot, i);
        // The slot tables mirror the array, so a car's Slot finds its controller and mover too.
        EXPECT_EQ(TheCarSlotTables.Cars[i], expected[i]);
        EXPECT_EQ(TheCarSlotTables.Controllers[i], expected[i]->Controller);
        EXPECT_EQ(TheCarSlotTables.Movers[i], expected[i]->Mover);
    }
    EXPECT_EQ(w->FindCar(21), racer2);
    EXPECT_EQ(w->FindCar(99), nullptr);
    EXPECT_EQ(World::FindCarById(30), traffic);
}

TEST_F(WorldTest, TwentyThreeCarsDoNotFit)
{
    for (int i = 0; i < WORLD_MAX_CARS; i++)
        ASSERT_NE(AddCar(i, DRIVER_KIND_TRAFFIC, (float)i, 0, CONTROLLER_KIND_NULL), nullptr);
    // With the world full, AddCar returns null instead of replacing a car.
    EXPECT_EQ(AddCar(99, DRIVER_KIND_TRAFFIC, 0, 0, CONTROLLER_KIND_NULL), nullptr);
}

TEST_F(WorldTest, OneHumanLeavesTheOtherSlotsEmpty)
{
    AddCar(1, DRIVER_KIND_HUMAN, 10, 0, CONTROLLER_KIND_NULL);
    GetWorld()->RebuildCarArray();
    Step();
    World *w = GetWorld();
    EXPECT_EQ(w->PlayerPositions[1].x, WORLD_NO_PLAYER);
    EXPECT_EQ(w->PlayerTrackDistances[1], WORLD_NO_PLAYER);
    // The point is 3 m and 4 m off at the car's own height, so the distance is 5.
    EXPECT_FLOAT_EQ(w->GetDistanceToNearestPlayer(bVector3(13, 4, w->Cars[0]->Body.position.z)), 5.0f);
    // The height of 50 plays no part here: only the 7 m along y count.
    EXPECT_FLOAT_EQ(w->GetDistance2DToNearestPlayer(bVector3(10, 7, 50)), 7.0f);
    EXPECT_FLOAT_EQ(w->GetTrackDistanceToNearestPlayer(25.0f), 25.0f);
}

TEST_F(WorldTest, NoHumanMeansEveryDistanceIsHuge)
{
    AddCar(1, DRIVER_KIND_TRAFFIC, 10, 0, CONTROLLER_KIND_NULL);
    GetWorld()->RebuildCarArray();
    Step();
    // With no human each player slot holds the far-away value, so a caller comparing against a
    // range needs no special case.
    EXPECT_GE(GetWorld()->GetDistanceToNearestPlayer(bVector3(0, 0, 0)), WORLD_NO_PLAYER);
}

TEST_F(WorldTest, OnlineSlotsCountByTheNumberOfHumans)
{
    struct Case
    {
        bool online;
        int humans;
        // Offline only the first two humans count. With four of them the last stands at x = 300
        // and the nearest counted one at 100, which gives 200; with three it is 200 - 100 = 100.
        // Online the last human is counted in every case here, so the distance is 0.
        float nearest3D;     // distance to the point at the last human's position
        // Online the track distance looks at the first four humans only. With six, the last is at
        // 500 and the fourth at 300, which gives 200; with five it is 400 - 300 = 100.
        float nearestTrack;  // track distance to that human's track distance
    };
    // Humans stand at x = 100 * i; the query point is the last one's place.
    const Case cases[] = {
        {false, 4, 200.0f, 200.0f}, {false, 3, 100.0f, 100.0f}, {true, 3, 0.0f, 0.0f},
        {true, 4, 0.0f, 0.0f},      {true, 5, 0.0f, 100.0f},    {true, 6, 0.0f, 200.0f},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(testing::Message() << "online " << c.online << " humans " << c.humans);
        // Two resets, so that the old world is gone before the new one is constructed; a single
        // reset with a new world would have both alive at once.
        TheTestWorld.reset();
        TheTestWorld.reset(new World);
        TheOnlineRaceManager.Online = c.online;
        for (int i = 0; i < c.humans; i++)
            AddCar(i + 1, DRIVER_KIND_HUMAN, 100.0f * i, 0, CONTROLLER_KIND_NULL);
        World *w = GetWorld();
        w->RebuildCarArray();
        // The given track distances stay: the race step does not resolve them again.
        for (int i = 0; i < c.humans; i++)
        {
            w->Cars[i]->RoadPosition.Distance = 100.0f * i;
            w->Cars[i]->RoadPosition.Threshold = 1.0e9f;
        }
        Step();
        const Car *last = w->Cars[c.humans - 1];
        EXPECT_FLOAT_EQ(w->GetDistanceToNearestPlayer(last->Body.position), c.nearest3D);
        EXPECT_FLOAT_EQ(w->GetTrackDistanceToNearestPlayer(last->RoadPosition.Distance), c.nearestTrack);
    }
    // The online flag is global and outlives the world, so later tests need it put back.
    TheOnlineRaceManager.Online = false;
}

TEST_F(WorldTest, TriggerAndEffectDistancesAreStrict)
{
    // A bush around each car's reference point, keyed by the car: the trigger
    // check runs for the human and the car 99.9 m away, not for the one at 100.0 m.
    const bVector2 places[3] = {bVector2(0, 0), bVector2(99.9f, 0), bVector2(0, 100.0f)};
    FlatTrackDesc d;
    for (uint32_t i = 0; i < 3; i++)
        d.Triggers.push_back({i + 1, EVENT_TRIGGER_BUSH, i + 1, bVector3(places[i].x, places[i].y, 0.3f), 2.0f});
    LoadTrack(d);
    AddCar(1, DRIVER_KIND_HUMAN, places[0].x, places[0].y, CONTROLLER_KIND_NULL);
    Car *near = AddCar(2, DRIVER_KIND_RACER, places[1].x, places[1].y, CONTROLLER_KIND_NULL);
    Car *edge = AddCar(3, DRIVER_KIND_RACER, places[2].x, places[2].y, CONTROLLER_KIND_NULL);
    GetWorld()->RebuildCarArray();
    Step();
    EXPECT_EQ(CountFernShakers(), 2);
    EXPECT_EQ(CountQueuedEvents(), 0) << "the bush events were delivered";
    // Starting a shake under a key that already shakes adds nothing, which makes the count a
    // probe: it stays at 2 for the human's key and rises to 3 for the key of the far bush.
    const FernShaker *human = StartFernShake(1, bVector3(0, 0, 0));
    EXPECT_EQ(CountFernShakers(), 2) << "the human's bush shakes already";
    ASSERT_NE(human, nullptr);
    EXPECT_EQ(human->Key, 1u);
    StartFernShake(3, bVector3(0, 0, 0));
    EXPECT_EQ(CountFernShakers(), 3) << "the bush at 100.0 m was not shaking";

    near->Place(bVector3(149.9f, 0, 0), 0, 0);
    edge->Place(bVector3(150.0f, 0, 0), 0, 0);
    Step();
    // Cleared after the step that follows the move, so a value other than zero could come only
    // from the next step.
    edge->LastEffectsTime = 0.0f;
    // Taken before the step, because the effects are stamped with the tick count that the step
    // starts from. 4000 ticks make 1.0.
    const float stamp = gWorldTime.Ticks4000 * 0.00025f;
    Step();
    EXPECT_FLOAT_EQ(near->LastEffectsTime, stamp);
    EXPECT_EQ(edge->LastEffectsTime, 0.0f) << "no effects at exactly 150.0";
}

TEST_F(WorldTest, SortKeepsTheHigherIdFirstOnEqualX)
{
    Car *a = AddCar(5, DRIVER_KIND_RACER, 10, 0, CONTROLLER_KIND_NULL);
    Car *b = AddCar(7, DRIVER_KIND_RACER, 10, 5, CONTROLLER_KIND_NULL);
    Car *c = AddCar(6, DRIVER_KIND_RACER, -3, 0, CONTROLLER_KIND_NULL);
    GetWorld()->RebuildCarArray();
    Step();
    const bTList<Car> &list = GetWorld()->CarList;
    // The list runs by rising x, so the car at -3 leads. The two at x = 10 tie, and id 7 goes
    // before id 5.
    EXPECT_EQ(list.GetHead(), c);
    EXPECT_EQ(list.GetHead()->GetNext(), b);
    EXPECT_EQ(list.GetHead()->GetNext()->GetNext(), a);
    Step();
    EXPECT_EQ(list.GetHead()->GetNext(), b) << "the order is stable from frame to frame";
    // Exactly one of the two calls is true for a tie, so equal x values still have a definite
    // order and the cars do not swap places each frame.
    EXPECT_TRUE(CompareCarsByX(b, a));
    EXPECT_FALSE(CompareCarsByX(a, b));
}

TEST_F(WorldTest, ControllersRunRacersThenTrafficThenHumans)
{
    // Static, because the member functions of a local class cannot use the automatic variables of
    // the function around it.
    static std::vector<int> order;
    struct Ordered : public TestController
    {
        using TestController::TestController;
        void Update(float) override { order.push_back(Owner->CarId); }
    };
    // Gives controller kind 2 a maker, so the cars added below with that kind get the recording
    // controller.
    const CarControllerRow ordered = {2, [](Car *car) -> CarController * { return new Ordered(car, 2); }};
    RegisterCarControllerRows(&ordered, 1);
    AddCar(1, DRIVER_KIND_HUMAN, 0, 0, 2);
    AddCar(3, DRIVER_KIND_TRAFFIC, 0, 0, 2);
    AddCar(2, DRIVER_KIND_RACER, 0, 0, 2);
    GetWorld()->RebuildCarArray();
    // Emptied just before the step, so only the updates of that one step are recorded.
    order.clear();
    Step();
    // Neither the order of adding (1, 3, 2) nor the array order (1, 2, 3) gives this result.
    EXPECT_EQ(order, (std::vector<int>{2, 3, 1}));
}

// Between the physics and the collision step every car's section is brought
// up to date: a car the physics carries off the loaded section is told so
// before the race step (which writes the car's acceleration) runs.
TEST_F(WorldTest, ASectionLeftDuringThePhysicsIsSeenBeforeTheRaceStep)
{
    static bool sLeft;
    static bVector3 sAcceleration;
    struct Watching : public TestController
    {
        using TestController::TestController;
        void OnWorldGeometryChanged(bool has) override
        {
            // Only the first report of a lost section is kept; later ones would overwrite the
            // acceleration seen at the moment of leaving.
            if (has || sLeft) return;
            sLeft = true;
            sAcceleration = Owner->Body.acceleration;
        }
    };
    const CarControllerRow watching = {CONTROLLER_KIND_REAL,
                                       [](Car *car) -> CarController * { return new Watching(car, CONTROLLER_KIND_REAL); }};
    RegisterCarControllerRows(&watching, 1);
    Car *car = AddCar(1, DRIVER_KIND_HUMAN, 0, 0, CONTROLLER_KIND_REAL);
    GetWorld()->RebuildCarArray();
    ASSERT_EQ(car->MoverKind, MOVER_KIND_PHYSICS);
    // The section ends at x = 1000; 1.5 m in a frame carries the car over.
    car->Place(bVector3(999.0f, 0, 0), 0.0f, 0);
    // This step settles the car inside the section, so the later report can only come from its
    // leaving.
    Step();
    ASSERT_EQ(car->InSection, 1);
    ASSERT_LT(car->Body.position.x, 999.1f);
    car->Body.SetVelocity(bVector3(90.0f, 0, 0));
    // The velocity was set on the body, so the mover is brought in line with it before the next
    // step.
    car->SyncMoverFromBody();
    const bVector3 marker(123.0f, 0.0f, 0.0f);
    for (int frame = 0; frame < 3 && !sLeft; frame++)
    {
        // Written again before every step, since each race step overwrites it. Had the race step
        // run before the report, the callback would have seen another value.
        car->Body.acceleration = marker;
        Step();
    }
    ASSERT_TRUE(sLeft);
    EXPECT_EQ(sAcceleration, marker) << "seen before the race step wrote the acceleration";
    // The flag is static, so a repeated run in the same process would otherwise begin with the
    // section already left and record nothing.
    sLeft = false;
}

// After the world triggers, each human car with a player shakes the player's
// view by its acceleration and rumbles the player's pad; not in the instant
// replay.
TEST_F(WorldTest, APlayersCarShakesTheViewAndRumblesThePad)
{
    Car *car = AddCar(1, DRIVER_KIND_HUMAN, 0, 0, CONTROLLER_KIND_NULL);
    GetWorld()->RebuildCarArray();
    Player *player = new Player(0, 0);
    player->AttachCar(car);
    RaceCoordinator coordinator;
    TheRaceCoordinator = &coordinator;
    for (int state : {(int)RCSTATE_INSTANT_REPLAY, (int)RCSTATE_RACE_IN_PROGRESS})
    {
        coordinator.State = state;
        // Shakes and rumbles are global, so each state starts from none; otherwise an effect of
        // one pass could be taken for one of the next.
        ResetCameraShakes();
        ResetRumbleMotors();
        // A step of no time leaves the acceleration the race step would write.
        car->Body.acceleration = bVector3(0, 0, 300.0f);
        GetWorld()->Update(0.0f);
        const bool shown = state != RCSTATE_INSTANT_REPLAY;
        EXPECT_EQ(gCameraShakes[0].Envelope != nullptr, shown) << state;
        bool rumbling = false;
        for (const RumbleSlot &s : gRumbleMotors[0].Slots)
            rumbling = rumbling || s.Envelope != nullptr;
        EXPECT_EQ(rumbling, shown) << state;
    }
    // The coordinator is a local object, so the global pointer is cleared before it goes out of
    // scope.
    TheRaceCoordinator = nullptr;
    delete player;
    ResetCameraShakes();
    ResetRumbleMotors();
}

TEST_F(WorldTest, ReplayMismatchLeavesTheFrameUnstepped)
{
    Car *car = AddCar(1, DRIVER_KIND_RACER, 0, 0, CONTROLLER_KIND_NULL);
    GetWorld()->RebuildCarArray();
    TestController *controller = static_cast<TestController *>(car->Controller);
    RaceCoordinator coordinator;
    TheRaceCoordinator = &coordinator;
    ReplayManager replay;
    TheReplayManager = &replay;
    replay.StartRecording();
    ASSERT_NE(replay.Input, nullptr);

    // Recording: the check byte goes to the replay and the frame runs.
    const int first = replay.Input->WriteBit;
    replay.Recording = 1;
    Step();
    // One recorded frame adds twelve bits: four first, then the check byte, which therefore starts
    // at first + 4.
    ASSERT_EQ(replay.Input->WriteBit - first, 4 + 8);
    EXPECT_EQ(controller->Updates, 1);

    // Playing back a byte that differs: flagged, reported, nothing stepped.
    replay.Recording = 0;
    replay.Playing = 1;
    // XOR with a nonzero value changes the byte whatever it was, so the mismatch does not depend
    // on the world's actual hash.
    replay.Input->WriteBits(first + 4, replay.Input->ReadBits(first + 4, 8) ^ 0x5A, 8);
    GetWorld()->Update(1.0f / 60.0f);
    EXPECT_EQ(replay.Desynced, 1);
    ASSERT_EQ(coordinator.CountQueued(), 1);
    EXPECT_EQ(coordinator.Queue.GetHead()->Kind, RCMSG_REPLAY_DONE);
    // Still 1 from the recorded frame: the mismatch is found before any controller is updated.
    EXPECT_EQ(controller->Updates, 1);
    TheReplayManager = nullptr;
    TheRaceCoordinator = nullptr;
}

TEST_F(WorldTest, NearAnyCarUsesTheGrownBox)
{
    Car *a = AddCar(1, DRIVER_KIND_RACER, 0, 0, CONTROLLER_KIND_NULL);
    GetWorld()->RebuildCarArray();
    const bVector3 origin = a->Body.referencePoint;
    // The car's box runs to x = 2.165 forward; a radius of 1 reaches 3.165.
    EXPECT_TRUE(GetWorld()->IsNearAnyCar(origin + bVector3(3.1f, 0, 0), 1.0f, nullptr));
    EXPECT_FALSE(GetWorld()->IsNearAnyCar(origin + bVector3(3.2f, 0, 0), 1.0f, nullptr));
    // The car passed last is left out, so a car can ask about its surroundings without finding
    // itself.
    EXPECT_FALSE(GetWorld()->IsNearAnyCar(origin + bVector3(3.1f, 0, 0), 1.0f, a));
    // Beyond radius + 5 nothing is tested, however large the box would be.
    EXPECT_FALSE(GetWorld()->IsNearAnyCar(origin + bVector3(0, 0, 6.1f), 1.0f, nullptr));
}

// -2 means not called yet; it differs from the player number 1 that the test hands over.
int sCalledWith = -2;
void RememberPlayer(int player)
{
    sCalledWith = player;
}

TEST_F(WorldTest, TimeCallbackRunsOnceAndTravelsByNumber)
{
    World *w = GetWorld();
    // Numbers of registered callbacks are above 0; 0 in a snapshot stands for no callback.
    ASSERT_GT(RegisterWorldTimeCallback(RememberPlayer), 0);
    w->SetTimeScale(0.25f, 0.5f, RememberPlayer, 1);
    // Shortens the delay to 0.1, so that two updates of 0.05 use it up: the first must stay silent
    // and the second must call.
    w->TimeCallbackDelay = 0.1f;
    // The scale of 0.25 turns a step of 0.04 into 0.01.
    EXPECT_FLOAT_EQ(w->GetTimeStep(0.04f), 0.01f);

    SnapshotStream s;
    s.Start(SNAPSHOT_WRITE);
    // Written while the callback is still pending, so reading it back later must revive a callback
    // that has run and been cleared since.
    w->DoSnapshot(&s);
    s.Finish();

    w->UpdateTimeCallback(0.05f);
    EXPECT_EQ(sCalledWith, -2);
    w->UpdateTimeCallback(0.05f);
    EXPECT_EQ(sCalledWith, 1);
    EXPECT_EQ(w->TimeCallback, nullptr);
    sCalledWith = -2;
    // The callback was cleared when it ran, so further time does not call it again.
    w->UpdateTimeCallback(0.05f);
    EXPECT_EQ(sCalledWith, -2);

    // Restored from the snapshot, the callback is back by its number.
    s.Start(SNAPSHOT_READ);
    w->DoSnapshot(&s);
    EXPECT_FALSE(s.Failed);
    EXPECT_EQ(w->TimeCallback, RememberPlayer);
    EXPECT_EQ(w->TimeCallbackPlayer, 1);

    // An unknown number is refused.
    int32_t bad = 99;
    // The callback's number lies at byte 16 of the stream and the time scale at byte 8; both are
    // overwritten in place below.
    memcpy(s.Data + 16, &bad, 4);
    s.Start(SNAPSHOT_READ);
    w->DoSnapshot(&s);
    EXPECT_TRUE(s.Failed);
    EXPECT_EQ(w->TimeCallback, nullptr);

    // So is a time scale that would stretch the world's steps, or no number.
    const float scales[2] = {1.0e30f, std::nanf("")};
    for (float scale : scales)
    {
        const int32_t none = 0;
        // The unknown number from before is still in the stream. It is replaced by 0 so that only
        // the time scale can make this read fail.
        memcpy(s.Data + 16, &none, 4);
        memcpy(s.Data + 8, &scale, 4);
        s.Start(SNAPSHOT_READ);
        w->DoSnapshot(&s);
        EXPECT_TRUE(s.Failed);
        // A refused scale leaves the neutral 1.0, not the value read.
        EXPECT_FLOAT_EQ(w->TimeScale, 1.0f);
    }
    w->ClearTimeScale();
    EXPECT_FLOAT_EQ(w->TimeScale, 1.0f);
}

TEST_F(WorldTest, WorldHashFollowsTimeAndCarPositions)
{
    Car *a = AddCar(1, DRIVER_KIND_RACER, 1.5f, 2.0f, CONTROLLER_KIND_NULL);
    GetWorld()->RebuildCarArray();
    uint32_t h = (uint32_t)gWorldTime.Ticks4000;
    // A body at x = 1.5 and y = 2.0 gives v = 3.5 * -65536 = -229376; subtracting that adds 229376
    // to the hash.
    const float v = (a->Body.position.x + a->Body.position.y) * -65536.0f;
    // The cast goes through a signed 64-bit value because converting a negative float straight to
    // an unsigned type is undefined.
    h = h * 33u - (uint32_t)(int64_t)v;
    // The upper half is folded onto the lower one, so both affect the 16-bit result.
    EXPECT_EQ(GetWorld()->ComputeHash(), (uint16_t)(h + (h >> 16)));
    gWorldTime.Ticks4000++;
    EXPECT_NE(GetWorld()->ComputeHash(), (uint16_t)(h + (h >> 16)));
}

TEST_F(WorldTest, CarReferencesTravelAsOneByteIds)
{
    Car *a = AddCar(100, DRIVER_KIND_RACER, 0, 0, CONTROLLER_KIND_NULL);
    Car *b = AddCar(-1, DRIVER_KIND_RACER, 0, 0, CONTROLLER_KIND_NULL);
    Car *none = nullptr;
    SnapshotStream s;
    s.Start(SNAPSHOT_WRITE);
    World::SnapshotCarRef(&s, &a);
    World::SnapshotCarRef(&s, &none);
    World::SnapshotCarRef(&s, &b);
    s.Finish();
    EXPECT_EQ(s.Size, 3);
    // Filled with the wrong cars beforehand, so each read has to overwrite its entry, the null
    // ones included.
    Car *r[3] = {b, b, a};
    s.Start(SNAPSHOT_READ);
    for (Car *&c : r)
        World::SnapshotCarRef(&s, &c);
    EXPECT_EQ(r[0], a);
    EXPECT_EQ(r[1], nullptr);
    // Id -1 is also what a null reference reads back from, so a car with that id cannot be told
    // from none.
    EXPECT_EQ(r[2], nullptr) << "a car whose id is -1 reads as no car";
}

} // namespace
} // namespace racetest
