/*
 * Turns the player's stick or wheel position into the car's steering angle, then derives the
 * force-feedback effects from the car's motion. Update picks the pad or the wheel model; both
 * shape the input with a curve, normally take a lock in degrees from speed, pedals and held
 * steering, and let ApplyCounterSteer replace that lock in a slide. The pad model also limits how
 * far the angle moves in a step, while the wheel model sets it outright. SteeringHistory,
 * CounterSteer and LastShaped carry over from step to step, so the order inside Update matters.
 */
#include "ai/drivers/PlayerSteering.h"

#include "ai/drivers/CarMotionValues.h"
#include "ai/drivers/PlayerInputLinks.h"
#include "control/CarDriver.h"
#include "control/CarMover.h"
#include "base/Graph.h"
#include "base/LookupTable.h"
#include "base/SnapshotStream.h"
#include "base/WorldTime.h"
#include "base/bMath.h"
#include "cars/ride/RideInfo.h"
#include "physics/movers/PhysicsMover.h"
#include "physics/vehicle/Wheel.h"
#include "physics/collision/CarCollisionBody.h"
#include "race/world/Car.h"
#include "race/coordinator/RaceCoordinator.h"
#include "race/rules/RaceParameters.h"
#include "input/InputDevices.h"
#include "input/InputWrapper.h"

// Response curves over -1..1.
static const float kPadResponse[21] = {-1.0f,  -0.712f, -0.453f, -0.303f, -0.216f, -0.148f, -0.116f,
                                       -0.08f, -0.061f, -0.034f, 0.0f,    0.034f,  0.061f,  0.08f,
                                       0.116f, 0.148f,  0.216f,  0.303f,  0.453f,  0.712f,  1.0f};
// Steeper than the plain pad curve: half stick gives 0.228 instead of 0.148, and 0.9 already gives
// the full 1.0.
static const float kDriftPadResponse[21] = {-1.0f,   -1.0f,  -0.688f, -0.492f, -0.319f, -0.228f, -0.16f,
                                            -0.123f, -0.085f, -0.05f, 0.0f,    0.05f,   0.085f,  0.123f,
                                            0.16f,   0.228f, 0.319f,  0.492f,  0.688f,  1.0f,    1.0f};
// Closer to a straight line than the pad curves, with 0.288 at half input.
static const float kWheelResponse[21] = {-1.0f,   -0.8f,   -0.615f, -0.483f, -0.388f, -0.288f, -0.22f,
                                         -0.161f, -0.111f, -0.057f, 0.0f,    0.057f,  0.111f,  0.161f,
                                         0.22f,   0.288f,  0.388f,  0.483f,  0.615f,  0.8f,    1.0f};
// By forward speed over 0..160 m/s.
static const float kPadLock[10] = {40.0f, 20.0f, 10.0f, 5.0f, 3.5f, 3.1f, 2.9f, 2.9f, 2.9f, 2.9f};
// Degrees, like the pad lock above. The wheel keeps 7 degrees at high speed where the pad falls to
// 2.9.
static const float kWheelLock[10] = {45.0f, 15.0f, 11.0f, 8.0f, 7.0f, 7.0f, 7.0f, 7.0f, 7.0f, 7.0f};
// Weighs the pedals in GetPedalTerm and scales the pad's turning rate in UpdatePad, so both lose
// strength as speed rises.
static const float kPedalEffect[10] = {1.0f, 0.92f, 0.78f, 0.64f, 0.54f, 0.48f, 0.42f, 0.38f, 0.34f, 0.32f};
// By the held steering (|mean of the history|) over 0..1.
static const float kLockGain[6] = {1.0f, 1.0f, 1.1f, 1.2f, 1.25f, 1.35f};
static const float kRateGain[6] = {1.0f, 1.05f, 1.1f, 1.2f, 1.3f, 1.4f};
// The counter-steer share by |input| over 0..1.
static const float kShare[5] = {0.5f, 0.6f, 0.7f, 0.8f, 0.95f};
static const float kDriftShare[5] = {0.2f, 0.3f, 0.5f, 0.7f, 1.0f};
// The rate factor by stick speed over 0..10 a second.
static const float kRateByStickSpeed[6] = {1.0f, 1.05f, 1.1f, 1.5f, 2.2f, 3.1f};

