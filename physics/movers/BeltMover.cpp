/*
 * Drives a car along a spline laid through its driver's target points, instead of integrating
 * forces on it. RebuildSpline lays the path and StartSegment fits a motion of constant
 * acceleration to it, starting at the point nearest the car. Update then advances the elapsed
 * time, evaluates the path there and writes position, heading, velocity and wheel state into the
 * shared CarState. The valid flag ties these together: while it is 0, or once the path runs out,
 * Update holds the car still for the frame and rebuilds. The constructor takes the car's present
 * motion from CarState, and the destructor writes the path's velocity back to it.
 */
#include "physics/movers/BeltMover.h"

#include "control/CarDriver.h"
#include "base/QuickSpline.h"
#include "base/SnapshotStream.h"
#include "base/bAngle.h"
#include "base/bMath.h"
#include "physics/CarState.h"
#include "physics/PhysicsLinks.h"
#include "physics/vehicle/Wheel.h"
#include "performance/TuningRecord.h"
#include "world/surfaces/WorldCollider.h"

#include <cmath>

// The spline: open ends, the standard bases.
static const int kSplineEndMode = QUICKSPLINE_OPEN;
// How far ahead (s) the heading and the lateral acceleration look, and the
// heading's smoothing time.
static const float kHeadingLookAhead = 0.4f;
static const float kLateralLookAhead = 0.3f;
static const float kHeadingBlendTime = 0.4f;
// The lateral offset eases away over this time, from half the car's own
// sideways speed.
static const float kLateralBlendTime = 0.5f;
static const float kLateralSpeedShare = 0.5f;
// The slide blend's times while gripping and while sliding.
static const float kSlideGripTime = 0.3f;
static const float kSlideSlideTime = 1.0f;
// The segment's acceleration: towards this share of the driver's top speed
// over the response time (0.5 s when the driver has none), at most the
// car's net drive and at least a braking of 20 m/s².
static const float kTopSpeedShare = 0.899f;
static const float kDefaultResponse = 0.5f;
static const float kMaxBraking = -20.0f;
// A segment below both of these (m/s and m/s²) has stopped.
static const float kStoppedSpeed = 0.01f;
// Below this many parameter units per metre the velocity is not published.
static const float kMinParamPerMetre = 0.001f;
// The nearest-parameter search: its coarse step and final precision.
static const float kSearchStep = 0.25f;
static const float kSearchPrecision = 0.005f;
// A flight higher than this over the next half second starts the
// controller's one-second airborne timer (world ticks).
static const float kJumpHeight = 1.0f;
static const float kJumpSpan = 0.5f;
static const int32_t kAirborneTicks = 4000;
// Skid marks are laid only this close to a player.
static const float kSkidMarkDistance = 200.0f;
// Radians per 16-bit angle unit.
static const float kRadiansPerAngle = 0.000095873795f;
// The shortest frame over which velocities are measured.
static const float kMinFrame = 0.0001f;
static const float kGravity = 9.8f;

// Sets up the blends and wheels from the car's present state, then lays the first path.
// RebuildSpline comes last because it reads Driver and writes to the spline and the blends. With
// no car state the mover stays invalid, and Update returns at once.
BeltMover::BeltMover(Car *c, const TuningRecord *t, CarDriver *driver)
    : car(c), carState(gPhysicsLinks.GetCarState(c)), tuning(t), elapsed(0.0f), paramPerMetre(0.0f),
      spline(new QuickSpline(kSplineEndMode, 0, BELT_SPLINE_POINTS)), startParam(0.0f), paramSpeed(0.0f),
      paramAccel(0.0f), lateralAccel(BELT_LATERAL_SAMPLES), sliding(0), valid(0)
{
    Driver = driver;
    lateralBlend = CubicBlend();
    lateralBlend.Duration = lateralBlend.EndT = 1.0f;
    lateralBlend.State = CUBICBLEND_RUNNING;
    for (int k = 0; k < 2; k++)
    {
        headingBlend.Axis[k] = slideBlend.Axis[k] = lateralBlend;
        slideBlend.Axis[k].Duration = kSlideGripTime;
    }
    for (int i = 0; i < 4; i++)
        slideCurve[i] = GraphPoint{0.0f, 0.0f};

    // The heading blend starts from the car's horizontal motion.
    const CarState *s = carState;
    if (s != nullptr)
    {
        float sn, cs;
        bSinCos(s->heading, &sn, &cs);
        // Speed times (cos, sin) turning at yaw rate z changes by speed * z * (-sin, cos), here
        // scaled by 0.4. At 10 m/s, heading 0 and 0.5 rad/s the blend starts at (10, 0) with
        // velocity (0, 2).
        const float turn = 0.4f * s->speed * s->angularVelocity.z;
        for (int k = 0; k < 2; k++)
        {
            headingBlend.Axis[k].Position = s->speed * (k == 0 ? cs : sn);
            headingBlend.Axis[k].Velocity = turn * (k == 0 ? -sn : cs);
        }
    }
    // Tyre records are shared in pairs: wheels 0 and 1 take record 0, the next two record 1.
    // Without tuning or car state the entries stay null, so users of the array test for that.
    for (int i = 0; i < BELT_WHEELS; i++)
        wheels[i] = t != nullptr && s != nullptr ? new Wheel(&t->Wheels[i], &t->Tyres[i / 2], &t->Brakes, carState)
                                                 : nullptr;
    RebuildSpline();
}

