#pragma once
// Animation controllers: a controller plays up to three clips of the loaded banks (translation,
// rotation and scale channels) on one skeleton. It keeps a clip time in frames of 1/30 s,
// advances it each tick by 30 x dt x rate in the play mode of its flags (forward, looping,
// ping-pong; the world variant also backward and once), with optional start and cycle delays and
// an optional frame range, and evaluates the skeleton's bone matrices at that time.
//
// AnimCtrl serves scene cars and car-part animations and comes from "AnimCtrlSlotPool";
// CWorldAnimCtrl serves the world animations, which make its memory in their own pool.
#include "base/bMatrix.h"

#include <cstdint>

struct CAnimSkeleton;

namespace ZJGL
{
struct AnimChannel;
struct PoseEntry;
}

enum AnimCtrlFlags : uint32_t
{
    ANIMCTRL_REFERENCE_MATRICES = 0x0001, // multiply each bone matrix by the bone's reference matrix
    ANIMCTRL_DEFAULT_SKELETON = 0x0002,   // "ROOT" is in use (informational)
    ANIMCTRL_FORWARD = 0x0008,
    ANIMCTRL_PINGPONG = 0x0010,
    ANIMCTRL_LOOP = 0x0020,
    ANIMCTRL_RANGE = 0x0040,
    ANIMCTRL_START_DELAY = 0x0080,
    ANIMCTRL_CYCLE_DELAY = 0x0100,
    ANIMCTRL_RANDOM_START_DELAY = 0x0200,
    ANIMCTRL_RANDOM_CYCLE_DELAY = 0x0400,
    ANIMCTRL_ONCE = 0x0800,               // world controllers: no looping; ping-pong stops at the turn
    ANIMCTRL_BACKWARD = 0x1000,           // world controllers: play backward
    ANIMCTRL_ALWAYS_EVALUATE = 0x2000,    // world controllers: evaluate even when not visible
};

enum AnimChannelSlot
{
    ANIM_SLOT_TRANSLATION = 0,
    ANIM_SLOT_ROTATION = 1,
    ANIM_SLOT_SCALE = 2,
    ANIM_CHANNEL_SLOTS = 4, // the fourth is not used
};

const float ANIM_FRAMES_PER_SECOND = 30.0f;

// The pose binding of a controller: the skeleton, its local pose (12 floats a bone, ordinary heap)
// and one bone matrix a bone (through the graphics library's allocation function).
struct AnimPose
{
    CAnimSkeleton *Skeleton;
    ZJGL::PoseEntry *LocalPose;
    int32_t FloatCount;
    bMatrix4 *BoneMatrices;
    int32_t BoneCount;

    // Releases the previous buffers, records the skeleton and makes both buffers, the local pose
    // holding the bind pose. False, with both released, for a skeleton without a usable record or
    // when memory runs out.
    bool Bind(CAnimSkeleton *skeleton);
    void Release();
};

// What both controllers share: the pose, the channel slots, the clip's length and whether a clip
// was bound.
struct AnimClipSet
{
    AnimPose Pose;
    ZJGL::AnimChannel *Channels[ANIM_CHANNEL_SLOTS];
    float ClipLength; // frames, written by the channel bound last
    int32_t HasClip;

    // Binds the clip of the loaded banks whose name hashes to clipHash into a slot, releasing the
    // channel the slot held first; false when no bank has the clip (the slot unchanged) or no
    // channel can be made (the slot then empty).
    bool SetChannel(uint32_t clipHash, int slot);
    // Applies the bound channels at a clip time into the local pose (rotation, scale, then
    // translation), builds the bone matrices and, with the reference flag, multiplies each by its
    // bone's reference matrix.
    void EvaluateAt(float clipTime, uint32_t flags);
    // Releases the pose and every channel.
    void ReleaseAll();
    const bMatrix4 *GetBoneMatrix(int bone) const;
};

struct AnimCtrl : public AnimClipSet
{
    int32_t PingPongDirection; // 0 forward, 1 backward
    float ElapsedStartDelay;   // seconds
    float ElapsedCycleDelay;   // seconds
    int32_t OwnerTag;          // the id of the node the controller drives
    uint32_t Flags;
    int32_t RangeStart, RangeEnd;        // frames, as given
    float RangeStartF, RangeEndF;        // frames x the rate when the range was set
    float Rate;
    float ClipTime;                      // frames
    float StartDelay, CycleDelay;        // seconds
    float LastEvaluatedTime;             // frames
    int32_t LastEvaluatedFrame;          // render frame of the last evaluation

    // A controller from "AnimCtrlSlotPool" with the defaults; null when the pool is full or missing.
    static AnimCtrl *Create();
    // Reset, the pose released, the slot back to the pool; null is ignored.
    static void Destroy(AnimCtrl *ctrl);

    bool BindSkeleton(CAnimSkeleton *skeleton) { return Pose.Bind(skeleton); }
    void SetRange(int startFrame, int endFrame);
    // One tick of dt seconds; 1 when a play that does not loop reached its end (the time is held there).
    int Advance(float dt);
    // Evaluates the bone matrices at the clip time; 1 when skipped (already evaluated in this
    // render frame and not forced), else 0.
    int Evaluate(bool force);
    // Releases the pose and the channels and restores the defaults (rate 1).
    void Reset();
};

struct CWorldAnimCtrl : public AnimClipSet
{
    int32_t PingPongDirection;
    int32_t PlayState; // 0 idle, 1 playing, 2 stopped
    float ElapsedStartDelay;
    float ElapsedCycleDelay;
    int32_t OwnerTag;
    uint32_t Flags;
    int32_t RangeStart, RangeEnd; // frames
    float RateScale;
    float Rate;
    float ClipTime;
    float StartDelay, CycleDelay;

    CWorldAnimCtrl();
    ~CWorldAnimCtrl() { Reset(); }
    CWorldAnimCtrl(const CWorldAnimCtrl &) = delete;
    CWorldAnimCtrl &operator=(const CWorldAnimCtrl &) = delete;

    bool BindSkeleton(CAnimSkeleton *skeleton) { return Pose.Bind(skeleton); }
    // One tick while playing (0 at once otherwise); 1 when a play that does not loop reached its end.
    int Advance(float dt);
    void Evaluate();
    bool IsInStartDelay() const;
    bool IsInCycleDelay() const;
    void Reset();
};
