/*
 * Models one wheel: where the ground is, what load the tyre carries, which forces it makes and how
 * its spin changes. FindGround leaves the surface and normal on the wheel, SetLoad turns the
 * spring force into tyre load, ComputeTyreForces chooses between gripping and sliding, and
 * ApplyFrictionCircle limits the result and writes the world-space tyreForce. GetDerivative turns
 * drive torque and the road's reaction into spin acceleration. Update clears drive torque, forces
 * and slip, so they have to be built again before the next derivative. FollowCarState and
 * PlaceOnGround instead pose the wheel from a CarState.
 */
#include "physics/vehicle/Wheel.h"

#include "base/LookupTable.h"
#include "base/SnapshotStream.h"
#include "base/bAngle.h"
#include "base/bMath.h"
#include "physics/BehaviourSlotPools.h"
#include "physics/CarState.h"
#include "physics/PhysicsLinks.h"
#include "physics/vehicle/SurfaceFactors.h"
#include "performance/TuningRecord.h"
#include "world/surfaces/SurfaceType.h"
#include "world/surfaces/WorldCollider.h"

#include <cmath>

// The lateral force of a gripping tyre: curve k holds the force at k/6 of the
// tyre's maximum slip angle, by normalised load 0..10 in steps of 2.
static const float kLateralCurveValues[7][6] = {
    {0, 0, 0, 0, 0, 0},
    {0, 1.2f, 2.3f, 3, 3, 2.8f},
    {0, 1.7f, 3.2f, 4.3f, 5.1f, 5.2f},
    {0, 1.8f, 3.5f, 4.9f, 5.8f, 6.1f},
    {0, 1.83f, 3.6f, 5, 5.96f, 6.4f},
    {0, 1.86f, 3.7f, 5.1f, 6.13f, 6.7f},
    {0, 1.9f, 3.8f, 5.2f, 6.3f, 7.1f},
};
// The 0.5 is points per unit of load, (6 - 1) / 10, so a normalised load of 4 falls on point 2.
static const LookupTable kLateralCurves[7] = {
    {6, 0.0f, 10.0f, 0.5f, kLateralCurveValues[0]}, {6, 0.0f, 10.0f, 0.5f, kLateralCurveValues[1]},
    {6, 0.0f, 10.0f, 0.5f, kLateralCurveValues[2]}, {6, 0.0f, 10.0f, 0.5f, kLateralCurveValues[3]},
    {6, 0.0f, 10.0f, 0.5f, kLateralCurveValues[4]}, {6, 0.0f, 10.0f, 0.5f, kLateralCurveValues[5]},
    {6, 0.0f, 10.0f, 0.5f, kLateralCurveValues[6]},
};
static const float kLateralScale = 2.5f;
static const float kLoadScale = 0.8f;
static const float kDegreesPerRadian = 57.295776f;
// Where the wheel finds no ground, and where the ground is parallel to the axis.
static const float kNoGroundHeight = -10000.0f;
static const float kNoGroundDistance = -100.0f;
static const float kSpinAngleWrap = 628.318f;
static const float kSpinAngleLimit = 6283.18f;
// A mark of this surface is laid without intensity.
static const int kSurfacePuddle = 13;

void *Wheel::operator new(size_t size) noexcept
{
    return MallocBehaviourSlot(POOL_WHEEL, size);
}

void Wheel::operator delete(void *slot)
{
    FreeBehaviourSlot(POOL_WHEEL, slot);
}

// The fields a snapshot does not carry, as it leaves them.
static void ResetTransients(Wheel *w)
{
    bIdentity(&w->spinMatrix);
    bIdentity(&w->worldMatrix);
    bIdentity(&w->localMatrix);
    w->contactVelocity = w->tyreForce = w->contactPoint = w->groundNormal = bVector3(0, 0, 0);
    w->slipOut[0] = w->slipOut[1] = 0.0f;
    w->driveTorque = w->forceX = w->forceY = w->load = w->slipCopy = w->gripUsage = 0.0f;
    w->locked = 0;
    w->sliding = 0;
    // The two grip factors end at 0 here, so after a snapshot the tyre has no grip until they are
    // set again; the two direction scales restart at 1.
    w->brakeInput = w->handbrakeInput = w->gripScale = w->performanceGrip = w->heightOffset = 0.0f;
    w->longitudinalScale = w->lateralScale = 1.0f;
    w->groundSpeedX = w->groundSpeedY = w->slipAngle = 0.0f;
}