BeltMover::~BeltMover()
{
    // The velocity is evaluated on the spline, so it has to be published before the spline is
    // deleted.
    PublishVelocity();
    delete spline;
    for (int i = 0; i < BELT_WHEELS; i++)
        delete wheels[i];
}

// Spline parameter tau seconds into the segment, as start + speed * tau + accel * tau² / 2. One
// unit is the stretch between two neighbouring points; the result is not clamped, so it can lie
// outside the path.
float BeltMover::GetParameter(float tau) const
{
    return startParam + paramSpeed * tau + paramAccel * tau * tau * 0.5f;
}

static bVector3 Vec3(const QuickSplinePoint &p)
{
    return bVector3(p.x, p.y, p.z);
}

bVector3 BeltMover::GetPathPosition(float tau)
{
    const float p = GetParameter(tau);
    QuickSplinePoint out;
    spline->Evaluate(&out, p, QUICKSPLINE_POSITION);
    // Before its first point the path does not dip below it.
    if (p < 0.0f && spline->GetNumPoints() > 0)
    {
        const float first = spline->GetPoints()[0].z;
        if (first > out.z) out.z = first;
    }
    return Vec3(out);
}

// Chain rule: the spline's tangent is per unit of parameter, so it is multiplied by the
// parameter's rate at tau to give a velocity per second.
bVector3 BeltMover::GetPathVelocity(float tau)
{
    QuickSplinePoint d;
    spline->Evaluate(&d, GetParameter(tau), QUICKSPLINE_TANGENT);
    return Vec3(d) * (paramSpeed + paramAccel * tau);
}

// Second derivative by the chain rule: curvature times the rate squared is the part from bending,
// tangent times paramAccel the part from speeding up or braking.
bVector3 BeltMover::GetPathAcceleration(float tau)
{
    const float p = GetParameter(tau);
    const float rate = paramSpeed + paramAccel * tau;
    QuickSplinePoint d1, d2;
    spline->Evaluate(&d1, p, QUICKSPLINE_TANGENT);
    spline->Evaluate(&d2, p, QUICKSPLINE_CURVATURE);
    return Vec3(d2) * (rate * rate) + Vec3(d1) * paramAccel;
}

// Unit direction of the path at the current time. It is the zero vector with fewer than two points
// or a vanishing tangent, so callers must not count on length 1.
bVector3 BeltMover::GetPathTangent()
{
    if (spline->GetNumPoints() < 2) return bVector3(0, 0, 0);
    QuickSplinePoint d;
    spline->Evaluate(&d, GetParameter(elapsed), QUICKSPLINE_TANGENT);
    const bVector3 t = Vec3(d);
    if (bLength(t) == 0.0f) return t;
    bVector3 unit;
    bNormalize(&unit, t);
    return unit;
}

// Horizontal unit vector to the right of v: for v along +x it is (0, -1, 0). The lateral offset in
// StartSegment and its use in Update rely on this same sign.
bVector3 BeltMover::LateralOf(const bVector3 &v)
{
    bVector3 l;
    bCross(&l, v, bVector3(0, 0, 1));
    bNormalize(&l, l);
    return l;
}

static const DriveTarget *TargetOf(CarDriver *driver)
{
    return driver != nullptr ? &driver->Target : nullptr;
}

