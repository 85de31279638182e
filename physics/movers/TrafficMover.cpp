/*
 * Drives a traffic car by geometry alone, with no forces. The constructor copies place, heading
 * and speed out of the car's state; after that Update works on the mover's own copies and writes
 * them over the state. A step travels at the old speed first, then lets the pedals change the
 * speed, then derives velocity, yaw rate and wheel spin from the result. DoSnapshot stores the
 * mover's own values and falls back on the state's place and heading where a read one is unusable.
 */
#include "physics/movers/TrafficMover.h"

#include "base/LookupTable.h"
#include "base/SnapshotStream.h"
#include "base/bAngle.h"
#include "base/bMath.h"
#include "control/CarDriver.h"
#include "performance/TuningRecord.h"
#include "physics/CarState.h"
#include "physics/PhysicsLinks.h"

#include <cmath>

static const float kTwoPi = 6.28318f;
static const float kPi = 3.14159f;
static const float kRadiansPerAngle = 9.5873795e-5f;   // 2 pi / 65536
static const float kAnglesPerRadian = 10430.378f;      // 65536 / 2 pi
static const float kStill = 1e-5f;
// Below this share of the wheelbase (radians per metre) the steering drives straight.
static const float kStraightShare = 0.01f;

// 8, 6, 4.5 and 3 mph per second at full gas; 15, 30, 45 and 60 at full
// brake; over 0..55 mph.
static const float kGasValues[4] = {3.5762181f, 2.6821637f, 2.0116227f, 1.3410819f};
static const float kBrakeValues[4] = {6.7054090f, 13.410818f, 20.116228f, 26.821636f};
// 3 / top speed turns a speed into a table position: 8.1955 m/s, a third of the range, lands on
// entry 1.
static const LookupTable kGas = {4, 0.0f, TRAFFIC_MOVER_TOP_SPEED, 3.0f / TRAFFIC_MOVER_TOP_SPEED, kGasValues};
static const LookupTable kBrake = {4, 0.0f, TRAFFIC_MOVER_TOP_SPEED, 3.0f / TRAFFIC_MOVER_TOP_SPEED, kBrakeValues};

float TrafficMover::FullGasAcceleration(float speed) { return kGas.GetValue(speed); }
float TrafficMover::FullBrakeDeceleration(float speed) { return kBrake.GetValue(speed); }

TrafficMover::TrafficMover(Car *car, CarState *state, const TuningRecord *tuning)
    : TheCar(car), State(state), Tuning(tuning), X(0.0f), Y(0.0f), Heading(0.0f), Speed(0.0f), Spare{0.0f, 0.0f}
{
    if (state == nullptr) return;
    X = state->position.x;
    Y = state->position.y;
    Heading = (float)state->heading * kRadiansPerAngle;
    Speed = bClamp(state->speed, 0.0f, TRAFFIC_MOVER_TOP_SPEED);
}