Wheel::Wheel(const WheelTuning *wheel, const TyreTuning *tyre, const BrakeTuning *brake, CarState *state)
    : Behaviour("Wheel"), wheelBlock(wheel), tyreBlock(tyre), brakeBlock(brake), carState(state)
{
    spinAngle = spinSpeed = inertia = 0.0f;
    ResetTransients(this);
    rotationState = WHEEL_STOPPED;
    surface = 0;
    longitudinalSlip = smoothedTorque = bumpHeight = 0.0f;
    onGround = 0;
    // Has to follow ResetTransients, which has just zeroed the first two.
    gripScale = performanceGrip = surfaceGripScale = 1.0f;
    roadOnly = 0;
}

float WrapWheelSpinAngle(float angle)
{
    // The step of 628.318 is 100 full turns, so taking it off does not change how the wheel
    // stands: 630 becomes 1.682. One step is taken per call, and an angle still past the limit,
    // such as 7000 less one step, restarts at 0.
    if (angle > kSpinAngleWrap)
    {
        angle -= kSpinAngleWrap;
        if (angle > kSpinAngleLimit) angle = 0.0f;
    }
    else if (angle < -kSpinAngleWrap)
    {
        angle += kSpinAngleWrap;
        if (angle < -kSpinAngleLimit) angle = 0.0f;
    }
    return angle;
}

Wheel::~Wheel()
{
    skidTrail.Detach();
}

void Wheel::GetState(float *out)
{
    out[0] = spinAngle;
    out[1] = spinSpeed;
}

void Wheel::SetState(const float *in)
{
    spinAngle = in[0];
    spinSpeed = in[1];
}

void Wheel::GetDerivative(float *out)
{
    const float radius = GetRadius();
    out[0] = spinSpeed;
    // Averages the new net torque with the previous result, so a steady 100 from rest reads 50,
    // 75, 87.5. Each call advances this filter, so an extra call changes the outcome.
    smoothedTorque = (driveTorque - radius * forceX + smoothedTorque) * 0.5f;
    // A wheel without spin inertia (before the mover set it) does not turn.
    out[1] = inertia > 0.0f
                 ? (smoothedTorque - GetSurfaceRollingResistance(surface) * 0.002f * spinSpeed) / inertia
                 : 0.0f;
    if (locked) out[1] = 0.0f;
    if (sliding) return;
    const float h = gPhysicsSubStep;
    // A gripping wheel is brought back to road speed within one step: a slip of 0.3 at radius 0.3
    // and a step of 0.01 gives -100 rad/s², which takes 1 rad/s, or 0.3 at the tread, off the
    // spin.
    if (h > 0.001f && radius > 0.0f) out[1] -= longitudinalSlip / (h * radius);
}

void Wheel::Update()
{
    // An angle beyond any the wrap below leaves (or not a number) turns by 0.
    float s, c;
    bSinCos(bAbs(spinAngle) < kSpinAngleLimit * 2.0f ? bRadToAng(spinAngle) : 0, &s, &c);
    bIdentity(&spinMatrix);
    spinMatrix(0, 0) = c;
    spinMatrix(0, 2) = -s;
    spinMatrix(2, 0) = s;
    spinMatrix(2, 2) = c;

    forceX = forceY = 0.0f;
    driveTorque = 0.0f;
    longitudinalSlip = 0.0f;

    spinAngle = WrapWheelSpinAngle(spinAngle);

    // A wheel that changes direction stops for one step first, so strong braking cannot throw it
    // from forwards straight into backwards. rotationState still holds the direction of the
    // previous Update here.
    if ((rotationState == WHEEL_ROLLING_FORWARDS && spinSpeed < 0.0f) ||
        (rotationState == WHEEL_ROLLING_BACKWARDS && spinSpeed > 0.0f))
        spinSpeed = 0.0f;
    if (spinSpeed > 0.00001f)
        rotationState = WHEEL_ROLLING_FORWARDS;
    else if (spinSpeed < -0.00001f)
        rotationState = WHEEL_ROLLING_BACKWARDS;
    else
        rotationState = WHEEL_STOPPED;
}

