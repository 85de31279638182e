/*
 * Reads bone records straight out of a loaded image and runs pose operations over them: filling a
 * pose with bind values, turning a pose into chained matrices and mirroring it. Check belongs
 * before the other operations, because they index the bones and the x-factor table without testing
 * that these lie inside the image. The bone loops share one pattern: a count clipped by BonesOf,
 * then a mask test that skips unselected bones. The only global state is the sMultiply hook, which
 * decides how BuildMatrices joins a bone to its parent.
 */
#include "gfxlib/animation/Skeleton.h"

#include "base/bRef32.h"
#include "gfxlib/loader/DynamicLoader.h"

#include <cstring>

namespace ZJGL
{

static void MultiplyBoneMatrix(bMatrix4 *out, const bMatrix4 *local, const bMatrix4 *parent)
{
    bMatrix4Multiply(out, *local, *parent);
}

static BoneMatrixMultiply sMultiply = MultiplyBoneMatrix;

void SetBoneMatrixMultiply(BoneMatrixMultiply multiply)
{
    // BuildMatrices calls the hook without a null test, so the pointer must stay callable at all
    // times.
    sMultiply = multiply != nullptr ? multiply : MultiplyBoneMatrix;
}

float Skeleton::XFactor(int32_t bone) const
{
    // The index is not tested: bone must lie below BoneCount, the extent Check demands of the
    // table.
    return XFactors != 0 ? ((const float *)bRef32Decode(XFactors))[bone] : 1.0f;
}

bool Skeleton::Check(const Skeleton *skeleton, const DynamicLoader *loader)
{
    const uint32_t ref = bRef32Encode(skeleton);
    // The head must fit before BoneCount can be read from it, so this test has to come first.
    if (ref % 4 != 0 || loader->BytesAt(ref) < sizeof(Skeleton))
        return false;
    // The upper limit also bounds the size computed next: 4096 bones of 112 bytes take 458752
    // bytes, far from overflowing 32 bits.
    if (skeleton->BoneCount < 0 || skeleton->BoneCount > SKELETON_MAX_BONES)
        return false;
    const uint32_t bones = (uint32_t)skeleton->BoneCount;
    if (loader->BytesAt(ref) < sizeof(Skeleton) + bones * sizeof(SkeletonBone))
        return false;
    // A table is optional, but one that is present needs at least one bone and four bytes for
    // each: 20 bones need 80 bytes.
    return skeleton->XFactors == 0 || (skeleton->XFactors % 4 == 0 && bones > 0 &&
                                       loader->BytesAt(skeleton->XFactors) >= bones * 4);
}

static int32_t BonesOf(const Skeleton *skeleton, const AnimPose *pose)
{
    // A negative count becomes zero, so a record that never went through Check yields no bones
    // instead of a negative range.
    const int32_t count = skeleton->BoneCount > 0 ? skeleton->BoneCount : 0;
    return pose->BoneCount() < count ? pose->BoneCount() : count;
}

void Skeleton::GetBindPose(const Skeleton *skeleton, AnimPose *pose, const BoneMask *mask)
{
    const int32_t bones = BonesOf(skeleton, pose);
    PoseEntry *entries = pose->Entries();
    for (int32_t i = 0; i < bones; i++)
    {
        if (!BoneSelected(mask, (uint32_t)i))
            continue;
        const SkeletonBone &bone = skeleton->Bones()[i];
        PoseEntry &e = entries[i];
        std::memcpy(e.Scale, bone.Scale, sizeof(e.Scale));
        e.XFactor = skeleton->XFactor(i);
        std::memcpy(e.Rotation, bone.Rotation, sizeof(e.Rotation));
        std::memcpy(e.Translation, bone.Translation, sizeof(e.Translation));
        e.Weight = 1.0f;
    }
}

void ComposeBoneMatrix(const float *s, const float *q, const float *t, bMatrix4 *m)
{
    // Rows v0 to v2 are the rotated axes, each multiplied by its own scale, and v3 is the
    // translation, so points multiply from the left as row vectors. With unit scale and a quarter
    // turn about z (z = w = 0.7071) v0 comes out as (0, 1, 0): x turns into y. The quaternion is
    // not normalized, so one that is not of unit length distorts the axes.
    const float x = q[0], y = q[1], z = q[2], w = q[3];
    m->v0 = bVector4(s[0] * (1.0f - 2.0f * (y * y + z * z)), s[0] * (2.0f * (x * y + z * w)),
                     s[0] * (2.0f * (x * z - y * w)), 0.0f);
    m->v1 = bVector4(s[1] * (2.0f * (x * y - z * w)), s[1] * (1.0f - 2.0f * (x * x + z * z)),
                     s[1] * (2.0f * (y * z + x * w)), 0.0f);
    m->v2 = bVector4(s[2] * (2.0f * (x * z + y * w)), s[2] * (2.0f * (y * z - x * w)),
                     s[2] * (1.0f - 2.0f * (x * x + y * y)), 0.0f);
    m->v3 = bVector4(t[0], t[1], t[2], 1.0f);
}

void Skeleton::BuildMatrices(const Skeleton *skeleton, const AnimPose *pose, bMatrix4 *matrices, const BoneMask *mask)
{
    const int32_t bones = BonesOf(skeleton, pose);
    const PoseEntry *entries = pose->Entries();
    for (int32_t i = 0; i < bones; i++)
    {
        if (!BoneSelected(mask, (uint32_t)i))
            continue;
        const PoseEntry &e = entries[i];
        bMatrix4 m;
        ComposeBoneMatrix(e.Scale, e.Rotation, e.Translation, &m);
        // The factor stretches the x column, which is the x direction of the parent's space after
        // the rotation. The translation in v3 is left out, so the bone's position does not move.
        m.v0.x *= e.XFactor;
        m.v1.x *= e.XFactor;
        m.v2.x *= e.XFactor;
        const int32_t parent = skeleton->Bones()[i].Parent;
        // Bones are built in ascending order, so a parent below i is already finished when it is
        // read. A parent the mask skips is not rebuilt: its matrix must already be in the array.
        if (parent >= 0 && parent < i)
            sMultiply(&matrices[i], &m, &matrices[parent]);
        else
            matrices[i] = m;
    }
}

static int32_t PartnerOf(const Skeleton *skeleton, int32_t bone, int32_t bones)
{
    const int32_t partner = skeleton->Bones()[bone].Mirror;
    return partner >= 0 && partner < bones ? partner : bone;
}

static void Reflect(PoseEntry *e)
{
    // Reflecting z turns a rotation axis the opposite way to a point: its x and y change sign and
    // its z stays, while a position changes only in z.
    e->Rotation[0] = -e->Rotation[0];
    e->Rotation[1] = -e->Rotation[1];
    e->Translation[2] = -e->Translation[2];
}

void Skeleton::MirrorPose(const Skeleton *skeleton, const AnimPose *source, AnimPose *destination, bool keepRoot,
                          const BoneMask *mask)
{
    int32_t bones = BonesOf(skeleton, source);
    if (destination->BoneCount() < bones)
        bones = destination->BoneCount();
    const PoseEntry *from = source->Entries();
    PoseEntry *to = destination->Entries();
    if (from != to)
    {
        for (int32_t i = 0; i < bones; i++)
        {
            if (!BoneSelected(mask, (uint32_t)i))
                continue;
            // Entries are scattered to the partner: if bone 3 names bone 5, from[3] lands in
            // to[5], and bone 5 fills to[3] on its own turn.
            PoseEntry &d = to[PartnerOf(skeleton, i, bones)];
            std::memcpy(d.Scale, from[i].Scale, sizeof(d.Scale));
            std::memcpy(d.Rotation, from[i].Rotation, sizeof(d.Rotation));
            std::memcpy(d.Translation, from[i].Translation, sizeof(d.Translation));
            Reflect(&d);
        }
    }
    else
    {
        for (int32_t i = 0; i < bones; i++)
        {
            if (!BoneSelected(mask, (uint32_t)i))
                continue;
            const int32_t p = PartnerOf(skeleton, i, bones);
            // In place, a pair is handled once, at its lower index; swapping again at the higher
            // one would undo the exchange. The mask is therefore asked about the lower bone.
            if (i < p)
            {
                // Entries 4 to 10: the rotation and the translation.
                float *a = (float *)&to[i] + POSE_ROTATION;
                float *b = (float *)&to[p] + POSE_ROTATION;
                for (int k = 0; k < 7; k++)
                {
                    const float swap = a[k];
                    a[k] = b[k];
                    b[k] = swap;
                }
                Reflect(&to[i]);
                Reflect(&to[p]);
            }
            else if (i == p)
                Reflect(&to[i]);
        }
    }
    if (!keepRoot && bones > 0)
    {
        float *r = to[0].Rotation;
        // The old values are copied first because each component is overwritten from another. The
        // result is the half turn (0, 1, 0, 0) times the quaternion, so an identity rotation
        // becomes (0, 1, 0, 0).
        const float x = r[0], y = r[1], z = r[2], w = r[3];
        r[0] = z;
        r[1] = w;
        r[2] = -x;
        r[3] = -y;
        to[0].Translation[0] = -to[0].Translation[0];
        to[0].Translation[2] = -to[0].Translation[2];
    }
}

} // namespace ZJGL
