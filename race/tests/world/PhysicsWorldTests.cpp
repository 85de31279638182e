/*
 * Runs cars on the full physics mover and checks how it takes its state from the car, how it steps
 * and restores, and what is left when it cannot be built. The car's body and the mover's rigid
 * body each hold the motion: making or syncing a mover copies it to the rigid body, and a world
 * step brings it back. The first fixture uses the shared race world, while the second loads the
 * demo track and cars and owns its world. Pools, links and race parameters are global, so each
 * test has to leave them as it found them.
 */
#include "race/tests/RaceTestSupport.h"

#include "base/SlotPool.h"
#include "base/SnapshotStream.h"
#include "physics/BehaviourSlotPools.h"
#include "physics/movers/PhysicsMover.h"
#include "physics/RigidBody.h"
#include "physics/vehicle/Wheel.h"
#include "physics/collision/CarCollisionBody.h"
#include "cars/parts/CarPartDatabase.h"
#include "cars/parts/CarTypeInfo.h"
#include "cars/ride/DriverInfo.h"
#include "cars/ride/RideInfo.h"
#include "physics/PhysicsLinks.h"
#include "physics/PhysicsWorldLinks.h"
#include "tools/DemoData.h"
#include "tools/DemoTrack.h"
#include "world/sections/TopologySectionTable.h"
#include "world/events/WorldEventPools.h"
#include "world/events/WorldEvents.h"
#include "world/tests/WorldTestData.h"

#include <memory>
#include <string>
#include <vector>

namespace racetest
{
namespace
{

// Cars of human drivers under the real controller: each gets a physics mover.
class PhysicsWorldTest : public RaceTest
{
  protected:
    static const int kCars = 8;

    // Car i gets its place, speed, heading, steering and gas from i alone, from no gas for the
    // first up to 0.7 for the last, so each rebuild starts the same.
    void Populate()
    {
        for (int i = 0; i < kCars; i++)
        {
            Car *car = AddCar(1 + i, DRIVER_KIND_HUMAN, 6.0f * i, 2.0f * (i % 3), CONTROLLER_KIND_REAL);
            car->Place(bVector3(6.0f * i, 2.0f * (i % 3), 1.5f), 5.0f + (float)i, i * 3000);
            car->Driver->Steering = (uint16_t)(i * 1500);
            car->Driver->SetGas(0.1f * (float)i);
        }
        GetWorld()->RebuildCarArray();
    }

