#pragma once
// The device side of the 22 views: each view's view, projection and
// view-projection matrices and its six frustum planes (a x + b y + c z + d,
// positive inside), and the visibility tests against them.
#include "base/bMatrix.h"
#include "base/bVector.h"

#include <cstddef>

enum
{
    NUM_PLATFORM_VIEWS = 22,
    EVISIBLE_OUTSIDE = 0,
    EVISIBLE_CROSSING = 1,
    EVISIBLE_INSIDE = 2,
};

struct ePlatformView
{
    bMatrix4 ViewMatrix;
    bMatrix4 ProjectionMatrix;
    bMatrix4 ViewProjectionMatrix;
    bVector4 Planes[6];
};
static_assert(sizeof(ePlatformView) == 288, "platform view record");
static_assert(offsetof(ePlatformView, Planes) == 192, "platform view record");

// The record of a view 0..21; null for another index.
ePlatformView *eGetPlatformView(int index);

// 0 outside, 1 crossing, 2 inside: the box (transformed first when a matrix is
// given) against the six planes. A box with a face exactly on a plane counts
// as inside when it lies inside and as crossing when it lies outside.
int eBoxVisibility(const ePlatformView *view, const bVector3 &min, const bVector3 &max, const bMatrix4 *matrix);
// 0 outside, 2 inside; a point exactly on a plane is outside.
int ePointVisibility(const ePlatformView *view, const bVector3 &point);
// The screen position of a point: (x', y', z') = (point x view-projection) / w;
// x = (x' + 1) x width / 2, y = (1 - y') x height / 2, z = z'.
void eGetScreenPosition(const ePlatformView *view, bVector3 *out, const bVector3 &point, int width, int height);
