// Quaternion helpers of the animation code and the blend of two poses.
// Quaternions are four floats x, y, z, w.
#pragma once

#include "gfxlib/animation/AnimPose.h"

#include <cstdint>

namespace ZJGL
{

// Normalised linear blend on the nearer hemisphere: a + t (b - a) when the
// dot product of a and b is positive, else a - t (a + b); then divided by its
// length. out may be a or b.
void QuatNlerp(float t, const float *a, const float *b, float *out);
// The component-wise blend a + t (b - a) divided by its length, without the
// hemisphere test.
void QuatLerpNormalize(const float *a, const float *b, float t, float *out);
// The Hamilton product a b (out may be a or b).
void QuatMultiply(const float *a, const float *b, float *out);
// The rotation of angles x, y, z (radians) applied about x, then y, then z.
void EulerToQuaternion(float x, float y, float z, float *out);

// For each bone (of those the mask selects): rotation = QuatNlerp (weight, A,
// B), translation = A + weight (B - A). Scale, x factor and weight are not
// written. Bones beyond any of the three poses are not touched; out may be a.
void BlendPoses(int32_t boneCount, float weight, const AnimPose *a, const AnimPose *b, AnimPose *out,
                const BoneMask *mask);

} // namespace ZJGL