float TrafficMover::Update(float dt)
{
    CarState *s = State;
    if (s == nullptr) return dt;
    const float step = dt > 0.0f ? dt : 0.0f;
    // The wheelbase and the rear axle's place along the car.
    float wheelbase = 0.0f, rear = 0.0f;
    if (Tuning != nullptr)
    {
        rear = Tuning->Wheels[2].Position[0];
        wheelbase = Tuning->Wheels[0].Position[0] - rear;
    }
    const float travel = step * Speed;
    float steer = Driver != nullptr ? (float)Driver->Steering * kRadiansPerAngle : 0.0f;
    // An angle past half a turn means steering to the right: 0xF000 is 5.89 radians and becomes
    // -0.39.
    if (steer > kPi) steer -= kTwoPi;
    const float beforeX = X, beforeY = Y;
    const uint16_t beforeHeading = s->heading;
    const float c = bCosRadians(Heading), sn = bSinRadians(Heading);
    // No travel (no time, or at rest) moves nothing; no wheelbase (or a
    // steering within 1 % of it) drives straight.
    const bool straight = !(wheelbase > 0.0f) || (steer > -kStraightShare * wheelbase && steer < kStraightShare * wheelbase);
    // The straight range contains a steering of 0, so the division by steer below cannot meet it.
    // At the edge of the range the radius is 100 m whatever the wheelbase, which makes that the
    // widest arc driven.
    if (travel != 0.0f && straight)
    {
        X += travel * c;
        Y += travel * sn;
    }
    else if (travel != 0.0f)
    {
        // About the turning centre, R to the left of the rear axle.
        const float radius = wheelbase / steer;
        // Steering to the right makes radius and turn negative and puts the centre on the right,
        // so one formula serves both sides. With a 2.6 m wheelbase and 0.26 radians the radius is
        // 10 m, and 1 m of travel turns the car by 0.1 radians.
        const float refX = X + rear * c, refY = Y + rear * sn;
        const float centreX = refX - radius * sn, centreY = refY + radius * c;
        const float turn = travel / radius;
        const float tc = bCosRadians(turn), ts = bSinRadians(turn);
        const float dx = X - centreX, dy = Y - centreY;
        X = centreX + dx * tc - dy * ts;
        Y = centreY + dx * ts + dy * tc;
        Heading += turn;
        if (Heading > kPi) Heading -= kTwoPi;
        if (Heading < -kPi) Heading += kTwoPi;
    }
    const float gas = Driver != nullptr ? bClamp(Driver->Gas, 0.0f, 1.0f) : 0.0f;
    const float brake = Driver != nullptr ? bClamp(Driver->Brake, 0.0f, 1.0f) : 0.0f;
    Speed += step * (kGas.GetValue(Speed) * gas - kBrake.GetValue(Speed) * brake);
    Speed = bClamp(Speed, 0.0f, TRAFFIC_MOVER_TOP_SPEED);

    // Into the car's state.
    s->position.x = X;
    s->position.y = Y;
    // The detour through int32_t lets a negative heading wrap: -pi / 2 becomes -16384 and then
    // 0xC000. Converting a negative float straight to an unsigned type is undefined.
    s->heading = (uint16_t)(int32_t)(Heading * kAnglesPerRadian);
    if (TheCar != nullptr && gPhysicsLinks.UpdateBodyOffset != nullptr)
        gPhysicsLinks.UpdateBodyOffset(TheCar);
    else
        s->UpdateReferencePoint();
    // The direction comes from the distance really moved, the length from the new speed. A car
    // pulling away from rest has not moved yet, so its first step gives a zero velocity beside a
    // speed above 0.
    bVector3 velocity(X - beforeX, Y - beforeY, 0.0f);
    if (Speed > kStill && bLength(velocity) > 0.0f)
        bScaleToLength(&velocity, velocity, Speed);
    else
        velocity = bVector3(0.0f, 0.0f, 0.0f);
    s->SetVelocity(velocity);
    s->speed = Speed;
    s->forwardSpeed = Speed;
    // The signed 16-bit difference takes the short way round: from 0xFFF0 to 0x0010 is a turn of
    // 32, not -65504.
    const int16_t turned = (int16_t)(uint16_t)(s->heading - beforeHeading);
    s->angularVelocity = bVector3(0.0f, 0.0f, step > 0.0f ? (float)turned * kRadiansPerAngle / step : 0.0f);
    s->steeringAngle = Driver != nullptr ? Driver->Steering : 0;
    for (int i = 0; i < CAR_WHEELS; i++)
    {
        const float radius = Tuning != nullptr ? Tuning->Wheels[i].Radius : 0.0f;
        s->wheelSpinSpeed[i] = radius > 0.0f ? Speed / radius : 0.0f;
        s->wheelSpinAngle[i] += step * s->wheelSpinSpeed[i];
        s->wheelLoad[i] = 0.0f;
    }
    // The wheel matrices are built from the steering and spin angles, so both must be written
    // first.
    s->UpdateWheelMatrices();
    s->StorePreviousMatrix();
    return dt;
}

void TrafficMover::DoSnapshot(SnapshotStream *stream)
{
    stream->BeginBlock("TrafficMover");
    float position[2] = {X, Y};
    stream->Bytes(position, 8);
    stream->Value32(&Heading);
    stream->Value32(&Speed);
    stream->Value32(&Spare[0]);
    stream->Value32(&Spare[1]);
    stream->EndBlock();
    if (!stream->IsReading()) return;
    X = position[0];
    Y = position[1];
    // A damaged stream leaves no number that is none and no speed outside
    // the mover's range: the car state's place and heading stand instead.
    if (!std::isfinite(X) || !std::isfinite(Y))
    {
        X = State != nullptr ? State->position.x : 0.0f;
        Y = State != nullptr ? State->position.y : 0.0f;
    }
    // A heading taken from the state can reach just under 2 pi before a turn wraps it, so a limit
    // of pi would reject good values.
    if (!std::isfinite(Heading) || bAbs(Heading) > kTwoPi)
        Heading = State != nullptr ? (float)State->heading * kRadiansPerAngle : 0.0f;
    // Written as a negated comparison so that a NaN, which fails every comparison, also ends as 0;
    // the next line catches infinity.
    if (!(Speed >= 0.0f)) Speed = 0.0f;
    if (Speed > TRAFFIC_MOVER_TOP_SPEED) Speed = TRAFFIC_MOVER_TOP_SPEED;
}
