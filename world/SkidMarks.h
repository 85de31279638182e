#pragma once
// STAND-IN: a wheel's skid maker that keeps no marks; the track world's skid marks replace it.
// Skidding tyres leave marks on the road: each wheel owns a skid maker to which
// the physics hands the contact point, a sideways half-width vector, the
// surface and an intensity while the wheel skids, and which it detaches when
// the skid ends.
#include "base/bVector.h"

class Car;
struct SkidSet;

struct SkidMaker
{
    SkidSet *CurrentSet;  // the set being laid, null when none

    SkidMaker() : CurrentSet(nullptr) {}

    // Extends the current mark (or starts one) at the point.
    void Add(Car *car, const bVector3 &point, const bVector3 &sideways, int surface, float intensity);
    // Ends the current mark; the next Add starts a new one.
    void Detach();
};
