/*
 * Moves a rigid body by its momentum: position, orientation, both momenta and a rest-damping value
 * form a 32-float state, from which the velocities are derived. Forces gather in two accumulators.
 * GetDerivative turns them into the state's rate of change, and has to run before Update, which
 * derives the velocities, keeps the last forces for readers, empties the accumulators and adds
 * gravity for the next round. Mass and inverse inertia come from the tuning record; an unusable
 * record gives a body that forces do not move.
 */
#include "physics/RigidBody.h"

#include "base/LookupTable.h"
#include "base/SnapshotStream.h"
#include "physics/BehaviourSlotPools.h"
#include "performance/TuningRecord.h"
#include "render/engine/eMatrices.h"

#include <cmath>
#include <cstring>

// The answer of GetStateInfo; nothing reads it.
static const int kRigidBodyStateInfo = 3;

// Angular damping rate by spin rate, 0..10 rad/s in steps of 2.
static const float kAngularDampingValues[6] = {0.05f, 0.05f, 0.25f, 0.7f, 2.0f, 5.0f};
// The fourth field is steps per unit, here 5 steps / 10 rad/s = 0.5, and has to follow a change of
// count or range. A spin of 8 rad/s falls on entry 4, a rate of 2.0.
static const LookupTable kAngularDamping = {6, 0.0f, 10.0f, 0.5f, kAngularDampingValues};
// Rest-damping target by motion, 0..1 in steps of 1/7.
static const float kRestDampingValues[8] = {1.5f, 1.0f, 0.6f, 0.22f, 0.06f, 0.03f, 0.015f, 0.0f};
static const LookupTable kRestDampingTarget = {8, 0.0f, 1.0f, 7.0f, kRestDampingValues};

void *RigidBody::operator new(size_t size) noexcept
{
    return MallocBehaviourSlot(POOL_RIGID_BODY, size);
}

void RigidBody::operator delete(void *slot)
{
    FreeBehaviourSlot(POOL_RIGID_BODY, slot);
}

void OrthonormalizeMatrix(bMatrix4 *m)
{
    eMatrixFromAxes(m, m->v0.Vec3(), m->v1.Vec3());
}


// The world vector v in the body frame of the orientation m.
static bVector3 ToBody(const bMatrix4 &m, const bVector3 &v)
{
    // Dot products with the rows multiply by the transpose, which undoes the rotation only while
    // the rows are unit length and at right angles.
    return bVector3(bDot(v, m.v0.Vec3()), bDot(v, m.v1.Vec3()), bDot(v, m.v2.Vec3()));
}

// The body-frame vector v in the world.
static bVector3 ToWorld(const bMatrix4 &m, const bVector3 &v)
{
    bVector3 out;
    bMulMatrixDirection(&out, m, v);
    return out;
}

// A body-frame tensor applied to a world vector: into the body frame, times
// the tensor, back to the world.
static bVector3 ApplyBodyTensor(const bMatrix4 &tensor, const bMatrix4 &m, const bVector3 &v)
{
    bVector3 t;
    bMulMatrixDirection(&t, tensor, ToBody(m, v));
    return ToWorld(m, t);
}

// The inverse of the tensor's upper 3x3 block, the rest identity; false
// (and out untouched) when the block cannot be inverted.
static bool InvertTensor(bMatrix4 *out, const bMatrix4 &a)
{
    const float c00 = a(1, 1) * a(2, 2) - a(1, 2) * a(2, 1);
    const float c01 = a(1, 2) * a(2, 0) - a(1, 0) * a(2, 2);
    const float c02 = a(1, 0) * a(2, 1) - a(1, 1) * a(2, 0);
    const float det = a(0, 0) * c00 + a(0, 1) * c01 + a(0, 2) * c02;
    if (det == 0.0f || !std::isfinite(det)) return false;
    const float k = 1.0f / det;
    // The result is built in a local and copied out only after the finite test below, as a tiny
    // determinant can overflow k.
    bMatrix4 r;
    bIdentity(&r);
    r(0, 0) = c00 * k;
    r(1, 0) = c01 * k;
    r(2, 0) = c02 * k;
    r(0, 1) = (a(0, 2) * a(2, 1) - a(0, 1) * a(2, 2)) * k;
    r(1, 1) = (a(0, 0) * a(2, 2) - a(0, 2) * a(2, 0)) * k;
    r(2, 1) = (a(0, 1) * a(2, 0) - a(0, 0) * a(2, 1)) * k;
    r(0, 2) = (a(0, 1) * a(1, 2) - a(0, 2) * a(1, 1)) * k;
    r(1, 2) = (a(0, 2) * a(1, 0) - a(0, 0) * a(1, 2)) * k;
    r(2, 2) = (a(0, 0) * a(1, 1) - a(0, 1) * a(1, 0)) * k;
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++)
            if (!std::isfinite(r(i, j))) return false;
    *out = r;
    return true;
}