// Each table holds the value count, the input range, the steps per unit of input and the values.
// The steps must equal (count - 1) / range, here 20 / 2 = 10, so adding a value means changing
// both numbers.
static const LookupTable kPadResponseTable = {21, -1.0f, 1.0f, 10.0f, kPadResponse};
static const LookupTable kDriftPadResponseTable = {21, -1.0f, 1.0f, 10.0f, kDriftPadResponse};
static const LookupTable kWheelResponseTable = {21, -1.0f, 1.0f, 10.0f, kWheelResponse};
static const LookupTable kPadLockTable = {10, 0.0f, 160.0f, 9.0f / 160.0f, kPadLock};
static const LookupTable kWheelLockTable = {10, 0.0f, 160.0f, 9.0f / 160.0f, kWheelLock};
static const LookupTable kPedalEffectTable = {10, 0.0f, 160.0f, 9.0f / 160.0f, kPedalEffect};
static const LookupTable kLockGainTable = {6, 0.0f, 1.0f, 5.0f, kLockGain};
static const LookupTable kRateGainTable = {6, 0.0f, 1.0f, 5.0f, kRateGain};
static const LookupTable kShareTable = {5, 0.0f, 1.0f, 4.0f, kShare};
static const LookupTable kDriftShareTable = {5, 0.0f, 1.0f, 4.0f, kDriftShare};
static const LookupTable kRateByStickSpeedTable = {6, 0.0f, 10.0f, 0.5f, kRateByStickSpeed};

// Share of the lock left by seconds since a solid contact: 0.2 at the contact, 0.5 after 0.2 s,
// all of it after 0.7 s.
static const GraphPoint kRecoveryPoints[4] = {{0.0f, 0.2f}, {0.2f, 0.5f}, {0.5f, 0.7f}, {0.7f, 1.0f}};
static const Graph kRecoveryGraph(kRecoveryPoints, 4);
static const GraphPoint kDriftFactorPoints[6] = {{0.0f, 1.0f}, {1.0f, 1.1f},  {2.0f, 1.2f},
                                                 {3.0f, 1.25f}, {4.0f, 1.3f}, {5.0f, 1.35f}};
static const Graph kDriftFactorGraph(kDriftFactorPoints, 6);

static const float kMaxLock = 45.0f;
static const float kDegreesPerRadian = 57.295780f;
// Counter-steer switches on above 15 degrees of slip at 30 mph or more, off below 5.
static const float kCounterSteerOn = 15.0f;
static const float kCounterSteerOff = 5.0f;
static const float kCounterSteerSpeed = 13.41f;

PlayerSteering::PlayerSteering(Car *car)
    : TheCar(car), FullLock(0), WheelRange(1.0f), SideForceDivisor(7), CounterSteer(0), SteeringHistory(0.55f, 120.0f),
      StickSpeed(0.15f, 120.0f), Angle(0), CurrentLock(kMaxLock), LastShaped(0.0f), Shaped(0.0f), LastSpeed(0.0f), LastJoltTime(0),
      EffectsPaused(0)
{
}

// The mean is taken before the absolute value, so steering that swings evenly from side to side
// cancels to about 0 and only a held direction counts.
static float HeldSteering(const AverageWindow &history)
{
    return bAbs(history.GetMean());
}

