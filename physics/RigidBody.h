#pragma once
// The integrated body of a full-physics car and of a live prop. It carries
// position, orientation, linear and angular momentum and a rest-damping value
// in its 32 state floats; it gathers forces and torques between sub-steps,
// limits speed, spin and what one force or impulse may add, and answers the
// collision bodies' questions about an impulse without applying it.
//
// Orientation rows 0, 1, 2 are the body's forward, side and up axes in world
// coordinates; a body-frame vector v maps to the world as v times the matrix.
#include "base/bMatrix.h"
#include "base/bVector.h"
#include "physics/Behaviour.h"

#include <cstddef>
#include <cstdint>

struct BodyTuning;
struct SnapshotStream;

enum
{
    RIGID_BODY_STATE_SIZE = 32,
};

// The per-call and per-body bounds of the rigid body.
static const float RIGID_BODY_MAX_FORCE = 1200.0f;
static const float RIGID_BODY_MAX_TORQUE = 100.0f;
static const float RIGID_BODY_MAX_IMPULSE = 1000.0f;
static const float RIGID_BODY_MAX_ANGULAR_IMPULSE = 10.0f;
static const float RIGID_BODY_MAX_SPEED = 200.0f;

// v scaled down to the given length when it is longer. The square root is
// taken only for vectors whose square is past the limit's; one that rounds
// to the limit itself is scaled by exactly 1.
inline bVector3 RigidBodyClampLength(const bVector3 &v, float limit)
{
    const float square = bDot(v, v);
    if (!(square > limit * limit)) return v;
    return v * (limit / bSqrt(square));
}
static const float RIGID_BODY_SPEED_CLAMP_MASS = 0.7f;
static const float RIGID_BODY_MAX_SPIN = 250.0f;
static const float RIGID_BODY_GRAVITY = 9.8f;

// Re-orthonormalises rows 0..2 keeping the direction of row 0:
// x = normalise(row 0), z = normalise(x × row 1), y = z × x; column 3 and
// row 3 become (0, 0, 0, 1).
void OrthonormalizeMatrix(bMatrix4 *m);

class RigidBody : public Behaviour
{
  public:
    // A slot of "RigidBodySlotPool", or null (and no body) when it is empty.
    static void *operator new(size_t size) noexcept;
    static void operator delete(void *slot);

    // At rest at the origin with identity orientation, damping and ground
    // inertia on, gravity 9.8, performance scale 1, then SetMassProperties.
    // The mass record (mass at +0, inertia tensor at +16, yaw inertia scale
    // at +80) is the car's tuning body block or a prop type's mass block.
    explicit RigidBody(const BodyTuning *massRecord);

    int GetStateSize() override { return RIGID_BODY_STATE_SIZE; }
    void GetState(float *out) override;
    float *GetStateAddress() override { return &position.x; }
    void SetState(const float *in) override;
    void GetDerivative(float *out) override;
    void Update() override;
    const void *GetStateInfo() override;

    // Mass and the two inverse inertia tensors from the mass record. A mass
    // of 0 or below, or a tensor that cannot be inverted, gives a body that
    // does not move: inverse mass and both inverse tensors 0.
    void SetMassProperties();
    // Position and orientation; momenta from the velocities through the mass
    // and the body inertia's diagonal. worldInertia (optional) receives that
    // diagonal in world form.
    void SetState(const bVector3 &pos, const bMatrix4 &orient, const bVector3 &vel, const bVector3 &angVel,
                  bMatrix4 *worldInertia = nullptr);
    // Moves the centre of mass within the body: the reference point (position
    // minus the mapped offset) stays where it was.
    void SetCentreOfMassOffset(const bVector3 &offset);
    // The force (at most 1200 long) and its torque about the position (lever
    // × the unclamped force, at most 100 long) go into the accumulators.
    // Inline: every tyre adds its force at every physics step, and the
    // caller's vectors then stay in registers.
    void AddForceAtPoint(const bVector3 &force, const bVector3 &lever)
    {
        forceAccumulator += RigidBodyClampLength(force, RIGID_BODY_MAX_FORCE);
        bVector3 torque;
        bCross(&torque, lever, force);
        torqueAccumulator += RigidBodyClampLength(torque, RIGID_BODY_MAX_TORQUE);
    }
    void AddTorque(const bVector3 &torque) { torqueAccumulator += torque; }
    // The impulse (at most 1000 long) into the momentum and lever × the
    // clamped impulse (at most 10 long) into the angular momentum.
    void ApplyImpulse(const bVector3 &impulse, const bVector3 &lever);
    // The same with the clamped angular impulse scaled by k.
    void ApplyImpulseScaled(const bVector3 &impulse, const bVector3 &lever, float k);
    // What the velocities would be after the impulse; the body is not changed.
    void GetVelocitiesAfterImpulse(bVector3 *linear, bVector3 *angular, const bVector3 &impulse,
                                   const bVector3 &lever) const;
    // The kinetic energy the body would have after the impulse.
    float GetEnergyAfterImpulse(const bVector3 &impulse, const bVector3 &lever) const;
    // The kinetic energy now.
    float GetEnergy() const;

    // The world-frame form of the body-frame inverse inertia in use applied to v.
    bVector3 ApplyInverseInertia(const bVector3 &v) const;
    bVector3 GetForward() const { return orientation.v0.Vec3(); }
    bVector3 GetUp() const { return orientation.v2.Vec3(); }
    // The reference point: position minus the mapped centre-of-mass offset.
    bVector3 GetReferencePoint() const;

    // Block "RigidBody".
    void DoSnapshot(SnapshotStream *stream);

    // An inactive body stays where it is: its momenta, velocities and
    // accumulators are cleared, its derivative is zero and forces and
    // impulses given to it are dropped at the next Update (gravity too).
    // Switching it active again lets it move from rest.
    void SetActive(bool on);
    bool IsActive() const { return active != 0; }

    const BodyTuning *massRecord;
    // The 32 state floats, in the order GetState copies them.
    bVector3 position;
    float positionPad;
    bMatrix4 orientation;
    bVector3 momentum;
    float momentumPad;
    bVector3 angularMomentum;
    float angularMomentumPad;
    float restDamping;
    float restDampingPad[3];

    bVector3 velocity;
    float velocityPad;
    bVector3 accelerationG;   // the accumulated force over the mass, in units of 9.8
    float accelerationPad;
    bVector3 angularVelocity;
    bMatrix4 transform;       // body to world as of the last Update
    bVector3 forceAccumulator;
    float forcePad;
    bVector3 torqueAccumulator;
    bVector3 lastForce;       // the accumulators as the last Update found them
    float lastForcePad;
    bVector3 lastTorque;
    int32_t restDampingOn;
    int32_t angularDampingOn;
    int32_t onGroundInertia;  // selects inverseInertiaGround
    int32_t topSpeedBonus;    // the top-speed limit is 3 % higher
    float gravity;
    float mass;
    float inverseMass;
    bMatrix4 inverseInertia;
    bMatrix4 inverseInertiaGround;  // with the yaw inertia scaled
    bVector3 centreOfMassOffset;    // body frame
    float centreOfMassPad;
    float yawTorqueLimit;           // 0: none
    float topSpeedLimit;            // mph; 0: none
    float performanceScale;
    int32_t active;                 // 1 at construction
    // The body record's mass, inertia and yaw scale the inverses above were
    // last worked out from: a call with the same record values keeps them.
    float massInput;
    float inertiaInput[4][4];
    float yawScaleInput;
    int32_t massInputsValid;        // 0 until the first SetMassProperties
};
