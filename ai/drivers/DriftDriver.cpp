/*
 * Turns an aim point and a target speed into steering, pedals, handbrake and a gear request. Each
 * update picks the aim point, from the target ahead or straight in front of the car when there is
 * none, and then takes one of three paths: held at the start, plain driving, or drifting. The
 * steering angle is kept as a signed 16-bit angle word, and the gear request and previous slip
 * carry over from one step to the next.
 */
#include "ai/drivers/DriftDriver.h"

#include "base/SnapshotStream.h"
#include "base/bMath.h"
#include "race/world/Car.h"

#include <cmath>

static const float kPi = 3.14159265f;
static const float kTwoPi = 6.28318531f;
static const float kDegree = kPi / 180.0f;
static const float kMaxTargetSpeed = 31.291908f;   // 70 mph
static const float kPlainSpeed = 4.4702727f;       // 10 mph
static const float kHandbrakeSpeed = 8.940545f;    // 20 mph
static const float kMph5 = 2.2351363f;
static const float kPerMph10 = 0.11185f;
static const float kSteerLimit = 0.7853982f;       // 45 degrees
static const float kAngleToWord = 10430.378f;

float WrapAngle(float a)
{
    // Subtracts the nearest whole number of turns: 4.0 rad gives floor(1.137) = 1 turn and so
    // -2.283 rad.
    return a - kTwoPi * std::floor(a / kTwoPi + 0.5f);
}

int DriftDriver::GetCarId()
{
    return TheCar != nullptr ? TheCar->CarId : -1;
}

void DriftDriver::SetSpeedCommand(float targetSpeed, float, float, bool)
{
    // Only the upper end is limited; a negative speed passes through, and Update takes it as a
    // wish to reverse.
    TargetSpeed = bMin(targetSpeed, kMaxTargetSpeed);
}

float DriftDriver::GetSteeringAngle() const
{
    // The word has 65536 units to a full turn and is read as signed, so 0xE000 is -8192, or -45
    // degrees.
    return (float)(int16_t)Steering / kAngleToWord;
}

void DriftDriver::SteerToward(float angle, float dt)
{
    const float current = GetSteeringAngle();
    // The wheel turns at most one full turn per second, which is 6 degrees in a step of 1/60 s.
    const float step = bClamp(angle - current, -dt * kTwoPi, dt * kTwoPi);
    const float next = bClamp(current + step, -kSteerLimit, kSteerLimit);
    Steering = (uint16_t)(int16_t)std::lround(next * kAngleToWord);
}

