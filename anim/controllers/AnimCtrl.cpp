/*
 * Moves an animation clip's clock and turns its time into bone matrices for one skeleton. A
 * controller is first bound to a skeleton, which makes the pose buffers, and then given channels
 * by clip hash; each tick Advance moves ClipTime, and Evaluate applies the channels at that time.
 * Both controllers pass pointers to their own fields to one shared clock routine, so delays,
 * looping and ping-pong follow the same rules. The world controller adds a play state, which also
 * enables single and backward play. ClipTime counts frames, while the delays are kept in seconds.
 */
#include "anim/controllers/AnimCtrl.h"

#include "anim/AnimPools.h"
#include "anim/banks/AnimBanks.h"
#include "base/SlotPool.h"
#include "base/bMath.h"
#include "gfxlib/ZJGLMemory.h"
#include "gfxlib/animation/AnimMemoryPool.h"
#include "gfxlib/animation/AnimationBank.h"
#include "gfxlib/animation/Skeleton.h"
#include "render/passes/RenderFrame.h"

#include <cstring>
#include <new>

bool AnimPose::Bind(CAnimSkeleton *skeleton)
{
    Release();
    Skeleton = skeleton;
    const ZJGL::Skeleton *record = skeleton != nullptr ? skeleton->Skeleton : nullptr;
    if (record == nullptr || record->BoneCount <= 0)
        return false;
    const int32_t bones = record->BoneCount;
    LocalPose = new (std::nothrow) ZJGL::PoseEntry[(size_t)bones]();
    BoneMatrices = (bMatrix4 *)ZJGL::Alloc((uint32_t)bones * (uint32_t)sizeof(bMatrix4), "AnimPose");
    if (LocalPose == nullptr || BoneMatrices == nullptr)
    {
        Release();
        // Release has just cleared Skeleton, so it is recorded again: after a failed bind the
        // skeleton is still known, but there are no buffers and EvaluateAt returns at once.
        Skeleton = skeleton;
        return false;
    }
    // Until the first evaluation GetBoneMatrix gives all-zero matrices, because only the local
    // pose receives the bind pose here.
    std::memset((void *)BoneMatrices, 0, (size_t)bones * sizeof(bMatrix4));
    BoneCount = bones;
    FloatCount = bones * (int32_t)ZJGL::POSE_FLOATS_PER_BONE;
    ZJGL::AnimPose pose = ZJGL::MakePose(LocalPose, bones);
    // EvaluateAt runs only the bound channels, so whatever no channel writes keeps the bind value
    // stored here.
    ZJGL::Skeleton::GetBindPose(record, &pose, nullptr);
    return true;
}

void AnimPose::Release()
{
    delete[] LocalPose;
    if (BoneMatrices != nullptr)
        ZJGL::Free(BoneMatrices, (uint32_t)BoneCount * (uint32_t)sizeof(bMatrix4));
    Skeleton = nullptr;
    LocalPose = nullptr;
    FloatCount = 0;
    BoneMatrices = nullptr;
    BoneCount = 0;
}

bool AnimClipSet::SetChannel(uint32_t clipHash, int slot)
{
    const ZJGL::AnimationBank *bank = nullptr;
    int32_t index = -1;
    if (slot < 0 || slot >= ANIM_CHANNEL_SLOTS || !FindAnimationByHash(clipHash, &bank, &index))
        return false;
    // The slot's earlier channel goes back to the factory first, or the channel memory would run out.
    ZJGL::DestroyAnimChannel(Channels[slot]);
    Channels[slot] = nullptr;
    ZJGL::AnimChannel *channel = ZJGL::AnimationBank::GetClipChannel(bank, index);
    if (channel == nullptr)
        return false;
    Channels[slot] = channel;
    // Without a frame range ClipLength is the end of play, so the channel bound last decides: 40
    // frames followed by 30 makes the clip end at 30.
    channel->GetLength(&ClipLength);
    HasClip = 1;
    return true;
}