// The car state's wheel of this wheel's index.
static int StateWheel(const Wheel *w)
{
    return bClamp(w->GetIndex(), 0, CAR_WHEELS - 1);
}

void Wheel::FollowCarState(const CarState *state)
{
    const int i = StateWheel(this);
    localMatrix = state->wheelMatrixNoSpin[i];
    // The wheel matrices are placed from the car's reference point.
    bMatrix4 pose;
    bCopyMatrixRowsSetPosition(&pose, state->matrix, state->referencePoint);
    bMatrix4Multiply(&worldMatrix, localMatrix, pose);
    bVector3 r;
    bMulMatrixDirection(&r, state->matrix, localMatrix.v3.Vec3());
    // The wheel's offset is measured from the reference point but the velocity belongs to
    // position, so the gap between the two is added before the cross product.
    r += state->referencePoint - state->position;
    bVector3 turn;
    bCross(&turn, state->angularVelocity, r);
    contactVelocity = state->velocity + turn;
}

void Wheel::PlaceOnGround(CarState *state, float angle, float spin, uint16_t steering, float offset)
{
    const int i = StateWheel(this);
    spinAngle = angle;
    spinSpeed = spin;
    // Only the front wheels steer: a rear wheel leaves the car's angle alone.
    if (i < 2) state->steeringAngle = steering;
    state->wheelSpinSpeed[i] = spin;
    state->wheelSpinAngle[i] = angle;
    state->wheelCompression[i] = offset;
    // FollowCarState copies the state's wheel matrix, so that matrix is rebuilt first.
    state->UpdateWheelMatrix(i);
    FollowCarState(state);

    int s = 0, found = 0;
    bVector3 normal(0, 0, 1);
    const bVector3 centre = worldMatrix.v3.Vec3();
    float height = centre.z;
    WorldCollider *collider = state->worldCollider;
    if (collider != nullptr) height = collider->GetWorldHeight(centre, &s, &normal, &found);
    PhysicsRaceSetup race;
    gPhysicsLinks.GetRaceSetup(&race);
    // These races count as road whatever the collider reports; its height and normal are still
    // used.
    if (race.DragRace || race.ShortTrackRace) s = SURFACE_ROAD;
    state->SetWheelOnGround(i, true);
    state->SetWheelSurface(i, s);
    contactPoint = bVector3(centre.x, centre.y, height + heightOffset);
    groundNormal = normal;
    onGround = 1;
    surface = s;
}

void Wheel::SetLoad(int contact, float springForce)
{
    onGround = contact;
    if (contact) contactPoint = worldMatrix.v3.Vec3() - groundNormal * GetRadius();
    if (springForce > 0.0f)
    {
        // tilt is the sine of the wheel's lean against the ground, and the load factor is 4 cos² -
        // 3 with a floor of 0.3: upright gives 1, a tilt of 0.3 gives 0.64, and 0.5 would give 0
        // and so takes the floor.
        const float tilt = bDot(worldMatrix.v1.Vec3(), groundNormal);
        load = springForce * bMax(0.3f, 4.0f * (1.0f - tilt * tilt) - 3.0f);
    }
    else
        load = 0.0f;
}

