/*
 * Drives a car by itself: it aims at a point ahead on the drive target and steers and works the
 * pedals to follow it at the commanded speed. The setters leave a target, a signed speed (negative
 * for reverse) and reset requests; Update then uses them in a fixed order. It measures the aim
 * errors, lets Steer turn them into an angle, refreshes the speed and slip records, chooses the
 * pedals, and writes the steering before the countdown, go flag and nitrous override the pedals.
 * The error records and both adaptive controllers carry over between steps, so they must be reset
 * when the situation jumps.
 */
#include "ai/drivers/PsychoDriver.h"

#include "ai/AIMarkerLinks.h"
#include "base/Graph.h"
#include "base/LookupTable.h"
#include "base/SnapshotStream.h"
#include "base/StringHash.h"
#include "base/WorldTime.h"
#include "base/bAngle.h"
#include "base/bMath.h"
#include "cars/ride/RideInfo.h"
#include "control/CarController.h"
#include "control/CarMover.h"
#include "physics/collision/CarCollisionBody.h"
#include "physics/collision/Collision.h"
#include "race/rules/Race.h"
#include "race/rules/RaceParameters.h"
#include "race/rules/RacingCar.h"
#include "race/world/Car.h"

#include <cmath>
#include <initializer_list>

static const float kDegreesPerRadian = 57.29578f;
static const float kMaxSteering = 0.7853982f;          // 45 degrees
static const float kIntegralLimit = 0.10472f;          // 6 degrees
static const float kSmallestStep = 0.0001f;
static const float kMinimumAim = 5.0f;
// The race's first seconds, and a race without a start, weigh bends heavier.
static const float kEarlyRaceSeconds = 5.0f;
static const float kEarlyBendWeight = 7.0f;
// Contacts that turn the car away: touched for more than 0.6 s and still in
// the last 0.1 s, with a car slower than 60 mph or with a wall.
static const float kSwerveStart = 0.6f;
static const float kSwerveRecent = 0.1f;
static const float kSwerveCarSpeed = 26.82f;
static const float kAirborneSlip = 0.3f;
static const float kPooledAirSlipLimit = 5.0f / kDegreesPerRadian;
// A wheel's slip counts from this magnitude on.
static const float kSlipCounted = 4.0f;
static const float kCatchUpAIConstant = 30.0f;

// The gas factor of an AI opponent by the race's AI difficulty.
static const float kGasFactors[4] = {0.93f, 0.97f, 1.0f, 1.0f};

// By steering mode (see GetSteeringMode).
static const float kLookAheadPerSpeed[PSYCHO_STEERING_MODES] = {0.55f, 0.4f, 0.35f, 0.55f, 0.9f};
static const float kMinimumLookAhead[PSYCHO_STEERING_MODES] = {15.0f, 15.0f, 15.0f, 5.0f, 9.0f};
static const float kFixedGains[PSYCHO_STEERING_MODES][3] = {
    {0.9f, 0.2f, 0.3f}, {1.0f, 0.0f, 0.08f}, {0.8f, 0.1f, 0.18f}, {0.7f, 1.42f, 0.0f}, {0.85f, 0.79f, 0.12f}};
static const float kAcceleratingGains[PSYCHO_STEERING_MODES][3] = {{0.1f, 0.02f, 0.02f},
                                                                    {0.1f, 0.02f, 0.02f},
                                                                    {0.1f, 0.02f, 0.01f},
                                                                    {0.1f, 0.02f, 0.01f},
                                                                    {0.005f, 0.005f, 0.01f}};
static const float kBrakingGains[PSYCHO_STEERING_MODES][3] = {
    {0.1f, 0.02f, 0.02f}, {0.1f, 0.02f, 0.02f}, {0.1f, 0.02f, 0.01f}, {0.1f, 0.02f, 0.01f}, {0.005f, 0.0f, 0.008f}};

// Tables over 0..160 m/s, ten values each.
static const float kSpeedTableTop = 160.0f;
// Ten values make nine steps of about 17.8 m/s each. A table of another length needs its own
// scale.
static const float kSpeedTableScale = 9.0f / kSpeedTableTop;
static const float kAimDistances[10] = {22.8972f, 22.8972f, 24.0f, 27.9f, 33.0f, 39.0f, 45.8f, 49.4f, 53.1f, 55.9f};
static const float kSteeringLocks[10] = {45.0f, 30.0f, 5.5f, 5.0f, 3.0f, 2.0f, 2.0f, 2.0f, 2.0f, 2.0f};
static const float kRatesBySpeed[10] = {4.0f, 3.0f, 2.0f, 1.0f, 0.45f, 0.14f, 0.1f, 0.1f, 0.1f, 0.1f};
// Pedal travel allowed per second. At 1/60 s a step may move the pedals by 0.5 at standstill, but
// only by 0.1 from about 53 m/s on.
static const float kPedalRates[10] = {30.0f, 15.0f, 7.5f, 6.0f, 6.0f, 6.0f, 6.0f, 6.0f, 6.0f, 6.0f};
static const float kAdaptiveP[10] = {0.328f, 0.22f, 0.148f, 0.115f, 0.09f, 0.074f, 0.057f, 0.049f, 0.043f, 0.04f};
static const float kAdaptiveI[10] = {0.21f, 0.244f, 0.267f, 0.29f, 0.305f, 0.321f, 0.328f, 0.336f, 0.341f, 0.344f};
static const float kAdaptiveD[10] = {0.0f,    0.0758f, 0.0758f, 0.0738f, 0.0604f,
                                     0.047f,  0.047f,  0.0403f, 0.0403f, 0.0403f};