// Lays the path afresh from the driver's current target. The blends go idle but keep their
// positions, so the heading carries on from its last value. With fewer than two points valid
// becomes 0, which makes Update try again on its next call.
void BeltMover::RebuildSpline()
{
    lateralBlend.State = CUBICBLEND_IDLE;
    headingBlend.Axis[0].State = headingBlend.Axis[1].State = CUBICBLEND_IDLE;
    slideBlend.Axis[0].State = slideBlend.Axis[1].State = CUBICBLEND_IDLE;
    const DriveTarget *target = TargetOf(Driver);
    const int n = target != nullptr ? bClamp((int)target->Count, 0, (int)DRIVE_TARGET_MAX_POINTS) : 0;
    if (n < 2)
    {
        valid = 0;
        return;
    }
    // The spline's parameter runs at one pace per metre only over evenly
    // spaced points: it is laid through a respaced copy of the target.
    DriveTarget even = *target;
    // Respacing works on the local copy, so the driver's own target keeps its points.
    even.Respace();
    spline->SetNumPoints(n);
    for (int i = 0; i < n; i++)
        spline->SetPoint(i, even.Points[i].x, even.Points[i].y, even.Points[i].z, 0.0f);
    StartSegment();
}

// Fits the motion along the laid spline to the car's present position and speed. It reads
// forwardSpeed and velocity from CarState, so these must still hold the car's real motion when it
// is called.
void BeltMover::StartSegment()
{
    elapsed = 0.0f;
    const DriveTarget *target = TargetOf(Driver);
    const int n = spline->GetNumPoints();
    const float length = target != nullptr ? target->Length : 0.0f;
    // A path of no length (or no sense) gives no parameter per metre: the
    // car stays where it is until its target changes.
    if (n < 2 || !(length > 0.0f) || !std::isfinite(length) || carState == nullptr)
    {
        valid = 0;
        paramPerMetre = paramSpeed = paramAccel = 0.0f;
        return;
    }
    // Converts metres to spline parameter: 5 points over 40 m give 4 / 40 = 0.1 units per metre,
    // so 20 m/s becomes a paramSpeed of 2 units per second.
    paramPerMetre = (float)(n - 1) / length;

    // The spline parameter nearest the car: a coarse walk, then halving steps.
    const bVector3 position = carState->position;
    // A negative bestDistance marks that no sample has been taken yet, so the first one is
    // accepted whatever its distance.
    float best = 0.0f, bestDistance = -1.0f;
    const float last = (float)(n - 1);
    for (float t = 0.0f; t <= last; t += kSearchStep)
    {
        QuickSplinePoint p;
        spline->Evaluate(&p, t, QUICKSPLINE_POSITION);
        const float d = bDistBetween(Vec3(p), position);
        if (bestDistance < 0.0f || d < bestDistance)
        {
            best = t;
            bestDistance = d;
        }
    }
    // Steps of 0.125, 0.0625, 0.03125, 0.015625 and 0.0078125 are tried on both sides of the best
    // value so far; the next half falls below kSearchPrecision. Candidates off either end of the
    // path are skipped, so startParam stays within 0 and n - 1.
    for (float step = kSearchStep * 0.5f; step >= kSearchPrecision; step *= 0.5f)
    {
        const float tries[2] = {best - step, best + step};
        for (float t : tries)
        {
            if (t < 0.0f || t > last) continue;
            QuickSplinePoint p;
            spline->Evaluate(&p, t, QUICKSPLINE_POSITION);
            const float d = bDistBetween(Vec3(p), position);
            if (d < bestDistance)
            {
                best = t;
                bestDistance = d;
            }
        }
    }
    startParam = best;
    QuickSplinePoint at, tangent;
    spline->Evaluate(&at, startParam, QUICKSPLINE_POSITION);
    spline->Evaluate(&tangent, startParam, QUICKSPLINE_TANGENT);
    const bVector3 offset = Vec3(at) - position;

    paramSpeed = carState->forwardSpeed * paramPerMetre;
    CarDriver *d = Driver;
    const float topSpeed = d != nullptr ? d->GetTargetSpeed() : 0.0f;
    const float response = d != nullptr ? d->GetHoldTime() : 0.0f;
    const float k = response > 0.0f ? response : kDefaultResponse;
    // Acceleration that would reach the target share in k seconds. With 0.1 units per metre, 20
    // m/s, a top speed of 30 and k = 0.5 it is (2.697 - 2) / 0.5 = 1.394 units/s², or 13.94 m/s².
    // The braking bound is applied after the drive bound, so it wins if the two conflict.
    paramAccel = (kTopSpeedShare * topSpeed * paramPerMetre - paramSpeed) / k;
    paramAccel = bMin(paramAccel, gPhysicsLinks.GetNetDriveForce(car, carState->forwardSpeed) * paramPerMetre);
    paramAccel = bMax(paramAccel, kMaxBraking * paramPerMetre);

    // The car's sideways offset from the path eases away.
    const bVector3 l = LateralOf(Vec3(tangent));
    // The car's signed distance from the path along l, the negation being needed because offset
    // points from car to path. On a path along +x with the car 2 m to the left, l is (0, -1, 0)
    // and o is -2; Update adds l * o and lands on the car's own place, so the segment starts
    // without a jump.
    const float o = -bDot(l, offset);
    const float u = kLateralSpeedShare * bDot(l, carState->velocity);
    lateralBlend.Position = o;
    if (o != lateralBlend.Target) lateralBlend.Restart();
    lateralBlend.Velocity = u;
    if (u != lateralBlend.TargetVelocity) lateralBlend.Restart();
    lateralBlend.Duration = kLateralBlendTime;
    headingBlend.SetDuration(kHeadingBlendTime);
    valid = 1;
}

