#include "physics/movers/MoverAids.h"

#include "control/CarDriver.h"
#include "base/WorldTime.h"
#include "base/bMath.h"
#include "physics/CarState.h"
#include "physics/PhysicsLinks.h"
#include "physics/RigidBody.h"
#include "physics/vehicle/SurfaceFactors.h"

// Gravity while a car settles after a drop.
static const float kSettlingGravity = 11.0f;
// Hydraulics: kick speed factor, minimum raised height, hanging threshold,
// kick base, rise and fall rate per second, height per unit of input.
static const float kKickSpeedFactor = 0.3f;
static const float kRaisedHeight = 0.2f;
static const float kHangingCompression = -0.01f;
static const float kKickBase = 0.9f;
static const float kHydraulicRate = 0.5f;
static const float kHydraulicHeightScale = 0.2f;
// Degrees per 16-bit angle unit, and how fast the shown steering follows.
static const float kDegreesPerAngle = 0.0054931640625f;
static const float kSteeringDisplayRate = 120.0f;
// The gear index of neutral.
static const int kGearNeutral = 1;

enum
{
    SETTLE_SETTLING = 1,
    DRIVER_KIND_HUMAN = 1,
};

static bool IsTimeSet(int32_t stamp)
{
    return stamp != 0 && stamp != 0x7FFFFFFF;
}

static bool AnyWheelDown(const MoverAidWheels &w)
{
    for (int i = 0; i < MOVER_AID_WHEELS; i++)
        if (w.OnGround[i]) return true;
    return false;
}

// 0 moving, 1 nearly at rest, 2 at rest.
static int TestRest(const MoverAidSubject &m, const MoverAidWheels &w, int previous)
{
    const RigidBody *b = m.Body;
    if (gPhysicsLinks.HasDriverInput(m.TheCar)) return REST_MOVING;
    for (int i = 0; i < MOVER_AID_WHEELS; i++)
        if (m.HydraulicState[i] == HYDRAULIC_RISING || m.HydraulicState[i] == HYDRAULIC_FALLING) return REST_MOVING;
    const bool wheelDown = AnyWheelDown(w);
    const float gas = m.Driver != nullptr ? m.Driver->Gas : 0.0f;
    if (gas > 0.3f && m.Gear != kGearNeutral && wheelDown && m.State->wheelsPresent > 2) return REST_MOVING;
    const float speed = bLength(b->velocity), spin = bLength(b->angularVelocity);
    if (speed > 0.7f || spin > 0.7f) return REST_MOVING;
    if (wheelDown && (bAbs(b->GetForward().z) > 0.15f || bAbs(b->orientation.v1.z) > 0.15f)) return REST_MOVING;
    if (gPhysicsLinks.IsSpawnFadeRunning(m.TheCar)) return REST_MOVING;
    // Nothing holds the car up, neither a wheel nor a floor under its body
    // (a car on its roof rests on the floor contact). The wheels are the
    // mover's own: the car state's copy of them may still be the one a
    // placement left (all four down) until the mover's frame ends.
    const bool supported = wheelDown || gPhysicsLinks.HasFloorContact(m.TheCar);
    if (!supported && previous != REST_AT_REST) return REST_MOVING;
    return speed > 0.25f || spin > 0.25f ? REST_NEARLY : REST_AT_REST;
}

int UpdateMoverRest(const MoverAidSubject &m, const MoverAidWheels &w, int previous)
{
    RigidBody *b = m.Body;
    Car *car = m.TheCar;
    const int r = TestRest(m, w, previous);
    const float movingGravity = gPhysicsLinks.GetSettleState(car) == SETTLE_SETTLING ? kSettlingGravity : RIGID_BODY_GRAVITY;
    const float speed = bLength(b->velocity);
    if (r == REST_NEARLY)
    {
        b->momentum *= 0.95f;
        b->angularMomentum *= 0.95f;
        for (int i = 0; i < MOVER_AID_WHEELS; i++)
            *w.Spin[i] *= 0.95f;
        if (speed > 0.8f) *m.RestTimer = 0;
        gPhysicsLinks.SetCollisionBodyAwake(car, true);
        b->gravity = movingGravity;
    }
    else if (r == REST_AT_REST)
    {
        b->momentum = b->angularMomentum = bVector3(0, 0, 0);
        if (AnyWheelDown(w))
            for (int i = 0; i < MOVER_AID_WHEELS; i++)
                *w.Spin[i] = 0.0f;
        // A car resting on its side or roof, or a player's car without a
        // driven wheel on the ground, asks for a reset after a second. A car
        // on its side or roof asks in a race too (it cannot drive on); one
        // standing on its wheels does not while it races (on the dyno its
        // driven wheels turn the rollers, off the ground).
        bool drivenDown = false;
        for (int i = 0; i < MOVER_AID_WHEELS; i++)
            if (w.OnGround[i] && m.State->IsDriveWheel(i)) drivenDown = true;
        const bool overturned = b->GetUp().z < 0.1f;
        const bool stuck = overturned || (gPhysicsLinks.GetDriverKind(car) == DRIVER_KIND_HUMAN && !drivenDown);
        if (stuck)
        {
            const int32_t now = gWorldTime.Ticks4000;
            if (IsTimeSet(*m.RestTimer))
            {
                if ((float)((int64_t)now - *m.RestTimer) * 0.00025f > 1.0f &&
                    (overturned || !gPhysicsLinks.IsRacingEntryActive(car)))
                    gPhysicsLinks.RequestReset(car);
            }
            else
                *m.RestTimer = now;
        }
        else
            *m.RestTimer = 0;
        gPhysicsLinks.SetCollisionBodyAwake(car, false);
        b->gravity = 0.0f;
    }
    else
    {
        if (speed > 0.8f) *m.RestTimer = 0;
        gPhysicsLinks.SetCollisionBodyAwake(car, true);
        b->gravity = movingGravity;
    }
    return r;
}