// The steering rate by the steering error: 20 values over 0..95 degrees.
static const float kRatesByError[20] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
// The aim distance's factor by performance class 0..3.
static const float kPhysicsClassFactors[2] = {1.3f, 1.1f};
static const float kOtherClassFactors[2] = {0.6f, 1.1f};

static const LookupTable kAimDistanceTable = {10, 0.0f, kSpeedTableTop, kSpeedTableScale, kAimDistances};
static const LookupTable kSteeringLockTable = {10, 0.0f, kSpeedTableTop, kSpeedTableScale, kSteeringLocks};
static const LookupTable kRateBySpeedTable = {10, 0.0f, kSpeedTableTop, kSpeedTableScale, kRatesBySpeed};
static const LookupTable kPedalRateTable = {10, 0.0f, kSpeedTableTop, kSpeedTableScale, kPedalRates};
static const LookupTable kAdaptivePTable = {10, 0.0f, kSpeedTableTop, kSpeedTableScale, kAdaptiveP};
static const LookupTable kAdaptiveITable = {10, 0.0f, kSpeedTableTop, kSpeedTableScale, kAdaptiveI};
static const LookupTable kAdaptiveDTable = {10, 0.0f, kSpeedTableTop, kSpeedTableScale, kAdaptiveD};
static const LookupTable kRateByErrorTable = {20, 0.0f, 95.0f, 19.0f / 95.0f, kRatesByError};
// Two values span classes 0 to 3, so class 0 reads the first factor and class 3 the second.
static const LookupTable kPhysicsClassTable = {2, 0.0f, 3.0f, 1.0f / 3.0f, kPhysicsClassFactors};
static const LookupTable kOtherClassTable = {2, 0.0f, 3.0f, 1.0f / 3.0f, kOtherClassFactors};

static const GraphPoint kVelocityBlendPoints[] = {{5.0f, 0.0f}, {10.0f, 1.0f}};
// The steering error in degrees against the rate, in degrees a second, at which it should change:
// half the error per second, but no faster than 5 from 10 degrees on.
static const GraphPoint kWantedErrorRatePoints[] = {{0.0f, 0.0f},  {1.0f, -0.5f},  {3.0f, -1.5f}, {5.0f, -2.5f},
                                                   {10.0f, -5.0f}, {50.0f, -5.0f}, {90.0f, -5.0f}};
// Keyed by speed minus target: strongly positive when far too slow, strongly negative when far too
// fast, and 0 from the target up to 2 m/s above it.
static const GraphPoint kSpeedFeedPoints[] = {{-20.0f, 100.0f}, {-10.0f, 10.0f}, {-5.0f, 7.0f},
                                              {-2.0f, 3.0f},    {0.0f, 0.0f},    {2.0f, 0.0f},
                                              {10.0f, -3.0f},   {20.0f, -10.0f}, {30.0f, -100.0f}};
static const Graph kVelocityBlend(kVelocityBlendPoints, 2);
static const Graph kWantedErrorRate(kWantedErrorRatePoints, 7);
static const Graph kSpeedFeed(kSpeedFeedPoints, 9);

// Brings an angle into -pi..pi, so an error is the short way round: 3.5 becomes about -2.78. The
// input must be finite, or the loops do not end.
static float WrapRadians(float a)
{
    while (a > bPI)
        a -= bTWO_PI;
    while (a < -bPI)
        a += bTWO_PI;
    return a;
}

static float HeadingRadians(int heading)
{
    // The signed cast makes the upper half of the circle negative: 0xC000 gives -pi / 2 rather
    // than 3 pi / 2.
    return (float)(int16_t)heading * (bPI / 32768.0f);
}

// The I term of an error record: its integral samples times their count over
// the time samples times the record's constant.
static float IntegralTerm(const PidError &e)
{
    const float time = e.Dt.Sum * e.Constant;
    // An empty record or one with no time gives 0 instead of dividing by zero. Five samples
    // summing to 0.5 over 0.1 s, with the constant 30, give 0.5 x 5 / 3 = 0.83.
    return time != 0.0f && e.Integral.Count > 0 ? e.Integral.Sum * (float)e.Integral.Count / time : 0.0f;
}



// Seconds since the race's start signal; false without a race or a start.
static bool SecondsSinceStart(float *seconds)
{
    // On false *seconds is left unset, so callers must test the result first.
    if (TheRace == nullptr || !TheRace->GoTime.IsSet()) return false;
    *seconds = GetWorldStampAge(TheRace->GoTime.Ticks);
    return true;
}

// The car's set-up flag, which widens the steering gains of physics cars:
// the race's cars carry none, so it never holds.
static bool IsSetUp(const Car *)
{
    return false;
}

static bool IsDriftTypeNotDrag()
{
    return TheRaceParameters.IsDriftTypeRace() && !TheRaceParameters.IsDragRace();
}

