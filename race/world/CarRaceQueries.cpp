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

enum
{
    HONK_FLAG_FIRST_BEAT = 0,
    HONK_FLAG_SECOND_BEAT = 1,
    HONK_FLAG_KEEP_STATE = 2,
    HONK_HELD = 3,        // the pattern holds the horn now
    HONK_DRIVER_TOLD = 4, // the driver was told to honk
};

static const int kGearSoundEvent = 18;
static const int kGearEffectKind = 10;
static const int kUpgradeCategoryGearbox = 4;

static float SecondsSince(int32_t stamp) { return (gWorldTime.Ticks4000 - stamp) * 0.00025f; }

static bool HasStamp(int32_t stamp) { return stamp != 0 && stamp != 0x7FFFFFFF; }

// A new pattern starts only once the last one has played out.
void Car::SetHonkPattern(float on, float off, float cycle, int f1, int f2, int f3)
{
    if (HasStamp(HonkStartTime) && !(SecondsSince(HonkStartTime) > on + off + cycle)) return;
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
        HonkRequest = 0;
    }
    bool held = false;
    if (HasStamp(HonkStartTime))
    {
        const float c = SecondsSince(HonkStartTime);
        const float on = HonkTimes[0], off = HonkTimes[1];
        held = (HonkPattern[HONK_FLAG_FIRST_BEAT] && c >= 0.0f && c < on) ||
               (HonkPattern[HONK_FLAG_SECOND_BEAT] && c >= on + off && c < on + off + on);
    }
    HonkPattern[HONK_HELD] = held ? 1 : 0;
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
    if (gear == GearEffectValue)
    {
        GearShiftFlag = shiftFlag;
        return;
    }
    const bool first = GearEffectValue < 0;
    GearEffectValue = gear;
    if (first)
    {
        GearEffectTime = gWorldTime.Ticks4000;
        GearShiftFlag = shiftFlag;
        return;
    }
    if (SoundObject != nullptr)
        gRaceAudioLinks.SendCarSoundEvent(SoundObject, kGearSoundEvent, 1);
    const bool physics = MoverKind == MOVER_KIND_PHYSICS;
    bool due = physics || SecondsSince(GearEffectTime) > 0.5f;
    if (physics && gear > 2) due = shiftFlag && !GearShiftFlag;
    GearEffectTime = gWorldTime.Ticks4000;
    GearShiftFlag = shiftFlag;
    if (!due || Ride == nullptr) return;
    // The category's level, its half steps included.
    const float level = Ride->GetUpgrades().Level[kUpgradeCategoryGearbox];
    if (level < 2.0f) return;
    gRaceCarRenderLinks.EmitCarEffect(this, kGearEffectKind, level * 0.2857143f, gear, nullptr);
    if (SoundObject != nullptr)
        gRaceAudioLinks.SendCarSoundEvent(SoundObject, kGearSoundEvent, 9);
}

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

float Car::GetClutch() const
{
    if (MoverKind != MOVER_KIND_PHYSICS || Mover == nullptr) return 0.0f;
    const DriveTrain *drive = static_cast<const PhysicsMover *>(Mover)->driveTrain;
    if (drive == nullptr) return 0.0f;
    return bMax(0.0f, bMin(drive->clutch, 1.0f));
}

void Car::GetHeadingMatrix(bMatrix4 *out) { *out = Body.GetHeadingFrame(); }