void AnimClipSet::EvaluateAt(float clipTime, uint32_t flags)
{
    if (Pose.LocalPose == nullptr || Pose.BoneMatrices == nullptr)
        return;
    ZJGL::AnimPose pose = ZJGL::MakePose(Pose.LocalPose, Pose.BoneCount);
    static const int order[3] = {ANIM_SLOT_ROTATION, ANIM_SLOT_SCALE, ANIM_SLOT_TRANSLATION};
    for (int slot : order)
    {
        if (Channels[slot] != nullptr)
            Channels[slot]->Evaluate(clipTime, &pose, nullptr);
    }
    // The buffers exist only after Bind has found a usable record, so the check at the top covers
    // these two pointers as well.
    const ZJGL::Skeleton *record = Pose.Skeleton->Skeleton;
    ZJGL::Skeleton::BuildMatrices(record, &pose, Pose.BoneMatrices, nullptr);
    if ((flags & ANIMCTRL_REFERENCE_MATRICES) == 0)
        return;
    for (int32_t i = 0; i < Pose.BoneCount; i++)
    {
        bMatrix4 reference;
        std::memcpy(&reference, record->Bones()[i].InverseBind, sizeof(reference));
        bMulMatrix(&Pose.BoneMatrices[i], Pose.BoneMatrices[i], reference);
    }
}

void AnimClipSet::ReleaseAll()
{
    Pose.Release();
    for (ZJGL::AnimChannel *&channel : Channels)
    {
        ZJGL::DestroyAnimChannel(channel);
        channel = nullptr;
    }
}

// Null when unbound or out of range. The pointer leads into the pose buffer: the next evaluation
// overwrites it, and a new bind or a release ends its life.
const bMatrix4 *AnimClipSet::GetBoneMatrix(int bone) const
{
    return Pose.BoneMatrices != nullptr && bone >= 0 && bone < Pose.BoneCount ? &Pose.BoneMatrices[bone] : nullptr;
}

// The clock of either controller as one advance sees it.
struct ClipClock
{
    float *ClipTime;
    int32_t *Direction;
    float *ElapsedStart;
    float *ElapsedCycle;
    uint32_t *Flags;
    int32_t *PlayState; // null for scene controllers
    float StartDelay, CycleDelay;
    float Rate;
    // Bounds of the clip time in frames: 0 and the clip length, or the scaled ends of the range.
    float Lo, Hi;
};

// A delay runs while its elapsed frames (seconds x 30 x rate) are below its length and the clip is
// before its end; the clip time moves only by the overshoot of the tick that ends it. True when
// the delay ran this tick.
static bool RunDelay(float *elapsed, float delay, float rate, float step, float *clipTime, float hi)
{
    float e = ANIM_FRAMES_PER_SECOND * *elapsed * rate;
    const float d = ANIM_FRAMES_PER_SECOND * delay;
    if (!(e < d) || !(*clipTime < hi))
        return false;
    // At rate 0 the delay holds without progress; leaving here also avoids the division by the
    // rate below.
    if (rate == 0.0f)
        return true;
    e += step;
    // A delay of 0.5 s is 15 frames: at rate 1, 14 elapsed frames and a step of 2 give 16, so the
    // clip starts 1 frame in.
    if (e > d)
        *clipTime += bFMod(e, d);
    *elapsed = e / rate / ANIM_FRAMES_PER_SECOND;
    return true;
}