PsychoDriver::PsychoDriver(Car *car)
    : TheCar(car), GasFactor(1.0f), TargetSpeed(0.0f), HoldTime(0.0f), ThirdValue(0.0f), Go(1), HandbrakeTime(0.0f),
      ForwardLatch(1), WeaveTime(0.0f), FullStop(0), PreferredSide(0), ResetRequest(PSYCHO_RESET_NONE), Held(0),
      AirborneStamp(0), NitrousLatch(0), PreviousTargetSpeed(0.0f), BodyPid(5, 5, kCatchUpAIConstant),
      OffsetPid(5, 5, kCatchUpAIConstant), HeadingPid(5, 5, kCatchUpAIConstant), VelocityPid(4, 4, kCatchUpAIConstant),
      SlipForwardPid(4, 4, kCatchUpAIConstant), SlipLateralPid(4, 4, kCatchUpAIConstant), AimMarker(nullptr),
      SteeringController(0, 0.2f), SpeedController(0, 0.2f, 4, 4)
{
    AimPoint[0] = AimPoint[1] = 0.0f;
    // Only opponents are held back by difficulty, from 0.93 of the gas at level 0 to all of it at
    // level 2. The clamp keeps the index inside the four factors.
    if (car != nullptr && car->GetDriverKind() == DRIVER_KIND_RACER)
        GasFactor = kGasFactors[bClamp((int)TheRaceParameters.AiSkill, 0, 3)];
    BodyPid.ResetBoth(0.0f);
    HeadingPid.ResetBoth(0.0f);
    VelocityPid.ResetBoth(0.0f);
    AimMarker = gAIMarkerLinks.CreateMarker(bStringHash(AI_AIM_MARKER_MODEL));
    // Pointers into the controller, so the loop below writes its limits directly. These are the
    // values Steer uses for a car without the physics mover outside special races.
    float *limits[3] = {SteeringController.GainLimits[0], SteeringController.GainLimits[1],
                        SteeringController.GainLimits[2]};
    const float gains[3][2] = {{0.15f, 0.4f}, {0.0f, 0.1f}, {0.04f, 0.06f}};
    const float rates[3] = {0.00005f, 0.00005f, 0.000005f};
    for (int i = 0; i < 3; i++)
    {
        limits[i][0] = gains[i][0];
        limits[i][1] = gains[i][1];
        SteeringController.Thresholds[i] = 0.01f;
        SteeringController.Rates[i] = rates[i];
    }
}

PsychoDriver::~PsychoDriver()
{
    // Pairs with CreateMarker in the constructor: each driver holds one marker for its whole life.
    gAIMarkerLinks.ReleaseMarker(AimMarker);
}

int PsychoDriver::GetCarId()
{
    return TheCar != nullptr ? TheCar->CarId : -1;
}

void PsychoDriver::SetHeld(bool held)
{
    Held = held ? 1 : 0;
    if (!held) ReleaseGear();
}

// The sign of targetSpeed chooses forward or reverse. The hold time runs down to 0 in Update, and
// a false go releases the pedals once the countdown is over, unless a nitrous boost is latched.
void PsychoDriver::SetSpeedCommand(float targetSpeed, float hold, float third, bool go)
{
    TargetSpeed = targetSpeed;
    HoldTime = hold;
    ThirdValue = third;
    Go = go ? 1 : 0;
}

void PsychoDriver::SetDriveTarget(const DriveTarget &target)
{
    // A target with a bad point count is ignored and the previous one stays in force. A count of 0
    // is accepted and makes Update head straight on and stop.
    if (target.Count < 0 || target.Count > DRIVE_TARGET_MAX_POINTS) return;
    Target = target;
}

// Holds only until the next Update, which writes its own aim point.
void PsychoDriver::SetAimPoint(float x, float y)
{
    AimPoint[0] = x;
    AimPoint[1] = y;
}

void PsychoDriver::ResetInputs23()
{
    BodyPid.ResetBoth(0.0f);
    HeadingPid.ResetBoth(0.0f);
}

void PsychoDriver::ResetInputs25()
{
    BodyPid.Reset(0.0f);
    HeadingPid.Reset(0.0f);
}

void PsychoDriver::ResetInputs27()
{
    VelocityPid.ResetBoth(0.0f);
}

void PsychoDriver::ResetInputs28()
{
    // Starts the record from the present speed error, worked out as in Update, rather than from
    // zero, so the next step does not see the whole error as a sudden change.
    const float speed = TheCar != nullptr ? TheCar->Body.speed : 0.0f;
    VelocityPid.ResetBoth(bAbs(TargetSpeed) - speed);
}

// Steering modes: the physics mover 1; a pooled mover 4 under a traffic
// controller, else 0; the belt mover 0; any other mover 3.
int PsychoDriver::GetSteeringMode() const
{
    const int mover = TheCar != nullptr ? TheCar->MoverKind : MOVER_KIND_NONE;
    if (mover == MOVER_KIND_PHYSICS) return 1;
    if (mover == MOVER_KIND_NONE) return TheCar->ControllerKind == CONTROLLER_KIND_TRAFFIC ? 4 : 0;
    if (mover == MOVER_KIND_BELT) return 0;
    return 3;
}

bool PsychoDriver::IsSimpleMode() const
{
    // True for just those cars that GetSteeringMode puts in mode 3 or 4; a change to one method
    // needs the same change in the other.
    const int mover = TheCar != nullptr ? TheCar->MoverKind : MOVER_KIND_NONE;
    if (mover != MOVER_KIND_PHYSICS && mover != MOVER_KIND_NONE && mover != MOVER_KIND_BELT) return true;
    return mover == MOVER_KIND_NONE && TheCar->ControllerKind == CONTROLLER_KIND_TRAFFIC;
}