    void Fresh(uint32_t seed)
    {
        RemakeWorld(seed);
        Populate();
    }
};

// Follows one car through building, rebuilding, syncing and stepping its mover; the later checks
// rely on the state left by the earlier ones.
TEST_F(PhysicsWorldTest, KindOneIsThePhysicsMover)
{
    Car *car = AddCar(1, DRIVER_KIND_HUMAN, 0, 0, CONTROLLER_KIND_REAL);
    ASSERT_EQ(car->MoverKind, MOVER_KIND_PHYSICS);
    RigidBody *body = car->Mover->GetRigidBody();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(car->CarBody->HasPhysics, 1);
    EXPECT_EQ(TheCarSlotTables.Movers[car->Slot], car->Mover);
    EXPECT_EQ(body->position, car->Body.position) << "built from the car's body";

    car->SetGripFactor(0.8f);
    // Going through the null mover forces a new physics mover, so the grip it holds afterwards can
    // only have come from the car.
    car->SetMover(MOVER_KIND_NONE);
    car->SetMover(MOVER_KIND_PHYSICS);
    EXPECT_EQ(static_cast<PhysicsMover *>(car->Mover)->gripFactor, 0.8f) << "taken from the car";

    // The body offset follows the rigid body's centre of mass.
    car->Mover->GetRigidBody()->centreOfMassOffset = bVector3(0, 0, 0.6f);
    // The reference point stays apart from the centre of mass: raising the offset by 0.6 puts the
    // body's position 0.6 above it.
    car->UpdateBodyOffset();
    EXPECT_NEAR(car->Body.position.z - car->Body.referencePoint.z, 0.6f, 1e-5f);

    // After the car is moved by hand the mover takes the body again.
    car->Body.position = bVector3(3, 4, 5);
    car->SyncMoverFromBody();
    EXPECT_EQ(car->Mover->GetRigidBody()->position, bVector3(3, 4, 5));

    GetWorld()->RebuildCarArray();
    const bVector3 start = car->Body.position;
    Step();
    // The start position was copied before the step, and the car stands at z = 5 with nothing
    // holding it up.
    EXPECT_LT(car->Body.position.z, start.z) << "the world steps the mover: the car falls";
    EXPECT_EQ(car->Body.position, car->Mover->GetRigidBody()->position);
}

TEST_F(PhysicsWorldTest, SnapshotOfEightPhysicsCarsGoesOnTheSame)
{
    ExpectSnapshotGoesOnTheSame(
        [this](uint32_t seed) {
            Fresh(seed);
            // The kinds are checked on every rebuild, since a car that had fallen back to the null
            // mover would make the comparison empty. A failed ASSERT leaves only this lambda, not
            // the whole test.
            for (int i = 0; i < kCars; i++)
                ASSERT_EQ(GetWorld()->Cars[i]->MoverKind, MOVER_KIND_PHYSICS);
        },
        20, 50);
    for (int i = 0; i < kCars; i++)
        EXPECT_EQ(GetWorld()->Cars[i]->MoverKind, MOVER_KIND_PHYSICS) << "restored";
}

TEST_F(PhysicsWorldTest, AnEmptyWheelPoolLeavesTheCarOnTheNullMover)
{
    // Collects the alerts raised from here on, so that the message naming the empty pool can be
    // looked for below.
    AlertCapture alerts;
    Car *car = AddCar(1, DRIVER_KIND_RACER, 0, 0, CONTROLLER_KIND_NULL);
    std::vector<Wheel *> taken;
    while (Wheel *w = new Wheel(nullptr, nullptr, nullptr, nullptr))
        taken.push_back(w);
    car->SetMover(MOVER_KIND_PHYSICS);
    EXPECT_EQ(car->MoverKind, MOVER_KIND_NONE);
    EXPECT_EQ(car->Mover->GetRigidBody(), nullptr);
    EXPECT_EQ(car->CarBody->HasPhysics, 0);
    EXPECT_NE(alerts.Text().find("WheelSlotPool"), std::string::npos) << alerts.Text();
    EXPECT_EQ(GetBehaviourSlotPool(POOL_RIGID_BODY)->CountAllocated(), 0) << "nothing half-built is kept";
    GetWorld()->RebuildCarArray();
    // The world has to be able to step a car that ended up on the null mover.
    Step();

    // Four wheels are just what one physics mover needs. Each is also taken off the list, or the
    // loop at the end would delete it a second time.
    for (int i = 0; i < 4; i++)
    {
        delete taken.back();
        taken.pop_back();
    }
    car->SetMover(MOVER_KIND_PHYSICS);
    EXPECT_EQ(car->MoverKind, MOVER_KIND_PHYSICS);
    for (Wheel *w : taken)
        delete w;
}

// The demo circuit with its collision sections and the demo cars: a world
// whose collision step has the track's floor to meet.
class DemoCircuitWorldTest : public ::testing::Test
{
  protected:
    LoadedTrees Trees;
    // The car is given this driver as a bare pointer, so the fixture owns it and keeps it until
    // the world is gone.
    std::unique_ptr<DriverInfo> Driver;
    std::unique_ptr<World> TheTestWorld;

    void SetUp() override
    {
        // The order matters: links, pools and the polygon table first, then the data that is
        // loaded into them, and the world last, after the random seed and the race parameters are
        // set.
        RegisterTestControllers();
        InstallCarPerformanceLinks();
        InstallPhysicsWorldLinks();
        InitWorldEventPools();
        InitTrackPolygonTable(false);
        ASSERT_TRUE(Trees.Load(BuildDemoCarChunks()));
        for (const std::vector<uint8_t> &data : BuildDemoTrackLoadSet(true))
            ASSERT_TRUE(Trees.Load(data));
        bSetRandomSeed(B_RANDOM_DEFAULT_SEED);
        TheRaceParameters.SetDefaults();
        TheRaceParameters.GameMode = RACE_MODE_RACE;
        TheTestWorld.reset(new World);
    }

    void TearDown() override
    {
        // Taken down in reverse: the world goes before the driver its car was given and before the
        // track data it drives on.
        TheTestWorld.reset();
        Driver.reset();
        TheRaceParameters.SetDefaults();
        EXPECT_TRUE(Trees.UnloadAll());
        FreeTrackPolygonTable();
        ClearWorldEvents();
        ResetCarPartDatabase();
        // This also takes away a RequestReset hook that a test has put in.
        ResetPhysicsLinks();
    }

