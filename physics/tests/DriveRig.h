// A car under the physics mover on flat road, for the tests that drive: the
// flat test track's road under a world collider, the car's body on
// it, a driver, a performance model when the car is a demo car type, the
// world clock stepped with the frames and the world's random generator.
#pragma once

#include "base/SnapshotStream.h"
#include "base/WorldTime.h"
#include "base/bRandom.h"
#include "cars/parts/CarTypeInfo.h"
#include "physics/vehicle/DriveTrain.h"
#include "physics/vehicle/Engine.h"
#include "physics/RigidBody.h"
#include "physics/vehicle/Suspension.h"
#include "physics/vehicle/Wheel.h"
#include "performance/CarPerformance.h"
#include "physics/tests/PhysicsTestSupport.h"
#include "tools/FlatTestTrack.h"
#include "world/surfaces/SurfaceType.h"
#include "world/surfaces/WorldCollider.h"

#include <cstring>
#include <memory>

namespace physicstest
{

// The road every drive runs on: the flat test track at its largest, 8 km
// square, ground at height 0 (a car that runs far is carried back along it,
// see KeepOnRoad).
inline FlatTrackDesc DriveRoad()
{
    FlatTrackDesc road;
    road.HalfSize = FLAT_TRACK_MAX_HALF_SIZE;
    return road;
}

struct DriveCar : public TestCar
{
    WorldCollider Collider;
    CarPerformance *Performance = nullptr;
    uint32_t Seed = 0x1234567u;
    bool Racing = false;
    int CollisionCount = 0;
    int Resets = 0;
    bool RacingEntry = false;
    CarDriver *Driver = nullptr;

    explicit DriveCar(const TuningRecord *tuning) : TestCar(tuning) { Body.worldCollider = &Collider; }
    static DriveCar *Of(Car *car) { return reinterpret_cast<DriveCar *>(car); }
};

// The drive rig's car for the links that need one: one car drives at a time.
inline DriveCar *&CurrentDriveCar()
{
    static DriveCar *car = nullptr;
    return car;
}

inline void InstallDriveLinks()
{
    PhysicsLinks &l = gPhysicsLinks;
    l.GetPerformance = [](Car *c) { return DriveCar::Of(c)->Performance; };
    l.GetCollisionCount = [](Car *c) { return DriveCar::Of(c)->CollisionCount; };
    l.RequestReset = [](Car *c) { DriveCar::Of(c)->Resets++; };
    l.IsRacingEntryActive = [](Car *c) { return DriveCar::Of(c)->RacingEntry; };
    // As the car answers: a hydraulic kick is pressed.
    l.HasDriverInput = [](Car *c) {
        const CarDriver *d = DriveCar::Of(c)->Driver;
        for (int i = 0; d != nullptr && i < CAR_DRIVER_WHEELS; i++)
            if (d->HydraulicBounce[i] > 0.0f) return true;
        return false;
    };
    l.RandomFloat = [](float range) {
        DriveCar *car = CurrentDriveCar();
        return car != nullptr ? bRandomFloatSeeded(range, &car->Seed) : 0.0f;
    };
    l.GetRaceSetup = [](PhysicsRaceSetup *out) {
        *out = TestRace();
        if (CurrentDriveCar() != nullptr) out->Racing = CurrentDriveCar()->Racing;
    };
}

class DriveTest : public PhysicsTest
{
  protected:
    TestDriver Driver;
    std::unique_ptr<DriveCar> TheCar;
    PhysicsMover *Mover = nullptr;
    CarTypeInfo CarType;
    FlatTestTrack Track;

    void SetUp() override
    {
        PhysicsTest::SetUp();
        InstallDriveLinks();
        ASSERT_TRUE(Track.Load(DriveRoad()));
        gWorldTime.Reset();
        gWorldTime.TimeStep = 0.0f;
        memset((void *)&CarType, 0, sizeof(CarType));
    }

    void TearDown() override
    {
        delete Mover;
        Mover = nullptr;
        CurrentDriveCar() = nullptr;
        TheCar.reset();
        Track.Unload();
        PhysicsTest::TearDown();
    }

    // A car standing on its wheels at (x, y) facing +x, in neutral, with its
    // mover built; performance may be null.
    PhysicsMover *Build(const TuningRecord *tuning, CarPerformance *performance, float x, float y,
                        int topSpeedBonus = 0)
    {
        delete Mover;
        Mover = nullptr;
        TheCar.reset(new DriveCar(tuning));
        CurrentDriveCar() = TheCar.get();
        TheCar->Performance = performance;
        TheCar->Driver = &Driver;
        const float ride = tuning->Wheels[0].Radius - tuning->Wheels[0].Position[2] + tuning->CentreOfMass[2];
        TheCar->Body.position = bVector3(x, y, ride);
        TheCar->Body.UpdateReferencePoint();
        TheCar->Body.UpdateWheelMatrices();
        CarType.TopSpeedBonus = (int8_t)topSpeedBonus;
        Driver.Steering = 0;
        Driver.SetGas(0.0f);
        Driver.SetBrake(0.0f);
        Driver.SetHandbrake(0.0f);
        Driver.SetGearRequest(GEAR_REQUEST_AUTOMATIC);
        Driver.SetGearTarget(GEAR_NEUTRAL);
        Mover = PhysicsMover::Create(tuning, &CarType, &Driver, TheCar->AsCar());
        return Mover;
    }

    // A car at its top speed runs further than the road is long: past 3 km
    // from the middle it is carried back 6 km along the same flat road, its
    // body, its wheels and its published state alike, which changes nothing
    // the car feels (the shift is exact at these distances).
    void KeepOnRoad()
    {
        const float reach = 3000.0f;
        RigidBody *b = Mover->rigidBody;
        if (bAbs(b->position.x) < reach) return;
        const float shift = b->position.x > 0.0f ? -2.0f * reach : 2.0f * reach;
        b->position.x += shift;
        b->transform.v3.x += shift;
        for (int i = 0; i < PHYSICS_WHEELS; i++)
        {
            Mover->wheels[i]->worldMatrix.v3.x += shift;
            Mover->wheels[i]->contactPoint.x += shift;
        }
        Body().position.x += shift;
        Body().referencePoint.x += shift;
    }

    // One frame of the world: the mover, then the clock.
    void Frame(float dt = 1.0f / 60.0f)
    {
        gWorldTime.TimeStep = dt;
        Mover->Update(dt);
        KeepOnRoad();
        gWorldTime.Ticks4000 += (int32_t)(dt * 4000.0f + 0.5f);
        gWorldTime.Seconds = (float)gWorldTime.Ticks4000 * 0.00025f;
    }

    CarState &Body() { return TheCar->Body; }
};

} // namespace physicstest