static void ZeroTensor(bMatrix4 *m)
{
    bIdentity(m);
    for (int i = 0; i < 3; i++)
        (*m)(i, i) = 0.0f;
}

RigidBody::RigidBody(const BodyTuning *record) : Behaviour("Rigid"), massRecord(record)
{
    position = bVector3(0, 0, 0);
    positionPad = 0.0f;
    bIdentity(&orientation);
    momentum = angularMomentum = bVector3(0, 0, 0);
    momentumPad = angularMomentumPad = 0.0f;
    restDamping = 0.0f;
    restDampingPad[0] = restDampingPad[1] = restDampingPad[2] = 0.0f;
    velocity = accelerationG = angularVelocity = bVector3(0, 0, 0);
    velocityPad = accelerationPad = 0.0f;
    bIdentity(&transform);
    forceAccumulator = torqueAccumulator = lastForce = lastTorque = bVector3(0, 0, 0);
    forcePad = lastForcePad = 0.0f;
    restDampingOn = angularDampingOn = onGroundInertia = 1;
    topSpeedBonus = 0;
    gravity = RIGID_BODY_GRAVITY;
    mass = inverseMass = 0.0f;
    centreOfMassOffset = bVector3(0, 0, 0);
    centreOfMassPad = 0.0f;
    yawTorqueLimit = topSpeedLimit = 0.0f;
    performanceScale = 1.0f;
    active = 1;
    massInput = yawScaleInput = 0.0f;
    memset(inertiaInput, 0, sizeof(inertiaInput));
    // Cleared first, so that SetMassProperties does the full computation instead of trusting
    // inputs no inverse was made from.
    massInputsValid = 0;
    SetMassProperties();
}

static void ClearMotion(RigidBody *b)
{
    b->momentum = b->angularMomentum = bVector3(0, 0, 0);
    b->velocity = b->angularVelocity = b->accelerationG = bVector3(0, 0, 0);
    b->forceAccumulator = b->torqueAccumulator = bVector3(0, 0, 0);
}

void RigidBody::SetActive(bool on)
{
    active = on ? 1 : 0;
    if (!on) ClearMotion(this);
}

// The record's fields the mass properties follow from, equal to those of
// the last computation (compared bit for bit, so a NaN matches itself).
static bool SameMassInputs(const RigidBody &b, const BodyTuning &r)
{
    return memcmp(&b.massInput, &r.Mass, sizeof(r.Mass)) == 0 &&
           memcmp(b.inertiaInput, r.Inertia, sizeof(r.Inertia)) == 0 &&
           memcmp(&b.yawScaleInput, &r.YawInertiaScale, sizeof(r.YawInertiaScale)) == 0;
}

void RigidBody::SetMassProperties()
{
    mass = massRecord != nullptr ? massRecord->Mass : 0.0f;
    // Movers set the mass properties every frame from a record that rarely
    // changes: the inverses worked out last time still hold.
    if (massRecord != nullptr && massInputsValid && SameMassInputs(*this, *massRecord)) return;
    if (massRecord != nullptr)
    {
        massInput = massRecord->Mass;
        memcpy(inertiaInput, massRecord->Inertia, sizeof(inertiaInput));
        yawScaleInput = massRecord->YawInertiaScale;
        // Set even if the inversion below fails, so an unusable record keeps its zeros and is not
        // tried again until a field changes.
        massInputsValid = 1;
    }
    else
        massInputsValid = 0;
    // The first test turns away zero, negative and NaN masses, the second infinity.
    if (mass > 0.0f && std::isfinite(mass))
    {
        bMatrix4 tensor;
        memcpy(&tensor, massRecord->Inertia, sizeof(tensor));
        bMatrix4 ground = tensor;
        // Yaw on the ground has its own inertia: with a diagonal tensor, a scale of 2 halves the
        // yaw rate for the same angular momentum.
        ground(2, 2) = ground(2, 2) * massRecord->YawInertiaScale;
        // Both inversions must succeed; if only the second fails, the first result is already
        // written and is zeroed again below.
        if (InvertTensor(&inverseInertia, tensor) && InvertTensor(&inverseInertiaGround, ground))
        {
            inverseMass = 1.0f / mass;
            return;
        }
    }
    // A body without a usable mass or inertia stays where it is.
    inverseMass = 0.0f;
    ZeroTensor(&inverseInertia);
    ZeroTensor(&inverseInertiaGround);
}

