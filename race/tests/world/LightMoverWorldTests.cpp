// Cars of the world on the light, belt and scripted-scene movers: the kinds
// the car makes, a world of light-physics racers that runs the same twice and
// goes on the same from a snapshot, a car switched from full to light physics
// and back, a scene car teleported through the car, and the belt's net drive.
#include "race/tests/RaceTestSupport.h"

#include "base/SlotPool.h"
#include "physics/BehaviourSlotPools.h"
#include "physics/movers/BeltMover.h"
#include "physics/movers/MellowMover.h"
#include "physics/movers/Mellovator.h"
#include "physics/movers/NISMover.h"
#include "physics/PhysicsLinks.h"
#include "physics/RigidBody.h"
#include "physics/vehicle/Wheel.h"
#include "physics/collision/CarCollisionBody.h"

#include <cstring>
#include <vector>

namespace racetest
{
namespace
{

// Fixture whose whole population can be built again from a seed, so that two runs, or a run and
// its resumed snapshot, can be compared frame by frame.
class LightMoverWorldTest : public RaceTest
{
  protected:
    static constexpr int kCars = 8;

    // A straight target of count points 10 m apart along +x from x0.
    static void StraightTarget(CarDriver *d, float x0, float y, int count, float rise = 0.0f)
    {
        DriveTarget &t = d->Target;
        // The length is only added to further down, so the target has to start cleared. The caller
        // keeps count within the Points array and within a signed 8-bit value.
        t.Clear();
        // The rise is a slope, not a height: with 0.1 each point lies 1 m above the one before it,
        // 10 m further on.
        for (int i = 0; i < count; i++)
            t.Points[i] = bVector3(x0 + 10.0f * i, y, rise * 10.0f * i);
        t.Count = (int8_t)count;
        // The sum starts at the second point, so zero or one point adds no length, and six flat
        // points give 50 m.
        for (int i = 1; i < count; i++)
            t.Length += bDistBetween(t.Points[i - 1], t.Points[i]);
    }

    // A human on full physics, six racers on light physics driving curves,
    // and a racer on the belt.
    void Populate()
    {
        // Everything a car is given follows from i alone, so each call builds the same eight cars.
        // Their differing speeds, steering and gas keep them from all moving alike.
        for (int i = 0; i < kCars; i++)
        {
            const bool human = i == 0;
            Car *car = AddCar(1 + i, human ? DRIVER_KIND_HUMAN : DRIVER_KIND_RACER, 8.0f * i, 3.0f * (i % 3),
                              human ? CONTROLLER_KIND_REAL : CONTROLLER_KIND_NULL);
            car->Place(bVector3(8.0f * i, 3.0f * (i % 3), 0.6f), 4.0f + (float)i, i * 2500);
            car->Driver->Steering = (uint16_t)(i * 900);
            car->Driver->SetGas(0.15f * (float)i);
            car->Driver->SetGearRequest(-1);
            if (i == kCars - 1)
            {
                // The path begins where the car stands, so this has to come after Place.
                StraightTarget(car->Driver, car->Body.position.x, car->Body.position.y, 6);
                car->SetMover(MOVER_KIND_BELT);
            }
            else if (!human)
                car->SetMover(MOVER_KIND_MELLOW);
        }
        GetWorld()->RebuildCarArray();
    }

