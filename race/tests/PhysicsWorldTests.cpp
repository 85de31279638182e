/*
 * Checks cars that run on the physics mover inside a test world: how the car's body and the
 * mover's rigid body hand state to each other, whether a snapshot read into another world
 * continues exactly like the first, and what happens when the wheel pool runs dry. The world and
 * the slot pools are shared state, so each test has to leave them usable. Cars added by hand need
 * RebuildCarArray before the world is stepped.
 */
#include "race/tests/RaceTestSupport.h"

#include "base/SlotPool.h"
#include "base/SnapshotStream.h"
#include "physics/BehaviourSlotPools.h"
#include "physics/PhysicsMover.h"
#include "physics/RigidBody.h"
#include "physics/Wheel.h"
#include "physics/collision/CarCollisionBody.h"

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

    // Gives every car its own place, motion, steering and gas, so that state swapped between two
    // cars would change the result. Car index 4, for example, stands at x 24, y 2 with steering
    // 6000 and gas 0.4.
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
        // The old world is destroyed here because reset(new World) alone would build the new one
        // while the old still held its cars and pool slots.
        TheTestWorld.reset();
        Drivers.clear();
        // Seeding comes before the world and cars are made, so random numbers drawn while building
        // them repeat too.
        bSetRandomSeed(seed);
        TheTestWorld.reset(new World);
        Populate();
    }

    void Run(int frames, std::vector<uint64_t> *hashes)
    {
        for (int f = 0; f < frames; f++)
        {
            // Steps alternate between 1/60 and 2/60 s. The count restarts at 0 on each call, so
            // two runs of equal length use the same step sequence and their hashes can be compared
            // frame by frame.
            Step((1.0f + (float)(f % 2)) / 60.0f);
            hashes->push_back(GetWorld()->ComputeDebugHash() ^ GetWorld()->ComputeHash());
        }
    }
};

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
    // Leaving the physics mover and coming back builds a new one, which must pick up the grip
    // factor from the car, since the old mover is gone.
    car->SetMover(MOVER_KIND_NONE);
    car->SetMover(MOVER_KIND_PHYSICS);
    EXPECT_EQ(static_cast<PhysicsMover *>(car->Mover)->gripFactor, 0.8f) << "taken from the car";

    // The body offset follows the rigid body's centre of mass.
    car->Mover->GetRigidBody()->centreOfMassOffset = bVector3(0, 0, 0.6f);
    car->UpdateBodyOffset();
    EXPECT_NEAR(car->Body.position.z - car->Body.referencePoint.z, 0.6f, 1e-5f);

    // After the car is moved by hand the mover takes the body again.
    car->Body.position = bVector3(3, 4, 5);
    // Writing to the car's body does not reach the rigid body by itself; without this call the two
    // would disagree on the position.
    car->SyncMoverFromBody();
    EXPECT_EQ(car->Mover->GetRigidBody()->position, bVector3(3, 4, 5));

    GetWorld()->RebuildCarArray();
    const bVector3 start = car->Body.position;
    Step();
    EXPECT_LT(car->Body.position.z, start.z) << "the world steps the mover: the car falls";
    EXPECT_EQ(car->Body.position, car->Mover->GetRigidBody()->position);
}

TEST_F(PhysicsWorldTest, SnapshotOfEightPhysicsCarsGoesOnTheSame)
{
    // The image is taken after 20 frames, and the remaining 30 are run twice: once straight on and
    // once from the restored image.
    const int split = 20, frames = 50;
    Fresh(B_RANDOM_DEFAULT_SEED);
    for (int i = 0; i < kCars; i++)
        ASSERT_EQ(GetWorld()->Cars[i]->MoverKind, MOVER_KIND_PHYSICS);
    std::vector<uint64_t> before;
    Run(split, &before);

    // Static because the three buffers come to 282624 bytes, a lot to put on the stack.
    static uint8_t image[94208], writtenHashes[94208], readHashes[94208];
    SnapshotStream s, written, read;
    s.Init("REPLAY_RACE_SNAPSHOT");
    SnapshotWorld(&s, image, (int)sizeof(image), SNAPSHOT_WRITE);
    ASSERT_FALSE(s.IsOverflowed());
    ASSERT_FALSE(s.Failed);
    // The checksum stream must be written before the run goes on, as it describes the same moment
    // as the image.
    SnapshotWorld(&written, writtenHashes, (int)sizeof(writtenHashes), SNAPSHOT_HASH);
    std::vector<uint64_t> original;
    Run(frames - split, &original);

    // A fresh world with the same cars, its own seed, stepped elsewhere, then the image.
    Fresh(4321);
    // One long step moves the new world away from the saved state, so anything the read fails to
    // restore shows up as a difference.
    Step(0.3f);
    SnapshotWorld(&s, image, (int)sizeof(image), SNAPSHOT_READ);
    ASSERT_FALSE(s.Failed);
    // The read must use up the whole image; a remainder would mean that reading and writing
    // disagree on the layout.
    EXPECT_EQ(s.Position, s.Size);
    SnapshotWorld(&read, readHashes, (int)sizeof(readHashes), SNAPSHOT_HASH);
    ASSERT_FALSE(read.IsOverflowed());
    ASSERT_EQ(read.Size, written.Size);
    EXPECT_EQ(memcmp(read.Data, written.Data, (size_t)read.Size), 0) << "equal checksum streams";
    for (int i = 0; i < kCars; i++)
        EXPECT_EQ(GetWorld()->Cars[i]->MoverKind, MOVER_KIND_PHYSICS);

    std::vector<uint64_t> restored;
    Run(frames - split, &restored);
    EXPECT_EQ(restored, original);
    // Guards against a hollow match: cars that stood still would also give two equal runs.
    EXPECT_NE(original.front(), original.back()) << "the cars really move";
}

TEST_F(PhysicsWorldTest, AnEmptyWheelPoolLeavesTheCarOnTheNullMover)
{
    AlertCapture alerts;
    Car *car = AddCar(1, DRIVER_KIND_RACER, 0, 0, CONTROLLER_KIND_NULL);
    std::vector<Wheel *> taken;
    // The loop ends when new yields null, which is how an exhausted wheel pool shows itself.
    while (Wheel *w = new Wheel(nullptr, nullptr, nullptr, nullptr))
        taken.push_back(w);
    car->SetMover(MOVER_KIND_PHYSICS);
    EXPECT_EQ(car->MoverKind, MOVER_KIND_NONE);
    EXPECT_EQ(car->Mover->GetRigidBody(), nullptr);
    EXPECT_EQ(car->CarBody->HasPhysics, 0);
    EXPECT_NE(alerts.Text().find("WheelSlotPool"), std::string::npos) << alerts.Text();
    // The failed mover must give back the parts it had already taken, or each failed attempt would
    // use up pool slots.
    EXPECT_EQ(GetBehaviourSlotPool(POOL_RIGID_BODY)->CountAllocated(), 0) << "nothing half-built is kept";
    GetWorld()->RebuildCarArray();
    // A car left on the null mover must still get through a world step.
    Step();

    // Four freed wheels are enough for the same car to get its physics mover after all, so the
    // failure leaves no lasting mark.
    for (int i = 0; i < 4; i++)
    {
        delete taken.back();
        taken.pop_back();
    }
    car->SetMover(MOVER_KIND_PHYSICS);
    EXPECT_EQ(car->MoverKind, MOVER_KIND_PHYSICS);
    // The wheels still held go back to the shared pool for the tests that follow.
    for (Wheel *w : taken)
        delete w;
}

} // namespace
} // namespace racetest