// One tick of step frames in the mode of the flags.
static int AdvanceClock(ClipClock &c, float step)
{
    uint32_t &flags = *c.Flags;
    float &time = *c.ClipTime;
    const float span = c.Hi - c.Lo;
    // Forward wins over ping-pong, and forward is the default when neither is set. The choice is
    // written back into the controller's own flags.
    if ((flags & ANIMCTRL_FORWARD) && (flags & ANIMCTRL_PINGPONG))
        flags &= ~(uint32_t)ANIMCTRL_PINGPONG;
    if ((flags & (ANIMCTRL_FORWARD | ANIMCTRL_PINGPONG)) == 0)
        flags |= ANIMCTRL_FORWARD;
    if ((flags & ANIMCTRL_START_DELAY) && RunDelay(c.ElapsedStart, c.StartDelay, c.Rate, step, &time, c.Hi))
        return 0;
    // With both delays set, this one also runs before the first cycle, after the start delay. The
    // start delay's elapsed time is not cleared here, while the cycle's is cleared at each new
    // cycle so that it runs again.
    if ((flags & ANIMCTRL_CYCLE_DELAY) && RunDelay(c.ElapsedCycle, c.CycleDelay, c.Rate, step, &time, c.Hi))
        return 0;
    const bool once = c.PlayState != nullptr && (flags & ANIMCTRL_ONCE) != 0;
    if (flags & ANIMCTRL_FORWARD)
    {
        const bool backward = c.PlayState != nullptr && (flags & ANIMCTRL_BACKWARD) != 0;
        const float t = backward ? time - step : time + step;
        if (backward ? t < c.Lo : t > c.Hi)
        {
            if ((flags & ANIMCTRL_LOOP) && !once)
            {
                // The overshoot is carried over: with bounds 0 and 40, time 39.5 and a step of 1
                // pass 40 and give 0.5; backward, 0.5 becomes 39.5.
                time = backward ? t + span : t - span;
                *c.ElapsedCycle = 0.0f;
                return 0;
            }
            // The tests are strict, so a tick that lands exactly on the bound returns 0 and the
            // following one is held and returns 1.
            time = backward ? c.Lo : c.Hi;
            return 1;
        }
        time = t;
        return 0;
    }
    // Ping-pong returns 0 even at its ends; a single play shows its stop through PlayState 2.
    if (*c.Direction == 0)
    {
        const float t = time + step;
        if (t > c.Hi)
        {
            *c.Direction = 1;
            // The overshoot is mirrored at the top: with an end of 40, a time of 40.5 becomes
            // 39.5.
            time = c.Hi - (t - c.Hi);
            if (once)
                *c.PlayState = 2;
        }
        else
            time = t;
        return 0;
    }
    const float t = time - step;
    if (t < c.Lo)
    {
        // The lower turn clamps instead of mirroring, and it alone restarts the cycle delay in
        // ping-pong, so the delay comes once per round trip.
        time = c.Lo;
        *c.Direction = 0;
        *c.ElapsedCycle = 0.0f;
        if (once)
            *c.PlayState = 2;
    }
    else
        time = t;
    return 0;
}

AnimCtrl *AnimCtrl::Create()
{
    // Car-part records in the global bundle ask before the start-up pools are made.
    CreateAnimCtrlPool();
    SlotPool *pool = GetAnimCtrlPool();
    void *slot = pool != nullptr ? SlotPool::Malloc(pool) : nullptr;
    if (slot == nullptr)
        return nullptr;
    // Reset releases whatever the pointers hold, so they must be null before its first call.
    std::memset(slot, 0, sizeof(AnimCtrl));
    AnimCtrl *ctrl = new (slot) AnimCtrl();
    ctrl->Reset();
    return ctrl;
}

void AnimCtrl::Destroy(AnimCtrl *ctrl)
{
    if (ctrl == nullptr)
        return;
    // The pose buffers and channels lie outside the pool slot, so they have to be released before
    // the slot goes back.
    ctrl->Reset();
    ctrl->Pose.Release();
    ctrl->~AnimCtrl();
    SlotPool::Free(GetAnimCtrlPool(), ctrl);
}

// Rate has to be set first: frames 10 to 20 at rate 2 give bounds of 20 and 40, and a later change
// of Rate leaves them there.
void AnimCtrl::SetRange(int startFrame, int endFrame)
{
    Flags |= ANIMCTRL_RANGE;
    RangeStart = startFrame;
    RangeEnd = endFrame;
    RangeStartF = (float)startFrame * Rate;
    RangeEndF = (float)endFrame * Rate;
}

