#pragma once
// The aids every mover with a rigid body shares, whatever model turns its
// wheels: the rest test that lets a still car sleep and asks for a reset when
// it is stuck on its side or roof, the lowrider hydraulics, and the rate at
// which the shown steering angle follows. A mover hands them a view of its
// body and of its four wheels.
#include "base/bVector.h"

#include <cstdint>

class Car;
class CarDriver;
class RigidBody;
struct CarState;

enum
{
    MOVER_AID_WHEELS = 4,
    REST_MOVING = 0,
    REST_NEARLY = 1,
    REST_AT_REST = 2,
    HYDRAULIC_IDLE = 0,
    HYDRAULIC_HELD = 1,
    HYDRAULIC_RISING = 2,
    HYDRAULIC_FALLING = 3,
};

// The mover as the aids see it.
struct MoverAidSubject
{
    RigidBody *Body;
    Car *TheCar;
    CarState *State;
    const CarDriver *Driver;  // may be null: no inputs
    int Gear;                 // gear index of the mover's gearbox
    int32_t *HydraulicState;  // four per-wheel states, HYDRAULIC_*
    int32_t *RestTimer;       // world ticks; 0 unset
};

// The four wheels as the aids see them.
struct MoverAidWheels
{
    bool OnGround[MOVER_AID_WHEELS];
    float *Spin[MOVER_AID_WHEELS];          // damped near rest, stopped at rest
    float Compression[MOVER_AID_WHEELS];    // positive compressed
    bVector3 Centre[MOVER_AID_WHEELS];      // body frame, from the centre of mass
    bVector3 GroundNormal[MOVER_AID_WHEELS];
};

// The rest test (0 moving, 1 nearly at rest, 2 at rest, given the previous
// answer) and what follows from it: a car nearly at rest loses 5 % of its
// motion and wheel spin, one at rest loses all of it, sleeps without gravity
// and, on its side or roof (racing or not), or as a player's car without a
// driven wheel down (outside a race), asks for a reset after a second.
int UpdateMoverRest(const MoverAidSubject &m, const MoverAidWheels &w, int previous);

// The hydraulic heights follow the driver's height inputs at 0.5 per second
// of sub-step; a kick of a pair of wheels throws the body off the ground
// once the kicked wheels are raised.
void ApplyMoverHydraulics(const MoverAidSubject &m, const MoverAidWheels &w);

// The mean air-drag factor of the surfaces under the wheels on the ground;
// 1.0 with none.
float GetMeanSurfaceDrag(const CarState &state);

// The shown steering angle follows the wanted one at most 120 degrees a
// second (both 16-bit angles, read as -180..180 degrees).
uint16_t FollowShownSteering(uint16_t shown, uint16_t target, float dt);