// The distance ahead the car aims at: by speed and performance class on the
// physics, belt and pooled movers, the fixed columns on the others.
static float AimDistance(Car *car, int mode)
{
    const float forward = car->Body.forwardSpeed;
    // The distance grows with speed but keeps a floor: mode 4 aims 18 m ahead at 20 m/s and 9 m at
    // 5 m/s or less.
    if (mode == 4) return bMax(kMinimumLookAhead[4], kLookAheadPerSpeed[4] * forward);
    if (mode == 3) return bMax(kMinimumLookAhead[3], kLookAheadPerSpeed[3] * forward);
    const int cls = car->Ride != nullptr ? car->Ride->GetPerformance().GetClass() : 0;
    // Classes above 3 are treated as class 0. At standstill a class 0 car aims 22.9 x 1.3 = 29.8 m
    // ahead with the physics mover and 13.7 m without it.
    const float c = (float)(cls <= 3 ? cls : 0);
    const LookupTable &factor = car->MoverKind == MOVER_KIND_PHYSICS ? kPhysicsClassTable : kOtherClassTable;
    return kAimDistanceTable.GetValue(forward) * factor.GetValue(c);
}

// Decides whether ControlSpeed limits the pedals by the wheels' forward slip: not for held cars,
// traffic or racers whose status is not 0, and otherwise from 4 s after the start or once the car
// slides by more than 5 degrees.
bool PsychoDriver::PassesTractionTest() const
{
    if (Held || TheCar->GetDriverKind() == DRIVER_KIND_TRAFFIC) return false;
    if (TheCar->Racing != nullptr && TheCar->Racing->Status != 0) return false;
    float since;
    const bool started = SecondsSinceStart(&since) && since > 4.0f;
    return started || bAbs(TheCar->Body.GetSlipAngle()) * kDegreesPerRadian > 5.0f;
}

// Finds a change of pedal, not a position: the result is added to Gas - Brake, with brake as the
// negative half, then limited by slip. It relies on VelocityPid and the slip records, which Update
// refreshes first.
void PsychoDriver::ControlSpeed(float dt, float *gas, float *brake)
{
    const float s = TheCar->Body.speed;
    const float t = bAbs(TargetSpeed);
    if (t < 5.0f)
    {
        // Slow targets use plain on and off pedals with a band of 1 m/s either way, and return
        // before the rate limit and GasFactor apply.
        if (bAbs(t - s) <= 1.0f)
            *gas = *brake = 0.0f;
        else if (s < t)
        {
            *gas = 1.0f;
            *brake = 0.0f;
        }
        else
        {
            *gas = 0.0f;
            *brake = 1.0f;
        }
        return;
    }
    float u, lo, hi;
    const bool racerInDrift = TheCar->Racing != nullptr && IsDriftTypeNotDrag();
    if (t > 30.0f && TheCar->GetDriverKind() != DRIVER_KIND_TRAFFIC && !racerInDrift)
    {
        AdaptivePIDControllerSimple &c = SpeedController;
        c.SwitchPeriod = 0.2f;
        const float limits[3][2] = {{-0.3f, -0.2f}, {0.0f, 0.0f}, {-0.6f, 0.0f}};
        for (int i = 0; i < 3; i++)
        {
            c.GainLimits[i][0] = limits[i][0];
            c.GainLimits[i][1] = limits[i][1];
            c.Thresholds[i] = 0.01f;
            c.Rates[i] = 0.000005f;
        }
        c.OutputLimits[PID_TERM_D][0] = -10.0f;
        c.OutputLimits[PID_TERM_D][1] = 10.0f;
        // A jump of the target by more than 1 m/s would look like a sudden change of error, so the
        // derivative is left out for that step.
        const int mode = bAbs(TargetSpeed - PreviousTargetSpeed) > 1.0f ? PID_UPDATE_NO_DERIVATIVE : PID_UPDATE_ALL;
        c.Update(t, s, kSpeedFeed.GetValue(s - t), dt, mode);
        // Comes after Update so that these fixed gains replace the adapted ones before Output is
        // read.
        if (s < 10.0f)
        {
            c.Gains[PID_TERM_P] = -1.0f;
            c.Gains[PID_TERM_I] = 0.0f;
            c.Gains[PID_TERM_D] = 0.0f;
        }
        u = c.Output();
        lo = -1.0f;
        hi = 1.0f;
    }
    else
    {
        const int mode = GetSteeringMode();
        // Up to 2 m/s above the target only the gas may move, and beyond that only the brake. With
        // a target of 20, a speed of 21 eases the gas but does not brake; 22 does.
        const bool accelerating = s < t + 2.0f;
        const float *g = accelerating ? kAcceleratingGains[mode] : kBrakingGains[mode];
        u = g[0] * VelocityPid.Current + g[1] * IntegralTerm(VelocityPid) +
            g[2] * bClamp(VelocityPid.GetDerivative(), -10.0f, 10.0f);
        lo = accelerating ? 0.0f : -1.0f;
        hi = accelerating ? GasFactor : 0.0f;
    }
    const float rate = kPedalRateTable.GetValue(s) * dt;
    float p = (Gas - Brake) + bClamp(u, -rate, rate);
    p = bClamp(p, lo, hi);

    float f = 1.0f;
    if (PassesTractionTest())
    {
        // The result is a cap on the pedal, not a factor. While accelerating, a steady forward
        // slip of 5 alone gives 1 - 5 x 0.2 = 0 and takes the gas away; while braking, negative
        // slip lowers the cap more gently.
        const PidError &e = SlipForwardPid;
        if (p >= 0.0f)
            f = 1.0f + e.GetDerivative() * -0.005f + IntegralTerm(e) * -0.02f + e.Current * -0.2f;
        else
            f = 1.0f + e.GetDerivative() * 0.005f + IntegralTerm(e) * 0.02f + e.Current * 0.02f;
        f = bMax(f, 0.0f);
    }
    if (SlipLateralPid.Current > 999.0f) f = 0.0f;
    // Equals the squared cosine of the slip angle: the cap stays whole when straight, falls to
    // half at 45 degrees and reaches 0 when fully sideways.
    if (IsDriftTypeNotDrag() && TheCar->Racing != nullptr)
        f *= (std::cos(2.0f * TheCar->Body.GetSlipAngle()) + 1.0f) * 0.5f;
    if (p >= 0.0f)
    {
        *gas = bMin(p, f);
        *brake = 0.0f;
    }
    else
    {
        *gas = 0.0f;
        *brake = bMax(bMin(-p, f), 0.0f);
    }
    *gas = bClamp(*gas, 0.0f, GasFactor);
    *brake = bClamp(*brake, 0.0f, 1.0f);
}

