#include "race/tests/RaceTestSupport.h"

#include "base/SlotPool.h"
#include "base/SnapshotStream.h"
#include "physics/BehaviourSlotPools.h"
#include "physics/movers/PhysicsMover.h"
#include "physics/RigidBody.h"
#include "physics/vehicle/Wheel.h"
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
    car->SetMover(MOVER_KIND_NONE);
    car->SetMover(MOVER_KIND_PHYSICS);
    EXPECT_EQ(static_cast<PhysicsMover *>(car->Mover)->gripFactor, 0.8f) << "taken from the car";

    // The body offset follows the rigid body's centre of mass.
    car->Mover->GetRigidBody()->centreOfMassOffset = bVector3(0, 0, 0.6f);
    car->UpdateBodyOffset();
    EXPECT_NEAR(car->Body.position.z - car->Body.referencePoint.z, 0.6f, 1e-5f);

    // After the car is moved by hand the mover takes the body again.
    car->Body.position = bVector3(3, 4, 5);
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
    ExpectSnapshotGoesOnTheSame(
        [this](uint32_t seed) {
            Fresh(seed);
            for (int i = 0; i < kCars; i++)
                ASSERT_EQ(GetWorld()->Cars[i]->MoverKind, MOVER_KIND_PHYSICS);
        },
        20, 50);
    for (int i = 0; i < kCars; i++)
        EXPECT_EQ(GetWorld()->Cars[i]->MoverKind, MOVER_KIND_PHYSICS) << "restored";
}

TEST_F(PhysicsWorldTest, AnEmptyWheelPoolLeavesTheCarOnTheNullMover)
{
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
    Step();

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

} // namespace
} // namespace racetest
