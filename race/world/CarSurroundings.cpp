// The per-car work of the world step besides control and physics: the
// slipstream of the racers ahead, the world triggers a car drives through,
// the barrier groups of its collider and its surface, water, damage and
// engine effects.
#include "control/CarDriver.h"
#include "control/CarMover.h"
#include "base/Graph.h"
#include "base/LookupTable.h"
#include "base/StringHash.h"
#include "base/WorldTime.h"
#include "cars/ride/CarPartDamage.h"
#include "cars/ride/RideInfo.h"
#include "performance/TuningRecord.h"
#include "race/world/Car.h"
#include "race/rules/RaceParameters.h"
#include "race/RaceLinks.h"
#include "race/world/World.h"
#include "world/events/FernShaker.h"
#include "world/events/SectionTriggers.h"
#include "world/surfaces/SurfaceType.h"
#include "world/events/WorldEvents.h"
#include "physics/vehicle/Engine.h"
#include "physics/movers/PhysicsMover.h"
#include "race/coordinator/Player.h"
#include "race/rules/Race.h"
#include "race/rules/RacingCar.h"
#include "race/replay/ReplayManager.h"
#include "input/Rumble.h"

#include <cstdio>

static const GraphPoint kSlipstreamRangePoints[] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {5.0f, 10.0f}, {150.0f, 60.0f}};
static const Graph kSlipstreamRange(kSlipstreamRangePoints, 4);
static const float kSlipstreamStrengthValues[] = {1.0f, 0.9f, 0.75f, 0.55f, 0.3f, 0.0f};
static const LookupTable kSlipstreamStrength = {6, 0.0f, 1.0f, 5.0f, kSlipstreamStrengthValues};
static const float kMaxSlipstream = 0.9f;
static const float kMphPerMetrePerSecond = 2.237f;

enum
{
    CAR_EFFECT_SPEED_A = 1,
    CAR_EFFECT_SPEED_B = 2,
    CAR_EFFECT_SKID = 3,
    CAR_EFFECT_SPRAY = 4,
    CAR_EFFECT_BUMP = 5,
    CAR_EFFECT_DAMAGE_HEAVY = 7,
    CAR_EFFECT_NITROUS = 10,
    CAR_EFFECT_NITROUS_IDLE = 13,
    SURFACE_PUDDLE = 13,
    SURFACE_DEEP_WATER = 14,
    CAR_SOUND_BUMP = 5,
    CAR_SOUND_EXHAUST_POP = 9,
    EXHAUST_CATEGORY = 4,
};

float Car::GetSlipstreamFrom(const Car *other) const
{
    const float s = other->Body.speed;
    if (s < 1.0f) return 0.0f;
    const bVector3 d = other->Body.position - Body.position;
    // Most cars are far beyond the 60 m reach: their square distance alone
    // turns them away, without the root (3601 leaves room for its rounding).
    const float square = bDot(d, d);
    if (square > 3601.0f) return 0.0f;
    const float dist = bSqrt(square);
    if (dist < 1e-5f || dist > 60.0f) return 0.0f;
    bVector3 v;
    bNormalize(&v, other->Body.velocity);
    const float e = (bDot(v, d) / dist - 0.95f) / (1.0f - 0.95f);
    if (e < 0.0f) return 0.0f;
    const float range = kSlipstreamRange.GetValue(s) * e;
    if (range < 1e-5f) return 0.0f;
    return kSlipstreamStrength.GetValue(bClamp(dist / range, 0.0f, 1.0f));
}

float Car::GetSlipstreamFactor() const
{
    if (TheWorld == nullptr) return 0.0f;
    float a = 0.0f;
    for (int i = 0; i < TheWorld->RacerCount; i++)
    {
        const Car *other = TheWorld->Cars[i];
        if (other == this || other == nullptr) continue;
        a += GetSlipstreamFrom(other);
        if (a >= kMaxSlipstream) return kMaxSlipstream;
    }
    return bMin(a, kMaxSlipstream);
}

// A local human car fast enough, on one world step in four, makes a moment
// worth a look in the replay.
static bool IsHighlightStep(const Car *car)
{
    return car->IsLocalHuman() && car->Body.speed > 30.0f && gWorldTime.FrameCounter % 4 == 1;
}

static void AddHighlight(float score, const char *reason)
{
    if (TheReplayManager != nullptr) TheReplayManager->AddHighlightScore(score, reason);
}

