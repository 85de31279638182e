#pragma once
// The cell of a point on the ring of 32 cells around a rectangle (x and y
// only): 24..31 along the max-y side from min x to max x, 0..7 down the max-x
// side, 8..15 back along the min-y side and 16..23 up the min-x side, so that
// neighbouring cells are neighbours on the ring. The car damage code spreads
// hits over the cells around a hit's cell.
#include "base/bVector.h"

// A rectangle of no width or height counts the point as halfway across that axis.
int GetDamageCell(const bVector3 &point, const bVector3 &minCorner, const bVector3 &maxCorner);