// The first contact that turns the car away from what it touches: the
// steering lock at the speed, growing over the second after the first 0.6 s
// of touching, to the side away from the contact (positive steering turns
// left, and the car's second axis points left). Wheels turned away from a
// side carry the car's leading end away from it going forward and backward
// alike, so the reversing step does not turn this steering round.
static bool ContactSwerve(const Car *car, float lockDegrees, float *steering)
{
    const CarCollisionBody *body = car->CarBody;
    for (int n = 0; body != nullptr && n < body->CollisionCount; n++)
    {
        const Collision *c = body->GetCollision(n);
        if (c == nullptr) continue;
        const float last = GetWorldStampAge(c->LastImpulseTime);
        const float first = GetWorldStampAge(c->CreatedTime);
        // Negated tests, so an age that is not a number rejects the contact as well.
        if (!(last < kSwerveRecent) || !(first > kSwerveStart)) continue;
        bool counts = c->IsWithWall();
        if (!counts && c->IsCarToCar())
        {
            Car *a, *b;
            c->GetCars(&a, &b);
            // The contact may list the two cars in either order.
            const Car *other = a == car ? b : a;
            counts = other != nullptr && other->Body.speed < kSwerveCarSpeed;
        }
        if (!counts) continue;
        const float side = bDot(c->LastPoint - car->Body.position, car->Body.matrix.v1.Vec3());
        // After 1.1 s of touching at standstill this is half of 45 degrees; the full lock is
        // reached at 1.6 s.
        const float amount = lockDegrees / kDegreesPerRadian * bMin(first - kSwerveStart, 1.0f);
        *steering = side > 0.0f ? -amount : amount;
        return true;
    }
    return false;
}

