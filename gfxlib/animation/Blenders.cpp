/*
 * Blends looping clips for locomotion on two levels, where a continuous parameter picks two
 * neighbouring entries of an ordered list and a weight between them. Creation checks the input,
 * takes pool blocks and a use of a shared scratch pose; SetParameter then chooses the pair and
 * retimes the phase, and evaluation falls back to parameter 0 when none was set. Evaluating maps
 * the blender's time to a time in either entry, blends the two results and turns them by an
 * accumulated rotation that advances when the cycle index changes. Pose and facing evaluation
 * share that rotation and the cycle index. Scratch pose 0 serves the lower level and the turn
 * computations, scratch pose 1 the upper level, so nested evaluation does not overwrite a pose
 * still in use.
 */
#include "gfxlib/animation/Blenders.h"

#include "gfxlib/ZJGLMemory.h"
#include "gfxlib/ZJGLPrint.h"
#include "gfxlib/animation/AnimChannelClasses.h"
#include "gfxlib/animation/AnimMemoryPool.h"
#include "gfxlib/animation/AnimationBank.h"
#include "gfxlib/animation/PoseBlend.h"
#include "gfxlib/animation/Skeleton.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

namespace ZJGL
{

// Must be at least two away from any valid pair index: MovePair compares the old pair with its
// neighbours, and a start value of -1 would make pair 0 look like a step up from a loaded pair.
static const int32_t NO_PAIR = -100;
static const int32_t MAX_BLENDED = 511; // a table of pointers fits one pool block
static const float IDENTITY[4] = {0, 0, 0, 1};

// ---- scratch poses ----

struct ScratchPose
{
    PoseEntry *Buffer;
    uint32_t Bytes;
    int32_t Users;
};

// Shared by all blenders of a level, so the content lasts only until the next evaluation that uses
// the same number.
static ScratchPose sScratch[2];

bool TakeScratchPose(int32_t number, int32_t boneCount)
{
    // A use is counted only when true is returned, so a caller that got false must not give one
    // up.
    if (number < 0 || number > 1 || boneCount < 0)
        return false;
    ScratchPose &s = sScratch[number];
    const uint32_t bytes = (uint32_t)boneCount * (uint32_t)sizeof(PoseEntry);
    // The null test matters for zero bones: 0 bytes needed is not more than 0 bytes held, yet one
    // entry is still allocated so that the buffer exists.
    if (s.Bytes < bytes || s.Buffer == nullptr)
    {
        // The larger buffer is allocated before the old one is released, so a failure leaves the
        // present users with their pose. The old content is not carried over, and poses fetched
        // earlier with GetScratchPose point to freed memory after growth.
        PoseEntry *buffer = (PoseEntry *)ZJGL::Alloc(bytes > 0 ? bytes : sizeof(PoseEntry), "ZJGL::scratch pose");
        if (buffer == nullptr)
            return false;
        ZJGL::Free(s.Buffer, s.Bytes);
        s.Buffer = buffer;
        s.Bytes = bytes > 0 ? bytes : sizeof(PoseEntry);
    }
    s.Users++;
    return true;
}

void GiveUpScratchPose(int32_t number)
{
    if (number < 0 || number > 1)
        return;
    ScratchPose &s = sScratch[number];
    // With two users the count drops to 1 and the buffer stays; with one it is freed and the
    // record reset. The reset also brings a count that was already 0 back from -1.
    if (s.Users-- <= 1)
    {
        ZJGL::Free(s.Buffer, s.Bytes);
        s = ScratchPose{nullptr, 0, 0};
    }
}

AnimPose GetScratchPose(int32_t number)
{
    // The number is not checked here and must be 0 or 1. The bone count is that of the buffer,
    // which may exceed the caller's skeleton when another blender asked for more.
    const ScratchPose &s = sScratch[number];
    return MakePose(s.Buffer, (int32_t)(s.Bytes / sizeof(PoseEntry)));
}

// ---- shared pieces ----

float WrapTime(float t, float lo, float hi)
{
    // The range must not be empty, because its length is a divisor. With lo 0 and hi 10, time 23
    // lies 13 past the end, one whole range is taken off and the result is 3; time -3 gives 7.
    const float d = hi - lo;
    if (t < lo)
        return hi - ((lo - t) - d * AnimFrameOf((lo - t) / d));
    if (t >= hi)
        return lo + ((t - hi) - d * AnimFrameOf((t - hi) / d));
    return t;
}

int32_t WrapCount(float t, float lo, float hi)
{
    // With lo 0 and hi 10, time 5 gives 0, time 13 gives 1 and time 23 gives 2. The turn code
    // compares this number between evaluations to notice a crossed cycle.
    const float d = hi - lo;
    if (t < lo)
        return AnimFrameOf((lo - t) / d);
    if (t >= hi)
        return AnimFrameOf((t - hi) / d) + 1;
    return 0;
}

void FacingTurnStep(const float *f0, const float *f1, bool backward, float *step)
{
    // Uses the half-angle identities: k is (cos + 1) / 2, the squared cosine of half the angle, so
    // no trigonometric call is needed. For facings at right angles cos is 0, k is 0.5, and y and w
    // are both about 0.707. A facing of zero length gives k = 1, which is no turn.
    const float lengths = std::sqrt(f0[0] * f0[0] + f0[1] * f0[1]) * std::sqrt(f1[0] * f1[0] + f1[1] * f1[1]);
    float k = lengths > 0.0f ? ((f0[0] * f1[0] + f0[1] * f1[1]) / lengths + 1.0f) * 0.5f : 1.0f;
    // Rounding can push the cosine slightly past 1 or -1, and a k outside 0..1 would make one of
    // the square roots below NaN.
    k = k < 0.0f ? 0.0f : k > 1.0f ? 1.0f : k;
    step[0] = 0.0f;
    step[1] = std::sqrt(1.0f - k);
    step[2] = 0.0f;
    step[3] = std::sqrt(k);
    // The square root has lost the direction, so the sign of the cross product restores it. From
    // (0, 1) to (1, 0) the product is -1 and y stays positive, the turn about y that carries z
    // onto x.
    if (f0[0] * f1[1] - f0[1] * f1[0] > 0.0f)
        step[1] = -step[1];
    if (backward)
        step[1] = -step[1];
}

// The facing of a rotation: x and z of (0, 1, 0) turned by it.
static void FacingOf(const float *q, float *facing)
{
    // A rotation that leaves the y axis upright gives (0, 0), which FacingTurnStep treats as no
    // turn.
    facing[0] = 2.0f * q[0] * q[1] - 2.0f * q[2] * q[3];
    facing[1] = 2.0f * q[1] * q[2] + 2.0f * q[0] * q[3];
}

// (x, 0, z) turned by a quaternion: x and z of the result.
static void TurnVector(const float *q, const float *v, float *out)
{
    const float p[4] = {v[0], 0.0f, v[1], 0.0f};
    // The conjugate equals the inverse only for a unit quaternion, so q must have length 1 or the
    // vector is scaled as well.
    const float conjugate[4] = {-q[0], -q[1], -q[2], q[3]};
    float half[4], turned[4];
    QuatMultiply(q, p, half);
    QuatMultiply(half, conjugate, turned);
    out[0] = turned[0];
    out[1] = turned[2];
}

static int32_t SkeletonBones(const Skeleton *skeleton)
{
    return skeleton != nullptr && skeleton->BoneCount > 0 ? skeleton->BoneCount : 0;
}

// The pair around x and the weight toward the second of it.
static int32_t PairOf(float x, int32_t count, float *weight)
{
    // The last pair starts at count - 2 because the second entry is b + 1. With 4 entries, 1.25
    // gives pair 1 and weight 0.25, and 3 gives pair 2 and weight 1. The weight stays within 0..1
    // only for x within 0..count - 1. NaN is tested first, since it fails both comparisons and its
    // conversion to an integer is undefined.
    int32_t b = std::isnan(x) ? 0 : x >= (float)(count - 2) ? count - 2 : x <= 0.0f ? 0 : (int32_t)x;
    *weight = x - (float)b;
    return b;
}

// Writes turn (x) bone 0's rotation into bone 0.
static void TurnRoot(const float *turn, AnimPose *pose)
{
    if (pose->BoneCount() > 0)
    {
        float *rotation = pose->Entries()[0].Rotation;
        // The turn is the left factor, so it acts after the bone's own rotation. The output is
        // also an input, which QuatMultiply must allow.
        QuatMultiply(turn, rotation, rotation);
    }
}

// The accumulated turn: set to the identity on the first call; then, once per
// cycle crossed, multiplied by the turn from the cycle's start facing to its
// end facing (backward when the cycle index went down by one).
static void TurnAlign(float *turn, uint8_t *ready, int32_t *lastCycle, int32_t c, const float *startFacing,
                      const float *endFacing)
{
    if (!*ready)
    {
        // The first call only sets the starting state and applies no step, so its callers need not
        // compute the facings for it.
        std::memcpy(turn, IDENTITY, 16);
        *lastCycle = -1;
        *ready = 1;
        return;
    }
    if (c == *lastCycle)
        return;
    float step[4];
    // A fall of the index by exactly one, as from 2 to 1, negates the step; any other change
    // applies it forward.
    FacingTurnStep(startFacing, endFacing, c == *lastCycle - 1, step);
    QuatMultiply(step, turn, turn);
    *lastCycle = c;
}

// ---- locomotion blender ----

static void LocomotionConstruct(AnimChannel *channel)
{
    LocomotionBlender *l = (LocomotionBlender *)channel;
    // Only start values other than zero are set here. The rest of the code relies on the remaining
    // fields being zero at first, among them ParameterSet, TurnReady, ClipCount and the channel
    // pointers.
    l->Pair = NO_PAIR;
    l->Frequency = 1.0f;
    l->LastCycle = NO_PAIR;
    std::memcpy(l->Turn, IDENTITY, 16);
}

static uint32_t NoKind(const AnimChannel *)
{
    return 0;
}

static void LocomotionDestruct(AnimChannel *channel)
{
    LocomotionBlender *l = (LocomotionBlender *)channel;
    for (AnimChannel **c : {&l->PoseA, &l->PoseB, &l->FacingA, &l->FacingB})
    {
        DestroyAnimChannel(*c);
        *c = nullptr;
    }
    // A nonzero ClipCount doubles as the sign that a use of the scratch pose was taken:
    // CreateLocomotionBlender sets it after TakeScratchPose succeeds. A blender destroyed halfway
    // through creation therefore gives up nothing.
    if (l->ClipCount != 0)
        GiveUpScratchPose(0);
    for (void *block : {(void *)l->Clips, (void *)l->Cycles, (void *)l->Facing, l->Extra})
        AnimFreeBlock(block);
    l->Clips = nullptr;
    l->Cycles = nullptr;
    l->Facing = nullptr;
    l->Extra = nullptr;
    l->ClipCount = 0;
}

static float CycleStart(const LocomotionCycle &c)
{
    // With StartFrame 10 and FirstStep 12 the cycle starts at frame 22, or at frame 10 when the
    // flag is set.
    return (float)c.StartFrame + ((c.Flags & LOCOMOTION_START_AT_START_FRAME) ? 0.0f : (float)c.FirstStep);
}

static float StepLength(const LocomotionCycle &c)
{
    // The mean of the two steps: 12 and 14 frames give 13. Creation refuses a sum of 0, so the
    // result is at least 0.5 and can be divided by.
    return ((float)c.FirstStep + (float)c.SecondStep) / 2.0f;
}

// Moves a pair of channels to the clips b and b + 1 of a table, reusing the
// channel of a neighbouring pair.
static void MovePair(AnimChannel **a, AnimChannel **b, const void *const *clips, int32_t from, int32_t to)
{
    // A blender without facing clips has no facing table, and its two facing channels stay null.
    if (clips == nullptr)
        return;
    // From pair 2 to pair 3, B already plays clip 3 and becomes A, so only clip 4 needs a new
    // channel. The channel that drops out is destroyed before its pointer is overwritten, or it
    // would be lost.
    if (to == from + 1)
    {
        DestroyAnimChannel(*a);
        *a = *b;
        *b = ClipChannelFromData(clips[to + 1]);
    }
    else if (to == from - 1)
    {
        DestroyAnimChannel(*b);
        *b = *a;
        *a = ClipChannelFromData(clips[to]);
    }
    else
    {
        DestroyAnimChannel(*a);
        DestroyAnimChannel(*b);
        *a = ClipChannelFromData(clips[to]);
        *b = ClipChannelFromData(clips[to + 1]);
    }
}

void LocomotionBlender::SetParameter(float x)
{
    // Set even when there are too few clips, so the evaluators do not ask for the default
    // parameter again.
    ParameterSet = 1;
    if (ClipCount < 2)
        return;
    const int32_t b = PairOf(x, ClipCount, &Weight);
    // Channels, start frames and step lengths change only with the pair; a new weight within the
    // same pair costs just the retiming below.
    if (b != Pair)
    {
        MovePair(&PoseA, &PoseB, Clips, Pair, b);
        MovePair(&FacingA, &FacingB, Facing, Pair, b);
        StartA = CycleStart(Cycles[b]);
        StartB = CycleStart(Cycles[b + 1]);
        StepA = StepLength(Cycles[b]);
        StepB = StepLength(Cycles[b + 1]);
        // Written after both MovePair calls, which need the old pair to see which channels can be
        // kept.
        Pair = b;
    }
    // Frequency is in steps per frame, and (LastTime + Phase) * Frequency is the position in
    // steps, which must not jump. Going from 0.1 to 0.125 at LastTime 20 and Phase 0, the new
    // Phase is 0.1 * 20 / 0.125 - 20 = -4, and (20 - 4) * 0.125 is still 2 steps.
    const float old = Frequency;
    Frequency = (1.0f - Weight) / StepA + Weight / StepB;
    Phase = old * ((Phase + LastTime) / Frequency) - LastTime;
}

// The times of A and B at blender time t, and the cycle index of A.
static void LocomotionTimes(const LocomotionBlender *l, float t, float *ta, float *tb, int32_t *c)
{
    // Multiplying by step length and Frequency turns blender frames into clip frames, so both
    // clips take the same number of steps. With steps of 10 and 8 frames and weight 0.5, Frequency
    // is 0.1125: 80 blender frames are 9 steps, moving A by 90 frames and B by 72. A pair must
    // have been chosen before this is called.
    const float s = t + l->Phase;
    // A clip loops over its last frame number, so 31 frames repeat every 30. At least two frames
    // are required at creation, which keeps this range from being empty.
    const float endA = (float)l->Cycles[l->Pair].FrameCount - 1.0f;
    const float endB = (float)l->Cycles[l->Pair + 1].FrameCount - 1.0f;
    const float a = s * (l->StepA * l->Frequency) + l->StartA;
    *c = WrapCount(a, 0.0f, endA);
    *ta = WrapTime(a, 0.0f, endA);
    *tb = WrapTime(s * (l->Frequency * l->StepB) + l->StartB, 0.0f, endB);
}

// The root rotation of a channel at a frame, over the bind pose in a scratch pose.
static void RootRotation(AnimChannel *channel, const Skeleton *skeleton, float frame, AnimPose *scratch, float *q)
{
    // The identity stays as the answer when there is no channel, no bone to write to, or the
    // evaluation fails.
    std::memcpy(q, IDENTITY, 16);
    if (channel == nullptr || scratch->BoneCount() == 0)
        return;
    // Masking to bone 0 spares evaluating the whole skeleton. The bind pose comes first, so a
    // channel that does not write bone 0 yields its bind rotation and not what the scratch pose
    // held before.
    BoneMask root = {};
    root.Set(0);
    Skeleton::GetBindPose(skeleton, scratch, &root);
    if (channel->Evaluate(frame, scratch, &root))
        std::memcpy(q, scratch->Entries()[0].Rotation, 16);
}

// The blended facing of a locomotion blender's pair at the first frames of
// its two clips, or at their last frames.
static void PairFacing(const LocomotionBlender *l, bool end, AnimPose *scratch, float *facing)
{
    float qa[4], qb[4];
    const float lastA = end ? (float)l->Cycles[l->Pair].FrameCount - 1.0f : 0.0f;
    const float lastB = end ? (float)l->Cycles[l->Pair + 1].FrameCount - 1.0f : 0.0f;
    RootRotation(l->PoseA, l->SkeletonRecord, lastA, scratch, qa);
    if (l->Weight != 0.0f)
    {
        RootRotation(l->PoseB, l->SkeletonRecord, lastB, scratch, qb);
        QuatNlerp(l->Weight, qa, qb, qa);
    }
    FacingOf(qa, facing);
}

static void LocomotionTurnAlign(LocomotionBlender *l, int32_t c)
{
    // Returning here while the cycle is unchanged saves up to four root evaluations per call.
    if (l->TurnReady && c == l->LastCycle)
        return;
    float start[2] = {0, 1}, end[2] = {0, 1};
    if (l->TurnReady)
    {
        // PairFacing overwrites scratch pose 0, so the evaluators must be finished with it before
        // they come here.
        AnimPose scratch = GetScratchPose(0);
        PairFacing(l, false, &scratch, start);
        PairFacing(l, true, &scratch, end);
    }
    TurnAlign(l->Turn, &l->TurnReady, &l->LastCycle, c, start, end);
}

// The mask parameter is ignored and the whole pose is written. When false is returned, the pose
// may already hold the bind pose or clip A's pose.
static bool LocomotionEvaluate(AnimChannel *channel, float t, AnimPose *pose, const BoneMask *)
{
    LocomotionBlender *l = (LocomotionBlender *)channel;
    if (!l->ParameterSet)
        l->SetParameter(0.0f);
    if (l->PoseA == nullptr || l->ClipCount < 2)
        return false;
    // Kept for the next SetParameter, which holds the cycle position steady at this time. The
    // facing evaluation does not update it.
    l->LastTime = t;
    float ta, tb;
    int32_t c;
    LocomotionTimes(l, t, &ta, &tb, &c);
    // Starting both poses from the bind pose gives bones that a clip does not drive a defined
    // value to blend with.
    Skeleton::GetBindPose(l->SkeletonRecord, pose, nullptr);
    if (!l->PoseA->Evaluate(ta, pose, nullptr))
        return false;
    if (l->Weight != 0.0f)
    {
        AnimPose scratch = GetScratchPose(0);
        Skeleton::GetBindPose(l->SkeletonRecord, &scratch, nullptr);
        if (l->PoseB == nullptr || !l->PoseB->Evaluate(tb, &scratch, nullptr))
            return false;
        BlendPoses(SkeletonBones(l->SkeletonRecord), l->Weight, pose, &scratch, pose, nullptr);
    }
    // Must follow the blend, because working out the facings reuses the scratch pose that held B.
    LocomotionTurnAlign(l, c);
    TurnRoot(l->Turn, pose);
    return true;
}

// Blends two facing velocities, keeps the blended length of the two, and turns
// the result by the accumulated turn.
static void BlendFacing(const float *va, const float *vb, float w, const float *turn, float *out)
{
    float v[2] = {va[0], va[1]};
    if (w != 0.0f)
    {
        // A straight blend of vectors pointing apart comes out too short, so its length is
        // restored. Halfway between (2, 0) and (0, 2) the blend is (1, 1) with length 1.41, the
        // wanted length is 2, and the result is about (1.41, 1.41). Exact opposites can cancel to
        // zero, which is left as it is.
        v[0] = (1.0f - w) * va[0] + w * vb[0];
        v[1] = (1.0f - w) * va[1] + w * vb[1];
        const float length = std::sqrt(v[0] * v[0] + v[1] * v[1]);
        if (length != 0.0f)
        {
            const float wanted = (1.0f - w) * std::sqrt(va[0] * va[0] + va[1] * va[1]) +
                                 w * std::sqrt(vb[0] * vb[0] + vb[1] * vb[1]);
            v[0] *= wanted / length;
            v[1] *= wanted / length;
        }
    }
    TurnVector(turn, v, out);
}

static bool LocomotionEvaluateSecondary(AnimChannel *channel, float t, AnimPose *out)
{
    LocomotionBlender *l = (LocomotionBlender *)channel;
    if (!l->ParameterSet)
        l->SetParameter(0.0f);
    if (l->Facing == nullptr || l->FacingA == nullptr || !out->Holds(0, 2) || l->ClipCount < 2)
        return false;
    float ta, tb;
    int32_t c;
    LocomotionTimes(l, t, &ta, &tb, &c);
    float va[2] = {0, 0}, vb[2] = {0, 0};
    AnimPose a = MakeFloats(va, 2), b = MakeFloats(vb, 2);
    // The result is not checked: a facing channel that writes nothing contributes a zero velocity.
    l->FacingA->EvaluateSecondary(ta, &a);
    if (l->Weight != 0.0f && l->FacingB != nullptr)
        l->FacingB->EvaluateSecondary(tb, &b);
    // Once the turn is ready, whichever evaluator first meets a new cycle index applies the step;
    // the other then finds LastCycle equal and reuses the same turn.
    LocomotionTurnAlign(l, c);
    BlendFacing(va, vb, l->Weight, l->Turn, out->Floats);
    return true;
}

// The pose channels' answers at their times, blended by the weight.
static bool LocomotionQueryAt(AnimChannel *channel, float t, float *value)
{
    // Leaves LastTime and the turn alone, so LocomotionFindPhaseFrame can probe many frames
    // without disturbing playback.
    LocomotionBlender *l = (LocomotionBlender *)channel;
    if (!l->ParameterSet)
        l->SetParameter(0.0f);
    if (l->PoseA == nullptr || l->ClipCount < 2)
        return false;
    float ta, tb;
    int32_t c;
    LocomotionTimes(l, t, &ta, &tb, &c);
    float a = 0, b = 0;
    if (!l->PoseA->QueryAt(ta, &a))
        return false;
    if (l->Weight != 0.0f && (l->PoseB == nullptr || !l->PoseB->QueryAt(tb, &b)))
        return false;
    *value = a + l->Weight * (b - a);
    return true;
}

// The frame within two steps where the phase signal (QueryAt) crosses the
// target (query[0]) in the wanted direction (sign of query[1]); the closest
// frame when it never does. query[2], when positive, limits the frames.
static bool LocomotionFindPhaseFrame(AnimChannel *channel, const float *query, float *frame)
{
    LocomotionBlender *l = (LocomotionBlender *)channel;
    if (!l->ParameterSet)
        l->SetParameter(0.0f);
    // The number of frames probed, from frame 0 up to m - 1. Steps of 10 and 8 frames at weight
    // 0.5 give 18, and a query[2] of 5 lowers that to 6, so frames 0 to 5 are tried.
    int32_t m = (int32_t)(2.0f * (l->StepA + l->Weight * (l->StepB - l->StepA)));
    if (query[2] > 0.0f && query[2] < (float)m)
        m = (int32_t)query[2] + 1;
    const float target = query[0];
    float previous = 0.0f, best = 0.0f, bestDistance = 0.0f;
    for (int32_t i = 0; i < m; i++)
    {
        float value;
        if (!channel->QueryAt((float)i, &value))
            return false;
        if (i > 0 && previous <= target && target <= value && (value - previous) * query[1] >= 0.0f)
        {
            *frame = value == previous ? (float)(i - 1) + 0.5f : (float)(i - 1) + (target - previous) / (value - previous);
            return true;
        }
        const float distance = std::fabs(value - target);
        // The first frame seeds the closest match, and the strict comparison keeps the earliest of
        // equally close frames.
        if (i == 0 || distance < bestDistance)
        {
            best = (float)i;
            bestDistance = distance;
        }
        previous = value;
    }
    if (m <= 0)
        return false;
    *frame = best;
    return true;
}

const AnimChannelClass gLocomotionBlenderClass = {
    .Name = "LocomotionBlender",
    .ObjectSize = sizeof(LocomotionBlender),
    .Construct = LocomotionConstruct,
    .Destruct = LocomotionDestruct,
    .GetKind = NoKind,
    .EvaluateRange = AnimEvaluateLater,
    .FindPhaseFrame = LocomotionFindPhaseFrame,
    .Evaluate = LocomotionEvaluate,
    .QueryAt = LocomotionQueryAt,
    .EvaluateSecondary = LocomotionEvaluateSecondary,
};

LocomotionBlender *CreateLocomotionBlender(const LocomotionClip *clips, int32_t count, const Skeleton *skeleton)
{
    AnimMemoryPool *pool = GetCurrentAnimMemoryPool();
    if (pool == nullptr || clips == nullptr || skeleton == nullptr || count < 2 || count > MAX_BLENDED)
        return nullptr;
    // The first clip decides whether facing is used, and the loop refuses a list in which another
    // clip differs. It also refuses fewer than two frames, which would leave an empty range to
    // wrap in, and steps adding up to 0, which would be divided by in SetParameter.
    const bool facing = clips[0].FacingData != nullptr;
    for (int32_t i = 0; i < count; i++)
    {
        const LocomotionCycle &c = clips[i].Cycle;
        if (clips[i].PoseData == nullptr || (clips[i].FacingData != nullptr) != facing || c.FrameCount < 2 ||
            c.FirstStep + c.SecondStep == 0)
            return nullptr;
    }
    LocomotionBlender *l = (LocomotionBlender *)pool->NewChannel(ANIM_LOCOMOTION_BLENDER);
    if (l == nullptr)
        return nullptr;
    l->Clips = (const void **)pool->AllocBlock((uint32_t)count * (uint32_t)sizeof(void *));
    l->Cycles = (LocomotionCycle *)pool->AllocBlock((uint32_t)count * (uint32_t)sizeof(LocomotionCycle));
    l->Facing = facing ? (const void **)pool->AllocBlock((uint32_t)count * (uint32_t)sizeof(void *)) : nullptr;
    if (l->Clips == nullptr || l->Cycles == nullptr || (facing && l->Facing == nullptr) ||
        !TakeScratchPose(0, SkeletonBones(skeleton)))
    {
        // ClipCount is still 0 here, so the destructor does not give up a scratch use that was
        // never taken.
        pool->DestroyChannel(l);
        return nullptr;
    }
    l->ClipCount = count;
    l->SkeletonRecord = skeleton;
    for (int32_t i = 0; i < count; i++)
    {
        // Only the pointers are stored, as with the skeleton above, so the clip data and the
        // skeleton must outlive the blender. The cycle records are copied.
        l->Clips[i] = clips[i].PoseData;
        l->Cycles[i] = clips[i].Cycle;
        if (facing)
            l->Facing[i] = clips[i].FacingData;
    }
    return l;
}

// ---- cycle blender ----

static void CycleConstruct(AnimChannel *channel)
{
    CycleBlender *b = (CycleBlender *)channel;
    b->Pair = NO_PAIR;
    b->Frequency = 1.0f;
    b->LastCycle = NO_PAIR;
    std::memcpy(b->Turn, IDENTITY, 16);
}

static void CycleDestruct(AnimChannel *channel)
{
    CycleBlender *b = (CycleBlender *)channel;
    // The count tells whether a use of scratch pose 1 was taken, as it is set after that succeeds.
    // Just the table of children is freed; the children belong to the caller.
    if (b->ChildCount != 0)
        GiveUpScratchPose(1);
    AnimFreeBlock(b->Children);
    b->Children = nullptr;
    b->ChildCount = 0;
}

void CycleBlender::SetParameter(float x)
{
    ParameterSet = 1;
    if (ChildCount < 2)
        return;
    const int32_t b = PairOf(x, ChildCount, &Weight);
    Pair = b;
    A = Children[b];
    B = Children[b + 1];
    // A child without a parameter has no pair and no real frequency yet, and both are needed below
    // and in PairFacing.
    for (LocomotionBlender *child : {A, B})
    {
        if (!child->ParameterSet)
            child->SetParameter(0.0f);
    }
    // The children's frequencies and phases are copied here. After changing a child's parameter,
    // call this again, or the times keep following the old values.
    InverseFrequencyA = 1.0f / A->Frequency;
    PhaseA = A->Phase;
    InverseFrequencyB = 1.0f / B->Frequency;
    PhaseB = B->Phase;
    const float old = Frequency;
    Frequency = (1.0f - Weight) * A->Frequency + Weight * B->Frequency;
    // The same retiming as in LocomotionBlender::SetParameter, keeping (LastTime + Phase) *
    // Frequency unchanged.
    Phase = old * ((Phase + LastTime) / Frequency) - LastTime;
}

static void CycleTimes(const CycleBlender *b, float t, float *ta, float *tb, int32_t *c)
{
    // One cycle is two steps, 2 / Frequency frames. With Frequency 0.125 and A at 0.1, s = 20 is 4
    // frames into the second 16-frame cycle; A gets 25, folded by its 20-frame cycle to 5, also a
    // quarter of the way. The child's phase is subtracted because LocomotionTimes adds it again.
    const float s = t + b->Phase;
    *c = WrapCount(s, 0.0f, 2.0f / b->Frequency);
    *ta = WrapTime(b->InverseFrequencyA * b->Frequency * s, 0.0f, 2.0f * b->InverseFrequencyA) - b->PhaseA;
    *tb = WrapTime(b->InverseFrequencyB * b->Frequency * s, 0.0f, 2.0f * b->InverseFrequencyB) - b->PhaseB;
}

static void CycleTurnAlign(CycleBlender *b, int32_t c)
{
    if (b->TurnReady && c == b->LastCycle)
        return;
    float start[2] = {0, 1}, end[2] = {0, 1};
    if (b->TurnReady)
    {
        // Scratch pose 0 is kept alive by the children's uses, and both children are done with it
        // by now. PairFacing reads their clips directly, so their own accumulated turns neither
        // enter the result nor change.
        AnimPose scratch = GetScratchPose(0);
        float a0[2], a1[2], b0[2], b1[2];
        PairFacing(b->A, false, &scratch, a0);
        PairFacing(b->A, true, &scratch, a1);
        PairFacing(b->B, false, &scratch, b0);
        PairFacing(b->B, true, &scratch, b1);
        for (int k = 0; k < 2; k++)
        {
            // The blended facings need no renormalising, since FacingTurnStep divides by their
            // lengths.
            start[k] = b->Weight == 0.0f ? a0[k] : (1.0f - b->Weight) * a0[k] + b->Weight * b0[k];
            end[k] = b->Weight == 0.0f ? a1[k] : (1.0f - b->Weight) * a1[k] + b->Weight * b1[k];
        }
        Printf(2, "Facing: %g %g\n", start[0], start[1]);
        Printf(2, "Facing: %g %g\n", end[0], end[1]);
    }
    // Read before TurnAlign, which sets the flag on its first call; that call applies no step and
    // so prints no line.
    const bool stepping = b->TurnReady;
    TurnAlign(b->Turn, &b->TurnReady, &b->LastCycle, c, start, end);
    if (stepping)
        Printf(2, "turn align[%d] Q: %g %g %g %g\n\n", b->TurnCalls++, b->Turn[0], b->Turn[1], b->Turn[2], b->Turn[3]);
}

static bool CycleEvaluate(AnimChannel *channel, float t, AnimPose *pose, const BoneMask *)
{
    CycleBlender *b = (CycleBlender *)channel;
    if (!b->ParameterSet)
        b->SetParameter(0.0f);
    if (b->A == nullptr || b->ChildCount < 2)
        return false;
    b->LastTime = t;
    float ta, tb;
    int32_t c;
    CycleTimes(b, t, &ta, &tb, &c);
    Skeleton::GetBindPose(b->SkeletonRecord, pose, nullptr);
    if (!b->A->Evaluate(ta, pose, nullptr))
        return false;
    if (b->Weight != 0.0f)
    {
        // Child B uses scratch pose 0 inside its own Evaluate, so its result has to go to the
        // other one.
        AnimPose scratch = GetScratchPose(1);
        Skeleton::GetBindPose(b->SkeletonRecord, &scratch, nullptr);
        if (!b->B->Evaluate(tb, &scratch, nullptr))
            return false;
        BlendPoses(SkeletonBones(b->SkeletonRecord), b->Weight, pose, &scratch, pose, nullptr);
    }
    CycleTurnAlign(b, c);
    TurnRoot(b->Turn, pose);
    return true;
}

static bool CycleEvaluateSecondary(AnimChannel *channel, float t, AnimPose *out)
{
    CycleBlender *b = (CycleBlender *)channel;
    if (!b->ParameterSet)
        b->SetParameter(0.0f);
    if (b->A == nullptr || b->ChildCount < 2 || !out->Holds(0, 2))
        return false;
    float ta, tb;
    int32_t c;
    CycleTimes(b, t, &ta, &tb, &c);
    Printf(2, "currTime: %g  offset: %g   cycle: %g\n", t, b->Phase, 2.0f / b->Frequency);
    Printf(2, "offset0: %g  offset1: %g\n", b->PhaseA, b->PhaseB);
    Printf(2, "cycle0: %g  cycle1: %g\n", 2.0f * b->InverseFrequencyA, 2.0f * b->InverseFrequencyB);
    // Adding the phases back shows the folded times as they were before CycleTimes subtracted
    // them.
    Printf(2, "before offset t0: %g  t1: %g\n", ta + b->PhaseA, tb + b->PhaseB);
    float va[2] = {0, 0}, vb[2] = {0, 0};
    AnimPose a = MakeFloats(va, 2), bv = MakeFloats(vb, 2);
    // A child without facing clips makes the whole call fail here, unlike a missing facing value
    // inside a locomotion blender, which counts as zero.
    if (!b->A->EvaluateSecondary(ta, &a))
        return false;
    if (b->Weight != 0.0f && !b->B->EvaluateSecondary(tb, &bv))
        return false;
    CycleTurnAlign(b, c);
    BlendFacing(va, vb, b->Weight, b->Turn, out->Floats);
    return true;
}

const AnimChannelClass gCycleBlenderClass = {
    .Name = "CycleBlender",
    .ObjectSize = sizeof(CycleBlender),
    .Construct = CycleConstruct,
    .Destruct = CycleDestruct,
    .GetKind = NoKind,
    .EvaluateRange = AnimEvaluateLater,
    .Evaluate = CycleEvaluate,
    .EvaluateSecondary = CycleEvaluateSecondary,
};

CycleBlender *CreateCycleBlender(LocomotionBlender *const *children, int32_t count, const Skeleton *skeleton)
{
    AnimMemoryPool *pool = GetCurrentAnimMemoryPool();
    if (pool == nullptr || children == nullptr || skeleton == nullptr || count < 2 || count > MAX_BLENDED)
        return nullptr;
    for (int32_t i = 0; i < count; i++)
    {
        // A child with fewer than two clips never chooses a pair, and the turn code would index
        // its cycles with the start value.
        if (children[i] == nullptr || children[i]->ClipCount < 2)
            return nullptr;
    }
    CycleBlender *b = (CycleBlender *)pool->NewChannel(ANIM_CYCLE_BLENDER);
    if (b == nullptr)
        return nullptr;
    b->Children = (LocomotionBlender **)pool->AllocBlock((uint32_t)count * (uint32_t)sizeof(void *));
    if (b->Children == nullptr || !TakeScratchPose(1, SkeletonBones(skeleton)))
    {
        pool->DestroyChannel(b);
        return nullptr;
    }
    b->ChildCount = count;
    b->SkeletonRecord = skeleton;
    // The table is copied, so the caller's array may go away, but the children themselves must
    // outlive this blender.
    std::memcpy(b->Children, children, (size_t)count * sizeof(void *));
    return b;
}

} // namespace ZJGL
