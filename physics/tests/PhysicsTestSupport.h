// What the physics tests share: the behaviour pools, a stand-in for the car
// that owns a mover (its body state and what the race would answer about it)
// and a driver whose inputs the test sets.
#pragma once

#include "control/CarDriver.h"
#include "base/SlotPool.h"
#include "base/bAngle.h"
#include "physics/BehaviourSlotPools.h"
#include "physics/CarState.h"
#include "physics/PhysicsLinks.h"
#include "physics/movers/PhysicsMover.h"
#include "physics/tests/TestTuning.h"

#include <gtest/gtest.h>

#include <new>

namespace physicstest
{

// A behaviour built outside the slot pools, in memory the test owns; undone
// by Destroy.
template <class T, class... A> T *Construct(A... args)
{
    return ::new (::operator new(sizeof(T))) T(args...);
}
template <class T> void Destroy(T *p)
{
    if (p == nullptr) return;
    p->~T();
    ::operator delete(p);
}

struct TestDriver : public CarDriver
{
    float TopSpeed = 0.0f;  // m/s
    float Response = 0.0f;  // s
    void Update(float) override {}
    float GetTargetSpeed() override { return TopSpeed; }
    float GetHoldTime() override { return Response; }
    void ReleaseGear() override {}
    void SetSpeedCommand(float, float, float, bool) override {}
    int GetCarId() override { return 0; }
};

// What the race knows of a car, as the physics links ask it.
struct TestCar
{
    CarState Body;
    int DriverKind = 1;
    int ControllerKind = 1;
    int Difficulty = -1;
    int SettleState = 0;
    float PerformanceScale = 0.0f;
    float Slipstream = 0.0f;
    int Wakes = 0;
    int StepHooks = 0;

    explicit TestCar(const TuningRecord *tuning) : Body(nullptr, tuning) {}
    Car *AsCar() { return reinterpret_cast<Car *>(this); }
    static TestCar *Of(Car *car) { return reinterpret_cast<TestCar *>(car); }
};

inline PhysicsRaceSetup &TestRace()
{
    static PhysicsRaceSetup race;
    return race;
}

inline void InstallTestLinks()
{
    ResetPhysicsLinks();
    PhysicsLinks &l = gPhysicsLinks;
    l.GetCarState = [](Car *c) { return &TestCar::Of(c)->Body; };
    l.GetDriverKind = [](Car *c) { return TestCar::Of(c)->DriverKind; };
    l.GetControllerKind = [](Car *c) { return TestCar::Of(c)->ControllerKind; };
    l.GetControllerDifficulty = [](Car *c) { return TestCar::Of(c)->Difficulty; };
    l.GetSettleState = [](Car *c) { return TestCar::Of(c)->SettleState; };
    l.GetPerformanceScale = [](Car *c) { return TestCar::Of(c)->PerformanceScale; };
    l.GetSlipstreamFactor = [](Car *c) { return TestCar::Of(c)->Slipstream; };
    l.SetCollisionBodyAwake = [](Car *c, bool awake) { TestCar::Of(c)->Wakes += awake ? 1 : 0; };
    l.ApplyCarStepHook = [](Car *c) { TestCar::Of(c)->StepHooks++; };
    l.GetRaceSetup = [](PhysicsRaceSetup *out) { *out = TestRace(); };
}

// Pools for a race of four drivers and the test links; both undone after.
class PhysicsTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        CreateBehaviourSlotPools(4);
        InstallTestLinks();
        TestRace() = PhysicsRaceSetup{false, false, false, false, false, 0, 0, 0};
    }
    void TearDown() override
    {
        ResetPhysicsLinks();
        DeleteBehaviourSlotPools();
        gPhysicsSubStep = 1.0f;
    }

    // A car standing at (x, y, 1) facing along +x.
    static void Place(TestCar *car, float x, float y)
    {
        car->Body.position = bVector3(x, y, 1.0f);
        car->Body.UpdateReferencePoint();
    }

    static int SlotsInUse(int pool)
    {
        return GetBehaviourSlotPool(pool)->CountAllocated();
    }
};

} // namespace physicstest