// Returns the wanted angle in radians, positive to the left, without writing Steering;
// OutputSteering does that. In the air the records are not updated and *blendedP keeps the
// caller's value. *swerved tells Update that a contact set the angle, so it must not be mirrored
// for reversing.
float PsychoDriver::Steer(float dt, float bodyError, float headingError, float offsetError, float *blendedP,
                          bool *swerved)
{
    *swerved = false;
    Car *car = TheCar;
    const bool frontDown = car->Body.wheelOnGround[0] || car->Body.wheelOnGround[1];
    const float current = (float)(int16_t)Steering * (bPI / 32768.0f);
    const bool physics = car->MoverKind == MOVER_KIND_PHYSICS;
    const bool setUp = physics && IsSetUp(car);
    float steering = current;
    AdaptivePIDControllerComplicated &c = SteeringController;
    if (frontDown)
    {
        AirborneStamp = 0;
        // Served only with a front wheel on the ground, so a request made in the air waits for the
        // landing.
        const bool noDerivative = ResetRequest == PSYCHO_RESET_NO_DERIVATIVE;
        if (noDerivative) ResetRequest = PSYCHO_RESET_NONE;
        BodyPid.Update(bodyError, dt, noDerivative, false);
        OffsetPid.Update(offsetError, dt, noDerivative, false);
        HeadingPid.Update(headingError, dt, noDerivative, false);
        const float h = HeadingPid.Current, b = BodyPid.Current;
        const float sum = h * h + b * b;
        // The larger error gets most of the weight: 0.3 and 0.1 are weighed 0.9 and 0.1, giving
        // 0.28.
        float wh = sum > 0.0f ? h * h / sum : 0.5f, wb = sum > 0.0f ? b * b / sum : 0.5f;
        // With the aim between the two directions the errors would partly cancel, so the body
        // error decides alone.
        if (h * b < 0.0f)
        {
            wb = 1.0f;
            wh = 0.0f;
        }
        else if (sum < 0.00001f)
            wh = wb = 0.5f;
        const float p = wb * BodyPid.Current + wh * HeadingPid.Current;
        // Keeps a long-lasting error from building up more than 6 degrees of integral.
        const float i = bClamp(wb * IntegralTerm(BodyPid) + wh * IntegralTerm(HeadingPid), -kIntegralLimit,
                               kIntegralLimit);
        const float d = bClamp(wb * BodyPid.GetDerivative() + wh * HeadingPid.GetDerivative(), -1.0f, 1.0f);
        *blendedP = p;
        if (IsSimpleMode() || car->MoverKind == MOVER_KIND_BELT)
        {
            const float *g = kFixedGains[GetSteeringMode()];
            // The errors are heading minus aim, so a car pointing left of the aim has a positive
            // error and must steer right, which is negative.
            steering = -(g[0] * p + g[2] * d + g[1] * i);
        }
        else
        {
            c.Terms[PID_TERM_P] = -p;
            c.Terms[PID_TERM_I] = -i;
            c.Terms[PID_TERM_D] = -d;
            c.SwitchPeriod = 0.2f;
            float limits[3][2], rates[3];
            if (physics)
            {
                const float kp[2] = {setUp ? 0.4f : 0.15f, setUp ? 0.7f : 0.5f};
                const float set[3][2] = {{kp[0], kp[1]}, {0.0f, 0.5f}, {0.0f, 0.08f}};
                const float r[3] = {0.00005f, 0.00005f, 0.000005f};
                for (int k = 0; k < 3; k++)
                {
                    limits[k][0] = set[k][0];
                    limits[k][1] = set[k][1];
                    rates[k] = r[k];
                }
            }
            else if (TheRaceParameters.IsSpecialRace())
            {
                const float set[3][2] = {{0.275f, 0.3f}, {0.0f, 0.3f}, {0.0f, 0.06f}};
                const float r[3] = {0.000005f, 0.00005f, 0.000005f};
                for (int k = 0; k < 3; k++)
                {
                    limits[k][0] = set[k][0];
                    limits[k][1] = set[k][1];
                    rates[k] = r[k];
                }
            }
            else
            {
                const float set[3][2] = {{0.15f, 0.4f}, {0.0f, 0.1f}, {0.04f, 0.06f}};
                const float r[3] = {0.00005f, 0.00005f, 0.000005f};
                for (int k = 0; k < 3; k++)
                {
                    limits[k][0] = set[k][0];
                    limits[k][1] = set[k][1];
                    rates[k] = r[k];
                }
            }
            for (int k = 0; k < 3; k++)
            {
                c.Thresholds[k] = 0.01f;
                c.GainLimits[k][0] = limits[k][0];
                c.GainLimits[k][1] = limits[k][1];
                c.Rates[k] = rates[k];
            }
            // Turns the derivative into the rate at which the error grows, negative while it
            // shrinks, and takes off the wanted rate. An error of 3 degrees closing at 1 degree a
            // second gives -1 + 1.5 = 0.5: too slow.
            float e = bAbs(d) * kDegreesPerRadian;
            if (p * d < 0.0f) e = -e;
            e -= kWantedErrorRate.GetValue(bAbs(p) * kDegreesPerRadian);
            c.Adapt(e, dt, -100000.0f);
            // Below 10 m/s forward, and so in reverse too, the table gains replace what Adapt has
            // just found. This must stay between Adapt and Output.
            if (car->Body.forwardSpeed < 10.0f)
            {
                const float speed = car->Body.speed;
                c.Gains[PID_TERM_P] = kAdaptivePTable.GetValue(speed);
                c.Gains[PID_TERM_I] = kAdaptiveITable.GetValue(speed);
                c.Gains[PID_TERM_D] = kAdaptiveDTable.GetValue(speed);
            }
            steering = c.Output();
        }
        *swerved = ContactSwerve(car, kSteeringLockTable.GetValue(car->Body.speed), &steering);
    }
    else
    {
        // Stamps only the first step in the air. For 0.3 s the wheels keep their angle, so a short
        // hop does not disturb the steering; after that they follow the slide.
        if (!IsWorldStampSet(AirborneStamp)) AirborneStamp = gWorldTime.Ticks4000;
        if (GetWorldStampAge(AirborneStamp) > kAirborneSlip)
        {
            steering = -car->Body.GetSlipAngle();
            if (car->MoverKind == MOVER_KIND_NONE) steering = bClamp(steering, -kPooledAirSlipLimit, kPooledAirSlipLimit);
        }
        // Lowers the gains while airborne so that the controller starts gently after landing. They
        // are only ever lowered here, and the integral gain to 0 at most.
        c.Gains[PID_TERM_P] = bMin(c.Gains[PID_TERM_P], setUp ? 0.4f : 0.15f);
        c.Gains[PID_TERM_I] = bMin(c.Gains[PID_TERM_I], 0.0f);
        c.Gains[PID_TERM_D] = bMin(c.Gains[PID_TERM_D], setUp ? 0.1f : 0.05f);
    }
    return bClamp(steering, -kMaxSteering, kMaxSteering);
}

// Works in fractions of the lock, so the same rate limit turns the wheels through fewer degrees at
// high speed, where the lock is narrow.
void PsychoDriver::OutputSteering(float dt, float steering, float blendedP, float signedSpeed)
{
    const bool simple = IsSimpleMode();
    float lock = 45.0f;
    // Only a car outside the simple modes in a drift-type race that is not a drag race keeps the
    // full 45 degrees.
    if (simple || TheRaceParameters.IsDragRace() || !TheRaceParameters.IsDriftTypeRace())
        lock = bClamp(kSteeringLockTable.GetValue(signedSpeed), 0.0f, 45.0f);
    float currentDegrees = (float)Steering * (360.0f / 65536.0f);
    if (currentDegrees > 180.0f) currentDegrees -= 360.0f;
    const float now = lock > 0.0f ? currentDegrees / lock : 0.0f;
    // At about 35.6 m/s the lock is 5.5 degrees, so a wanted 0.2 rad, or 11.5 degrees, is cut to a
    // command of 1.
    const float command = lock > 0.0f ? bClamp(steering * kDegreesPerRadian / lock, -1.0f, 1.0f) : 0.0f;
    float limit = dt * 100.0f;
    if (simple)
    {
        limit = kRateBySpeedTable.GetValue(signedSpeed) * kRateByErrorTable.GetValue(bAbs(blendedP) * kDegreesPerRadian) *
                dt;
        // Wheels turned further out than the command move back twice as fast as they turn out.
        if ((now > 0.0f && now > command) || (now < 0.0f && now < command)) limit *= 2.0f;
    }
    const float change = bClamp(command - now, -limit, limit);
    float degrees = (now + change) * lock;
    if (simple) degrees *= TheCar->SteeringLockFactor;
    // The signed casts come first because a negative float must not be converted straight to an
    // unsigned type; -45 degrees is stored as 57344.
    Steering = (uint16_t)(int16_t)(int)(degrees * 65536.0f / 360.0f);
}

