#pragma once
// What the tyres and the body read of the road surface under a wheel: five of
// the physics values of the track world's surface table. A surface index
// outside the table reads as a neutral 1.0. Inline: read for every wheel of
// every physics sub-step.

#include "world/surfaces/SurfaceType.h"

// Physics value n (1..11) of a surface row.
inline float GetSurfacePhysicsValue(int surface, int n)
{
    const SurfaceType *s = GetSurfaceType(surface);
    return s != nullptr ? s->PhysicsValues[n - 1] : 1.0f;
}

// The skid mark's width factor (value 1).
inline float GetSurfaceSkidWidth(int surface) { return GetSurfacePhysicsValue(surface, 1); }
// The friction circle's grip-limit factor (value 5).
inline float GetSurfaceGripLimit(int surface) { return GetSurfacePhysicsValue(surface, 5); }
// The grip of a sliding tyre (value 6).
inline float GetSurfaceSlidingGrip(int surface) { return GetSurfacePhysicsValue(surface, 6); }
// The rolling resistance of a turning wheel (value 7).
inline float GetSurfaceRollingResistance(int surface) { return GetSurfacePhysicsValue(surface, 7); }
// The factor on the body's air drag (value 8).
inline float GetSurfaceDrag(int surface) { return GetSurfacePhysicsValue(surface, 8); }
// How rough the surface feels: its bump-noise amplitude (value 3); 0 for a
// surface index outside the table.
inline float GetSurfaceRoughness(int surface)
{
    const SurfaceType *s = GetSurfaceType(surface);
    return s != nullptr ? s->GetBumpAmplitude() : 0.0f;
}
