// STAND-IN: the driving aids of the physics mover (axle loads, wheel grip, traction boost and wheel hop, rest test and bump stops, spin damping, hydraulics, dyno hold) do nothing until the driving-aids issue replaces them.
// Without wheels that touch the ground these steps have nothing to act on:
// the car never comes to rest and no aid changes a force.
#include "physics/PhysicsMover.h"

void PhysicsMover::SetupAxleLoads() {}

void PhysicsMover::SetupWheels() {}

void PhysicsMover::ApplyTractionAids(float) {}

void PhysicsMover::UpdateRestAndBumpStops()
{
    restState = REST_MOVING;
}

void PhysicsMover::ApplySpinDamping() {}

void PhysicsMover::ApplyHydraulics() {}

void PhysicsMover::ApplyDynoHold() {}