float Wheel::FindGround(const bVector3 &point, const bVector3 &axis)
{
    int found = 0;
    int s = 0;
    bVector3 normal(0, 0, 1);
    float height = kNoGroundHeight;
    WorldCollider *collider = carState != nullptr ? carState->worldCollider : nullptr;
    if (collider != nullptr) height = collider->GetWorldHeight(point, &s, &normal, &found);
    surface = s;
    groundNormal = normal;
    height = found ? height + heightOffset : kNoGroundHeight;
    bumpHeight = SurfaceBumpNoise(point.x, point.y, surface);
    height += bumpHeight;
    // Comes after the bump noise, so the bumps still follow the surface that was found while grip
    // and marks read road.
    if (roadOnly) surface = SURFACE_ROAD;
    const float along = bDot(axis, groundNormal);
    if (along < 0.001f)
    {
        surface = 0;
        return kNoGroundDistance;
    }
    const bVector3 toGround(0.0f, 0.0f, height - point.z);
    // Distance along the axis to the ground plane, negative when the ground lies below. For ground
    // 0.5 under the point with a normal whose z is 0.8, a vertical axis gives -0.5 and an axis
    // along the normal -0.4.
    return bDot(toGround, groundNormal) / along;
}

// The slip angle of a ground velocity in the wheel frame, in (-pi, pi]; a
// wheel rolling backwards straight has 0. A wheel without ground velocity has
// no slip angle.
static float SlipAngleOf(float vx, float vy)
{
    if (vx == 0.0f && vy == 0.0f) return 0.0f;
    float a = (float)(bATan(vx, vy) & 0xFFFF) * bANGLE_RADIANS;
    if (a > bPI) a -= bTWO_PI;
    // Backwards travel is measured from the wheel's rear direction: 170 degrees becomes 350 and
    // then -10, so a reversing wheel does not count as fully sideways.
    if (vx < 0.0f)
    {
        a += bPI;
        if (a > bPI) a -= bTWO_PI;
    }
    return a;
}

// The rear tyres of a car in handling mode 1 lose grip at low speed: 85 %
// below 13.4 m/s, full grip from about 22.4 m/s.
static float RearGripFactor(const Wheel *w)
{
    if (w->locked || w->spinSpeed < 0.0f || w->GetIndex() < 2) return 1.0f;
    // Halfway up the ramp, at about 17.9 m/s, t is 0.5 and the factor 0.925.
    const float t = bClamp((w->carState->forwardSpeed - 13.410818f) * 0.11185f, 0.0f, 1.0f);
    return 0.85f + t * (1.0f - 0.85f);
}

// Includes the null test on carState, so it has to be asked before RearGripFactor, which reads the
// forward speed without one.
static bool InHandlingModeOne(const Wheel *w)
{
    return w->carState != nullptr && w->carState->handlingMode == 1;
}

float Wheel::GetLateralForce(float l, float angle) const
{
    // A tyre without a slip-angle range or a nominal load has no lateral grip.
    if (tyreBlock == nullptr || !(tyreBlock->MaxSlipAngle > 0.0f) || !(tyreBlock->NominalLoad > 0.0f)) return 0.0f;
    // The slip angle as a position among the curves: 5 degrees with a maximum of 12 gives 2.5,
    // halfway between curves 2 and 3. Below 6 the index n is at most 5, which keeps n + 1 inside
    // the table.
    const float d = bAbs(angle) * kDegreesPerRadian / tyreBlock->MaxSlipAngle * 12.0f * 0.5f;
    const float e = kLoadScale * l / tyreBlock->NominalLoad;
    float f;
    if (d < 6.0f)
    {
        const int n = (int)d;
        const float lower = kLateralCurves[n].GetValue(e);
        f = lower + (d - (float)n) * (kLateralCurves[n + 1].GetValue(e) - lower);
    }
    else
        f = kLateralCurves[6].GetValue(e);
    // This is a size without direction; ComputeTyreForces chooses the sign.
    return f * tyreBlock->LateralScale * kLateralScale;
}

