#pragma once
// STAND-IN: the dyno rollers of the dyno run replace this; until then no roller stands above the ground.
#include "base/bVector.h"

class DynoManager
{
  public:
    // The largest height of the rollers' surfaces above the ground at a
    // point, never below 0.
    float GetRollerHeight(const bVector3 &) const { return 0.0f; }
};