    // Remaking the world before the cars are added keeps the state of one run out of the next.
    void Fresh(uint32_t seed)
    {
        RemakeWorld(seed);
        Populate();
    }
};

// One car is taken through the kinds in turn. Each SetMover replaces the mover before it, so a
// mover pointer is good only until the next switch.
TEST_F(LightMoverWorldTest, KindsThreeFourAndFiveAreTheLightBeltAndSceneMovers)
{
    Car *car = AddCar(1, DRIVER_KIND_RACER, 0, 0, CONTROLLER_KIND_NULL);
    GetWorld()->RebuildCarArray();
    car->SetMover(MOVER_KIND_MELLOW);
    ASSERT_EQ(car->MoverKind, MOVER_KIND_MELLOW);
    // The cast checks the class that was really made; MoverKind alone would only show the number.
    MellowMover *mellow = dynamic_cast<MellowMover *>(car->Mover);
    ASSERT_NE(mellow, nullptr);
    EXPECT_EQ(car->Mover->GetRigidBody(), mellow->rigidBody);
    EXPECT_EQ(car->CarBody->HasPhysics, 1);
    EXPECT_TRUE(car->Mover->NeedsTrackSection());
    EXPECT_EQ(TheCarSlotTables.Movers[car->Slot], car->Mover);
    // The rigid body holds a position of its own, so a change written to the car's body reaches
    // the mover only through SyncMoverFromBody.
    car->Body.position = bVector3(3, 4, 5);
    car->SyncMoverFromBody();
    EXPECT_EQ(mellow->rigidBody->position, bVector3(3, 4, 5)) << "the light mover takes the body again";

    car->SetMover(MOVER_KIND_BELT);
    ASSERT_NE(dynamic_cast<BeltMover *>(car->Mover), nullptr);
    EXPECT_EQ(car->CarBody->HasPhysics, 0);
    EXPECT_FALSE(car->Mover->NeedsTrackSection());
    EXPECT_EQ(car->Mover->GetRigidBody(), nullptr);

    // Unlike the belt, the scene mover has a rigid body although HasPhysics is 0, so that flag
    // does not tell whether GetRigidBody returns null.
    car->SetMover(MOVER_KIND_NIS);
    ASSERT_NE(dynamic_cast<NISMover *>(car->Mover), nullptr);
    EXPECT_EQ(car->CarBody->HasPhysics, 0);
    EXPECT_NE(car->Mover->GetRigidBody(), nullptr);
    EXPECT_EQ(car->Mover->GetRestState(), 0);
    // A count of zero also shows that the light mover made earlier in this test has given its slot
    // back.
    EXPECT_EQ(GetBehaviourSlotPool(POOL_MELLOW_MOVER)->CountAllocated(), 0) << "the scene mover lives on the heap";

    // Off its section the car may only have the belt.
    Track.UnloadCollision();
    // The car looks up its section again once the collision is gone. The request for the light
    // mover then ends on the belt and does not fail.
    car->UpdateWorldSection();
    car->SetMover(MOVER_KIND_MELLOW);
    EXPECT_EQ(car->MoverKind, MOVER_KIND_BELT);
    ASSERT_TRUE(Track.LoadCollision());

    // The belt's jump warning reaches the controller.
    gPhysicsLinks.SetAirborneTimer(car, 4000);
    EXPECT_EQ(car->Controller->AirborneTimer, 4000);
}

TEST_F(LightMoverWorldTest, AnEmptyPoolLeavesTheCarOnTheNullMover)
{
    Car *car = AddCar(1, DRIVER_KIND_RACER, 0, 0, CONTROLLER_KIND_NULL);
    std::vector<Wheel *> taken;
    // Creating a wheel yields null once the pool is empty, which ends the loop. The pointers are
    // kept so that the pool stays empty during the checks and can be filled again afterwards.
    while (Wheel *w = new Wheel(nullptr, nullptr, nullptr, nullptr))
        taken.push_back(w);
    // Both kinds need wheels. The null mover they fall back to is still an object, so its methods
    // can be called without a null check.
    for (int kind : {MOVER_KIND_MELLOW, MOVER_KIND_NIS})
    {
        car->SetMover(kind);
        EXPECT_EQ(car->MoverKind, MOVER_KIND_NONE) << kind;
        EXPECT_EQ(car->Mover->GetRigidBody(), nullptr);
        car->SetMover(MOVER_KIND_NONE);
    }
    EXPECT_EQ(GetBehaviourSlotPool(POOL_RIGID_BODY)->CountAllocated(), 0) << "nothing half-built is kept";
    EXPECT_EQ(GetBehaviourSlotPool(POOL_MELLOVATOR)->CountAllocated(), 0);
    car->SetMover(MOVER_KIND_BELT);
    EXPECT_EQ(car->MoverKind, MOVER_KIND_BELT) << "the belt does without wheels";
    // The pool outlives this fixture's car, so the wheels are handed back for whatever runs next.
    for (Wheel *w : taken)
        delete w;
}

TEST_F(LightMoverWorldTest, EightCarsRunTheSameTwiceAndFromASnapshot)
{
    const int split = 40, frames = 120;
    Fresh(B_RANDOM_DEFAULT_SEED);
    ASSERT_EQ(GetWorld()->CarCount, kCars);
    // SetMover can settle on another kind than the one asked for, so the mix is counted first: one
    // human, six light and one belt make eight. Otherwise equal hashes might say nothing about the
    // light mover.
    int light = 0, belts = 0;
    for (int i = 0; i < kCars; i++)
    {
        light += GetWorld()->Cars[i]->MoverKind == MOVER_KIND_MELLOW ? 1 : 0;
        belts += GetWorld()->Cars[i]->MoverKind == MOVER_KIND_BELT ? 1 : 0;
    }
    ASSERT_EQ(light, 6);
    ASSERT_EQ(belts, 1);
    std::vector<uint64_t> first, second;
    RunHashed(frames, &first);
    // The same seed and the same cars again: any state that outlived the rebuild and affects the
    // world would show as a differing hash.
    Fresh(B_RANDOM_DEFAULT_SEED);
    RunHashed(frames, &second);
    EXPECT_EQ(second, first) << "the same world hash every frame";
    ExpectSnapshotGoesOnTheSame([this](uint32_t seed) { Fresh(seed); }, split, frames);
}

TEST_F(LightMoverWorldTest, ACarSwitchedToLightPhysicsAndBackKeepsItsMotion)
{
    Car *car = AddCar(1, DRIVER_KIND_HUMAN, 0, 0, CONTROLLER_KIND_REAL);
    GetWorld()->RebuildCarArray();
    ASSERT_EQ(car->MoverKind, MOVER_KIND_PHYSICS);
    car->Driver->SetGas(0.7f);
    car->Driver->SetGearRequest(-1);
    // At 1/60 s a frame this is 2.5 s under gas. The switch has to happen at speed, since a
    // standing car would pass the motion checks whatever the mover did.
    for (int f = 0; f < 150; f++)
        Step();
    ASSERT_GT(car->Body.speed, 8.0f);

    // The first pass goes from full to light physics, the second one back again.
    for (const int kind : {MOVER_KIND_MELLOW, MOVER_KIND_PHYSICS})
    {
        SCOPED_TRACE(kind);
        // These are copies taken before the switch, because the car's body changes under the test
        // as soon as it steps.
        const bVector3 position = car->Body.position, velocity = car->Body.velocity;
        const int gear = car->Body.gear;
        const float rpm = car->Body.rpm;
        car->SetMover(kind);
        ASSERT_EQ(car->MoverKind, kind);
        EXPECT_EQ(car->Body.position, position) << "making the mover moves nothing";
        EXPECT_EQ(car->Mover->GetRigidBody()->velocity, velocity);
        Step();
        const float dt = 1.0f / 60.0f;
        // Half a unit of speed in one frame allows for an acceleration of about 30 m/s² and still
        // catches a velocity that was lost.
        EXPECT_NEAR(bLength(car->Body.velocity - velocity), 0.0f, 0.5f) << "no jump in speed";
        // One frame at 8 m/s covers about 0.13 m, so the tolerance of 0.05 also catches a car that
        // stands still for the frame after the switch.
        const bVector3 expected = position + velocity * dt;
        EXPECT_NEAR(bDistBetween(car->Body.position, expected), 0.0f, 0.05f) << "no jump in place";
        EXPECT_NEAR(car->Body.gear, gear, 1);
        EXPECT_NEAR(car->Body.rpm, rpm, 0.25f * rpm);
        // The new mover runs for a while, so that the second switch takes over motion it produced
        // itself and not values it was just handed.
        for (int f = 0; f < 20; f++)
            Step();
    }
}

TEST_F(LightMoverWorldTest, ASceneCarFarFromItsTargetIsTeleportedThroughTheCar)
{
    Car *car = AddCar(1, DRIVER_KIND_RACER, 0, 0, CONTROLLER_KIND_NULL);
    GetWorld()->RebuildCarArray();
    car->SetMover(MOVER_KIND_NIS);
    NISMover *first = static_cast<NISMover *>(car->Mover);
    Step();
    // The target lies about 42 m from the car's start and keeps the car's own height, so the jump
    // is purely horizontal.
    const bVector3 target(40.0f, 12.0f, car->Body.position.z);
    first->FollowSceneTarget(target, 0x4000, 9);
    ASSERT_EQ(car->MoverKind, MOVER_KIND_NIS);
    // The mover is read from the car again, because the teleport may have put a new one in place
    // of first.
    NISMover *now = static_cast<NISMover *>(car->Mover);
    EXPECT_EQ(now->target, target);
    EXPECT_EQ(now->frameCount, 9);
    // Headings count 65536 to a full turn, so 0x4000 is 16384 / 65536 * 360 = 90 degrees.
    EXPECT_NEAR(now->targetHeading, 90.0f, 1e-4f);
    EXPECT_NEAR(car->Body.position.x, 40.0f, 1e-4f);
    EXPECT_NEAR(car->Body.position.y, 12.0f, 1e-4f);
    EXPECT_EQ(car->Body.heading, 0x4000);
    // The target creeps along y by 0.1 a frame. The last one, at f = 29, lies at 12 + 2.9 = 14.9,
    // which is where the car should end up.
    for (int f = 0; f < 30; f++)
    {
        now->FollowSceneTarget(target + bVector3(0.0f, 0.1f * (float)f, 0.0f), 0x4000, 10 + f);
        Step();
    }
    EXPECT_NEAR(car->Body.position.y, 14.9f, 0.3f) << "driven along by the scene";
    // Following a near target keeps the same mover; only the far jump goes through the car.
    EXPECT_EQ(car->Mover, now);
}

TEST_F(LightMoverWorldTest, TheBeltsNetDriveFeelsTheSlopeOfItsPath)
{
    Car *flat = AddCar(1, DRIVER_KIND_RACER, 0, 0, CONTROLLER_KIND_NULL);
    Car *hill = AddCar(2, DRIVER_KIND_RACER, 0, 20, CONTROLLER_KIND_NULL);
    GetWorld()->RebuildCarArray();
    StraightTarget(flat->Driver, 0.0f, 0.0f, 5);
    StraightTarget(hill->Driver, 0.0f, 20.0f, 5, 0.1f);
    flat->SetMover(MOVER_KIND_BELT);
    hill->SetMover(MOVER_KIND_BELT);
    const bVector3 tangent = static_cast<BeltMover *>(hill->Mover)->GetPathTangent();
    // A rise of 0.1 per metre gives a unit tangent with z = 0.1 / sqrt(1.01) = 0.0995.
    EXPECT_NEAR(tangent.z, 0.0995f, 1e-3f);
    // Both cars are asked with the same argument, so all but the slope cancels out: -9.8 * 0.0995
    // is about -0.975, a pull back down the hill.
    EXPECT_NEAR(hill->GetNetDriveForce(10.0f) - flat->GetNetDriveForce(10.0f), -9.8f * tangent.z, 1e-4f);
    // Without the belt there is no path to take a slope from, so the two cars have to agree
    // although their targets still differ.
    hill->SetMover(MOVER_KIND_NONE);
    flat->SetMover(MOVER_KIND_NONE);
    EXPECT_NEAR(hill->GetNetDriveForce(10.0f), flat->GetNetDriveForce(10.0f), 1e-5f) << "off the belt: its motion";
}

} // namespace
} // namespace racetest
