/*
 * Turns the body's velocity into a drag force and two downforces and adds them to the rigid body.
 * Create takes a record from a slot pool and Destroy gives it back; between them the scales,
 * throttle and ground fraction are inputs that Apply reads at each call. ResetTransients returns
 * most of these to neutral but keeps dragScale and the two pointers.
 */
#include "physics/vehicle/Aerodynamics.h"

#include "base/bMatrix.h"
#include "physics/BehaviourSlotPools.h"
#include "physics/RigidBody.h"
#include "performance/TuningRecord.h"

#include <new>

Aerodynamics *Aerodynamics::Create(const AeroTuning *coefficients, RigidBody *body)
{
    void *slot = MallocBehaviourSlot(POOL_AERODYNAMICS, sizeof(Aerodynamics));
    if (slot == nullptr) return nullptr;
    Aerodynamics *a = new (slot) Aerodynamics;
    a->coefficients = coefficients;
    a->body = body;
    a->speedScale = a->dragScale = 1.0f;
    a->throttle = a->groundFraction = 0.0f;
    a->dragForce = bVector3(0, 0, 0);
    a->forceScale = a->dragScale2 = 1.0f;
    return a;
}

void Aerodynamics::Destroy(Aerodynamics *aero)
{
    if (aero != nullptr) FreeBehaviourSlot(POOL_AERODYNAMICS, aero);
}

void Aerodynamics::ResetTransients()
{
    speedScale = 1.0f;
    throttle = groundFraction = 0.0f;
    dragForce = bVector3(0, 0, 0);
    forceScale = dragScale2 = 1.0f;
}

// A body-frame vector (a force, or a point as a lever from the body's
// position) in world axes.
static bVector3 ToWorld(const RigidBody *b, const bVector3 &p)
{
    bVector3 out;
    bMulMatrixDirection(&out, b->orientation, p);
    return out;
}

void Aerodynamics::Apply(float *totalDownforce, bool driftRace)
{
    // Cleared before the early return, so the caller gets 0 when there is no body or tuning.
    if (totalDownforce != nullptr) *totalDownforce = 0.0f;
    if (body == nullptr || coefficients == nullptr) return;
    RigidBody *b = body;
    const bVector3 v = b->velocity;
    // A scale of 0 or below would give an infinite or negative speed.
    const float scale = speedScale > 0.0f ? speedScale : 1.0f;
    const float s = bLength(v) / scale;

    // The throttle factor runs from 1 at full throttle to 2 at none. As s is multiplied by v
    // below, drag grows with the square of speed: at 20 m/s and scales of 1 it is 400 times the
    // coefficient, or 800 off the throttle.
    const float drag = dragScale2 * dragScale * coefficients->DragCoefficient * s *
                       (1.0f + (1.0f - throttle) * (2.0f - 1.0f)) * forceScale;
    dragForce = v * -drag;
    const bVector3 dragPoint = groundFraction >= 0.5f ? bVector3(0.0f, 0.0f, (1.0f - throttle) * -0.1f)
                                                      : bVector3(0, 0, 0);
    b->AddForceAtPoint(dragForce, ToWorld(b, dragPoint));

    const float u = groundFraction >= 0.5f ? 1.0f : bMax(b->GetUp().z, 0.0f);
    // Near standstill a fixed direction avoids dividing by zero; the downforce is then almost 0
    // anyway, being proportional to s.
    const bVector3 d = s > 0.0001f ? bVector3(v.x / s, v.y / s, v.z / s) : bVector3(1, 0, 0);
    float share = bMax(bDot(d, b->GetForward()), 0.0f);
    // At 60 degrees to the velocity the share is 0.5: a drift race keeps 0.0625 of the downforce,
    // while elsewhere 0.25 is raised to 0.4.
    if (driftRace)
        share = share * share * share * share;
    else
        share = bMax(share * share, 0.4f);

    float front, rear;
    if (groundFraction != 0.0f)
    {
        front = u * share * coefficients->Downforce[0] * s;
        rear = u * share * coefficients->Downforce[1] * s;
    }
    else
    {
        // With no wheel on the ground the two coefficients are pooled and split almost evenly,
        // 0.81 of their sum in all, so the tuned balance does not pitch the car in the air.
        const float c = s * u * share * (coefficients->Downforce[0] + coefficients->Downforce[1]);
        front = 0.4f * c;
        rear = 0.41f * c;
    }
    b->AddForceAtPoint(ToWorld(b, bVector3(0.0f, 0.0f, -front * forceScale)), ToWorld(b, bVector3(1, 0, 0)));
    b->AddForceAtPoint(ToWorld(b, bVector3(0.0f, 0.0f, -rear * forceScale)), ToWorld(b, bVector3(-1, 0, 0)));
    if (totalDownforce != nullptr) *totalDownforce = front + rear;
}
