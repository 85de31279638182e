// ZJGL::Skeleton: the data of a "Skeleton" symbol of a loaded resource object,
// and the pose operations that follow its bones: the bind pose, the bone
// matrices, mirroring through the skeleton's mirror partners.
//
// Each operation works on the bones that both the skeleton and every pose
// involved hold. A parent index that is not below the bone's own makes the
// bone a root (the parent's matrix would not be built yet); a mirror partner
// outside the skeleton is the bone itself.
#pragma once

#include "base/bMatrix.h"
#include "gfxlib/animation/AnimPose.h"

#include <cstdint>

class DynamicLoader;

namespace ZJGL
{

struct SkeletonBone
{
    float Scale[3];
    int32_t Parent; // negative for a root
    float Rotation[4];
    float Translation[3];
    int32_t Mirror;         // mirror partner; the bone itself when it mirrors onto itself
    float InverseBind[16];  // read by the animation subsystem
};
static_assert(sizeof(SkeletonBone) == 112, "bone record");

struct Skeleton
{
    uint32_t Reserved[2];
    int32_t BoneCount;
    uint32_t XFactors; // bRef32: BoneCount floats, or 0

    const SkeletonBone *Bones() const { return (const SkeletonBone *)(this + 1); }
    // The x factor of a bone: the table's value, or 1.0 without a table.
    float XFactor(int32_t bone) const;

    // True when the record, its bones and its x-factor table lie inside the
    // loader's image (at most 4096 bones).
    static bool Check(const Skeleton *skeleton, const DynamicLoader *loader);

    // Scale, x factor, rotation and translation of every selected bone from
    // the skeleton; weight 1.
    static void GetBindPose(const Skeleton *skeleton, AnimPose *pose, const BoneMask *mask);
    // One matrix per bone in bone order, each the bone's local matrix times its
    // parent's (through the matrix-multiply hook). matrices holds a matrix for
    // every bone of the pose.
    static void BuildMatrices(const Skeleton *skeleton, const AnimPose *pose, bMatrix4 *matrices,
                              const BoneMask *mask);
    // Reflects a pose through the plane z = 0 onto the mirror partners and,
    // unless keepRoot, turns bone 0 half a turn about y. source and destination
    // may be the same pose.
    static void MirrorPose(const Skeleton *skeleton, const AnimPose *source, AnimPose *destination, bool keepRoot,
                           const BoneMask *mask);
};
static_assert(sizeof(Skeleton) == 16, "skeleton record head");

const int32_t SKELETON_MAX_BONES = 4096;

// out = local x parent.
typedef void (*BoneMatrixMultiply)(bMatrix4 *out, const bMatrix4 *local, const bMatrix4 *parent);
// Installs the parent product of BuildMatrices; null restores the library's own 4 x 4 product.
void SetBoneMatrixMultiply(BoneMatrixMultiply multiply);

// The bone's local matrix from scale, quaternion (used as stored) and translation.
void ComposeBoneMatrix(const float *scale, const float *rotation, const float *translation, bMatrix4 *out);

} // namespace ZJGL
