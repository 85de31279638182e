/*
 * Places four rollers under a car and drives it through an automated run. StartRun resets the car
 * and the race clock, then Update steps the state from shifting through the sweep and braking to
 * finished, acting on the car through its driver's gas, brake and gear requests. While a run is
 * on, Update also turns the rollers with the wheels. PlaceRollers makes this object the active
 * dyno, which GetDynoRollerHeight consults for the car standing on it. RenderRollers only passes
 * the resulting poses to the models.
 */
#include "race/rules/DynoManager.h"

#include "control/CarDriver.h"
#include "base/StringHash.h"
#include "base/WorldTime.h"
#include "base/bAngle.h"
#include "physics/movers/PhysicsMover.h"
#include "performance/TuningRecord.h"
#include "race/world/Car.h"
#include "race/rules/Race.h"
#include "race/rules/RacingCar.h"
#include "race/world/WorldModel.h"
#include "render/packs/ModelPool.h"

#include <cmath>

static const char kRollerModel[] = "XO_DYNOROLLERA_1A_01";
static const float kRollerDrop = 0.175f;
static const float kRollerTop = 0.215f;
static const float kRollerSideOffset = 0.26f;

// The dyno whose rollers a car stands on (one at a time: the tuning mode has one racer).
static DynoManager *sActiveDyno;

float GetDynoRollerHeight(const Car *car, const bVector3 &p)
{
    return sActiveDyno != nullptr && car != nullptr && sActiveDyno->TheCar == car ? sActiveDyno->GetRollerHeight(p) : 0.0f;
}

// A run measures from a clean start: the car's racer statistics are cleared
// and the race clock starts again at the current world time.
static void DynoRestartRaceClock(Car *car)
{
    if (TheRace == nullptr) return;
    if (RacingCar *racer = TheRace->FindRacer(car)) racer->Stats.Reset();
    TheRace->RaceTime = 0;
    TheRace->StartTime = Timer(gWorldTime.Ticks4000);
}

DynoManager::DynoManager() : TheCar(nullptr), State(DYNO_STATE_IDLE), TargetGear(2), RpmAverage(20)
{
    for (DynoRoller &r : Rollers)
    {
        r.Model = WorldModel::Create(bStringHash(kRollerModel), nullptr);
        r.Position = bVector3(0.0f, 0.0f, 0.0f);
        bIdentity(&r.Base);
        r.Angle = 0.0f;
    }
}

DynoManager::DynoManager(Car *car) : DynoManager()
{
    if (car != nullptr) PlaceRollers(car);
}

DynoManager::~DynoManager()
{
    // Clears the shared pointer only if it is still this dyno's, so a dyno placed later stays
    // active while GetDynoRollerHeight cannot reach a destroyed one.
    if (sActiveDyno == this) sActiveDyno = nullptr;
    for (DynoRoller &r : Rollers)
        WorldModel::Destroy(r.Model);
}

float DynoManager::GetRollerRadius(int roller) const
{
    const WorldModel *m = Rollers[roller].Model;
    // A radius of 0 makes GetRollerHeight skip the roller, so a missing model raises nothing.
    return m != nullptr && m->Model != nullptr ? m->Model->GetBoundingRadius() : 0.0f;
}

void DynoManager::PlaceRollers(Car *car)
{
    // The car must not be null here; the constructor tests it before calling. Without a tuning
    // record the wheel and centre-of-mass offsets count as 0.
    TheCar = car;
    sActiveDyno = this;
    const TuningRecord *t = car->Tuning;
    const bMatrix4 &body = car->Body.matrix;
    for (int i = 0; i < 4; i++)
    {
        DynoRoller &r = Rollers[i];
        const float centreX = t != nullptr ? t->CentreOfMass[0] : 0.0f;
        const float centreZ = t != nullptr ? t->CentreOfMass[2] : 0.0f;
        const float lateral = t != nullptr ? t->Wheels[i].Position[0] : 0.0f;
        const float mount = t != nullptr ? t->Wheels[i].Position[2] : 0.0f;
        const float offset = (i == 0 || i == 2) ? kRollerSideOffset : -kRollerSideOffset;
        const bVector3 local(lateral + offset - centreX, 0.0f, mount - kRollerDrop - centreZ);
        // Rotation by the body matrix, then the car's position as the translation.
        bVector3 p;
        bMulMatrixDirection(&p, body, local);
        p = p + car->Body.position;
        int found = 0, surface = 0;
        bVector3 normal;
        const float ground = car->Collider.GetWorldHeight(p, &surface, &normal, &found);
        // Replaces the rotated height outright: ground at 10.0 puts the axis at 9.825. Where no
        // ground is found, the car's own height stands in.
        p.z = (found != 0 ? ground : car->Body.position.z) - kRollerDrop;
        r.Base = body;
        r.Position = p;
    }
}

void DynoManager::StartRun()
{
    Car *car = TheCar;
    if (car == nullptr) return;
    car->SetController(0);
    // The body is cleared while mover kind 0 is set, and kind 1 comes back only afterwards, so the
    // run starts from rest. The cast below relies on the MoverKind test beside it.
    car->SetMover(0);
    DynoRestartRaceClock(car);
    CarState &b = car->Body;
    b.SetVelocity(bVector3(0.0f, 0.0f, 0.0f));
    b.angularAcceleration = bVector3(0.0f, 0.0f, 0.0f);
    b.rpm = 0.0f;
    b.forwardSpeed = 0.0f;
    b.gear = 1;
    for (float &s : b.wheelSpinSpeed)
        s = 0.0f;
    car->SetMover(1);
    if (car->Driver != nullptr) car->Driver->SetGearRequest(-1);
    if (car->MoverKind == 1 && car->Mover != nullptr) ((PhysicsMover *)car->Mover)->SetOnDyno(true);
    RpmAverage.Reset(0.0f);
    State = DYNO_STATE_SHIFTING;
    if (car->Driver != nullptr) car->Driver->SetGearRequest(2);
    TargetGear = 2;
}

