// Axis-aligned bounding boxes as (min, max) corner pairs, and 2-D point tests.
// An empty box has min = +3.4028235e38 and max = -3.4028235e38 everywhere.
#pragma once

#include "base/bVector.h"

void bInitBoundingBox(bVector3 *min, bVector3 *max);
void bInitBoundingBox2D(bVector2 *min, bVector2 *max);
void bInitBoundingBoxToPoint(bVector3 *min, bVector3 *max, const bVector3 &p);
void bInitBoundingBoxToPoint2D(bVector2 *min, bVector2 *max, const bVector2 &p);
void bExpandBoundingBox(bVector3 *min, bVector3 *max, const bVector3 &p);
void bExpandBoundingBox2D(bVector2 *min, bVector2 *max, const bVector2 &p);
void bExpandBoundingBoxSphere(bVector3 *min, bVector3 *max, const bVector3 &p, float radius);
void bExpandBoundingBoxCircle2D(bVector2 *min, bVector2 *max, const bVector2 &p, float radius);
void bExpandBoundingBoxByBox(bVector3 *min, bVector3 *max, const bVector3 &otherMin, const bVector3 &otherMax);
void bExpandBoundingBoxByBox2D(bVector2 *min, bVector2 *max, const bVector2 &otherMin, const bVector2 &otherMax);
// The point lies inside the box grown by tolerance (bounds inclusive).
bool bBoundingBoxIsInside(const bVector3 &min, const bVector3 &max, const bVector3 &p, float tolerance);
bool bBoundingBoxIsInside2D(const bVector2 &min, const bVector2 &max, const bVector2 &p, float tolerance);
// The second box lies inside the first (bounds inclusive).
bool bBoundingBoxContains2D(const bVector2 &min, const bVector2 &max, const bVector2 &innerMin,
                            const bVector2 &innerMax);
// The boxes overlap with positive extent; touching boxes do not overlap.
bool bBoundingBoxesOverlap(const bVector3 &minA, const bVector3 &maxA, const bVector3 &minB, const bVector3 &maxB);
bool bBoundingBoxesOverlap2D(const bVector2 &minA, const bVector2 &maxA, const bVector2 &minB,
                             const bVector2 &maxB);
// Even-odd crossing test over a closed polygon of (x, y) points.
bool bIsPointInPolygon(const bVector2 &point, const bVector2 *points, int count);