// The triggers whose spheres hold the car's reference point 0.15 s ahead.
// Fern and audio-zone events stay queued for the world's dispatch; types the
// world does not deliver are dropped at once.
void Car::UpdateWorldTriggers()
{
    const bVector3 point = Body.referencePoint + Body.velocity * 0.15f;
    Event **events = CheckTriggerSpheres(point, Collider.GetTrackerSection());
    if (events == nullptr) return;
    for (int i = 0; events[i] != nullptr && i < 40; i++)
    {
        Event *e = events[i];
        if (e->Type == EVENT_TRIGGER_BUSH)
        {
            if (e->Trigger != nullptr) StartFernShake(e->Trigger->Key, Body.velocity);
            if (IsHighlightStep(this)) AddHighlight(2.0f, "FlattenFern");
        }
        else if (e->Type == EVENT_TRIGGER_HOOK)
        {
            if (IsLocalHuman() && SoundObject != nullptr)
                gRaceAudioLinks.SetCarSoundZone(SoundObject, e->Trigger);
        }
        else if (e->Type == EVENT_TRIGGER_DELETED || e->Type < EVENT_TRIGGER_BUSH || e->Type > 0x10009)
            Event::Delete(e);
    }
}

void Car::SelectBarriers()
{
    const int kind = GetDriverKind();
    if (kind != DRIVER_KIND_HUMAN && kind != DRIVER_KIND_RACER) return;
    Collider.ClearPolygonGroups();
    char name[32];
    snprintf(name, sizeof(name), "PLAYER_BARRIERS_%d", TheRaceParameters.TrackNumber);
    Collider.AddPolygonGroup(bStringHash(name));
    Collider.AddPolygonGroup(bStringHash("BARRIERS_DEMO"));
    snprintf(name, sizeof(name), "BARRIERS_%d", TheRaceParameters.TrackNumber);
    Collider.AddPolygonGroup(bStringHash(name));
}

static void Emit(Car *car, int type, float intensity, int parameter, const bVector3 *position)
{
    gRaceCarRenderLinks.EmitCarEffect(car, type, intensity, parameter, position);
}

// The skid intensity grows with the time the wheel has been skidding.
static float SkidTimeScale(float seconds)
{
    if (seconds < 0.15f) return 0.0f;
    if (seconds < 0.7f) return 0.25f;
    if (seconds < 2.0f) return 0.5f;
    if (seconds < 4.0f) return 0.75f;
    return 1.0f;
}

// A tyre-effect slot (1..7) of a surface's row: its effect and the start and
// full values of the quantity that drives it; null when the row names no
// effect there.
static const SurfaceEffectSlot *GetEffectSlot(int surface, int slot)
{
    const SurfaceType *row = GetSurfaceType(surface);
    if (row == nullptr || slot < 1 || slot > SURFACE_EFFECT_SLOTS) return nullptr;
    const SurfaceEffectSlot *effect = &row->Effects[slot - 1];
    return effect->EffectName != nullptr ? effect : nullptr;
}

static float Ramp(float x, const SurfaceEffectSlot *slot)
{
    if (slot == nullptr || slot->Value2 == slot->Value1) return 0.0f;
    return bClamp((x - slot->Value1) / (slot->Value2 - slot->Value1), 0.0f, 1.0f);
}

