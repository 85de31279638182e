// One car's physics frame at 1/60 s: the mover's set-up, four sub-steps of
// its 50 state floats with the forces after each, and the publishing into the
// car state. At 200 times real time a world step of 8 cars has about 83
// microseconds, so one car's frame must stay well under 10.
#include "ai/control/CarDriver.h"
#include "physics/BehaviourSlotPools.h"
#include "physics/CarState.h"
#include "physics/PhysicsLinks.h"
#include "physics/PhysicsMover.h"
#include "physics/RigidBody.h"
#include "physics/tests/TestTuning.h"

#include <benchmark/benchmark.h>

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

void BM_PhysicsMoverFrame(benchmark::State &state)
{
    CreateBehaviourSlotPools(1);
    gPhysicsLinks.GetCarState = BodyOf;
    CarState body(nullptr, GetTestTuning());
    body.position = bVector3(0, 0, 1);
    body.SetVelocity(bVector3(25, 0, 0));
    BenchDriver driver;
    driver.Steering = 0x0400;
    driver.SetGas(0.8f);
    PhysicsMover *mover = PhysicsMover::Create(GetTestTuning(), nullptr, &driver, reinterpret_cast<Car *>(&body));
    for (auto _ : state)
    {
        mover->Update(1.0f / 60.0f);
        // Keep the car near the origin so that every frame does the same work.
        mover->rigidBody->position = bVector3(0, 0, 1);
        benchmark::DoNotOptimize(body.position);
    }
    state.SetItemsProcessed(state.iterations());
    delete mover;
    DeleteBehaviourSlotPools();
    ResetPhysicsLinks();
}
BENCHMARK(BM_PhysicsMoverFrame);

} // namespace