    void Step(float dt)
    {
        // The clock moves on after the update, so everything within a step sees the time at which
        // that step began.
        TheTestWorld->Update(dt);
        AdvanceWorldClock(dt);
    }

    // A human's car of the first demo car type on the first grid slot.
    Car *AddDemoCar()
    {
        RideInfo ride;
        ride.Init(0, 1, 0, 0);
        ride.SetStockParts(false);
        // This replaces the driver of any earlier call, so a world can have only one demo car at a
        // time.
        Driver.reset(new DriverInfo(1, DRIVER_KIND_HUMAN, &ride, "ROOF", 0, 0));
        CarStartPosition start = {GetDemoStartPositions()[0], 0};
        Car *car = TheTestWorld->AddCar(&start, Driver.get(), CONTROLLER_KIND_REAL, nullptr);
        TheTestWorld->RebuildCarArray();
        return car;
    }
};

// A lambda has to capture nothing to become a plain function pointer, so the hook keeps its state
// out here. A time of 0 stands for not asked yet.
int32_t sResetAskedAt;
void (*sRequestReset)(Car *);

// Dropped upside down on the circuit, the car lands on its roof, comes to
// rest on the floor contact of its body (no wheel touches) and, not racing,
// asks to be put back one second after it came to rest.
TEST_F(DemoCircuitWorldTest, ACarOnItsRoofRestsAndAsksForAResetASecondLater)
{
    Car *car = AddDemoCar();
    ASSERT_NE(car, nullptr);
    ASSERT_EQ(car->MoverKind, MOVER_KIND_PHYSICS);
    sResetAskedAt = 0;
    sRequestReset = gPhysicsLinks.RequestReset;
    // Only the first request is timed, but each is passed on to the function that was installed
    // before.
    gPhysicsLinks.RequestReset = [](Car *c) {
        if (sResetAskedAt == 0) sResetAskedAt = gWorldTime.Ticks4000;
        sRequestReset(c);
    };
    const bVector3 grid = GetDemoStartPositions()[0];
    car->Place(bVector3(grid.x, grid.y, grid.z + 2.0f), 0.0f, 0);
    // Turned half a turn about its forward axis: the roof faces the road.
    bMatrix4 &m = car->Body.matrix;
    // Two of the three axes are negated, which keeps the matrix a rotation; negating one alone
    // would mirror the car. An up axis of (0, 0, 1) becomes (0, 0, -1) and the forward axis stays.
    m.v1 = bVector4(-m.v1.x, -m.v1.y, -m.v1.z, 0.0f);
    m.v2 = bVector4(-m.v2.x, -m.v2.y, -m.v2.z, 0.0f);
    // The matrix was changed on the car's body only, so the rigid body has to take it over before
    // the first step.
    car->SyncMoverFromBody();
    const PhysicsMover *mover = static_cast<const PhysicsMover *>(car->Mover);

    int32_t restedAt = 0;
    bool floorContact = false;
    // The limit of 600 frames, 10 s, makes a car that never settles fail the checks below and not
    // hang the test.
    for (int frame = 0; frame < 600 && sResetAskedAt == 0; frame++)
    {
        // Read before Step moves the clock, so that the time of rest is on the same footing as the
        // time the hook records within the update.
        const int32_t frameTime = gWorldTime.Ticks4000;
        Step(1.0f / 60.0f);
        // AnyWheelOnGround also answers true for a contact of the body, so together with a wheel
        // count of zero it means the car lies on its shell.
        if (car->Body.wheelsOnGround == 0 && car->AnyWheelOnGround()) floorContact = true;
        if (restedAt == 0 && mover->restState == 2) restedAt = frameTime;
    }
    EXPECT_TRUE(floorContact) << "the body lies on the road with no wheel down";
    EXPECT_LT(car->Body.matrix.v2.z, 0.0f) << "still on its roof";
    ASSERT_NE(restedAt, 0) << "the car comes to rest";
    ASSERT_NE(sResetAskedAt, 0) << "and asks to be put back";
    // The clock has 4000 ticks to the second, so one tick is 0.00025 s. The request comes on the
    // first frame past one second, hence the upper bound of one more frame.
    const float waited = (float)(sResetAskedAt - restedAt) * 0.00025f;
    EXPECT_GT(waited, 1.0f);
    EXPECT_LE(waited, 1.0f + 1.0f / 60.0f) << "on the first step past the second";
}

} // namespace
} // namespace racetest