void DriftDriver::Update(float dt)
{
    if (TheCar == nullptr) return;
    const CarState &body = TheCar->Body;
    const float v = body.speed;
    const bVector3 p = body.position;

    // The aim point: along the target, further the faster and the further off it.
    if (Target.Count > 0)
    {
        // At 4 m off the target and 50 m/s this gives 3 + 2 + 15 = 20 m.
        const float along = bClamp(0.75f * bAbs(Target.GetLateralOffset(p)) + 0.04f * v + 15.0f, 15.0f, 30.0f);
        bVector3 ahead;
        Target.GetPointAhead(p, body.velocity, along, 0.0f, &ahead);
        AimPoint[0] = ahead.x;
        AimPoint[1] = ahead.y;
    }
    else
    {
        const bVector3 f = TheCar->GetForwardVector();
        AimPoint[0] = p.x + 10.0f * f.x;
        AimPoint[1] = p.y + 10.0f * f.y;
    }
    const bVector3 f = TheCar->GetForwardVector();
    const float b = std::atan2(AimPoint[1] - p.y, AimPoint[0] - p.x);
    const float h = std::atan2(f.y, f.x);
    const float e = WrapAngle(h - b);

    if (Held)
    {
        Gas = 1.0f;
        Brake = 1.0f;
        // A time step of a full second lets the wheel centre at once from any angle within its
        // limit.
        SteerToward(0.0f, 1.0f);
        GearRequest = 1;
        return;
    }

    // The two limits stop the gear from flickering: reversing starts beyond 120 degrees but goes
    // on until the aim point is within 90. At 100 degrees a reversing car keeps reversing, while
    // one going forwards does not start.
    const float behindLimit = GearRequest == 0 ? 90.0f * kDegree : 120.0f * kDegree;
    const bool behind = bAbs(e) > behindLimit || TargetSpeed < 0.0f;
    if (behind || v < kPlainSpeed)
    {
        if (bAbs(TargetSpeed) < 2.0f)
        {
            Brake = 1.0f;
            Gas = 0.0f;
        }
        else
        {
            // The pedals follow the speed difference, full from 1 m/s: a target of -5 at speed 4.6
            // gives gas 0.4.
            const float d = bClamp(bAbs(TargetSpeed) - v, -1.0f, 1.0f);
            Brake = d < 0.0f ? -d : 0.0f;
            Gas = d < 0.0f ? 0.0f : d;
        }
        Handbrake = 0.0f;
        GearRequest = behind ? 0 : -1;
        const float steer = WrapAngle(b - h);
        // In reverse the same wheel angle swings the nose the other way, so the steering is
        // mirrored.
        SteerToward(behind ? -steer : steer, dt);
        return;
    }

    // Drifting: the slip angle steered towards the wanted drift angle.
    const float k = body.GetSlipAngle();
    // Wrapping the difference keeps a slip that crosses from pi to -pi from looking like a huge
    // rate.
    const float slipRate = dt > 0.0f ? WrapAngle(k - PreviousSlip) / dt : 0.0f;
    PreviousSlip = k;
    const float vAngle = std::atan2(body.velocity.y, body.velocity.x);
    const float m = bClamp(0.03f * v + 0.7853982f, 0.7853982f, 1.2217305f);
    // The wanted drift is the angle from the direction of travel to the aim point, scaled by
    // speed: at 30 m/s the factor is 1.5, so 20 degrees off asks for a 30 degree drift. It never
    // exceeds 45 degrees.
    const float w = bClamp(bClamp(WrapAngle(b - vAngle) * bClamp(0.05f * v, 0.0f, 2.0f), -45.0f * kDegree, 45.0f * kDegree),
                           -m, m);
    WantedDrift = w;
    const float err = WrapAngle(k - w);
    const float command = -0.02f * slipRate + 1.5f * err;
    SteerToward(-command, dt);
    // Measures the slip error along the drift's own direction, so it is negative while the car
    // slides too little, whichever way it turns.
    const float s = w < 0.0f ? -err : err;
    const float q = err > 0.0f ? -command : command;
    // All three factors must be above zero for any handbrake. The first starts when the slip is 20
    // degrees short and is full at 40, so 30 degrees short gives 0.5; the last rises from 20 mph
    // to full at about 40 mph.
    Handbrake = bClamp((-s - 20.0f * kDegree) / (20.0f * kDegree), 0.0f, 1.0f) *
                bClamp((15.0f * kDegree - q) / (10.0f * kDegree), 0.0f, 1.0f) *
                bClamp((v - kHandbrakeSpeed) * kPerMph10, 0.0f, 1.0f);
    if (TargetSpeed < 2.0f)
    {
        Gas = 0.0f;
        Brake = 1.0f;
    }
    else
    {
        // At the target speed the first part gives 0.25 gas. Slip beyond 20 degrees over the
        // wanted drift takes gas away and less adds some: with no slip error above 9 m/s, the
        // result is about 0.56.
        Gas = bClamp(bClamp((TargetSpeed - v + kMph5) * kPerMph10, 0.0f, 1.0f) -
                         bClamp(kPerMph10 * v, 0.0f, 1.0f) * (s - 20.0f * kDegree) * 0.9f,
                     0.0f, 1.0f);
        Brake = 0.0f;
    }
    GearRequest = -1;
}

void DriftDriver::DoSnapshot(SnapshotStream *stream)
{
    CarDriver::DoSnapshot(stream);
    stream->BeginBlock("DriftDriver::DoSnapshot");
    stream->Value32(&AimPoint[0]);
    stream->Value32(&AimPoint[1]);
    stream->Value32(&TargetSpeed);
    stream->Value32(&PreviousSlip);
    stream->Value32(&Unused);
    stream->Value32(&WantedDrift);
    stream->Value8(&Held);
    stream->EndBlock();
}
