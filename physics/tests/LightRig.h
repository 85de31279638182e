// A car under the light, scripted-scene or belt mover on the flat test track,
// for the tests of those movers: the drive rig's road, clock and links, and a
// car that answers what these movers ask of it (its mover and kind, the
// teleport that makes its mover anew, the net drive, the controller's
// airborne timer, the dyno rollers, the body offset and the simulated engine).
#pragma once

#include "physics/movers/BeltMover.h"
#include "physics/movers/MellowMover.h"
#include "physics/movers/Mellovator.h"
#include "physics/movers/NISMover.h"
#include "physics/tests/DriveRig.h"

#include <vector>

namespace physicstest
{

struct LightCar : public DriveCar
{
    bool Remote = false;
    int MoverKind = MOVER_KIND_NONE;
    CarMover *Mover = nullptr;
    int32_t AirborneTimer = 0;
    float NetDrive = 4.0f;        // m/s² at any speed
    float RollerHeight = 0.0f;
    float PlayerDistance = 50.0f;
    int Teleports = 0;
    int BodyOffsets = 0;
    int SimulatedEngines = 0;

    explicit LightCar(const TuningRecord *tuning) : DriveCar(tuning) {}
    static LightCar *Of(Car *car) { return reinterpret_cast<LightCar *>(car); }
};

// The car's mover of a kind, made as the car makes it; null when a pool is empty.
inline CarMover *MakeLightMover(LightCar *car, int kind)
{
    const TuningRecord *t = car->Body.tuning;
    switch (kind)
    {
    case MOVER_KIND_MELLOW:
        return MellowMover::Create(t, car->Driver, car->AsCar());
    case MOVER_KIND_NIS:
        return NISMover::Create(t, car->Driver, car->AsCar());
    case MOVER_KIND_BELT:
        return new BeltMover(car->AsCar(), t, car->Driver);
    default:
        return nullptr;
    }
}

// The car stands at a position (its centre of mass) facing a 16-bit heading,
// at rest, as Car::Place leaves it.
inline void PlaceLightCar(LightCar *car, const bVector3 &position, int heading)
{
    CarState &s = car->Body;
    s.Init();
    s.position = position;
    s.heading = (uint16_t)heading;
    float sn, cs;
    bSinCos(heading, &sn, &cs);
    bIdentity(&s.matrix);
    s.matrix.v0 = bVector4(cs, sn, 0.0f, 0.0f);
    s.matrix.v1 = bVector4(-sn, cs, 0.0f, 0.0f);
    s.UpdateReferencePoint();
    s.UpdateWheelMatrices();
}

inline void InstallLightLinks()
{
    PhysicsLinks &l = gPhysicsLinks;
    l.IsRemote = [](Car *c) { return LightCar::Of(c)->Remote; };
    l.GetMoverKind = [](Car *c) { return LightCar::Of(c)->MoverKind; };
    l.GetMover = [](Car *c) { return LightCar::Of(c)->Mover; };
    // As Car::Teleport: the mover goes, the car stands at the point, the
    // mover of the same kind is made again.
    l.Teleport = [](Car *c, const bVector3 &p, int heading) {
        LightCar *car = LightCar::Of(c);
        car->Teleports++;
        delete car->Mover;
        car->Mover = nullptr;
        PlaceLightCar(car, p, heading);
        car->Mover = MakeLightMover(car, car->MoverKind);
        if (car->Mover != nullptr) car->Mover->Driver = car->Driver;
    };
    l.GetRollerHeight = [](Car *c, const bVector3 &) { return LightCar::Of(c)->RollerHeight; };
    l.GetNetDriveForce = [](Car *c, float) { return LightCar::Of(c)->NetDrive; };
    l.SetAirborneTimer = [](Car *c, int32_t ticks) { LightCar::Of(c)->AirborneTimer = ticks; };
    l.UpdateBodyOffset = [](Car *c) { LightCar::Of(c)->BodyOffsets++; };
    l.UpdateSimulatedEngine = [](Car *c) { LightCar::Of(c)->SimulatedEngines++; };
    l.GetNearestPlayerDistance = [](Car *c) { return LightCar::Of(c)->PlayerDistance; };
}

// A snapshot block written into the image (the stream left over it for reading).
template <class T> void WriteBlock(T *object, SnapshotStream *s, uint8_t *image, int capacity)
{
    s->SetBuffer(image, capacity);
    s->Start(SNAPSHOT_WRITE);
    object->DoSnapshot(s);
    s->Finish();
}

// The checksum stream of an object's block.
template <class T> std::vector<uint8_t> HashBlock(T *object)
{
    static uint8_t buffer[8192];
    SnapshotStream h;
    h.SetBuffer(buffer, sizeof(buffer));
    h.Start(SNAPSHOT_HASH);
    object->DoSnapshot(&h);
    h.Finish();
    return std::vector<uint8_t>(h.Data, h.Data + h.Size);
}

// The written block read into an object: true when the stream took it whole.
template <class T> bool ReadBlock(T *object, SnapshotStream *s)
{
    s->Start(SNAPSHOT_READ);
    object->DoSnapshot(s);
    return !s->Failed && s->Position == s->Size;
}

class LightTest : public DriveTest
{
  protected:
    std::unique_ptr<LightCar> Light;

    void SetUp() override
    {
        DriveTest::SetUp();
        InstallLightLinks();
    }

    void TearDown() override
    {
        if (Light != nullptr) delete Light->Mover;
        Light.reset();
        DriveTest::TearDown();
    }

    // The ride height of the test cars: the wheels' centres one radius above
    // the ground at rest.
    static float RideHeight(const TuningRecord *t)
    {
        return t->Wheels[0].Radius - t->Wheels[0].Position[2] + t->CentreOfMass[2];
    }

    // A car standing on its wheels at (x, y) facing the heading, the driver
    // at rest with the automatic gearbox (its target kept), and no mover yet.
    LightCar *Stand(float x, float y, int heading = 0, const TuningRecord *tuning = GetTestTuning())
    {
        if (Light != nullptr) delete Light->Mover;
        Light.reset(new LightCar(tuning));
        CurrentDriveCar() = Light.get();
        Light->Driver = &Driver;
        PlaceLightCar(Light.get(), bVector3(x, y, RideHeight(tuning)), heading);
        Driver.Steering = 0;
        Driver.SetGas(0.0f);
        Driver.SetBrake(0.0f);
        Driver.SetHandbrake(0.0f);
        Driver.SetGearRequest(GEAR_REQUEST_AUTOMATIC);
        return Light.get();
    }

    // The car's mover of the kind, made anew.
    CarMover *Make(int kind)
    {
        delete Light->Mover;
        Light->MoverKind = kind;
        Light->Mover = MakeLightMover(Light.get(), kind);
        return Light->Mover;
    }

    MellowMover *Mellow() { return static_cast<MellowMover *>(Light->Mover); }
    NISMover *Scene() { return static_cast<NISMover *>(Light->Mover); }
    BeltMover *Belt() { return static_cast<BeltMover *>(Light->Mover); }
    CarState &State() { return Light->Body; }

    // One frame of the world: the car's mover, then the clock.
    void Step(float dt = 1.0f / 60.0f)
    {
        gWorldTime.TimeStep = dt;
        Light->Mover->Update(dt);
        gWorldTime.Ticks4000 += (int32_t)(dt * 4000.0f + 0.5f);
        gWorldTime.Seconds = (float)gWorldTime.Ticks4000 * 0.00025f;
    }
};

} // namespace physicstest
