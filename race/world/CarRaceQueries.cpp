// Small race-side operations on a car that the AI, the renderer, the HUD and
// audio call: the computer car's horn pattern, the shift effect that follows
// the gear, the wheel matrices the car renderer draws with, and the clutch
// and heading readings.
#include "control/CarDriver.h"
#include "base/WorldTime.h"
#include "physics/vehicle/DriveTrain.h"
#include "physics/movers/PhysicsMover.h"
#include "performance/TuningRecord.h"
#include "race/world/Car.h"
#include "control/CarMover.h"
#include "race/RaceLinks.h"
#include "cars/ride/RideInfo.h"
#include "base/Graph.h"
#include "cars/ride/CarPartDamage.h"
#include "physics/vehicle/Engine.h"
#include "physics/movers/Mellovator.h"
#include "physics/movers/MellowMover.h"
#include "physics/RigidBody.h"
#include "physics/collision/CarCollisionBody.h"
#include "control/CarController.h"
#include "world/roads/RoadNetwork.h"

// Indices into HonkPattern. SetHonkPattern writes the first three, which describe the pattern;
// UpdateHonkPattern writes the last two, its running state, so starting a new pattern does not
// disturb what the driver was last told.
enum
{
    HONK_FLAG_FIRST_BEAT = 0,
    HONK_FLAG_SECOND_BEAT = 1,
    HONK_FLAG_KEEP_STATE = 2,
    HONK_HELD = 3,        // the pattern holds the horn now
    HONK_DRIVER_TOLD = 4, // the driver was told to honk
};

// The sound state's messages of a gear change and of its visible effect.
static const int kGearSoundMessage = 1;
static const int kGearEffectSoundMessage = 9;
static const int kGearEffectKind = 10;
static const int kUpgradeCategoryGearbox = 4;

// Ticks4000 counts 4000 ticks a second, so 2000 ticks since the stamp give 0.5 seconds.
static float SecondsSince(int32_t stamp) { return (gWorldTime.Ticks4000 - stamp) * 0.00025f; }

// Both 0 and 0x7FFFFFFF stand for "no time recorded"; test a stamp with this before trusting its
// SecondsSince.
static bool HasStamp(int32_t stamp) { return stamp != 0 && stamp != 0x7FFFFFFF; }

// A new pattern starts only once the last one has played out.
void Car::SetHonkPattern(float on, float off, float cycle, int f1, int f2, int f3)
{
    // The call is dropped, not queued, while the last pattern runs: with 0.5, 0.25 and 0.5 it
    // takes effect only after more than 1.25 seconds.
    if (HasStamp(HonkStartTime) && !(SecondsSince(HonkStartTime) > on + off + cycle)) return;
    // A start at tick 0 would read as no stamp, so it is stored as tick 1. The elapsed time is
    // then briefly negative, which the c >= 0 test below copes with.
    HonkStartTime = gWorldTime.Ticks4000 != 0 ? gWorldTime.Ticks4000 : 1;
    HonkTimes[0] = on;
    HonkTimes[1] = off;
    HonkTimes[2] = cycle;
    HonkPattern[HONK_FLAG_FIRST_BEAT] = (uint8_t)(f1 != 0);
    HonkPattern[HONK_FLAG_SECOND_BEAT] = (uint8_t)(f2 != 0);
    HonkPattern[HONK_FLAG_KEEP_STATE] = (uint8_t)(f3 != 0);
}

// A computer or remote car asked to honk plays the short double pattern: the
// horn is held in its beats, and the driver hears of each change once.
void Car::UpdateHonkPattern()
{
    const int kind = GetDriverKind();
    if (!(kind == DRIVER_KIND_RACER || kind == DRIVER_KIND_TRAFFIC || IsRemote())) return;
    if (HonkRequest)
    {
        SetHonkPattern(0.5f, 0.25f, 0.5f, 1, 0, 1);
        // Cleared even when SetHonkPattern refused the call, so a request made during a running
        // pattern does not start another one later.
        HonkRequest = 0;
    }
    bool held = false;
    if (HasStamp(HonkStartTime))
    {
        const float c = SecondsSince(HonkStartTime);
        const float on = HonkTimes[0], off = HonkTimes[1];
        // With on 0.5 and off 0.25, the first beat covers 0 up to 0.5 seconds and the second 0.75
        // up to 1.25, each only if its flag is set.
        held = (HonkPattern[HONK_FLAG_FIRST_BEAT] && c >= 0.0f && c < on) ||
               (HonkPattern[HONK_FLAG_SECOND_BEAT] && c >= on + off && c < on + off + on);
    }
    HonkPattern[HONK_HELD] = held ? 1 : 0;
    // Comparing with what the driver was last told limits the hooks to the moments when the horn
    // state flips.
    if ((HonkPattern[HONK_DRIVER_TOLD] != 0) != held && Driver != nullptr)
    {
        if (held)
            Driver->Hook18();
        else
            Driver->Hook19();
    }
    HonkPattern[HONK_DRIVER_TOLD] = held ? 1 : 0;
}