// Every one of the 32 floats is written, the pads too, so that a copy of the
// state is fully defined.
void RigidBody::GetState(float *out)
{
    // Layout in floats: position from 0, orientation from 4, momentum from 20, angular momentum
    // from 24, rest damping at 28, with pads between. SetState and GetDerivative rely on the same
    // offsets.
    memcpy(out, &position, 12);
    out[3] = positionPad;
    memcpy(out + 4, &orientation, 64);
    memcpy(out + 20, &momentum, 12);
    out[23] = momentumPad;
    memcpy(out + 24, &angularMomentum, 12);
    out[27] = angularMomentumPad;
    memcpy(out + 28, &restDamping, 4);
    memcpy(out + 29, restDampingPad, 12);
}

void RigidBody::SetState(const float *in)
{
    // The pads are not read back, and velocity, angularVelocity and transform keep their old
    // values until Update derives them.
    memcpy(&position, in, 12);
    memcpy(&orientation, in + 4, 64);
    memcpy(&momentum, in + 20, 12);
    memcpy(&angularMomentum, in + 24, 12);
    memcpy(&restDamping, in + 28, 4);
}

const void *RigidBody::GetStateInfo()
{
    return &kRigidBodyStateInfo;
}

bVector3 RigidBody::ApplyInverseInertia(const bVector3 &v) const
{
    return ApplyBodyTensor(onGroundInertia ? inverseInertiaGround : inverseInertia, orientation, v);
}

bVector3 RigidBody::GetReferencePoint() const
{
    return position - ToWorld(orientation, centreOfMassOffset);
}

void RigidBody::SetState(const bVector3 &pos, const bMatrix4 &orient, const bVector3 &vel, const bVector3 &angVel,
                         bMatrix4 *worldInertia)
{
    position = pos;
    orientation = orient;
    momentum = vel * mass;
    bMatrix4 d;
    ZeroTensor(&d);
    // For a diagonal tensor the reciprocal recovers the inertia about each axis; a zero entry, as
    // in a body without usable inertia, stays zero instead of dividing by zero.
    for (int i = 0; i < 3; i++)
        d(i, i) = inverseInertia(i, i) != 0.0f ? 1.0f / inverseInertia(i, i) : 0.0f;
    angularMomentum = ApplyBodyTensor(d, orientation, angVel);
    angularVelocity = angVel;
    velocity = vel;
    if (worldInertia == nullptr) return;
    // Rows of the world form: each world axis taken through the tensor.
    bIdentity(worldInertia);
    const bVector3 axes[3] = {bVector3(1, 0, 0), bVector3(0, 1, 0), bVector3(0, 0, 1)};
    for (int i = 0; i < 3; i++)
    {
        const bVector3 r = ApplyBodyTensor(d, orientation, axes[i]);
        worldInertia->Row(i) = bVector4(r.x, r.y, r.z, 0.0f);
    }
}

void RigidBody::SetCentreOfMassOffset(const bVector3 &offset)
{
    // Moving position by the difference of the turned offsets keeps GetReferencePoint unchanged:
    // in an unrotated body, an offset going from z 0 to -0.2 lowers position by 0.2 and the
    // reference point stays. The old offset is needed here, so the field is set afterwards.
    position += ToWorld(orientation, offset) - ToWorld(orientation, centreOfMassOffset);
    centreOfMassOffset = offset;
}

void RigidBody::ApplyImpulse(const bVector3 &impulse, const bVector3 &lever)
{
    ApplyImpulseScaled(impulse, lever, 1.0f);
}

void RigidBody::ApplyImpulseScaled(const bVector3 &impulse, const bVector3 &lever, float k)
{
    // The lever acts on the capped impulse, and the turning part is capped again before k scales
    // it; k leaves the linear part alone. Only the momenta change, so the velocities lag until
    // Update.
    const bVector3 j = RigidBodyClampLength(impulse, RIGID_BODY_MAX_IMPULSE);
    momentum += j;
    bVector3 angular;
    bCross(&angular, lever, j);
    angularMomentum += RigidBodyClampLength(angular, RIGID_BODY_MAX_ANGULAR_IMPULSE) * k;
}

