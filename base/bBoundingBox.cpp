/*
 * Builds axis-aligned boxes by growing a min and a max corner, and answers containment, overlap
 * and polygon questions. A box starts either empty or at a point, and the sphere, circle and box
 * expanders all reduce to the point expanders. Each expansion reads the old corners, so a box must
 * be initialised before it is expanded.
 */
#include "base/bBoundingBox.h"

// The corners start inverted so that the first expanded point replaces both: for x = 5, the
// smaller of bFLOAT_MAX and 5 and the larger of -bFLOAT_MAX and 5 are both 5.
void bInitBoundingBox(bVector3 *min, bVector3 *max)
{
    *min = bVector3(bFLOAT_MAX, bFLOAT_MAX, bFLOAT_MAX);
    *max = bVector3(-bFLOAT_MAX, -bFLOAT_MAX, -bFLOAT_MAX);
}

void bInitBoundingBox2D(bVector2 *min, bVector2 *max)
{
    *min = bVector2(bFLOAT_MAX, bFLOAT_MAX);
    *max = bVector2(-bFLOAT_MAX, -bFLOAT_MAX);
}

void bInitBoundingBoxToPoint(bVector3 *min, bVector3 *max, const bVector3 &p)
{
    *min = p;
    *max = p;
}

void bInitBoundingBoxToPoint2D(bVector2 *min, bVector2 *max, const bVector2 &p)
{
    *min = p;
    *max = p;
}

void bExpandBoundingBox(bVector3 *min, bVector3 *max, const bVector3 &p)
{
    for (int i = 0; i < 3; i++)
    {
        (*min)[i] = bMin((*min)[i], p[i]);
        (*max)[i] = bMax((*max)[i], p[i]);
    }
}

void bExpandBoundingBox2D(bVector2 *min, bVector2 *max, const bVector2 &p)
{
    min->x = bMin(min->x, p.x);
    min->y = bMin(min->y, p.y);
    max->x = bMax(max->x, p.x);
    max->y = bMax(max->y, p.y);
}

void bExpandBoundingBoxSphere(bVector3 *min, bVector3 *max, const bVector3 &p, float radius)
{
    // Two opposite corners are enough to cover the sphere: a centre x of 10 with radius 3
    // stretches the box over 7 to 13.
    bVector3 r(radius, radius, radius);
    bExpandBoundingBox(min, max, p - r);
    bExpandBoundingBox(min, max, p + r);
}

void bExpandBoundingBoxCircle2D(bVector2 *min, bVector2 *max, const bVector2 &p, float radius)
{
    bVector2 r(radius, radius);
    bExpandBoundingBox2D(min, max, p - r);
    bExpandBoundingBox2D(min, max, p + r);
}

void bExpandBoundingBoxByBox(bVector3 *min, bVector3 *max, const bVector3 &otherMin, const bVector3 &otherMax)
{
    // The corners are added as plain points, so the other box must already hold at least one
    // point.
    bExpandBoundingBox(min, max, otherMin);
    bExpandBoundingBox(min, max, otherMax);
}

void bExpandBoundingBoxByBox2D(bVector2 *min, bVector2 *max, const bVector2 &otherMin, const bVector2 &otherMax)
{
    bExpandBoundingBox2D(min, max, otherMin);
    bExpandBoundingBox2D(min, max, otherMax);
}

bool bBoundingBoxIsInside(const bVector3 &min, const bVector3 &max, const bVector3 &p, float tolerance)
{
    for (int i = 0; i < 3; i++)
        if (p[i] < min[i] - tolerance || p[i] > max[i] + tolerance)
            return false;
    return true;
}

bool bBoundingBoxIsInside2D(const bVector2 &min, const bVector2 &max, const bVector2 &p, float tolerance)
{
    return p.x >= min.x - tolerance && p.x <= max.x + tolerance && p.y >= min.y - tolerance &&
           p.y <= max.y + tolerance;
}

bool bBoundingBoxContains2D(const bVector2 &min, const bVector2 &max, const bVector2 &innerMin,
                            const bVector2 &innerMax)
{
    return innerMin.x >= min.x && innerMin.y >= min.y && innerMax.x <= max.x && innerMax.y <= max.y;
}

bool bBoundingBoxesOverlap(const bVector3 &minA, const bVector3 &maxA, const bVector3 &minB, const bVector3 &maxB)
{
    // One separated axis rules out an overlap: ranges 0..2 and 2..4 fail at once because 2 >= 2.
    for (int i = 0; i < 3; i++)
        if (minA[i] >= maxB[i] || minB[i] >= maxA[i])
            return false;
    return true;
}

bool bBoundingBoxesOverlap2D(const bVector2 &minA, const bVector2 &maxA, const bVector2 &minB,
                             const bVector2 &maxB)
{
    return minA.x < maxB.x && minB.x < maxA.x && minA.y < maxB.y && minB.y < maxA.y;
}

bool bIsPointInPolygon(const bVector2 &point, const bVector2 *points, int count)
{
    bool inside = false;
    // j trails i by one and starts at the last point, so the closing edge is tested first; a count
    // of 0 skips the loop and gives false.
    for (int i = 0, j = count - 1; i < count; j = i++)
    {
        const bVector2 &pi = points[i];
        const bVector2 &pj = points[j];
        // An edge owns its lower end but not its upper one, so with edges over y 0..2 and 2..4 a
        // point at y 2 meets only the second. A horizontal edge never spans, which keeps the
        // divisor below from being 0.
        bool spans = (pi.y <= point.y && point.y < pj.y) || (pj.y <= point.y && point.y < pi.y);
        // Only crossings to the right of the point count. The edge (4, 0) to (6, 4) at height 2
        // crosses at 4 + 2 * 2 / 4 = 5, so a point at x 3 toggles.
        if (spans && pi.x + (point.y - pi.y) * (pj.x - pi.x) / (pj.y - pi.y) > point.x)
            inside = !inside;
    }
    return inside;
}