// A gear change tells the car's sound; the visible shift effect (a flash
// scaled by the gearbox upgrade) needs a gearbox of level 2 or more and, on
// the full-physics mover above first gear, a shift the drivetrain reported.
void Car::OnGearValue(int gear)
{
    const uint8_t shiftFlag = Body.clutchEngagedFlag == 0 ? 1 : 0;
    // An unchanged gear still refreshes the flag, because the test for a reported shift further
    // down compares it with the value from the previous call.
    if (gear == GearEffectValue)
    {
        GearShiftFlag = shiftFlag;
        return;
    }
    // A negative GearEffectValue means no gear has been seen yet. The first gear is only recorded,
    // so a car does not sound a shift when it first reports one.
    const bool first = GearEffectValue < 0;
    GearEffectValue = gear;
    if (first)
    {
        GearEffectTime = gWorldTime.Ticks4000;
        GearShiftFlag = shiftFlag;
        return;
    }
    if (SoundObject != nullptr)
        gRaceAudioLinks.SendCarSoundEvent(SoundObject, kGearSoundMessage, 0);
    const bool physics = MoverKind == MOVER_KIND_PHYSICS;
    // Other movers need more than half a second since the last gear change, whether or not that
    // change showed an effect, since the time is stamped on each change.
    bool due = physics || SecondsSince(GearEffectTime) > 0.5f;
    // Above gear value 2 the flag must have just risen: set now and clear at the previous call.
    // GearShiftFlag therefore has to be read here before it is overwritten below.
    if (physics && gear > 2) due = shiftFlag && !GearShiftFlag;
    GearEffectTime = gWorldTime.Ticks4000;
    GearShiftFlag = shiftFlag;
    if (!due || Ride == nullptr) return;
    // The category's level, its half steps included.
    const float level = Ride->GetUpgrades().Level[kUpgradeCategoryGearbox];
    if (level < 2.0f) return;
    // The strength grows with the level: level 2 gives about 0.57 and level 3.5 about 1.
    gRaceCarRenderLinks.EmitCarEffect(this, kGearEffectKind, level * 0.2857143f, gear, nullptr);
    if (SoundObject != nullptr)
        gRaceAudioLinks.SendCarSoundEvent(SoundObject, kGearEffectSoundMessage, 0);
}

// Fills one matrix per wheel, so out needs room for CAR_WHEELS. A set bit i in hiddenMask gives
// wheel i an unrotated matrix at its tuning mount, or at the origin without tuning; a mask of 5
// does so for wheels 0 and 2.
void Car::BuildWheelMatrices(bMatrix4 *out, unsigned hiddenMask) const
{
    for (int i = 0; i < CAR_WHEELS; i++)
    {
        if (!(hiddenMask & (1u << i)))
        {
            Body.ComputeWheelMatrix(i, true, &out[i]);
            continue;
        }
        const float *mount = Tuning != nullptr ? Tuning->Wheels[i].Position : nullptr;
        bIdentity(&out[i]);
        out[i].v3 = bVector4(mount ? mount[0] : 0.0f, mount ? mount[1] : 0.0f, mount ? mount[2] : 0.0f, 1.0f);
    }
}

// Only the full-physics mover has a drivetrain to read; other cars report 0. The result is held to
// 0..1.
float Car::GetClutch() const
{
    if (MoverKind != MOVER_KIND_PHYSICS || Mover == nullptr) return 0.0f;
    const DriveTrain *drive = static_cast<const PhysicsMover *>(Mover)->driveTrain;
    if (drive == nullptr) return 0.0f;
    return bMax(0.0f, bMin(drive->clutch, 1.0f));
}

void Car::GetHeadingMatrix(bMatrix4 *out) { *out = Body.GetHeadingFrame(); }

// The kind check is what makes the cast valid. SetMover stores the kind that was really made,
// MOVER_KIND_NONE when a NullMover stands in, so MoverKind and Mover must be changed together.
static const PhysicsMover *FullPhysicsMover(const Car *car)
{
    return car->MoverKind == MOVER_KIND_PHYSICS && car->Mover != nullptr ? static_cast<const PhysicsMover *>(car->Mover)
                                                                         : nullptr;
}