// A trial that leaves the body's state alone. The impulse counts in full, without the caps of
// ApplyImpulseScaled, so for a very large one the real outcome differs.
void RigidBody::GetVelocitiesAfterImpulse(bVector3 *linear, bVector3 *angular, const bVector3 &impulse,
                                          const bVector3 &lever) const
{
    *linear = (momentum + impulse) * inverseMass;
    bVector3 turn;
    bCross(&turn, lever, impulse);
    *angular = ApplyInverseInertia(angularMomentum + turn);
}

float RigidBody::GetEnergyAfterImpulse(const bVector3 &impulse, const bVector3 &lever) const
{
    bVector3 v, w, turn;
    GetVelocitiesAfterImpulse(&v, &w, impulse, lever);
    bCross(&turn, lever, impulse);
    return 0.5f * bDot(v, momentum + impulse) + 0.5f * bDot(w, angularMomentum + turn);
}

float RigidBody::GetEnergy() const
{
    // Uses the stored velocities, so after a change of momentum Update must run first for the two
    // to match.
    return 0.5f * bDot(velocity, momentum) + 0.5f * bDot(angularVelocity, angularMomentum);
}

// The governor: above the top-speed limit (lower uphill, higher downhill) a
// forward push is replaced by a small braking force along the body.
static void ApplyTopSpeedGovernor(RigidBody *b)
{
    float limit = b->topSpeedLimit * b->performanceScale + 1.9f;
    if (b->topSpeedBonus) limit *= 1.03f;
    const float p = b->orientation(0, 2);
    // p is the climb of the forward axis, and its effect stops growing at 0.3: p = 0.3 gives 0.9
    // of the limit, p = -0.3 gives 1.1.
    const float s = p > 0.0f ? 1.0f - bMin(p, 0.3f) * 0.3333334f : 1.0f + bMin(-p, 0.3f) * 0.3333334f;
    const float v = bSqrt(b->velocity.x * b->velocity.x + b->velocity.y * b->velocity.y) * 2.2360249f;
    if (!(v > s * limit) || !(bDot(b->GetForward(), b->forceAccumulator) > 0.0f)) return;
    bVector3 f = ToBody(b->orientation, b->forceAccumulator);
    // The braking force grows with the slope from 0.5 to 1.5: level gives -0.5, a p of 0.2 either
    // way gives -1.0. The other two body components stay as they were.
    f.x = bMin(-5.0f * bMin(bAbs(p), 0.3f), -0.5f);
    b->forceAccumulator = ToWorld(b->orientation, f);
}

void RigidBody::GetDerivative(float *out)
{
    // Zero rates hold the whole state still, whatever forces have gathered.
    if (!active)
    {
        for (int i = 0; i < RIGID_BODY_STATE_SIZE; i++)
            out[i] = 0.0f;
        return;
    }
    // Comes before the forces are read below and changes the accumulator itself, so accelerationG
    // and lastForce in Update follow the governed force too.
    if (topSpeedLimit != 0.0f) ApplyTopSpeedGovernor(this);
    for (int i = 0; i < RIGID_BODY_STATE_SIZE; i++)
        out[i] = 0.0f;
    memcpy(out, &velocity, 12);
    // Each body axis changes at angularVelocity × axis. A finite step along that tangent stretches
    // the axes slightly, which OrthonormalizeMatrix can put right.
    for (int i = 0; i < 3; i++)
    {
        bVector3 d;
        bCross(&d, angularVelocity, orientation.Row(i).Vec3());
        memcpy(out + 4 + 4 * i, &d, 12);
    }
    out[4 + 15] = 1.0f;
    bVector3 dMomentum = forceAccumulator;
    bVector3 dAngular = torqueAccumulator;
    if (angularDampingOn) dAngular -= angularMomentum * kAngularDamping.GetValue(bLength(angularVelocity));
    // Speed and spin share one scale, on which a speed of 4 or a spin of 2 counts as 1, where the
    // target reaches 0. Speed 2 with spin 0.5 gives the larger of 0.5 and 0.25.
    const float q = bMax(bLength(velocity) / 4.0f, bLength(angularVelocity) / 2.0f);
    const float target = kRestDampingTarget.GetValue(q);
    // Damping builds slowly and goes fast: at full rest it climbs by 0.1 a second towards 1.5, but
    // it falls by 10 a second once motion brings the target down to it.
    out[28] = target > restDamping ? 0.1f : -10.0f;
    if (restDampingOn)
    {
        dAngular -= angularMomentum * (2.0f * restDamping);
        dMomentum -= momentum * (8.0f * restDamping);
    }
    // A limit of 0 means none. The undamped torque is tested, and beyond the limit the damped yaw
    // is replaced as well: a torque of 50 under a limit of 30 gives exactly 30.
    if (yawTorqueLimit != 0.0f)
    {
        if (torqueAccumulator.z > yawTorqueLimit)
            dAngular.z = yawTorqueLimit;
        else if (torqueAccumulator.z < -yawTorqueLimit)
            dAngular.z = -yawTorqueLimit;
    }
    memcpy(out + 20, &dMomentum, 12);
    memcpy(out + 24, &dAngular, 12);
}

