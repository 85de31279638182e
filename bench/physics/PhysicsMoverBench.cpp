// One car's full physics frame at 1/60 s: the mover's set-up and aids, four
// sub-steps of its 50 state floats with the ground found under each wheel,
// the tyre forces and their coupling with the drivetrain after each, and the
// publishing into the car state. Beside it the same car's frame under the
// light mover: two sub-steps of its 36 state floats (the rigid body and the
// Mellovator). The car drives a steady curve at speed in gear on flat road.
// At 200 times real time a world step of 8 cars has about 83 microseconds, so
// one car's frame must stay well under 10.
#include "control/CarDriver.h"
#include "base/WorldTime.h"
#include "physics/BehaviourSlotPools.h"
#include "physics/CarState.h"
#include "physics/vehicle/DriveTrain.h"
#include "physics/movers/MellowMover.h"
#include "physics/PhysicsLinks.h"
#include "physics/movers/PhysicsMover.h"
#include "physics/RigidBody.h"
#include "physics/tests/TestTuning.h"
#include "tools/FlatTestTrack.h"
#include "world/surfaces/SurfaceType.h"
#include "world/surfaces/WorldCollider.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace
{

struct BenchDriver : public CarDriver
{
    void Update(float) override {}
    void ReleaseGear() override {}
    void SetSpeedCommand(float, float, float, bool) override {}
    int GetCarId() override { return 0; }
};

// The car is its body state alone.
CarState *BodyOf(Car *car)
{
    return reinterpret_cast<CarState *>(car);
}

// A car driving a steady curve on the flat test track under a mover made
// by make, settled for two seconds before the clock starts.
template <class M> void RunMoverFrames(benchmark::State &state, M *(*make)(const TuningRecord *, CarDriver *, Car *))
{
    CreateBehaviourSlotPools(1);
    gPhysicsLinks.GetCarState = BodyOf;
    FlatTestTrack track;
    if (!track.Load())
        std::abort();
    WorldCollider collider;
    const TuningRecord *tuning = GetTestTuning();
    CarState body(&collider, tuning);
    body.position = bVector3(0, 0, tuning->Wheels[0].Radius - tuning->Wheels[0].Position[2] + tuning->CentreOfMass[2]);
    body.SetVelocity(bVector3(25, 0, 0));
    body.gear = 4;
    body.rpm = 5000.0f;
    BenchDriver driver;
    driver.Steering = 0x0400;
    driver.SetGas(0.8f);
    driver.SetGearRequest(GEAR_REQUEST_AUTOMATIC);
    M *mover = make(tuning, &driver, reinterpret_cast<Car *>(&body));
    if (mover == nullptr)
        std::abort();
    for (int i = 0; i < 120; i++)
        mover->Update(1.0f / 60.0f);
    for (auto _ : state)
    {
        mover->Update(1.0f / 60.0f);
        // Kept near the origin, on the ground, so that every frame does the same work.
        mover->rigidBody->position.x = mover->rigidBody->position.y = 0.0f;
        benchmark::DoNotOptimize(body.position);
    }
    state.SetItemsProcessed(state.iterations());
    delete mover;
    DeleteBehaviourSlotPools();
    ResetPhysicsLinks();
}

PhysicsMover *MakePhysicsMover(const TuningRecord *tuning, CarDriver *driver, Car *car)
{
    return PhysicsMover::Create(tuning, nullptr, driver, car);
}

void BM_PhysicsMoverFrame(benchmark::State &state)
{
    RunMoverFrames(state, MakePhysicsMover);
}
BENCHMARK(BM_PhysicsMoverFrame);

void BM_MellowMoverFrame(benchmark::State &state)
{
    RunMoverFrames(state, MellowMover::Create);
}
BENCHMARK(BM_MellowMoverFrame);

} // namespace
