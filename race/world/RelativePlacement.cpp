// STAND-IN: see the header.
#include "race/world/RelativePlacement.h"

#include <cmath>

RelativePlacement GetRelativePlacement(const bVector3 &local)
{
    static const float kPi = 3.14159265f;
    static const float kFar = 30.0f;
    RelativePlacement r;
    const float angle = std::atan2(-local.y, -local.x);  // 0 straight behind
    // A quarter turn is worth 0.5, so a car directly left at (0, 5) gives 0 and one directly right
    // gives 1; positions further forward clamp to those ends.
    r.side = std::fmin(std::fmax(0.5f + angle / kPi, 0.0f), 1.0f);
    const float d = std::sqrt(local.x * local.x + local.y * local.y);
    r.closeness = std::fmin(std::fmax(1.0f - d / kFar, 0.0f), 1.0f);
    return r;
}