// pedal effect x (1 - (gas + 1 - (handbrake + brake) / 2) / 2) + 1: pressing
// the gas narrows the lock, braking widens it.
float PlayerSteering::GetPedalTerm(float speed) const
{
    // At standstill full gas gives 1.0, no pedals 1.5, and brake with handbrake 2.0. Without a
    // driver the pedals read 0, the same as no pedals.
    const CarDriver *d = TheCar->Driver;
    const float gas = d != nullptr ? d->Gas : 0.0f;
    const float brake = d != nullptr ? d->Brake : 0.0f;
    const float handbrake = d != nullptr ? d->Handbrake : 0.0f;
    return kPedalEffectTable.GetValue(speed) * (1.0f - (gas + 1.0f - (handbrake + brake) / 2.0f) / 2.0f) + 1.0f;
}

// Replaces *lock only when the input is opposite in sign to the slip angle; otherwise *lock stays
// as passed in. CounterSteer is updated on each call, even when the result is false.
bool PlayerSteering::ApplyCounterSteer(float input, float *lock, bool wheel)
{
    const float slip = TheCar->Body.GetSlipAngle() * kDegreesPerRadian;
    const float speed = bLength(TheCar->Body.velocity);
    // Between 5 and 15 degrees the flag keeps its value, so the assist does not flicker around one
    // threshold. Losing speed alone does not switch it off.
    if (bAbs(slip) > kCounterSteerOn && speed >= kCounterSteerSpeed)
        CounterSteer = 1;
    else if (bAbs(slip) < kCounterSteerOff)
        CounterSteer = 0;
    // Without the flag, the slip must already exceed the normal lock before the assist steps in.
    // An input of 0 never counts as counter-steering.
    if (!(slip * input < 0.0f && (CounterSteer || bAbs(slip) > *lock))) return false;
    if (wheel)
    {
        *lock = bMin(bAbs(slip), kMaxLock);
        return true;
    }
    const bool driftShare = TheRaceParameters.IsDriftTypeRace() && !TheRaceParameters.IsDragRace();
    // A slip of 20 degrees with a shaped input of -0.5 takes the share 0.7 and so a lock of 14
    // degrees; the drift share 0.5 gives 10.
    const float share = (driftShare ? kDriftShareTable : kShareTable).GetValue(bAbs(input));
    *lock = bMin(bAbs(slip) * share, kMaxLock * share);
    return true;
}

// Not a plain query: it moves CounterSteer through ApplyCounterSteer and stores CurrentLock, which
// the next call reads.
float PlayerSteering::ComputePadLock(float shaped)
{
    const float v = TheCar->Body.forwardSpeed;
    float lock = kPadLockTable.GetValue(v) * GetPedalTerm(v) * kLockGainTable.GetValue(HeldSteering(SteeringHistory));
    const CarCollisionBody *body = TheCar->CarBody;
    // Both 0 and 0x7FFFFFFF count as no contact on record.
    const int32_t stamp = body != nullptr ? body->LastSolidContactTime : 0;
    if (!TheRaceParameters.IsDriftRace() && stamp != 0 && stamp != 0x7FFFFFFF)
    {
        const float elapsed = (float)(gWorldTime.Ticks4000 - stamp) * 0.00025f;
        if (elapsed >= 0.0f && elapsed <= 1.0f)
        {
            const float r = kRecoveryGraph.GetValue(elapsed);
            const float top = TheCar->Ride != nullptr ? TheCar->Ride->GetPerformance().GetTopSpeed() : 0.0f;
            const float s = top > 0.0f ? bMin(v / (0.7f * top), 1.0f) : 1.0f;
            // The cut grows with speed, reaching its full depth at 70% of top speed. With r = 0.5
            // and s = 0.5 the lock is multiplied by 0.5 + 0.5 x 0.5 = 0.75; at standstill it stays
            // whole.
            lock *= r + (1.0f - s) * (1.0f - r);
        }
    }
    // While the steering is held past half, the lock may widen but not narrow, so gaining speed or
    // pressing the gas does not pull the wheels back in mid-bend. A counter-steer lock is exempt.
    if (!ApplyCounterSteer(shaped, &lock, false) && HeldSteering(SteeringHistory) >= 0.5f)
        lock = bMax(lock, CurrentLock);
    lock = bMin(lock, kMaxLock);
    CurrentLock = lock;
    return lock;
}

