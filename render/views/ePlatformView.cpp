/*
 * Holds one static record of matrices and frustum planes per view and answers visibility and
 * projection queries against it. A caller fetches a record by index; the two tests read its
 * planes, the screen projection its view-projection matrix. The records are only read here, so
 * they must be filled before a query.
 */
#include "render/views/ePlatformView.h"

#include "render/engine/eMatrices.h"

#include <cmath>

static ePlatformView sPlatformViews[NUM_PLATFORM_VIEWS];

ePlatformView *eGetPlatformView(int index)
{
    return index >= 0 && index < NUM_PLATFORM_VIEWS ? &sPlatformViews[index] : nullptr;
}

int eBoxVisibility(const ePlatformView *view, const bVector3 &min, const bVector3 &max, const bMatrix4 *matrix)
{
    bVector3 lo = min, hi = max;
    if (matrix != nullptr)
        eTransformBox(*matrix, &lo, &hi);
    const bVector3 centre = (lo + hi) * 0.5f;
    const bVector3 half = (hi - lo) * 0.5f;
    bool crossing = false;
    for (const bVector4 &p : view->Planes)
    {
        // r is the box's reach along the plane normal, s the signed distance of its centre. For
        // plane (1, 0, 0, 0) and a box from x = -1 to 3, r = 2 and s = 1: r + s = 3 is not
        // outside, s - r = -1 is crossing.
        const float r = std::fabs(p.x) * half.x + std::fabs(p.y) * half.y + std::fabs(p.z) * half.z;
        const float s = p.x * centre.x + p.y * centre.y + p.z * centre.z + p.w;
        if (r + s < 0.0f)
            return EVISIBLE_OUTSIDE;
        // Only noted, because a later plane may still put the box outside.
        if (s - r < 0.0f)
            crossing = true;
    }
    return crossing ? EVISIBLE_CROSSING : EVISIBLE_INSIDE;
}

int ePointVisibility(const ePlatformView *view, const bVector3 &point)
{
    for (const bVector4 &p : view->Planes)
    {
        if (!(p.x * point.x + p.y * point.y + p.z * point.z + p.w > 0.0f))
            return EVISIBLE_OUTSIDE;
    }
    return EVISIBLE_INSIDE;
}

void eGetScreenPosition(const ePlatformView *view, bVector3 *out, const bVector3 &point, int width, int height)
{
    bVector4 p;
    bMulMatrixVector4(&p, view->ViewProjectionMatrix, bVector4(point.x, point.y, point.z, 1.0f));
    const float inverse = 1.0f / p.w;
    // y is flipped below because screen rows count downwards: y = 1 lands on row 0 and y = -1 on
    // row height.
    const float x = p.x * inverse, y = p.y * inverse, z = p.z * inverse;
    *out = bVector3((x + 1.0f) * (float)width * 0.5f, (1.0f - y) * (float)height * 0.5f, z);
}