void Wheel::ComputeTyreForces(bool skipBrakeRelief)
{
    const float radius = GetRadius();
    float brake = brakeBlock->Torque * brakeInput * 4.0f;
    float handbrake = brakeBlock->HandbrakeTorque * handbrakeInput * 10.0f;
    if (spinSpeed > 0.0f)
    {
        brake = -brake;
        handbrake = -handbrake;
    }
    // A locked wheel is held by its zeroed spin instead, so no brake torque is added.
    if (!locked) driveTorque += brake + handbrake;

    const bVector3 v = contactVelocity;
    const float vx = bDot(v, worldMatrix.v0.Vec3());
    const float vy = bDot(v, worldMatrix.v1.Vec3());
    groundSpeedX = vx;
    groundSpeedY = vy;
    const float a = SlipAngleOf(vx, vy);
    slipAngle = a;

    longitudinalSlip = slipCopy = radius * spinSpeed - vx;
    // Eases the foot brake as the wheel falls behind the road: a slip of -2 leaves a quarter of
    // the torque. With the handbrake on there is no relief, so it can still lock the wheel.
    if (longitudinalSlip < -0.5f && driveTorque < 0.0f && handbrake == 0.0f && !skipBrakeRelief)
        driveTorque *= 0.5f / -longitudinalSlip;

    const float s = bSqrt(longitudinalSlip * longitudinalSlip + vy * vy);
    // Both tests guard divisions below, by the slip speed and by the ground speed.
    if (s != 0.0f && !(vx == 0.0f && vy == 0.0f))
    {
        float mu = GetSurfaceSlidingGrip(surface) * performanceGrip * gripScale * tyreBlock->GripB;
        if (InHandlingModeOne(this)) mu *= RearGripFactor(this);
        const float k = load / s * mu;

        // The brakes lock the wheel when their torque beats what the road
        // can turn it with.
        const float x = bAbs(vx) * load / bSqrt(vx * vx + vy * vy) * mu;
        const float held = (brakeBlock->HandbrakeTorque * handbrakeInput * 10.0f +
                            brakeBlock->Torque * brakeInput * 4.0f) * 1.2f;
        // With radius 0.3, a load of 5000, a mu of 1 and straight travel the road offers 1500; at
        // a spin of 50 the brakes must exceed 1505 to lock the wheel. The factor 1.2 is already in
        // held.
        if (held > bAbs(spinSpeed) * 0.1f + radius * x)
        {
            locked = held > 1.0f ? 1 : 0;
            spinSpeed = 0.0f;
        }
        else
            locked = 0;

        if (bAbs(longitudinalSlip) > 0.5f || bAbs(a) > tyreBlock->MaxSlipAngle || locked)
        {
            sliding = 1;
            // The friction force is split by the slip's components: a slip of 3 along and 4 across
            // gives 0.6 and -0.8 of load × mu, when both direction scales are 1.
            forceX = longitudinalSlip * longitudinalScale * k;
            forceY = -k * lateralScale * vy;
            // Nearly stopped, the forces do not fade with the grip, so a car
            // on a slippery surface still comes to rest.
            if (carState->forwardSpeed * 2.237f < 1.0f && mu > 0.1f)
            {
                forceX /= mu;
                forceY /= mu;
            }
            slipOut[0] = longitudinalSlip;
            slipOut[1] = vy;
            return;
        }
    }

    sliding = 0;
    forceX = radius > 0.0f ? longitudinalScale / radius * driveTorque : 0.0f;
    // The slip angle changes sign when the wheel rolls backwards, so the two signs together make
    // the force oppose the sideways motion in either direction.
    const float sa = a > 0.0f ? -1.0f : 1.0f;
    const float sv = vx > 0.0f ? 1.0f : -1.0f;
    forceY = GetLateralForce(load, a) * lateralScale * sa * sv;
    slipOut[0] = 0.0f;
    slipOut[1] = vy;
}

void Wheel::ApplyFrictionCircle()
{
    // Drive is weighted by 1.5 for the limit test, so it keeps a larger share when the tyre runs
    // out of grip: 200 along and 400 across count as 300 and 400, and a limit of 250 leaves 150
    // and 200. Within the limit the weight is taken off again.
    const bool boosted = driveTorque > 0.0f && !locked;
    if (boosted) forceX *= 1.5f;
    const float f = bSqrt(forceX * forceX + forceY * forceY);
    float limit = GetSurfaceGripLimit(surface) * tyreBlock->GripA * surfaceGripScale * performanceGrip * gripScale * load;
    if (InHandlingModeOne(this)) limit *= RearGripFactor(this);
    if (f > limit && f > 0.001f)
    {
        const float k = limit / f;
        forceX *= k;
        forceY *= k;
    }
    else if (boosted)
        forceX /= 1.5f;

    if (!onGround)
        gripUsage = 0.0f;
    else if (limit <= 0.001f || sliding || locked)
        gripUsage = 1.0f;
    else
        gripUsage = bMin(f / limit, 1.0f);

    // Added after the limit, so this share of the lateral force is not held inside the circle.
    if (bAbs(groundSpeedX) > 1.0f) forceX -= bSinRadians(slipAngle) * forceY * 0.15f;

    tyreForce = worldMatrix.v0.Vec3() * forceX + worldMatrix.v1.Vec3() * forceY + worldMatrix.v2.Vec3() * load;
}

