/*
 * Implements two channels that route child evaluations through buffer poses. The transition passes
 * the output pose straight to one child outside its window; inside it, both children fill PoseA
 * and PoseB and Blend mixes these into the output. The mirror channel lets its child fill Scratch
 * and has MirrorPose write the reflected result. Each comes in a range form and a masked form that
 * reports success. The buffers belong to the channel object and are overwritten during evaluation,
 * so one channel cannot be evaluated twice at the same time.
 */
#include "gfxlib/animation/TransitionChannel.h"

#include "gfxlib/ZJGLMatrix.h"
#include "gfxlib/animation/AnimChannelClasses.h"
#include "gfxlib/animation/PoseBlend.h"
#include "gfxlib/animation/Skeleton.h"

#include <initializer_list>

namespace ZJGL
{

static void ConstructTransition(AnimChannel *channel)
{
    TransitionChannel *t = (TransitionChannel *)channel;
    // Zero is a valid bone index, so "none" has to be set explicitly.
    t->AlignBone = -1;
    bIdentity(&t->Alignment);
}

static uint32_t NoKind(const AnimChannel *)
{
    return 0;
}

// The bones every pose of the transition holds.
static int32_t BonesOf(const TransitionChannel *t, const AnimPose *pose)
{
    // Without a skeleton the count is zero and Blend writes nothing.
    int32_t bones = t->SkeletonRecord != nullptr && t->SkeletonRecord->BoneCount > 0 ? t->SkeletonRecord->BoneCount : 0;
    for (const AnimPose *p : {pose, &t->PoseA, &t->PoseB})
    {
        if (p->BoneCount() < bones)
            bones = p->BoneCount();
    }
    return bones;
}

// Moves bone b of a pose into the alignment frame: its local matrix times the
// alignment matrix, read back as rotation and translation.
static void Rebase(const TransitionChannel *t, AnimPose *pose, int32_t b)
{
    // Only the upper end is tested here; callers make sure that b is not negative.
    if (b >= pose->BoneCount())
        return;
    PoseEntry &e = pose->Entries()[b];
    bMatrix4 m;
    // The scale takes part in the product but is not written back, so the entry keeps its own.
    ComposeBoneMatrix(e.Scale, e.Rotation, e.Translation, &m);
    MatrixMultiplyInPlace(&m, &t->Alignment);
    bQuaternion q;
    bVector4 translation;
    MatrixToQuatTrans(&m, &q, &translation);
    e.Rotation[0] = q.x;
    e.Rotation[1] = q.y;
    e.Rotation[2] = q.z;
    e.Rotation[3] = q.w;
    e.Translation[0] = translation.x;
    e.Translation[1] = translation.y;
    e.Translation[2] = translation.z;
}

static void LerpTranslation(const PoseEntry &a, const PoseEntry &b, float w, PoseEntry *out)
{
    for (int k = 0; k < 3; k++)
        out->Translation[k] = a.Translation[k] + w * (b.Translation[k] - a.Translation[k]);
}

// The blend inside the window: rotations of the selected bones, from the last
// bone to the first, and the translation of the align bone (re-based in B
// first) or, without one, of bone 0.
static void Blend(const TransitionChannel *t, float w, AnimPose *pose, const BoneMask *mask)
{
    // Scales, and translations of bones other than the one blended, are never written, so the
    // output pose keeps what it held for them.
    const int32_t bones = BonesOf(t, pose);
    PoseEntry *out = pose->Entries();
    const PoseEntry *a = t->PoseA.Entries();
    const PoseEntry *b = t->PoseB.Entries();
    for (int32_t i = bones - 1; i >= 0; i--)
    {
        if (!BoneSelected(mask, (uint32_t)i))
            continue;
        if (i == t->AlignBone)
        {
            AnimPose poseB = t->PoseB;
            Rebase(t, &poseB, i);
            // With translations of 2 and 6 on one axis and a weight of 0.25, the result is 2 +
            // 0.25 * 4 = 3.
            LerpTranslation(a[i], b[i], w, &out[i]);
        }
        QuatNlerp(w, a[i].Rotation, b[i].Rotation, out[i].Rotation);
    }
    if (t->AlignBone < 0 && bones > 0 && BoneSelected(mask, 0))
        LerpTranslation(a[0], b[0], w, &out[0]);
}

static void TransitionEvaluateRange(AnimChannel *channel, float t0, float t1, AnimPose *pose)
{
    TransitionChannel *t = (TransitionChannel *)channel;
    // The end of the range alone picks the branch, so a range that begins in A and ends past End
    // is handed entirely to B.
    if (t1 <= t->Start)
    {
        if (t->A != nullptr)
            t->A->EvaluateRange(t0 - t->OffsetA, t1 - t->OffsetA, pose);
        return;
    }
    if (t1 >= t->End)
    {
        if (t->B != nullptr)
            t->B->EvaluateRange(t0 - t->OffsetB, t1 - t->OffsetB, pose);
        if (t->AlignBone >= 0)
            Rebase(t, pose, t->AlignBone);
        return;
    }
    // A blend needs both children; with one missing the output pose is left as it was.
    if (t->A == nullptr || t->B == nullptr)
        return;
    // Resetting must come before the child runs: bones the child does not write then blend from
    // the bind pose instead of from values of an earlier evaluation.
    if (t->ResetA && t->SkeletonRecord != nullptr)
        Skeleton::GetBindPose(t->SkeletonRecord, &t->PoseA, nullptr);
    if (t->ResetB && t->SkeletonRecord != nullptr)
        Skeleton::GetBindPose(t->SkeletonRecord, &t->PoseB, nullptr);
    t->A->EvaluateRange(t0 - t->OffsetA, t1 - t->OffsetA, &t->PoseA);
    t->B->EvaluateRange(t0 - t->OffsetB, t1 - t->OffsetB, &t->PoseB);
    // End is a field of its own and is not derived here, so the assembler has to keep it equal to
    // Start plus Duration for the weight to reach 1 at the end. With Start 10 and Duration 4, a
    // time of 11 gives 0.25.
    Blend(t, (t1 - t->Start) / t->Duration, pose, nullptr);
}

static bool TransitionEvaluate(AnimChannel *channel, float time, AnimPose *pose, const BoneMask *mask)
{
    TransitionChannel *t = (TransitionChannel *)channel;
    if (time <= t->Start)
        return t->A != nullptr && t->A->Evaluate(time - t->OffsetA, pose, mask);
    if (time >= t->End)
    {
        if (t->B == nullptr || !t->B->Evaluate(time - t->OffsetB, pose, mask))
            return false;
        // Done after B has written the pose, since B would otherwise overwrite the re-based bone.
        // The sign test also keeps -1 from being converted into a huge unsigned bone number for
        // the mask.
        if (t->AlignBone >= 0 && BoneSelected(mask, (uint32_t)t->AlignBone))
            Rebase(t, pose, t->AlignBone);
        return true;
    }
    if (t->A == nullptr || t->B == nullptr)
        return false;
    if (t->ResetA && t->SkeletonRecord != nullptr)
        Skeleton::GetBindPose(t->SkeletonRecord, &t->PoseA, mask);
    if (t->ResetB && t->SkeletonRecord != nullptr)
        Skeleton::GetBindPose(t->SkeletonRecord, &t->PoseB, mask);
    // A failing child ends the call before Blend, so the output pose is untouched in that case. B
    // is not evaluated once A has failed.
    if (!t->A->Evaluate(time - t->OffsetA, &t->PoseA, mask) || !t->B->Evaluate(time - t->OffsetB, &t->PoseB, mask))
        return false;
    Blend(t, (time - t->Start) / t->Duration, pose, mask);
    return true;
}

const AnimChannelClass gTransitionChannelClass = {
    .Name = "TransitionChannel",
    .ObjectSize = sizeof(TransitionChannel),
    .Construct = ConstructTransition,
    .GetKind = NoKind,
    .EvaluateRange = TransitionEvaluateRange,
    .Evaluate = TransitionEvaluate,
};

static void ConstructMirror(AnimChannel *channel)
{
    ((MirrorChannel *)channel)->Mirror = 1;
}

static void MirrorEvaluateRange(AnimChannel *channel, float t0, float t1, AnimPose *pose)
{
    MirrorChannel *m = (MirrorChannel *)channel;
    if (m->Child == nullptr)
        return;
    // Without a skeleton there are no partners to look up, so the child then plays unmirrored,
    // directly into the output.
    if (!m->Mirror || m->SkeletonRecord == nullptr)
    {
        m->Child->EvaluateRange(t0, t1, pose);
        return;
    }
    // Scratch is not cleared first: a bone the child leaves alone is mirrored with whatever the
    // buffer already held.
    m->Child->EvaluateRange(t0, t1, &m->Scratch);
    Skeleton::MirrorPose(m->SkeletonRecord, &m->Scratch, pose, m->KeepRoot != 0, nullptr);
}

static bool MirrorEvaluate(AnimChannel *channel, float t, AnimPose *pose, const BoneMask *mask)
{
    MirrorChannel *m = (MirrorChannel *)channel;
    if (m->Child == nullptr)
        return false;
    if (!m->Mirror || m->SkeletonRecord == nullptr)
        return m->Child->Evaluate(t, pose, mask);
    const bool evaluated = m->Child->Evaluate(t, &m->Scratch, mask);
    // After a failed evaluation Scratch may be incomplete, so it is not mirrored and the output
    // stays as it was.
    if (evaluated)
        Skeleton::MirrorPose(m->SkeletonRecord, &m->Scratch, pose, m->KeepRoot != 0, mask);
    return evaluated;
}

const AnimChannelClass gMirrorChannelClass = {
    .Name = "MirrorChannel",
    .ObjectSize = sizeof(MirrorChannel),
    .Construct = ConstructMirror,
    .EvaluateRange = MirrorEvaluateRange,
    .Evaluate = MirrorEvaluate,
};

} // namespace ZJGL