static bVector3 ToWorld(const RigidBody *b, const bVector3 &v)
{
    bVector3 out;
    bMulMatrixDirection(&out, b->orientation, v);
    return out;
}

void ApplyMoverHydraulics(const MoverAidSubject &m, const MoverAidWheels &w)
{
    if (gPhysicsLinks.GetCollisionCount(m.TheCar) != 0) return;
    const CarDriver *d = m.Driver;
    float kick[4] = {0, 0, 0, 0}, height[4] = {0, 0, 0, 0};
    if (d != nullptr)
        for (int i = 0; i < MOVER_AID_WHEELS; i++)
        {
            kick[i] = d->HydraulicBounce[i];
            height[i] = d->HydraulicPressurize[i];
        }

    // The wheels a kick throws: the rear pair, the front pair, or a diagonal
    // (which throws none but still counts as a kick).
    bool maskSet = true;
    bool inMask[4] = {false, false, false, false};
    if (kick[0] != 0.0f && kick[1] != 0.0f)
        inMask[2] = inMask[3] = true;
    else if (kick[2] != 0.0f && kick[3] != 0.0f)
        inMask[0] = inMask[1] = true;
    else if (!((kick[2] != 0.0f && kick[1] != 0.0f) || (kick[3] != 0.0f && kick[0] != 0.0f)))
        maskSet = false;

    const float h = gPhysicsSubStep;
    bool ready = true;
    for (int i = 0; i < MOVER_AID_WHEELS; i++)
    {
        float target = height[i] * kHydraulicHeightScale;
        if (inMask[i]) target = bMax(target, kRaisedHeight);
        float &H = m.State->hydraulicHeight[i];
        if (target > H)
        {
            H = bMin(target, H + kHydraulicRate * h);
            m.HydraulicState[i] = HYDRAULIC_RISING;
        }
        else if (target < H)
        {
            H = bMax(0.0f, H - kHydraulicRate * h);
            m.HydraulicState[i] = HYDRAULIC_FALLING;
        }
        else
            m.HydraulicState[i] = H > 0.0f ? HYDRAULIC_HELD : HYDRAULIC_IDLE;
        if (inMask[i] && H < kRaisedHeight) ready = false;
    }
    if (!maskSet || !ready) return;

    for (int i = 0; i < MOVER_AID_WHEELS; i++)
        if (kick[i] != 0.0f && w.Compression[i] < kHangingCompression) return;
    RigidBody *b = m.Body;
    for (int i = 0; i < MOVER_AID_WHEELS; i++)
    {
        if (!(kick[i] > 0.0f)) continue;
        const bVector3 r = ToWorld(b, w.Centre[i]);
        bVector3 spin;
        bCross(&spin, b->angularVelocity, r);
        const bVector3 u = b->velocity + spin;
        const bVector3 n = w.GroundNormal[i];
        const float un = bDot(u, n);
        const float k = (kKickBase - kKickSpeedFactor * un) * kick[i];
        if (un >= 0.0f && k > 0.0f)
        {
            b->ApplyImpulse(n * (k * b->mass), r);
            m.State->hydraulicJump[i] = 1;
        }
    }
}

uint16_t FollowShownSteering(uint16_t shown, uint16_t target, float dt)
{
    float current = (float)shown * kDegreesPerAngle;
    if (current >= 180.0f) current -= 360.0f;
    float wanted = (float)target * kDegreesPerAngle;
    if (wanted >= 180.0f) wanted -= 360.0f;
    const float step = kSteeringDisplayRate * dt;
    const float next = bClamp(wanted, current - step, current + step);
    return (uint16_t)((int)(next * 65536.0f) / 360);
}

float GetMeanSurfaceDrag(const CarState &state)
{
    if (state.wheelsOnGround <= 0) return 1.0f;
    float sum = 0.0f;
    for (int i = 0; i < MOVER_AID_WHEELS; i++)
        if (state.wheelOnGround[i]) sum += GetSurfaceDrag(state.wheelSurface[i]);
    return sum / (float)state.wheelsOnGround;
}