bool Wheel::GetSkidMark(WheelSkidMark *mark)
{
    const float cvx = contactVelocity.x, cvy = contactVelocity.y;
    const float speed = bSqrt(cvx * cvx + cvy * cvy);
    if (!((sliding || gripUsage * load > 8.0f) && onGround && speed > 1.0f)) return false;
    const bVector3 across(-cvy / speed, cvx / speed, 0.0f);
    const float f = bAbs(bDot(worldMatrix.v1.Vec3(), across));
    const float width = (wheelBlock != nullptr ? wheelBlock->Width : 0.0f) * GetSurfaceSkidWidth(surface);
    // Half the width of the mark: a tyre 0.3 wide gives 0.15 rolling straight and 0.075 moving
    // fully sideways, when the surface factor is 1.
    const float g = bMax(f, 0.5f) * width * 0.5f;
    bVector3 q = across * g;

    // The mark lies on the ground at both of its edges.
    const bVector3 centre = worldMatrix.v3.Vec3();
    float h1 = centre.z, h2 = centre.z;
    WorldCollider *collider = carState != nullptr ? carState->worldCollider : nullptr;
    if (collider != nullptr)
    {
        // The collider writes every output; only the heights are wanted here.
        int edgeSurface = 0, edgeFound = 0;
        bVector3 edgeNormal;
        h1 = collider->GetWorldHeight(centre + q, &edgeSurface, &edgeNormal, &edgeFound) + heightOffset;
        h2 = collider->GetWorldHeight(centre - q, &edgeSurface, &edgeNormal, &edgeFound) + heightOffset;
    }
    mark->Point = bVector3(centre.x, centre.y, (h1 + h2) * 0.5f);
    // Point plus and minus Sideways are the two edges: heights of 10.2 and 10.0 put the middle at
    // 10.1 with a rise of 0.1. The rescale then keeps the half width at g on sloping ground.
    q.z = (h1 - h2) * 0.5f;
    bScaleToLength(&q, q, g);
    mark->Sideways = q;

    // A gripping tyre marks at a third of a sliding one, so straight rolling gives 0.33 against
    // 1.0, and the floor of 0.3 keeps weak marks visible.
    float intensity = sliding ? f : f * 0.33333334f;
    intensity = surface == kSurfacePuddle ? 0.0f : bMax(intensity, 0.3f);
    mark->Intensity = intensity;
    return true;
}

void Wheel::UpdateSkidMark(float, Car *car)
{
    WheelSkidMark mark;
    if (GetSkidMark(&mark))
        skidTrail.Add(gPhysicsLinks.GetSkidCar(car), mark.Point, mark.Sideways, surface, mark.Intensity);
    else
        skidTrail.Detach();
}

void Wheel::DoSnapshot(SnapshotStream *stream)
{
    stream->BeginBlock("Wheel");
    stream->Value32(&spinAngle);
    stream->Value32(&spinSpeed);
    stream->Value32(&rotationState);
    stream->Value32(&smoothedTorque);
    stream->Value32(&surfaceGripScale);
    stream->Value8(&onGround);
    stream->Value32(&longitudinalSlip);
    stream->Bytes(&surface, 1, 4, true);
    // None of the streamed values is touched by the reset, and it runs on saving too, so the live
    // wheel goes on with the same cleared fields as a restored one.
    if (stream->IsWriting() || stream->IsReading()) ResetTransients(this);
    stream->EndBlock();
}