// Only MOVER_KIND_MELLOW passes; a car on the NIS mover gets null here, and its readings fall back
// to their defaults.
static const MellowMover *LightPhysicsMover(const Car *car)
{
    return car->MoverKind == MOVER_KIND_MELLOW && car->Mover != nullptr ? static_cast<const MellowMover *>(car->Mover)
                                                                        : nullptr;
}

void Car::SetGripFactor(float f)
{
    // Kept on the car as well as the mover, because MakeMover copies it into the next physics
    // mover when the car changes movers.
    GripFactor = f;
    if (MoverKind == MOVER_KIND_PHYSICS && Mover != nullptr) static_cast<PhysicsMover *>(Mover)->gripFactor = f;
}

uint16_t Car::GetDriverWord() const { return Driver != nullptr ? Driver->Steering : 0; }

float Car::GetFlagFraction() const
{
    int down = 0;
    for (int i = 0; i < CAR_WHEELS; i++)
        if (Body.wheelOnGround[i]) down++;
    // Each wheel on the ground adds a quarter, so three wheels down give 0.75.
    return 0.25f * (float)down;
}

bVector3 Car::GetBodyVector() const
{
    // The live rigid body's offset comes first; the tuning's centre of mass serves movers without
    // a body, and a car with neither gets zero.
    const RigidBody *rigid = Mover != nullptr ? const_cast<CarMover *>(Mover)->GetRigidBody() : nullptr;
    if (rigid != nullptr) return rigid->centreOfMassOffset;
    if (Tuning != nullptr) return bVector3(Tuning->CentreOfMass[0], Tuning->CentreOfMass[1], Tuning->CentreOfMass[2]);
    return bVector3(0.0f, 0.0f, 0.0f);
}

// The upshift engine speed for index i. The two movers hold tables of different lengths, so each
// is checked against its own limit, and an index outside it gives 0.
float Car::GetEngineValue(int i) const
{
    if (i < 0) return 0.0f;
    if (const PhysicsMover *m = FullPhysicsMover(this))
        return m->driveTrain != nullptr && i < DRIVETRAIN_SHIFT_GEARS ? m->driveTrain->upshiftRpm[i] : 0.0f;
    if (const MellowMover *m = LightPhysicsMover(this))
        return m->mellovator != nullptr && i < MELLOVATOR_SHIFT_GEARS ? m->mellovator->upshiftRpm[i] : 0.0f;
    return 0.0f;
}

bool Car::HasEngineFlag() const
{
    const PhysicsMover *m = FullPhysicsMover(this);
    return m != nullptr && m->driveTrain != nullptr && m->driveTrain->shiftInProgress != 0;
}

float Car::GetEngineFloat() const
{
    const PhysicsMover *m = FullPhysicsMover(this);
    return m != nullptr && m->engine != nullptr ? bClamp(m->engine->overRevMeter, 0.0f, 1.0f) : 0.0f;
}

bool Car::HasEngineLoad() const
{
    const PhysicsMover *m = FullPhysicsMover(this);
    return m != nullptr && m->driveTrain != nullptr && m->driveTrain->clutchPhase == CLUTCH_PHASE_ENGAGED;
}

bool Car::IsEngineBlown() const
{
    const PhysicsMover *m = FullPhysicsMover(this);
    return m != nullptr && m->engine != nullptr && m->engine->IsBlown();
}

// hasTurbo may be null; otherwise it is written on every call, false for cars off the full-physics
// mover. The boost is returned whatever the turbo answer is.
float Car::GetTurboBoost(bool *hasTurbo) const
{
    const PhysicsMover *m = FullPhysicsMover(this);
    const bool turbo = m != nullptr && m->engine != nullptr && m->engine->HasTurbo();
    if (hasTurbo != nullptr) *hasTurbo = turbo;
    return m != nullptr && m->engine != nullptr ? m->engine->boost : 0.0f;
}

int Car::GetHydraulicState(int wheel) const
{
    // Checked before either mover's array is indexed, so a bad wheel number reads as state 0.
    if (wheel < 0 || wheel >= CAR_WHEELS) return 0;
    if (const PhysicsMover *m = FullPhysicsMover(this)) return m->hydraulicState[wheel];
    if (const MellowMover *m = LightPhysicsMover(this)) return m->hydraulicState[wheel];
    return 0;
}

bool Car::IsShiftBonusRunning() const
{
    const PhysicsMover *m = FullPhysicsMover(this);
    return m != nullptr && m->driveTrain != nullptr && m->driveTrain->bonusStartTime > 0.0f;
}