static float AngleToDegrees(uint16_t angle)
{
    // The signed cast puts the upper half of the range below zero: 57344 becomes -8192, which is
    // -45 degrees.
    return (float)(int16_t)angle * (360.0f / 65536.0f);
}

static uint16_t DegreesToAngle(float degrees)
{
    // Goes through a signed integer because converting a negative float straight to an unsigned
    // type is undefined; -45 degrees wraps to 57344.
    return (uint16_t)(int32_t)(degrees * 65536.0f / 360.0f);
}

uint16_t PlayerSteering::UpdatePad(float input, float dt)
{
    const RaceParameters &race = TheRaceParameters;
    const bool driftKind = race.IsDriftTypeRace() || race.IsDriftVariantRace();
    const float s = (driftKind ? kDriftPadResponseTable : kPadResponseTable).GetValue(input);
    float factor = TheCar->SteeringLockFactor;
    const float slide = GetCarSlideValue(TheCar);
    // The lock factor grows only when the input and the slide value have the same sign; a slide
    // value of 2 multiplies it by 1.2.
    if (race.IsDriftTypeRace() && s * slide > 0.0f) factor *= kDriftFactorGraph.GetValue(bAbs(slide));
    const float lock = ComputePadLock(s);
    const float wanted = bClamp(lock * factor * s, -kMaxLock, kMaxLock);

    // Needs LastShaped from the step before and a dt above 0, both ensured by Update. A change of
    // 0.1 in 1/60 s is 6 a second and records 1.5, which already counts in the mean read below.
    StickSpeed.Record(kRateByStickSpeedTable.GetValue(bAbs(s - LastShaped) / dt), gWorldTime.Seconds);
    const float v = TheCar->Body.forwardSpeed;
    const float rate = kRateGainTable.GetValue(HeldSteering(SteeringHistory)) * (driftKind ? 110.0f : 180.0f) *
                       kPedalEffectTable.GetValue(v) * StickSpeed.GetMean();
    // Degrees allowed this step. At standstill with a calm stick and a lock factor of 1, 180
    // degrees a second gives 3 degrees in 1/60 s.
    const float step = rate * factor * dt;
    const float current = AngleToDegrees(Angle);
    // Moves toward the wanted angle from either side and stops on it instead of overshooting.
    const float next = wanted > current ? bMin(current + step, wanted) : bMax(current - step, wanted);
    Shaped = s;
    return DegreesToAngle(next);
}

uint16_t PlayerSteering::UpdateWheel(float input)
{
    // A range that is not positive falls back to 1, which avoids dividing by zero. With a range of
    // 0.5, an input of 0.25 is read as half lock on the curve.
    const float range = WheelRange > 0.0f ? WheelRange : 1.0f;
    const float s = kWheelResponseTable.GetValue(bClamp(input, -range, range) / range);
    const float v = TheCar->Body.forwardSpeed;
    float lock = kMaxLock;
    if (!FullLock)
        lock = kWheelLockTable.GetValue(v) * GetPedalTerm(v) * kLockGainTable.GetValue(HeldSteering(SteeringHistory));
    if (!ApplyCounterSteer(s, &lock, true) && HeldSteering(SteeringHistory) >= 0.5f) lock = bMax(lock, CurrentLock);
    Shaped = s;
    return DegreesToAngle(bClamp(lock * TheCar->SteeringLockFactor * s, -kMaxLock, kMaxLock));
}

uint16_t PlayerSteering::Update(float input, float dt, int port)
{
    // Written as a negated test so that a NaN dt also returns early; UpdatePad divides by dt.
    if (!(dt > 0.0f)) return Angle;
    Angle = IsWheelOpen(port) ? UpdateWheel(input) : UpdatePad(input, dt);
    UpdateForceFeedback(input, port);
    // Recorded last, so the held steering read by the models covers earlier steps and not the
    // input being handled.
    SteeringHistory.Record(Shaped, gWorldTime.Seconds);
    LastShaped = Shaped;
    return Angle;
}

