/*
 * Turns throttle and rpm into crankshaft torque and acceleration, and keeps the limiter, boost and
 * over-rev meter that go with them. GetDerivative combines GetTorque with the load; Update then
 * bounds the speed, clears the load and advances the three helpers, so a load has to be supplied
 * again before the next derivative. The limiter flag ties the parts together: it zeroes the
 * effective throttle, which cuts the drive, raises engine braking and holds a building boost.
 */
#include "physics/vehicle/Engine.h"

#include "base/SnapshotStream.h"
#include "base/bAngle.h"
#include "base/bMath.h"
#include "physics/BehaviourSlotPools.h"
#include "physics/CarState.h"
#include "physics/vehicle/DriveTrain.h"
#include "performance/TuningRecord.h"

// The shape of the nitrous torque from idle to redline.
static const float kNitrousShapeValues[9] = {0.3f, 0.4f, 0.45f, 0.5f, 0.55f, 0.6f, 0.7f, 1.0f, 0.7f};
// The nitrous torque by level 1..3.
static const float kNitrousFactor[4] = {0.0f, 1.0f, 1.4f, 1.7f};
// The throttle at which the turbo builds boost.
static const float kTurboThrottle = 0.3f;
// How far the rev limiter lets the engine fall before it lets go, as a share
// of the maximum rpm, and how close to the maximum it cuts in.
static const float kLimiterRelease = 0.0125f;
static const float kLimiterCut = 25.0f;
// The over-rev meter: growth above the redline, fall below it, the value at
// which the engine blows.
static const float kOverRevGrowth = 0.45f;
static const float kOverRevFall = 0.1f;
static const float kOverRevBlow = 1.2f;
// Gear index of neutral and of first gear.
static const int kGearNeutral = 1;
static const int kGearFirst = 2;

// Being noexcept, it may return null: the new expression then skips the constructor and yields
// null, so a creator has to test the pointer.
void *Engine::operator new(size_t size) noexcept
{
    return MallocBehaviourSlot(POOL_ENGINE, size);
}

void Engine::operator delete(void *slot)
{
    FreeBehaviourSlot(POOL_ENGINE, slot);
}

LookupTable MakeEngineCurve(const float *values, int count, float low, float high)
{
    const float span = high - low;
    // Table points per rpm: 9 points over 1000 to 9000 rpm give 8 / 8000 = 0.001, which puts 3000
    // rpm at point 2. An empty range takes 0 instead of dividing by zero.
    const float scale = span > 0.0f ? (float)(count - 1) / span : 0.0f;
    return LookupTable{count, low, high, scale, values};
}