// Writes the path's current velocity to the car. The direction comes from the spline but the
// length from the parameter's rate in metres, since the tangent's length varies between points. An
// invalid segment leaves the car's velocity untouched.
void BeltMover::PublishVelocity()
{
    if (!valid || carState == nullptr) return;
    const bVector3 v = GetPathVelocity(elapsed);
    const float s =
        bAbs(paramPerMetre) <= kMinParamPerMetre ? 0.0f : (paramAccel * elapsed + paramSpeed) / paramPerMetre;
    bVector3 velocity(0, 0, 0);
    if (s != 0.0f && bLength(v) > 0.0f) bScaleToLength(&velocity, v, s);
    carState->SetVelocity(velocity);
    carState->forwardSpeed = s;
}

// Greatest height the car would gain over the path if it left it on a ballistic flight. Nine
// samples are taken at tenths of span, so for 0.5 s they run from 0.05 to 0.45 s. An invalid
// segment gives 0.
float BeltMover::GetFlightHeight(float span)
{
    if (!valid || !(paramPerMetre > 0.0f)) return 0.0f;
    const float mass = tuning->Body.Mass;
    const float downforce = tuning->Aero.Downforce[0] + tuning->Aero.Downforce[1];
    // Downforce grows with speed and is divided by the mass, so it adds to gravity as an
    // acceleration; a mass of zero leaves plain gravity.
    const float g = (mass > 0.0f ? downforce * (paramSpeed / paramPerMetre) * 0.5f / mass : 0.0f) + kGravity;
    float launch = 0.0f;
    float z0 = GetPathPosition(elapsed).z;
    float w0 = GetPathVelocity(elapsed).z;
    float highest = 0.0f;
    for (int i = 1; i <= 9; i++)
    {
        const float tau = (float)i * span * 0.1f;
        const float d = tau - launch;
        const float ground = GetPathPosition(elapsed + tau).z;
        const float flight = d * (w0 - g * d) + z0 - ground;
        if (flight > 0.0f)
            highest = bMax(highest, flight);
        else
        {
            // Back on the path: launched again from here.
            launch = tau;
            z0 = ground;
            w0 = GetPathVelocity(elapsed + tau).z;
        }
    }
    return highest;
}