// The base (period, magnitude) of the road texture by the surface under the
// front wheels.
static void FrontTextureBase(int surface, int *period, int *magnitude)
{
    static const int kBases[][3] = {{8, 80, 130},  {9, 80, 110},  {10, 90, 70},  {11, 100, 100},
                                    {15, 40, 100}, {16, 100, 80}, {17, 140, 80}};
    *period = *magnitude = 0;
    // A surface not in the table leaves both values at 0.
    for (const auto &b : kBases)
        if (b[0] == surface)
        {
            *period = b[1];
            *magnitude = b[2];
        }
}

// The road texture: the front surface gives a base, the rear surface the
// waveform and what is added to it.
static void RoadTexture(int front, int rear, int *waveform, int *period, int *magnitude)
{
    // Cases that leave out a value keep the one set before the switch. Front 8 with rear 10 gives
    // period 80 + 90 = 170 and magnitude 130 + 70 = 200.
    int pb, mb;
    FrontTextureBase(front, &pb, &mb);
    *period = pb + 80;
    *magnitude = mb + 100;
    *waveform = 1;
    switch (rear)
    {
    case 8: *magnitude = mb + 130; *waveform = 0; break;
    case 9: *magnitude = mb + 110; *waveform = 0; break;
    case 10: *period = pb + 90; *magnitude = mb + 70; *waveform = 1; break;
    case 11: *period = pb + 100; *waveform = 1; break;
    case 15: *period = pb + 40; *waveform = 2; break;
    case 16: *period = 100; *magnitude = 80; break;
    case 17: *period = 140; *magnitude = 80; break;
    default: *period = pb; *magnitude = mb; *waveform = 0; break;
    }
}

// The summed lateral force of the front tyres (none without the physics mover).
static float FrontSideForce(const Car *car)
{
    // The kind check must come before the cast below, which does no check of its own.
    if (car->MoverKind != MOVER_KIND_PHYSICS || car->Mover == nullptr) return 0.0f;
    const PhysicsMover *mover = static_cast<const PhysicsMover *>(car->Mover);
    if (mover->wheels[0] == nullptr || mover->wheels[1] == nullptr) return 0.0f;
    return mover->wheels[0]->forceY + mover->wheels[1]->forceY;
}