// Runs one step for the car, and the numbered stages depend on each other: resets come before
// Steer, records before the pedals, and PreviousTargetSpeed is renewed only after its last use.
void PsychoDriver::Update(float dt)
{
    Car *car = TheCar;
    if (car == nullptr) return;
    // Keeps the step above zero for the records and controllers that take dt.
    dt = bMax(dt, kSmallestStep);
    HoldTime = bMax(HoldTime - dt, 0.0f);

    // 1. The signed speed.
    const float speed = car->Body.speed;
    const float v = car->Body.forwardSpeed < 0.0f ? -speed : speed;

    // 2. The aim.
    const int mode = GetSteeringMode();
    const float d = AimDistance(car, mode);
    const bVector3 &position = car->Body.position;
    bVector3 aim;
    if (Target.Count > 0)
    {
        float since;
        // No start signal counts as early too; SecondsSinceStart is tested first because it leaves
        // since unset on failure.
        const bool early = !SecondsSinceStart(&since) || since < kEarlyRaceSeconds;
        Target.GetPointAhead(position, car->Body.velocity, d, early ? kEarlyBendWeight : 1.0f, &aim);
    }
    else
    {
        bVector3 direction = car->Body.velocity;
        // At low speed or in reverse the velocity is too short or points backward, so the nose
        // gives the direction.
        if (car->Body.forwardSpeed < 5.0f)
        {
            float s, c;
            bSinCos(car->Body.heading, &s, &c);
            direction = bVector3(c, s, 0.0f);
        }
        bVector3 ahead;
        bScaleToLength(&ahead, direction, bMax(d, kMinimumAim));
        aim = position + ahead;
        // Without a target the speed command is dropped, which leads to full braking in stage 8
        // while a driven wheel is on the ground.
        TargetSpeed = 0.0f;
        HoldTime = 0.0f;
    }
    AimPoint[0] = aim.x;
    AimPoint[1] = aim.y;
    gAIMarkerLinks.SetMarkerTransform(AimMarker, nullptr);

    // 3. The steering errors.
    const float toAim = std::atan2(aim.y - position.y, aim.x - position.x);
    const float heading = HeadingRadians(car->Body.heading);
    const float bodyError = WrapRadians(heading - toAim);
    float headingError = bodyError;
    // At 5 m/s the heading error counts alone, at 10 m/s the error of the direction of travel,
    // which in a slide differs from where the nose points.
    const float blend = kVelocityBlend.GetValue(speed);
    if (blend > 0.0f)
    {
        const float motion = std::atan2(car->Body.velocity.y, car->Body.velocity.x);
        const float velocityError = WrapRadians(motion - toAim);
        headingError = (1.0f - blend) * bodyError + blend * velocityError;
    }
    // Expresses the sideways offset as an angle: 5 m off the line gives 45 degrees.
    const float offsetError = std::atan2(Target.GetLateralOffset(position), 5.0f);

    // 4. The steering resets.
    if (ResetRequest == PSYCHO_RESET_STEERING)
    {
        // Seeds the records with this step's errors just before Steer updates them, so the reset
        // does not show up as a jump. ResetRequest holds a single request, cleared by whichever
        // stage serves it.
        BodyPid.ResetBoth(bodyError);
        OffsetPid.ResetBoth(offsetError);
        HeadingPid.ResetBoth(headingError);
        ResetRequest = PSYCHO_RESET_NONE;
    }
    else if (ResetRequest == PSYCHO_RESEED_STEERING)
    {
        BodyPid.Reset(bodyError);
        OffsetPid.Reset(offsetError);
        HeadingPid.Reset(headingError);
        ResetRequest = PSYCHO_RESET_NONE;
    }

    // 5, 6. The steering.
    float blendedP = 0.0f;
    bool swerved = false;
    float steering = Steer(dt, bodyError, headingError, offsetError, &blendedP, &swerved);

    // 7. The speed and slip records.
    const float speedError = bAbs(TargetSpeed) - speed;
    // Waits until the speed error is known. Both speeds are taken without sign, so the error means
    // the same forward and in reverse.
    if (ResetRequest == PSYCHO_RESET_SPEED)
    {
        VelocityPid.ResetBoth(speedError);
        ResetRequest = PSYCHO_RESET_NONE;
    }
    VelocityPid.Update(speedError, dt, false, false);
    float forwardSlip = 0.0f, lateralSlip = 0.0f;
    // Forward slip keeps its sign and lateral slip does not, so values of 5, 5, 3 and -6 sum to 4
    // forward and 16 sideways.
    for (int w = 0; w < CAR_WHEELS; w++)
    {
        if (bAbs(car->Body.wheelSlip[w][0]) > kSlipCounted) forwardSlip += car->Body.wheelSlip[w][0];
        if (bAbs(car->Body.wheelSlip[w][1]) > kSlipCounted) lateralSlip += bAbs(car->Body.wheelSlip[w][1]);
    }
    // Mirrored in reverse so that the sign keeps its meaning for the traction limit in
    // ControlSpeed.
    if (car->Body.forwardSpeed < 0.0f) forwardSlip = -forwardSlip;
    SlipForwardPid.Update(forwardSlip, dt, false, false);
    SlipLateralPid.Update(lateralSlip, dt, false, false);

    // 8, 9. The pedals.
    float gas = 0.0f, brake = 0.0f;
    int gear = -1;
    if (car->NoDrivenWheelOnGround())
    {
        // With no grip the speed error says nothing useful, so the record is cleared each step and
        // does not wind up before the landing.
        gas = GasFactor;
        VelocityPid.ResetBoth(0.0f);
    }
    else if (bAbs(TargetSpeed) < 2.0f)
        brake = 1.0f;
    else if (TargetSpeed > 0.0f)
    {
        // The latch is 0 while the car still rolls the wrong way: set above 7 m/s backward,
        // cleared below 2, unchanged between. The gap stops the car from switching between braking
        // and driving.
        if (v < -7.0f) ForwardLatch = 0;
        if (v > -2.0f) ForwardLatch = 1;
        if (!ForwardLatch)
        {
            VelocityPid.ResetBoth(0.0f);
            // A car rolling backward turns the other way for the same wheel angle, so the steering
            // is mirrored unless a contact chose it.
            if (!swerved) steering = -steering;
            brake = 0.9f;
        }
        else
            ControlSpeed(dt, &gas, &brake);
    }
    else
    {
        // The same latch for a reverse target: a car going forward faster than 7 m/s brakes to
        // below 2 before it backs up, and its steering is not mirrored meanwhile.
        if (v > 7.0f) ForwardLatch = 0;
        if (v < 2.0f) ForwardLatch = 1;
        if (!ForwardLatch)
        {
            VelocityPid.ResetBoth(0.0f);
            brake = 0.9f;
        }
        else
        {
            if (!swerved) steering = -steering;
            ControlSpeed(dt, &gas, &brake);
            gear = 0;
        }
    }
    GearRequest = gear;

    // 10. The steering output.
    OutputSteering(dt, steering, blendedP, v);

    // 11. The countdown and the go flag.
    if (TheRace != nullptr && TheRace->Stage == RACE_STAGE_COUNTDOWN)
    {
        // Takes precedence over the go flag, which is looked at only outside the countdown. The
        // steering has already been written, so the wheels still turn while waiting.
        gas = brake = 1.0f;
        GearRequest = 1;
    }
    else if (!Go)
        gas = brake = 0.0f;

    // 12. Nitrous: the boost keeps the gas down while the target holds.
    if (car->Body.IsNitrousRunning()) NitrousLatch = 1;
    // Outlasts the boost itself: the gas stays down until the target speed falls, say from 50 to
    // 49. Coming after the go flag, it has the last word on the pedals.
    if (NitrousLatch)
    {
        if (!TheRaceParameters.IsDragRace() && TargetSpeed >= PreviousTargetSpeed)
        {
            gas = GasFactor;
            brake = 0.0f;
        }
        else
            NitrousLatch = 0;
    }
    // Must follow ControlSpeed and the nitrous test, which both compare with the target of the
    // step before.
    PreviousTargetSpeed = TargetSpeed;

    // 13.
    HandbrakeTime -= dt;
    WeaveTime -= dt;
    // The pedals are written once, after all overrides. ControlSpeed takes Gas and Brake as its
    // starting point in the next step, so the overrides carry into it.
    SetHandbrake(0.0f);
    SetGas(gas);
    SetBrake(brake);
}