// Compares the tyre load from lateral acceleration a with the grip limit and switches the sliding
// state. The returned value carries the sign of a and is read from the curve of the state held
// before the switch.
float BeltMover::TestGrip(float a)
{
    const float mass = tuning->Body.Mass;
    const TyreTuning *t = tuning->Tyres;
    const float e = bAbs(a) * ((t[0].LateralScale + t[1].LateralScale) * 0.5f) * mass;
    // The limit depends on the present state: GripB counts while sliding and GripA while gripping.
    // Where GripB is lower, a sliding car must therefore drop below a smaller load before it grips
    // again, which stops the state from flickering.
    const float grip = sliding ? (t[0].GripB + t[1].GripB) * 0.5f : (t[0].GripA + t[1].GripA) * 0.5f;
    const float downforce = tuning->Aero.Downforce[0] + tuning->Aero.Downforce[1];
    // Dividing by paramPerMetre relies on a valid segment: StartSegment and DoSnapshot leave valid
    // set only when it is above zero, and Update returns earlier otherwise.
    const float limit = grip * 0.5f * (downforce * (paramSpeed / paramPerMetre) * 0.5f + kGravity * mass);
    static const float kGripping[4] = {0.0f, 0.1f, 0.4f, 0.7f};
    static const float kSliding[4] = {0.0f, 0.4f, 0.6f, 1.0f};
    const float *y = sliding ? kSliding : kGripping;
    const float x[4] = {0.0f, 0.9f * limit, 1.1f * limit, 1.5f * limit};
    for (int i = 0; i < 4; i++)
        slideCurve[i] = GraphPoint{x[i], y[i]};

    const bool over = e > limit;
    if (over != (sliding != 0))
    {
        slideBlend.SetDuration(over ? kSlideSlideTime : kSlideGripTime);
        if (!over) slideBlend.Axis[0].Velocity = slideBlend.Axis[1].Velocity = 0.0f;
        sliding = over ? 1 : 0;
    }
    if (bAbs(a) <= 0.00001f) return 0.0f;
    const float value = Graph(slideCurve, 4).GetValue(e);
    return a < 0.0f ? -value : value;
}

// Rolls the wheels to match speed v rather than simulating them. It runs after Update has set the
// new matrix and velocity, because slip is measured as the difference between v and the body's
// motion along its own axes.
void BeltMover::UpdateWheels(float v, float dt)
{
    CarState *s = carState;
    const bVector3 forward = s->matrix.v0.Vec3(), left = s->matrix.v1.Vec3();
    const float along = v - bDot(s->velocity, forward);
    const float across = -bDot(s->velocity, left);
    for (int i = 0; i < BELT_WHEELS; i++)
    {
        Wheel *w = wheels[i];
        if (w == nullptr) continue;
        const float radius = tuning->Wheels[i].Radius;
        // Rolling without slip: 20 m/s on a 0.32 m radius is 62.5 rad/s. A zero radius gives no
        // spin instead of a division by zero.
        const float spin = radius > 0.0f ? v / radius : 0.0f;
        const float angle = WrapWheelSpinAngle(s->wheelSpinAngle[i] + spin * dt);
        const uint16_t steering = i < 2 && Driver != nullptr ? Driver->Steering : 0;
        w->PlaceOnGround(s, angle, spin, steering, 0.0f);
        s->wheelSlip[i][0] = along;
        s->wheelSlip[i][1] = across;
        s->wheelGripUsage[i] = 0.0f;
        if (s->IsDriveWheel(i))
        {
            w->slipOut[0] = along;
            w->slipOut[1] = across;
            w->sliding = sliding;
        }
    }
}