float Car::GetShiftQuality() const
{
    const PhysicsMover *m = FullPhysicsMover(this);
    return m != nullptr && m->driveTrain != nullptr ? m->driveTrain->shiftQuality : 0.0f;
}

// The recent-impact response by seconds since the last hard contact.
static const GraphPoint kShakePoints[4] = {{0.0f, 0.0f}, {0.4f, 1.0f}, {1.0f, 1.0f}, {2.0f, 0.0f}};
// The response climbs from 0 to its full 1 at 0.4 seconds, holds until 1 second and is back to 0
// at 2 seconds.
static const Graph kShake(kShakePoints, 4);

float Car::GetShakeValue() const
{
    // A car that has had no solid contact carries no usable stamp and does not shake.
    if (CarBody == nullptr || !HasStamp(CarBody->LastSolidContactTime)) return 0.0f;
    const float seconds = SecondsSince(CarBody->LastSolidContactTime);
    return seconds < 4.0f ? kShake.GetValue(seconds) : 0.0f;
}

// The mean lateral slip of two wheels.
static float MeanLateralSlip(const CarState &b, int first)
{
    return (b.wheelSlip[first][1] + b.wheelSlip[first + 1][1]) * 0.5f;
}

float Car::GetCounterSteerRatio() const
{
    // Standing, reversing or crawling cars report 0, which also keeps the division by speed below
    // away from tiny values.
    if (!(Body.forwardSpeed > 0.0f) || !(Body.speed > 1.0f)) return 0.0f;
    const float slip = MeanLateralSlip(Body, 0);
    // The cast to 16 signed bits turns angles past half a turn negative: 61440 becomes -4096, so
    // the sign gives the steering side.
    const int16_t steer = (int16_t)Body.steeringAngle;
    // The steering points against the slip when their signs differ.
    if ((float)steer * slip >= 0.0f) return 0.0f;
    // A mean front slip of -3 against positive steering at speed 20 gives 0.15.
    return bAbs(slip) / Body.speed;
}

// The same ratio for wheels 2 and 3, without the steering test: a slide to either side counts.
float Car::GetRearSlideRatio() const
{
    if (!(Body.forwardSpeed > 0.0f) || !(Body.speed > 1.0f)) return 0.0f;
    return bAbs(MeanLateralSlip(Body, 2)) / Body.speed;
}

float Car::GetSegmentPosition() const
{
    const RoadSegment *segment = GetRoadSegment();
    if (segment == nullptr) return 0.0f;
    const bVector2 d = segment->GetDirection();
    // The car's offset from the segment's point, projected on its direction: an offset of (3, 4)
    // along (0.6, 0.8) gives 5. It is negative behind that point.
    return (Body.position.x - segment->X) * d.x + (Body.position.y - segment->Y) * d.y;
}

float Car::GetLaneOffset() const
{
    // Only controller kinds from CONTROLLER_KIND_DRAG to CONTROLLER_KIND_TRAFFIC are asked for a
    // lane; the rest report 0, as does a lane outside the segment's range.
    if (ControllerKind < CONTROLLER_KIND_DRAG || ControllerKind > CONTROLLER_KIND_TRAFFIC) return 0.0f;
    const RoadSegment *segment = GetRoadSegment();
    const int lane = GetLane();
    return segment != nullptr && lane >= 0 && lane < ROAD_LANES ? segment->GetLaneOffset(lane) : 0.0f;
}

float Car::GetLaneSpeed() const
{
    if (ControllerKind < CONTROLLER_KIND_DRAG || ControllerKind > CONTROLLER_KIND_TRAFFIC) return 0.0f;
    const RoadSegment *segment = GetRoadSegment();
    const int lane = GetLane();
    return segment != nullptr && lane >= 0 && lane < ROAD_LANES ? (float)segment->LaneSpeeds[lane] : 0.0f;
}

const CarDamageSectorRecord *Car::GetDamageState() const
{
    return Damage != nullptr ? &Damage->GetSectorRecord() : nullptr;
}

float Car::GetPrecipitationAt() const
{
    return gRaceCarRenderLinks.GetPrecipitationAt(Body.position.x, Body.position.y);
}

// Copies the matrices already held in the body, where BuildWheelMatrices computes them. Either
// output may be null to skip it.
void Car::GetWheelMatrices(bMatrix4 *outSpin, bMatrix4 *outNoSpin) const
{
    for (int i = 0; i < CAR_WHEELS; i++)
    {
        if (outSpin != nullptr) outSpin[i] = Body.wheelMatrix[i];
        if (outNoSpin != nullptr) outNoSpin[i] = Body.wheelMatrixNoSpin[i];
    }
}
