// A curve through a list of points, evaluated as a Catmull-Rom spline by
// weights, with the ends clamped, wrapped (a loop) or extrapolated along the
// first and last segments.
#pragma once

#include "base/bVector.h"

#include <cstdint>

enum PointCurveEndMode
{
    POINTCURVE_CLAMP = 0,
    POINTCURVE_WRAP = 1,
    POINTCURVE_EXTRAPOLATE = 2,
};

struct PointCurve
{
    const bVector4 *Points;   // x, y, z used
    int32_t NumPoints;
    int32_t EndMode;
    float Length;
    int32_t LengthDirty;
    int32_t UserValue0;       // stored for the curve's owner
    int32_t UserValue1;
    void *OwnedPoints;        // heap buffers the curve frees; the first may hold the points
    void *OwnedExtra;

    PointCurve(int end_mode, int user_value0 = 0, int user_value1 = 0);
    ~PointCurve();
    PointCurve(const PointCurve &) = delete;
    PointCurve &operator=(const PointCurve &) = delete;

    // Uses the caller's points (the curve does not own them); drops any points it owned.
    void SetPoints(const bVector4 *points, int count);

    // Takes a heap block (from malloc) of points that the curve frees.
    void AdoptPoints(bVector4 *points, int count);

    // The control point for parameter t under the end mode (an extrapolated point off the ends).
    bVector4 GetPoint(float t) const;

    // The position at parameter t (x, y, z; w is 0).
    void Evaluate(bVector4 *out, float t) const;

    // The length of the polyline through the points, cached until the points change.
    float GetLength();
};
