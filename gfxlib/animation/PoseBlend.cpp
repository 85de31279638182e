/*
 * Blends two poses bone by bone and supplies the quaternion arithmetic that this blend and the raw
 * channels use. BlendPoses hands each selected bone's rotations to QuatNlerp and mixes the
 * translations itself. The functions keep no state, and the quaternion ones finish their sums in
 * locals before they write the result.
 */
#include "gfxlib/animation/PoseBlend.h"

#include <cmath>
#include <initializer_list>

namespace ZJGL
{

void QuatNlerp(float t, const float *a, const float *b, float *out)
{
    const float dot = a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
    float q[4];
    // Since q and -q are the same rotation, a dot product of 0 or less blends toward -b: a - t (a
    // + b) equals a + t (-b - a). With unit inputs and t from 0 to 1 the squared length then stays
    // at or above one half.
    for (int k = 0; k < 4; k++)
        q[k] = dot > 0.0f ? a[k] + t * (b[k] - a[k]) : a[k] - t * (a[k] + b[k]);
    const float scale = 1.0f / std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    for (int k = 0; k < 4; k++)
        out[k] = q[k] * scale;
}

void QuatLerpNormalize(const float *a, const float *b, float t, float *out)
{
    float q[4];
    for (int k = 0; k < 4; k++)
        q[k] = a[k] + t * (b[k] - a[k]);
    const float length = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    for (int k = 0; k < 4; k++)
        out[k] = q[k] / length;
}

void QuatMultiply(const float *a, const float *b, float *out)
{
    const float x = a[3] * b[0] + a[0] * b[3] + a[1] * b[2] - a[2] * b[1];
    const float y = a[3] * b[1] - a[0] * b[2] + a[1] * b[3] + a[2] * b[0];
    const float z = a[3] * b[2] + a[0] * b[1] - a[1] * b[0] + a[2] * b[3];
    const float w = a[3] * b[3] - a[0] * b[0] - a[1] * b[1] - a[2] * b[2];
    out[0] = x;
    out[1] = y;
    out[2] = z;
    out[3] = w;
}

void EulerToQuaternion(float x, float y, float z, float *out)
{
    const float sx = std::sin(x / 2.0f), cx = std::cos(x / 2.0f);
    const float sy = std::sin(y / 2.0f), cy = std::cos(y / 2.0f);
    const float sz = std::sin(z / 2.0f), cz = std::cos(z / 2.0f);
    out[0] = sx * cy * cz - cx * sy * sz;
    out[1] = cx * sy * cz + sx * cy * sz;
    out[2] = cx * cy * sz - sx * sy * cz;
    out[3] = cx * cy * cz + sx * sy * sz;
}

void BlendPoses(int32_t boneCount, float weight, const AnimPose *a, const AnimPose *b, AnimPose *out,
                const BoneMask *mask)
{
    int32_t bones = boneCount;
    // The smallest of the four counts wins: 60 asked with poses of 50, 55 and 52 bones blends 50.
    for (const AnimPose *p : {a, b, (const AnimPose *)out})
    {
        if (p->BoneCount() < bones)
            bones = p->BoneCount();
    }
    const PoseEntry *ea = a->Entries();
    const PoseEntry *eb = b->Entries();
    PoseEntry *eo = out->Entries();
    for (int32_t i = 0; i < bones; i++)
    {
        // A bone left out keeps whatever out already held; nothing is copied from a.
        if (!BoneSelected(mask, (uint32_t)i))
            continue;
        QuatNlerp(weight, ea[i].Rotation, eb[i].Rotation, eo[i].Rotation);
        for (int k = 0; k < 3; k++)
            eo[i].Translation[k] = ea[i].Translation[k] + weight * (eb[i].Translation[k] - ea[i].Translation[k]);
    }
}

} // namespace ZJGL