void Car::UpdateEffects(float distanceToPlayer)
{
    const float now = gWorldTime.Ticks4000 * 0.00025f;
    const float sinceLast = now - LastEffectsTime;

    // 1. Skids and spray of the wheels on the ground.
    bool inWater = false, inDeepWater = false;
    for (int i = 0; i < CAR_WHEELS; i++)
    {
        if (!Body.wheelOnGround[i]) continue;
        const int surface = Body.wheelSurface[i];
        inWater = inWater || surface == SURFACE_PUDDLE || surface == SURFACE_DEEP_WATER;
        inDeepWater = inDeepWater || surface == SURFACE_DEEP_WATER;
        const int key = 0x50000 + i * 0x10000;
        const float s = bSqrt(Body.wheelSlip[i][0] * Body.wheelSlip[i][0] + Body.wheelSlip[i][1] * Body.wheelSlip[i][1]);
        const SurfaceEffectSlot *skid = GetEffectSlot(surface, CAR_EFFECT_SKID);
        if (skid == nullptr || s < skid->Value1)
            WheelSkidTimers[i] = 0.0f;
        else
        {
            WheelSkidTimers[i] += sinceLast;
            const float intensity = bClamp(Ramp(s, skid) * SkidTimeScale(WheelSkidTimers[i]), 0.0f, 1.0f);
            Body.wheelValueC[i] = intensity;
            if (intensity > 0.0f) Emit(this, CAR_EFFECT_SKID, intensity, surface + key, nullptr);
        }
        const SurfaceEffectSlot *spray = GetEffectSlot(surface, CAR_EFFECT_SPRAY);
        if (distanceToPlayer < 40.0f && i >= 2 && spray != nullptr && s >= spray->Value1)
            Emit(this, CAR_EFFECT_SPRAY, Ramp(s, spray), surface + key, nullptr);
    }

    // 2. The surface under the car by speed, and the bumps.
    if (Body.wheelsOnGround > 2)
    {
        int surface = 0, found = 0;
        bVector3 normal;
        Collider.GetWorldHeight(Body.position, &surface, &normal, &found);
        const SurfaceEffectSlot *a = GetEffectSlot(surface, CAR_EFFECT_SPEED_A);
        const SurfaceEffectSlot *b = GetEffectSlot(surface, CAR_EFFECT_SPEED_B);
        const float mph = Body.speed * kMphPerMetrePerSecond;
        float ia = Ramp(mph, a), ib = Ramp(mph, b);
        if (ia + ib > 1.0f && a != nullptr && b != nullptr)
        {
            const float excess = 2.0f * (ia + ib - 1.0f);
            if (a->Value1 <= b->Value1)
                ia = bMax(0.0f, ia - excess);
            else
                ib = bMax(0.0f, ib - excess);
        }
        if (ia > 0.0f) Emit(this, CAR_EFFECT_SPEED_A, ia, surface, nullptr);
        if (ib > 0.0f) Emit(this, CAR_EFFECT_SPEED_B, ib, surface, nullptr);
        const SurfaceEffectSlot *bump = GetEffectSlot(surface, CAR_EFFECT_BUMP);
        if (bump != nullptr && bump->Value2 != bump->Value1)
        {
            const float impulses =
                Body.bumpStopImpulse[0] + Body.bumpStopImpulse[1] + Body.bumpStopImpulse[2] + Body.bumpStopImpulse[3];
            const float intensity = bMin((impulses - bump->Value1) / (bump->Value2 - bump->Value1), 1.0f);
            if (intensity > 0.0f)
            {
                if (SoundObject != nullptr)
                    gRaceAudioLinks.SendCarSoundEvent(SoundObject, CAR_SOUND_BUMP, (int)(intensity * 32767.0f));
                Emit(this, CAR_EFFECT_BUMP, intensity, surface, nullptr);
            }
        }
    }

    // 3. Water: splashes near a player; the deep-water flag follows the wheels.
    bool waterChecked = false;
    if (distanceToPlayer < 60.0f && inWater && Body.speed > 10.0f)
    {
        const int tick = gWorldTime.Ticks60;
        ExtendSplashWindow(tick + 60, tick + 180);
        if (IsHighlightStep(this))
        {
            waterChecked = true;
            if (!inDeepWater)
            {
                AddHighlight(1.25f, "InShallowWater");
                DeepWaterFlag = 0;
            }
            else if (DeepWaterFlag == 0)
            {
                AddHighlight(10.0f, "InDeepWater");
                DeepWaterFlag = 1;
            }
        }
    }
    if (!waterChecked && !inDeepWater) DeepWaterFlag = 0;

    // 4. Heavy damage smokes.
    if (Damage != nullptr && Damage->GetTotalDamage() > 0.9f) Emit(this, CAR_EFFECT_DAMAGE_HEAVY, 1.0f, 0, nullptr);

    // 5. Nitrous while a boost runs.
    if (Body.GetNitrousLevel() > 0)
    {
        const float gas = Driver != nullptr ? Driver->Gas : 0.0f;
        const bool idle = gas <= 0.001f || Body.speed * kMphPerMetrePerSecond < 5.0f;
        Emit(this, idle ? CAR_EFFECT_NITROUS_IDLE : CAR_EFFECT_NITROUS, 1.0f, 0, nullptr);
    }

    // 6. Exhaust pops: revs rising to 75 % of the range in neutral after
    // falling to 50 %, on cars with an exhaust of level 2 or more.
    if (Body.gear == 1 && Ride != nullptr && Tuning != nullptr && Tuning->Engine.MaxRpm > Tuning->Engine.IdleRpm)
    {
        const float level = (float)Ride->GetUpgrades().GetLevel(EXHAUST_CATEGORY);
        if (level >= 2.0f)
        {
            const float fraction = (Body.rpm - Tuning->Engine.IdleRpm) / (Tuning->Engine.MaxRpm - Tuning->Engine.IdleRpm);
            if (ExhaustPopArmed && fraction >= 0.75f)
            {
                Emit(this, CAR_EFFECT_NITROUS, level * 0.2857f, Body.gear, nullptr);
                if (SoundObject != nullptr)
                    gRaceAudioLinks.SendCarSoundEvent(SoundObject, CAR_SOUND_EXHAUST_POP, 0);
                ExhaustPopArmed = 0;
            }
            else if (!ExhaustPopArmed && fraction <= 0.5f)
                ExhaustPopArmed = 1;
        }
    }
    LastEffectsTime = now;
}