// Advances the car by dt and returns dt in every case. The order matters: the parameter moves
// first, then heading and position come from the path, then the matrix, and last the velocities
// measured from what changed.
float BeltMover::Update(float dt)
{
    CarState *s = carState;
    if (s == nullptr) return dt;
    const int n = spline->GetNumPoints();
    bool finished = !valid || n < 2;
    // Tests the segment's starting speed and its constant acceleration, both converted to metres.
    // Speed alone would not do, as a car starting from rest has none but is about to move.
    if (!finished && paramPerMetre > 0.0f && bAbs(paramSpeed / paramPerMetre) < kStoppedSpeed &&
        bAbs(paramAccel / paramPerMetre) < kStoppedSpeed)
        finished = true;
    if (!finished && GetParameter(elapsed) >= (float)(n - 1)) finished = true;
    if (finished)
    {
        // A new segment from where the car is; it moves again next frame.
        RebuildSpline();
        // The speeds are cleared after the rebuild because StartSegment takes the new segment's
        // speed from them; cleared first, each new segment would start from a standstill.
        s->SetVelocity(bVector3(0, 0, 0));
        s->forwardSpeed = 0.0f;
        return dt;
    }

    const bVector3 before = s->position;
    const bool section = s->worldCollider != nullptr && s->worldCollider->HasSection();
    if (section && GetFlightHeight(kJumpSpan) > kJumpHeight) gPhysicsLinks.SetAirborneTimer(car, kAirborneTicks);
    elapsed += dt;
    const float v = (paramAccel * elapsed + paramSpeed) / paramPerMetre;

    // The heading follows the path's direction a little ahead, smoothed.
    const bVector3 ahead = GetPathVelocity(elapsed + kHeadingLookAhead);
    headingBlend.SetTarget(ahead.x, ahead.y);
    headingBlend.Update(dt);
    float hx, hy;
    headingBlend.GetPosition(&hx, &hy);
    const bVector3 side = LateralOf(GetPathVelocity(elapsed + kLateralLookAhead));
    // The acceleration's share across the path goes into a running record, and its mean goes to
    // TestGrip, so one sharp sample weighs less on the sliding state.
    lateralAccel.Record(bDot(GetPathAcceleration(elapsed + kLateralLookAhead), side));
    // The call is needed even though its result is multiplied by zero below: it updates sliding,
    // which UpdateWheels hands to the driven wheels.
    const float slide = TestGrip(lateralAccel.GetMean());
    // The slide value only switches the sliding state: the blend eases to none.
    slideBlend.SetTarget(slide * 0.0f, slide * 0.0f);
    slideBlend.Update(dt);
    float sx, sy;
    slideBlend.GetPosition(&sx, &sy);
    hx += sx;
    hy += sy;
    const uint16_t oldHeading = s->heading;
    // With no direction at all the old heading is kept, as an angle cannot be taken from a zero
    // vector.
    if (hx != 0.0f || hy != 0.0f) s->heading = (uint16_t)bATan(hx, hy);

    // On the path, with the sideways offset easing away.
    const bVector3 l = LateralOf(GetPathVelocity(elapsed));
    lateralBlend.Target = 0.0f;
    lateralBlend.Update(dt, 0.0f, 0.0f);
    s->position = GetPathPosition(elapsed) + l * lateralBlend.Position;

    if (section)
        gPhysicsLinks.UpdateBodyOffset(car);
    else
    {
        bVector3 direction;
        bNormalize(&direction, GetPathVelocity(elapsed));
        // Rounding in the normalised vector could push z just past 1, and the square root of 1 - z
        // * z below would then be of a negative number.
        const float z = bClamp(direction.z, -1.0f, 1.0f);
        float fx = hx, fy = hy;
        // A zero heading vector would make flat zero and divide by it, so the direction is taken
        // from the car's heading instead.
        if (fx == 0.0f && fy == 0.0f) bSinCos(s->heading, &fy, &fx);
        const float flat = bSqrt(fx * fx + fy * fy);
        // Scales the horizontal part so that f has length 1 with the path's slope. For z = 0.6 and
        // (30, 40), flat is 50 and r is 0.8 / 50 = 0.016, giving (0.48, 0.64, 0.6).
        const float r = bSqrt(1.0f - z * z) / flat;
        const bVector3 f(fx * r, fy * r, z);
        bVector3 left, up;
        bCross(&left, bVector3(0, 0, 1), f);
        bNormalize(&left, left);
        bCross(&up, f, left);
        s->matrix.v0 = bVector4(f.x, f.y, f.z, 0.0f);
        s->matrix.v1 = bVector4(left.x, left.y, left.z, 0.0f);
        s->matrix.v2 = bVector4(up.x, up.y, up.z, 0.0f);
        s->matrix.v3 = bVector4(0.0f, 0.0f, 0.0f, 1.0f);
    }
    s->UpdateReferencePoint();
    s->previousMatrix = s->matrix;
    // The signed 16-bit cast takes the short way round across the wrap: from 65000 to 500 the turn
    // is 1036 units, about 0.099 rad, not -64500.
    const int16_t turned = (int16_t)(uint16_t)(s->heading - oldHeading);
    s->angularVelocity = bVector3(0.0f, 0.0f, dt > kMinFrame ? (float)turned * kRadiansPerAngle / dt : 0.0f);

    // Velocity is measured from the distance moved, so it includes the easing of the lateral
    // offset. For a frame too short to divide by, the direction of movement is scaled to v
    // instead.
    const bVector3 moved = s->position - before;
    bVector3 velocity(0, 0, 0);
    if (bAbs(dt) > kMinFrame)
        velocity = bVector3(moved.x / dt, moved.y / dt, moved.z / dt);
    else if (bLength(moved) > 0.0f)
        bScaleToLength(&velocity, moved, v);
    s->SetVelocity(velocity);
    s->forwardSpeed = v;

    UpdateWheels(v, dt);
    if (section && gPhysicsLinks.LeavesSkidMarks(car) && gPhysicsLinks.GetNearestPlayerDistance(car) < kSkidMarkDistance)
        for (int i = 0; i < BELT_WHEELS; i++)
            if (wheels[i] != nullptr) wheels[i]->UpdateSkidMark(dt, car);
    gPhysicsLinks.UpdateSimulatedEngine(car);
    return dt;
}