void PsychoDriver::DoSnapshot(SnapshotStream *stream)
{
    stream->BeginBlock("PsychoDriver");
    stream->Bytes(AimPoint, 8);
    stream->Value32(&GasFactor);
    stream->Value32(&TargetSpeed);
    stream->Value32(&HoldTime);
    stream->Value32(&ThirdValue);
    stream->Value8(&Go);
    stream->Value32(&HandbrakeTime);
    stream->Value8(&ForwardLatch);
    stream->Value32(&WeaveTime);
    stream->Value8(&FullStop);
    stream->Value16(&PreferredSide);
    stream->Bytes(&ResetRequest, 1, 4, true);
    stream->Value8(&Held);
    stream->Value32(&AirborneStamp);
    stream->Value8(&NitrousLatch);
    stream->Value32(&PreviousTargetSpeed);
    // The order is part of the saved layout. A record that cannot be restored fails the whole
    // stream.
    for (PidError *e : {&BodyPid, &OffsetPid, &HeadingPid, &VelocityPid, &SlipForwardPid, &SlipLateralPid})
        if (!e->Serialize(stream) && stream->IsReading()) stream->Fail();
    if (TheCar == nullptr || TheCar->GetDriverKind() != DRIVER_KIND_TRAFFIC)
    {
        // Traffic cars store no controllers, so the driver kind must be the same when reading as
        // when writing or the fields after this shift.
        SteeringController.DoSnapshot(stream);
        SpeedController.DoSnapshot(stream);
    }
    CarDriver::DoSnapshot(stream);
    stream->EndBlock();
}