// The force-feedback effects of a player's car, by their numbers on the pad.
enum
{
    RUMBLE_BUMPS = 1,
    RUMBLE_BODY = 2,
    RUMBLE_BUMP_STOPS = 3,
    RUMBLE_STRIP = 4,
    RUMBLE_STRIP_FAST = 5,
    RUMBLE_OVER_REV = 6,
    RUMBLE_NITROUS = 7,
    RUMBLE_COUNTDOWN_REVS = 9,
    RUMBLE_SLIDE = 10,
    RUMBLE_WHEEL_HOP = 11,
    SURFACE_RUMBLE_STRIP = 25,
};

// How much the road's bumps come through by speed: nothing standing, fully
// from 13 m/s (where the steering's force feedback reaches full strength too).
static const GraphPoint kBumpRumblePoints[] = {{0.0f, 0.0f}, {13.0f, 1.0f}};
static const Graph kBumpRumble(kBumpRumblePoints, 2);
// The over-rev meter cuts the engine's torque from this value on.
static const float kOverRevThreshold = 0.6f;

static float SlipLength(const CarState &b, int wheel)
{
    return bSqrt(b.wheelSlip[wheel][0] * b.wheelSlip[wheel][0] + b.wheelSlip[wheel][1] * b.wheelSlip[wheel][1]);
}

// The pad's effects follow what the car goes through: the body's jolts, a
// slide, a wheel hop, the road's bumps and the bump stops, rumble strips, the
// start of a boost, an engine past its rev limit and the revs in the countdown.
void Car::UpdateRumble()
{
    if (PlayerOwner == nullptr || (Racing != nullptr && Racing->HasFinished())) return;
    const int port = PlayerOwner->port;
    if (!gRaceFrontEndLinks.IsRumbleOptionOn(port)) return;
    const CarState &b = Body;
    if (b.wheelsOnGround == CAR_WHEELS)
    {
        const float spin = bSqrt(b.angularAcceleration.x * b.angularAcceleration.x +
                                 b.angularAcceleration.y * b.angularAcceleration.y);
        PlayRumbleEffect(RUMBLE_BODY, port, spin + bAbs(b.acceleration.z));
        PlayRumbleEffect(RUMBLE_SLIDE, port, bAbs(b.GetSlipAngle()) * b.speed);
        if (b.wheelHopCount != 0)
        {
            const float slip = SlipLength(b, 0) + SlipLength(b, 1) + SlipLength(b, 2) + SlipLength(b, 3);
            PlayRumbleEffect(RUMBLE_WHEEL_HOP, port, slip * 0.25f);
        }
    }
    const float bumps = b.wheelBumpHeight[0] + b.wheelBumpHeight[1] + b.wheelBumpHeight[2] + b.wheelBumpHeight[3];
    PlayRumbleEffect(RUMBLE_BUMPS, port, kBumpRumble.GetValue(b.speed) * bumps);
    PlayRumbleEffect(RUMBLE_BUMP_STOPS, port,
                     (b.bumpStopImpulse[0] + b.bumpStopImpulse[1] + b.bumpStopImpulse[2] + b.bumpStopImpulse[3]) * 0.25f);

    // A wheel newly on a rumble strip.
    uint8_t onStrip = 0;
    for (int i = 0; i < CAR_WHEELS; i++)
        if (b.wheelSurfaceMax[i] == SURFACE_RUMBLE_STRIP) onStrip |= (uint8_t)(1 << i);
    const uint8_t arrived = (uint8_t)(onStrip & ~RumbleStripWheels);
    RumbleStripWheels = onStrip;
    if (arrived != 0)
    {
        if (b.speed > 13.0f && (arrived & 0x3) != 0)
            PlayRumbleEffect(RUMBLE_STRIP_FAST, port, 1.0f);
        else if (b.speed > 5.0f)
            PlayRumbleEffect(RUMBLE_STRIP, port, 1.0f);
    }

    const PhysicsMover *mover = MoverKind == MOVER_KIND_PHYSICS ? static_cast<const PhysicsMover *>(Mover) : nullptr;
    const bool boosting = mover != nullptr && b.IsNitrousRunning();
    if (boosting && !RumbleNitrousOn) PlayRumbleEffect(RUMBLE_NITROUS, port, 1.0f);
    RumbleNitrousOn = boosting ? 1 : 0;
    if (mover != nullptr && mover->engine != nullptr && mover->engine->overRevMeter > kOverRevThreshold)
    {
        const float meter = bMin(mover->engine->overRevMeter, 1.0f);
        PlayRumbleEffect(RUMBLE_OVER_REV, port, (meter - kOverRevThreshold) / (1.0f - kOverRevThreshold));
    }
    if (GetRaceStage() == RACE_STAGE_COUNTDOWN && Tuning != nullptr && Tuning->Engine.MaxRpm > 0.0f)
        PlayRumbleEffect(RUMBLE_COUNTDOWN_REVS, port, b.rpm / Tuning->Engine.MaxRpm);
}