static bool Finite(float x)
{
    return std::isfinite(x);
}

// A blend read from a damaged stream: every number finite and a known state.
static bool IsSoundBlend(const CubicBlend &b)
{
    const float f[] = {b.Position, b.Velocity, b.Target, b.TargetVelocity, b.A, b.B, b.C, b.D, b.T, b.Duration, b.EndT};
    for (float x : f)
        if (!Finite(x)) return false;
    return b.State >= CUBICBLEND_IDLE && b.State <= CUBICBLEND_RESTART;
}

// Reads or writes the mover through the same calls, so their order is the stream's format. The
// blends go as raw bytes and depend on the struct's layout. Wheels are stored without a count, so
// the reading mover must have the same ones as the writer.
void BeltMover::DoSnapshot(SnapshotStream *stream)
{
    stream->BeginBlock("BeltMover");
    stream->Value32(&startParam);
    stream->Value32(&paramSpeed);
    stream->Value32(&paramAccel);
    stream->Value32(&elapsed);
    stream->Value32(&paramPerMetre);
    stream->Value8(&sliding);
    stream->Bytes(&lateralBlend, (int)sizeof(lateralBlend));
    stream->Bytes(&headingBlend, (int)sizeof(headingBlend));
    stream->Bytes(&slideBlend, (int)sizeof(slideBlend));
    bool ok = spline->Serialize(stream, 3);
    // Serialize stands before && ok so that it runs even after the spline has failed; otherwise
    // the values that follow would be read from the wrong place.
    ok = lateralAccel.Serialize(stream, lateralAccel.Samples) && ok;
    stream->Value8(&valid);
    for (int i = 0; i < BELT_WHEELS; i++)
        if (wheels[i] != nullptr) wheels[i]->DoSnapshot(stream);
    if (stream->IsReading())
    {
        // What cannot be driven along is refused and leaves the car still
        // until its target gives a new spline.
        const float values[] = {startParam, paramSpeed, paramAccel, elapsed, paramPerMetre};
        for (float x : values)
            if (!Finite(x)) ok = false;
        if (!IsSoundBlend(lateralBlend) || !IsSoundBlend(headingBlend.Axis[0]) || !IsSoundBlend(headingBlend.Axis[1]) ||
            !IsSoundBlend(slideBlend.Axis[0]) || !IsSoundBlend(slideBlend.Axis[1]))
            ok = false;
        const QuickSplinePoint *p = spline->GetPoints();
        for (int i = 0; p != nullptr && i < spline->GetNumPoints(); i++)
            if (!Finite(p[i].x) || !Finite(p[i].y) || !Finite(p[i].z)) ok = false;
        for (int i = 0; i < lateralAccel.Capacity; i++)
            if (!Finite(lateralAccel.Samples[i])) ok = false;
        lateralAccel.Recompute();
        // Brought to exactly 0 or 1, whatever byte was read.
        sliding = sliding ? 1 : 0;
        if (valid && (spline->GetNumPoints() < 2 || !(paramPerMetre > 0.0f))) ok = false;
        // Clears the whole motion rather than just the bad value, since the parts depend on one
        // another. With valid at 0 the next Update lays a new path from the driver's target.
        if (!ok)
        {
            stream->Fail();
            lateralBlend = headingBlend.Axis[0] = headingBlend.Axis[1] = slideBlend.Axis[0] = slideBlend.Axis[1] =
                CubicBlend();
            startParam = paramSpeed = paramAccel = elapsed = paramPerMetre = 0.0f;
            spline->SetNumPoints(0);
            lateralAccel.Reset(0.0f);
            lateralAccel.Recompute();
            valid = 0;
        }
        else
            valid = valid ? 1 : 0;
    }
    stream->EndBlock();
}