void DynoManager::StopRun(bool immediately)
{
    // A gentle stop only changes the state; later updates brake the car and finally call back with
    // immediately set.
    if (!immediately)
    {
        State = DYNO_STATE_BRAKING;
        return;
    }
    Car *car = TheCar;
    if (car != nullptr)
    {
        car->SetMover(0);
        car->Activate();
        if (car->IsLocalHuman() && car->Driver != nullptr) car->Driver->Target.Clear();
    }
    State = DYNO_STATE_IDLE;
}

float DynoManager::GetSweepProgress() const
{
    if (TheCar == nullptr) return 0.0f;
    // The mean counts only in gear 4 during the sweep, so a gear change there cannot end it.
    if (State == DYNO_STATE_SWEEP && TheCar->Body.gear != 4) return 0.0f;
    const float maxRpm = TheCar->Tuning != nullptr ? TheCar->Tuning->Engine.MaxRpm : 0.0f;
    // With MaxRpm 8200 the range is 8000, so a mean of 6000 gives 0.75 and 8000 or more gives 1.
    // The clamp returns exactly 1.0f, which Update compares against.
    const float range = maxRpm - 200.0f;
    if (range <= 0.0f) return 0.0f;
    const float p = RpmAverage.GetMean() / range;
    return p < 0.0f ? 0.0f : (p > 1.0f ? 1.0f : p);
}

void DynoManager::Update(float dt)
{
    Car *car = TheCar;
    if (car == nullptr) return;
    CarDriver *d = car->Driver;
    CarState &b = car->Body;
    switch (State)
    {
    case DYNO_STATE_SHIFTING:
        if (d != nullptr) d->SetBrake(0.0f);
        if (b.gear == 4)
        {
            State = DYNO_STATE_SWEEP;
            break;
        }
        if (b.gear == TargetGear)
        {
            if (d != nullptr) d->SetGas(1.0f);
            // Gear 2 is held at full gas until 3000 rpm, then TargetGear becomes 3 and the next
            // update asks for it with the gas off. The same happens from 3 to 4, where the sweep
            // takes over. Recording 0 meanwhile keeps the average low at its start.
            if (b.rpm >= 3000.0f) TargetGear++;
            RpmAverage.Record(0.0f);
        }
        else if (d != nullptr)
        {
            d->SetGearRequest(TargetGear);
            d->SetGas(0.0f);
        }
        break;
    case DYNO_STATE_SWEEP:
        if (d != nullptr)
        {
            d->SetBrake(0.0f);
            d->SetGas(1.0f);
        }
        RpmAverage.Record(b.rpm);
        if (GetSweepProgress() == 1.0f)
        {
            if (d != nullptr) d->SetGearRequest(-1);
            State = DYNO_STATE_BRAKING;
        }
        break;
    case DYNO_STATE_BRAKING:
        if (d != nullptr)
        {
            d->SetGas(0.0f);
            d->SetBrake(b.gear > 2 ? 1.0f : 0.0f);
        }
        if (b.speed * 2.237f == 0.0f) State = DYNO_STATE_FINISHED;
        break;
    case DYNO_STATE_FINISHED:
        // Runs one update after the car stood still, and leaves the state idle.
        StopRun(true);
        break;
    default:
        break;
    }
    if (State != DYNO_STATE_IDLE)
        for (int i = 0; i < 4; i++)
            Rollers[i].Angle -= dt * b.wheelSpinSpeed[i];
}

float DynoManager::GetRollerHeight(const bVector3 &p) const
{
    float best = 0.0f;
    for (int i = 0; i < 4; i++)
    {
        const DynoRoller &r = Rollers[i];
        const bVector3 d = p - r.Position;
        // Only the distance along the body's first axis counts, so a roller acts as an endless
        // cylinder. With radius 0.5 and a distance of 0.3 the height is 0.4 - 0.215 = 0.185.
        const float a = d.x * r.Base.v0.x + d.y * r.Base.v0.y + d.z * r.Base.v0.z;
        const float radius = GetRollerRadius(i);
        if (std::fabs(a) >= radius) continue;
        const float h = std::sqrt(radius * radius - a * a) - kRollerTop;
        if (h > best) best = h;
    }
    return best;
}

void DynoManager::RenderRollers(const void *)
{
    for (DynoRoller &r : Rollers)
    {
        if (r.Model == nullptr) continue;
        // A turn about the roller's own y axis, then the car's frame at placement.
        const int angle = (int)(r.Angle * 10430.378f) & 0xFFFF;
        // The angle is in 65536ths of a turn: a quarter turn is 16384, and the mask wraps minus a
        // quarter to 49152.
        float s, c;
        bSinCos(angle, &s, &c);
        bMatrix4 spin;
        bIdentity(&spin);
        spin.v0 = bVector4(c, 0.0f, -s, 0.0f);
        spin.v2 = bVector4(s, 0.0f, c, 0.0f);
        bMatrix4 m;
        bMatrix4Multiply(&m, spin, r.Base);
        // Set after the multiplication, so the translation is the roller's position and not the
        // one in the car's matrix.
        m.v3 = bVector4(r.Position.x, r.Position.y, r.Position.z, 1.0f);
        r.Model->SetTransform(&m);
    }
}
