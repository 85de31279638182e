#pragma once
// The check a car type's physics data passes before the performance model and the physics use
// it: every number of the base tuning record and of the upgrade targets is finite, and the
// values the model divides by (mass, body dimensions, yaw inertia scale, wheel radii, crankshaft
// inertia, the forward gear ratios) are above 0 with a forward gear count of 1..6.
#include "performance/CarPhysicsData.h"

// The name of the first field that fails the check (e.g. "Base.Body.Mass"), or null when the
// data can be used.
const char *FindUnusableCarPhysicsField(const CarPhysicsData &data);