// A dt of 1/60 s at rate 2 is a step of one frame. Without a play state the clock ignores the once
// and backward flags.
int AnimCtrl::Advance(float dt)
{
    const bool ranged = (Flags & ANIMCTRL_RANGE) != 0;
    ClipClock c = {&ClipTime,  &PingPongDirection, &ElapsedStartDelay, &ElapsedCycleDelay,
                   &Flags,     nullptr,            StartDelay,         CycleDelay,
                   Rate,       ranged ? RangeStartF : 0.0f, ranged ? RangeEndF : ClipLength};
    return AdvanceClock(c, ANIM_FRAMES_PER_SECOND * dt * Rate);
}

int AnimCtrl::Evaluate(bool force)
{
    const int32_t frame = eGetRenderedFrameCount();
    // Callers within one render frame share one evaluation, so a ClipTime changed after the first
    // call shows in the next frame or with force.
    if (!force && LastEvaluatedFrame == frame)
        return 1;
    LastEvaluatedFrame = frame;
    LastEvaluatedTime = ClipTime;
    EvaluateAt(ClipTime, Flags);
    return 0;
}

void AnimCtrl::Reset()
{
    // The release must come before the memset, which would otherwise wipe the only pointers to the
    // buffers and channels.
    ReleaseAll();
    std::memset((void *)this, 0, sizeof(*this));
    Rate = 1.0f;
    LastEvaluatedFrame = -1;
}

CWorldAnimCtrl::CWorldAnimCtrl()
{
    // The destructor runs Reset, which releases these pointers, so they must start as null.
    std::memset((void *)this, 0, sizeof(*this));
    Rate = 1.0f;
    RateScale = 1.0f;
}

int CWorldAnimCtrl::Advance(float dt)
{
    if (PlayState != 1)
        return 0;
    const float rate = Rate * RateScale;
    const bool ranged = (Flags & ANIMCTRL_RANGE) != 0;
    // The range is scaled by the current rate on every tick, unlike AnimCtrl, which fixes it in
    // SetRange.
    ClipClock c = {&ClipTime, &PingPongDirection, &ElapsedStartDelay, &ElapsedCycleDelay, &Flags, &PlayState,
                   StartDelay, CycleDelay, rate,
                   ranged ? (float)RangeStart * rate : 0.0f, ranged ? (float)RangeEnd * rate : ClipLength};
    return AdvanceClock(c, ANIM_FRAMES_PER_SECOND * dt * rate);
}

void CWorldAnimCtrl::Evaluate()
{
    EvaluateAt(ClipTime, Flags);
}

// The end of the clip or of the range, as the advance sees it.
static float WorldHi(const CWorldAnimCtrl &c)
{
    return (c.Flags & ANIMCTRL_RANGE) ? (float)c.RangeEnd * c.Rate * c.RateScale : c.ClipLength;
}

// Makes the same comparison as RunDelay but moves nothing, so it can be asked at any time between
// ticks.
bool CWorldAnimCtrl::IsInStartDelay() const
{
    return (Flags & ANIMCTRL_START_DELAY) &&
           ANIM_FRAMES_PER_SECOND * StartDelay > ANIM_FRAMES_PER_SECOND * ElapsedStartDelay * Rate * RateScale &&
           ClipTime < WorldHi(*this);
}

bool CWorldAnimCtrl::IsInCycleDelay() const
{
    return (Flags & ANIMCTRL_CYCLE_DELAY) &&
           ANIM_FRAMES_PER_SECOND * CycleDelay > ANIM_FRAMES_PER_SECOND * ElapsedCycleDelay * Rate * RateScale &&
           ClipTime < WorldHi(*this);
}

void CWorldAnimCtrl::Reset()
{
    ReleaseAll();
    std::memset((void *)this, 0, sizeof(*this));
    Rate = 1.0f;
    RateScale = 1.0f;
}
