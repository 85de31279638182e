#pragma once
// STAND-IN: the race's relative-placement mapping of its placement tables replaces this plain geometric one.
// Where one car stands relative to another: a side value (0 far left, 0.5
// straight behind, 1 far right) and a closeness (0 far, 1 touching).
#include "base/bVector.h"

struct RelativePlacement
{
    float side;
    float closeness;
};

// From a position in the other car's frame (x forward, y left).
RelativePlacement GetRelativePlacement(const bVector3 &local);