void RigidBody::Update()
{
    if (!active) ClearMotion(this);
    velocity = momentum * inverseMass;
    const float speed = bLength(velocity);
    // Momentum is scaled as well, or the excess speed would return at the next Update. Bodies at
    // or below the clamp mass are not limited.
    if (speed > RIGID_BODY_MAX_SPEED && mass > RIGID_BODY_SPEED_CLAMP_MASS)
    {
        momentum *= RIGID_BODY_MAX_SPEED / speed;
        velocity = momentum * inverseMass;
    }
    accelerationG = forceAccumulator * inverseMass * 0.10204081f;
    angularVelocity = ApplyInverseInertia(angularMomentum);
    const float spin = bLength(angularVelocity);
    // Only the derived spin is capped here; angularMomentum keeps its size.
    if (spin > RIGID_BODY_MAX_SPIN) angularVelocity *= RIGID_BODY_MAX_SPIN / spin;
    // The steep fall set in GetDerivative can carry the value past 0 in one step, and negative
    // damping would add motion.
    restDamping = bMax(restDamping, 0.0f);
    bCopyMatrixRowsSetPosition(&transform, orientation, position);
    lastForce = forceAccumulator;
    lastTorque = torqueAccumulator;
    forceAccumulator = torqueAccumulator = bVector3(0, 0, 0);
    // Gravity is the first entry of the new sum, so the next GetDerivative finds it along with the
    // forces added later. Scaled by mass, it gives an acceleration that does not depend on mass;
    // an inactive body gets none.
    if (gravity > 0.0f && active) AddForceAtPoint(bVector3(0.0f, 0.0f, -gravity * mass), bVector3(0, 0, 0));
}

void RigidBody::DoSnapshot(SnapshotStream *stream)
{
    const bool restoring = stream->IsWriting() || stream->IsReading();
    stream->BeginBlock("RigidBody");
    stream->Bytes(&position, 12);
    // Three floats of each row travel; the fourth column and the last row are constant and are set
    // again below.
    for (int i = 0; i < 3; i++)
        stream->Bytes(&orientation.Row(i), 12);
    stream->Bytes(&onGroundInertia, 1, 4, true);
    if (restoring)
    {
        for (int i = 0; i < 3; i++)
            orientation(i, 3) = 0.0f;
        orientation.v3 = bVector4(0.0f, 0.0f, 0.0f, 1.0f);
        // These fields are not in the stream, so both sides go back to the constructor's values.
        restDampingOn = angularDampingOn = 1;
        topSpeedBonus = 0;
        gravity = RIGID_BODY_GRAVITY;
    }
    stream->Value32(&restDamping);
    const bVector3 zero(0, 0, 0);
    // On reading, Value8 replaces this with the stored flag, so the reader skips the two vectors
    // just where the writer did.
    uint8_t still = momentum == zero && angularMomentum == zero ? 1 : 0;
    stream->Value8(&still);
    if (still != 1)
    {
        stream->Vector3(&momentum);
        stream->Vector3(&angularMomentum);
    }
    else if (restoring)
        // Both sides of a recording hold the same zeros, whatever their signs were.
        momentum = angularMomentum = zero;
    // Derives the velocities and transform from the restored state. The writing side does it too,
    // so both continue from the same values, with no forces but gravity in the accumulators.
    if (restoring) Update();
    stream->Vector3(&centreOfMassOffset);
    stream->EndBlock();
}