void PlayerSteering::UpdateForceFeedback(float input, int port)
{
    InputWrapper *w = gInputWrapper;
    Car *car = TheCar;
    if (w == nullptr || port < 0 || port >= INPUT_WRAPPER_CHANNELS || !w->IsChannelOpen(port)) return;
    if (car->MoverKind != MOVER_KIND_PHYSICS || car->PlayerOwner == nullptr) return;
    if (TheRaceCoordinator == nullptr || TheRaceCoordinator->State != RCSTATE_RACE_IN_PROGRESS) return;
    const bool gamepad = w->IsChannelKind(port, CHANNEL_KIND_GAMEPAD);
    const bool fullInput = bAbs(input) == 1.0f;
    if (!IsPlayerForceFeedbackOn(port) || TheRaceParameters.IsDragRace())
    {
        w->StopWaveform(port);
        w->StopDamper(port);
        w->StopConstantForce(port);
        w->StopSineVibration(port);
        if (EffectsPaused)
        {
            // Undoes a pause left from an airborne moment, so the flag and the device agree when
            // the effects come back on.
            w->ResumeForces(port);
            EffectsPaused = 0;
        }
        if (gamepad)
            w->StopSpring(port);
        else
            w->PlaySpring(port, 0, 10000, fullInput ? 10000 : 7058);
        return;
    }
    if (fullInput)
        w->PlaySpring(port, 0, 10000, 10000);
    else
        w->StopSpring(port);

    const CarState &s = car->Body;
    const float speed = s.speed;
    // Grows from 0 at rest to 1 at 13 m/s: it fades the road texture in and the damper out. At 6.5
    // m/s the damper gets half of 7058.
    const float k = bMin(1.0f, speed / 13.0f);
    const float side = FrontSideForce(car);
    // A divisor of 0 sends no side force.
    if (side != 0.0f && !gamepad && SideForceDivisor != 0)
    {
        // With the divisor 7, a side force of 3.5 gives 5000 and anything from 7 up gives the full
        // 10000. Near standstill a force of 0 is sent.
        const float magnitude = speed <= 1.0f ? 0.0f : bClamp(side / (float)SideForceDivisor * 10000.0f, -10000.0f, 10000.0f);
        w->PlayConstantForceAtAngle(port, (int)magnitude, 270);
    }
    w->PlayDamper(port, (int)((1.0f - k) * 7058.8237f));

    // The forces are paused and resumed only on the change between both front wheels in the air
    // and at least one down.
    const bool frontDown = s.wheelOnGround[0] != 0 || s.wheelOnGround[1] != 0;
    if (!frontDown && !EffectsPaused)
    {
        w->PauseForces(port);
        EffectsPaused = 1;
    }
    else if (frontDown && EffectsPaused)
    {
        w->ResumeForces(port);
        EffectsPaused = 0;
    }

    const int32_t now = gWorldTime.Ticks4000;
    // If the world clock has gone back, the old stamp would lie in the future and hold off jolts
    // until the clock caught up.
    if (now < LastJoltTime) LastJoltTime = 0;
    const float d = LastSpeed - speed;
    // The clock runs at 4000 ticks a second, so jolts are at least 0.15 s apart. Losing 11.5 m/s
    // since the last record gives (11.5 - 4) / 15, half strength.
    const bool spaced = LastJoltTime == 0 || now - LastJoltTime >= 600;
    if (bAbs(d) > 4.0f && spaced)
    {
        // A sudden gain of speed gives no jolt.
        const float magnitude = bMin(1.0f, (d - 4.0f) / 15.0f) * 10000.0f;
        if (magnitude > 0.0f)
        {
            w->PlayBump(port, (int)magnitude);
            LastJoltTime = now;
        }
    }
    // A rough surface under the wheels jolts too, at the same spacing.
    const float roughness = s.wheelRoughness[0] + s.wheelRoughness[1] + s.wheelRoughness[2] + s.wheelRoughness[3];
    // Tests the stamp again instead of using spaced, because the jolt above may just have set it.
    if (roughness > 0.05f && (LastJoltTime == 0 || now - LastJoltTime >= 600))
    {
        w->PlayBump(port, (int)(bMin(1.0f, roughness / 4.0f) * 6666.6665f));
        LastJoltTime = now;
    }

    int waveform, period, magnitude;
    RoadTexture(s.wheelSurface[0], s.wheelSurface[2], &waveform, &period, &magnitude);
    // Front and rear surface 8 give magnitude 260 and period 160, so at 13 m/s or more the device
    // gets 5098 and 80.
    w->PlayWaveform(port, waveform, (int)((float)magnitude / 2.0f * k * 39.215687f), period / 2);
    if ((s.wheelSurface[0] == 13 || s.wheelSurface[2] == 13) && speed > 23.0f)
        w->PlaySineVibration(port, 10000);
    else
        w->StopSineVibration(port);
    LastSpeed = speed;
}

void PlayerSteering::DoSnapshot(SnapshotStream *stream)
{
    // The order and width of these calls are the layout of the block. Shaped can stay out because
    // each step that takes time sets it before reading it.
    stream->BeginBlock("PlayerSteering");
    stream->Value16(&Angle);
    stream->Value32(&CurrentLock);
    stream->Value32(&LastShaped);
    stream->Value8(&CounterSteer);
    SteeringHistory.Serialize(stream, false);
    StickSpeed.Serialize(stream, false);
    stream->EndBlock();
}
