#pragma once
// The air on a car body: drag against the velocity and downforce at the front
// and rear axles, applied once per physics sub-step to the car's rigid body.
// A small record owned by each mover with a rigid body; it integrates nothing
// and is in no behaviour list.
#include "base/bVector.h"

struct AeroTuning;
class RigidBody;

struct Aerodynamics
{
    const AeroTuning *coefficients;  // drag, front and rear downforce
    RigidBody *body;
    float speedScale;     // the speed is divided by it (the performance scale)
    float dragScale;      // 1 - the car's slipstream factor
    float throttle;       // 0..1
    float groundFraction; // wheels on the ground / 4
    bVector3 dragForce;   // the last drag applied
    float forceScale;     // the on-ground factor of the mover
    float dragScale2;     // the surface drag of the mover

    // A slot of "AerodynamicsSlotPool" built on the coefficients and body
    // (scales 1, throttle and ground fraction 0), or null when it is empty.
    static Aerodynamics *Create(const AeroTuning *coefficients, RigidBody *body);
    // Returns the record to its pool.
    static void Destroy(Aerodynamics *aero);

    // Puts the drag and the two downforces on the body; the total downforce
    // goes to totalDownforce when given. In drift races the downforce falls
    // with the fourth power of the forward share of the velocity, elsewhere
    // with its square but never below 0.4 of the straight-line value. A speed
    // scale of 0 or below counts as 1.
    void Apply(float *totalDownforce, bool driftRace);
    // The transient fields as a snapshot leaves them: scales 1, throttle,
    // ground fraction and drag 0.
    void ResetTransients();
};
