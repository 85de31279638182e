/*
 * Looks up single physics values in a road surface's table row, with a neutral result when the
 * index has no row.
 */
#include "physics/vehicle/SurfaceFactors.h"

#include "world/surfaces/SurfaceType.h"

// Physics value n (1..11) of a surface row.
static float Value(int surface, int n)
{
    const SurfaceType *s = GetSurfaceType(surface);
    // n counts from 1 and the array from 0, so the grip limit, value 5, is PhysicsValues[4]; n
    // itself is not checked.
    return s != nullptr ? s->PhysicsValues[n - 1] : 1.0f;
}

float GetSurfaceSkidWidth(int surface)
{
    return Value(surface, 1);
}

float GetSurfaceGripLimit(int surface)
{
    return Value(surface, 5);
}

float GetSurfaceSlidingGrip(int surface)
{
    return Value(surface, 6);
}

float GetSurfaceRollingResistance(int surface)
{
    return Value(surface, 7);
}

float GetSurfaceDrag(int surface)
{
    return Value(surface, 8);
}

float GetSurfaceRoughness(int surface)
{
    const SurfaceType *s = GetSurfaceType(surface);
    return s != nullptr ? s->GetBumpAmplitude() : 0.0f;
}