Engine::Engine(const EngineTuning *t, CarState *state)
    : Behaviour("Engine"), angularSpeed(0.0f), tuning(t), carState(state), driveTrain(nullptr), torqueBonus(0),
      throttle(0.0f), loadTorque(0.0f), throttleScale(1.0f), nitrousLevel(0), revLimiterActive(0),
      overRevMeter(ENGINE_OVER_REV_OFF), torqueScale(1.0f), turboPeak(t != nullptr ? t->GetPeakValue() : 0.0f),
      boost(0.0f), turboState(TURBO_IDLE), blowOffStartBoost(0.0f), blowOffTime(0.0f), blowOffLastPeak(0.0f)
{
    static const float kNone[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
    const float idle = t != nullptr ? t->IdleRpm : 0.0f;
    const float maximum = t != nullptr ? t->MaxRpm : 0.0f;
    const float redline = t != nullptr ? t->RedlineRpm : 0.0f;
    torqueCurve = MakeEngineCurve(t != nullptr ? t->Torque : kNone, TUNING_NUM_CURVE_POINTS, idle, maximum);
    brakingCurve = MakeEngineCurve(t != nullptr ? t->Braking : kNone, TUNING_NUM_BRAKING_POINTS, idle, maximum);
    turboCurve = MakeEngineCurve(t != nullptr ? t->Turbo : kNone, TUNING_NUM_CURVE_POINTS, idle, maximum);
    nitrousShape = MakeNitrousShape(idle, redline);
}

LookupTable MakeNitrousShape(float idleRpm, float redlineRpm)
{
    return MakeEngineCurve(kNitrousShapeValues, 9, idleRpm, redlineRpm);
}

float GetNitrousTorqueFactor(int level)
{
    return kNitrousFactor[bClamp(level, 0, 3)];
}

float Engine::GetCrankInertia() const
{
    return tuning != nullptr ? tuning->CrankInertia : 0.0f;
}

float Engine::GetEffectiveThrottle() const
{
    return revLimiterActive ? 0.0f : throttleScale * throttle;
}

float Engine::GetTorque() const
{
    const float rpm = angularSpeed * ENGINE_RPM_PER_RADIAN;
    float drive = torqueCurve.GetValue(rpm) * torqueScale;
    if (torqueBonus) drive *= 1.05f;
    const float t = GetEffectiveThrottle();
    drive *= t;
    // Nitrous is added after torqueScale and the 5 % bonus, so neither changes it, but it follows
    // the throttle and the over-rev fade below.
    if (nitrousLevel > 0 && carState != nullptr && carState->tuning != nullptr)
        drive += GetNitrousTorqueFactor(nitrousLevel) * nitrousShape.GetValue(rpm) * carState->tuning->Nitrous.Torque * t;
    // A meter past 0.6 takes the drive away, down to a quarter at 1.0.
    if (overRevMeter > 0.6f) drive *= 1.0f - (bMin(overRevMeter, 1.0f) - 0.6f) / 0.4f * 0.75f;
    // Engine braking grows as the throttle closes: at 0.25 it takes 75 % of the curve, and on the
    // limiter, where t is 0, twice the whole curve.
    float braking = -brakingCurve.GetValue(rpm) * (1.0f - t);
    if (revLimiterActive) braking *= 2.0f;
    float result = drive + braking;
    // A net braking torque is softened off the limiter, and a missing drivetrain counts as
    // neutral. With 100 from the braking curve and a closed throttle the result is -85 in gear,
    // -65 in neutral and -200 on the limiter.
    if (result < 0.0f && !revLimiterActive)
    {
        const int gear = driveTrain != nullptr ? driveTrain->currentGear : kGearNeutral;
        result *= gear == kGearNeutral ? 0.65f : 0.85f;
    }
    return result;
}

void Engine::GetDerivative(float *out)
{
    const float inertia = GetCrankInertia();
    // An engine without inertia or without an rpm range does not accelerate.
    if (!(inertia > 0.0f) || tuning == nullptr || !(tuning->MaxRpm > tuning->IdleRpm))
    {
        out[0] = 0.0f;
        return;
    }
    out[0] = (GetTorque() + loadTorque) / inertia;
}

void Engine::Update()
{
    if (tuning == nullptr) return;
    const float idle = tuning->IdleRpm * ENGINE_RADIAN_PER_RPM;
    const float maximum = bMax(tuning->MaxRpm, tuning->IdleRpm) * ENGINE_RADIAN_PER_RPM;
    angularSpeed = bClamp(angularSpeed, idle, maximum);
    loadTorque = 0.0f;

    const float rpm = angularSpeed * ENGINE_RPM_PER_RADIAN;
    // Separate thresholds keep the limiter from flickering: with a maximum of 8000 rpm it cuts in
    // above 7975 and lets go below 7900.
    if (!revLimiterActive)
    {
        if (rpm > tuning->MaxRpm - kLimiterCut) revLimiterActive = 1;
    }
    else if (rpm < tuning->MaxRpm - tuning->MaxRpm * kLimiterRelease)
        revLimiterActive = 0;

    UpdateTurbo(gPhysicsSubStep);
    UpdateOverRev(gPhysicsSubStep);
}

void Engine::UpdateTurbo(float dt)
{
    if (turboPeak <= 0.0f || dt == 0.0f || tuning == nullptr) return;
    const float ceiling = turboPeak / 0.19f;
    const float vacuum = -0.25f * ceiling;
    const float span = tuning->MaxRpm - tuning->IdleRpm;
    const float f = span > 0.0f ? (GetRpm() - tuning->IdleRpm) / span : 0.0f;
    const float t = GetEffectiveThrottle();
    if (turboState == TURBO_IDLE)
    {
        // Off the throttle the vacuum deepens with rpm and is full from the middle of the rev
        // range: f = 0.25 gives half of it.
        if (t >= kTurboThrottle)
            turboState = TURBO_BUILDING;
        else
            boost = bMin(1.0f, 2.0f * f) * vacuum;
    }
    else if (turboState == TURBO_BUILDING)
    {
        if (t >= kTurboThrottle)
            boost = bMin(ceiling, boost + dt * 2.0f * bMin(1.0f, throttle) * f);
        else if (!revLimiterActive)
        {
            // Lifting off blows the boost off; on the limiter it is held.
            blowOffStartBoost = boost;
            // Starts at dt, not 0, because the oscillation divides by this time.
            blowOffTime = dt;
            turboState = TURBO_BLOW_OFF;
        }
    }
    else
    {
        // A decaying oscillation from the boost at lift-off towards the idle
        // vacuum, ended when two turning points come within 0.15.
        const float time = blowOffTime;
        const float p = (time + 1.1f) * (time + 1.1f);
        const float s = bSin(bRadToAng(6.5f * p * p + bHALF_PI));
        // The swing around the vacuum shrinks with 1 / time: after a start at the ceiling it is
        // 0.015 / time, so 1.5 at 0.01 s and 0.15 at 0.1 s, before the clamp below.
        float u = vacuum + s * blowOffStartBoost / (ceiling * time) * 0.015f;
        u = bMin(bMax(u, 2.0f * vacuum), blowOffStartBoost);
        bool over = false;
        // boost still holds the previous sample here, so a new value heading back towards the last
        // turning point marks that sample as a turn; 0 means none is recorded yet.
        if (blowOffLastPeak == 0.0f)
            blowOffLastPeak = u;
        else if ((u > boost && u < blowOffLastPeak) || (u < boost && u > blowOffLastPeak))
        {
            if (bAbs(boost - blowOffLastPeak) < 0.15f)
                over = true;
            else
                blowOffLastPeak = boost;
        }
        blowOffTime += dt;
        boost = u;
        if (over || blowOffTime > 0.5f)
        {
            turboState = TURBO_IDLE;
            blowOffLastPeak = 0.0f;
        }
    }
}

void Engine::UpdateOverRev(float dt)
{
    // Both off (-1) and blown (2) fall outside this range, so a blown engine stays blown and a
    // meter that is off does not start by itself.
    if (!(overRevMeter >= 0.0f && overRevMeter < ENGINE_BLOWN) || tuning == nullptr) return;
    if (driveTrain != nullptr && driveTrain->currentGear == kGearFirst && driveTrain->shiftQuality > 0.0f) return;
    // From 0 it takes about 1.2 / 0.45 = 2.7 s above the redline to blow the engine.
    if (GetRpm() > tuning->RedlineRpm)
        overRevMeter += kOverRevGrowth * dt;
    else
        overRevMeter = bMax(overRevMeter - kOverRevFall * dt, 0.0f);
    // Set to the exact constant because IsBlown compares for equality.
    if (overRevMeter >= kOverRevBlow) overRevMeter = ENGINE_BLOWN;
}

void Engine::DoSnapshot(SnapshotStream *stream)
{
    stream->BeginBlock("Engine");
    // The scale is not in the stream and becomes 0 on saving as well as loading, so the torque
    // curve gives no drive until it is set again.
    if (stream->IsWriting() || stream->IsReading()) torqueScale = 0.0f;
    stream->Value32(&angularSpeed);
    stream->Value32(&throttle);
    stream->Value32(&loadTorque);
    stream->Value32(&throttleScale);
    stream->Bytes(&nitrousLevel, 4);
    stream->Value8(&revLimiterActive);
    stream->Value32(&overRevMeter);
    stream->EndBlock();
}
