// The locomotion blenders: ZJGL::LocomotionBlender (type 8) blends neighbouring
// clips of an ordered list of looping cycles by a continuous parameter (a
// speed, say), keeps their phases in step while the parameter changes, and
// turns the root by the heading change of every cycle crossed, so that curved
// cycles keep turning; ZJGL::CycleBlender (type 9) does the same one level up,
// over an ordered list of locomotion blenders. They have no data form: code
// assembles them through CreateLocomotionBlender and CreateCycleBlender.
#pragma once

#include "gfxlib/animation/AnimChannel.h"

#include <cstddef>
#include <cstdint>

namespace ZJGL
{

struct Skeleton;

// The cycle of one clip.
struct LocomotionCycle
{
    uint32_t Unused;
    uint16_t FrameCount;
    uint16_t StartFrame;
    uint8_t Flags; // LOCOMOTION_START_AT_START_FRAME, else the cycle starts one first step later
    uint8_t Unused2;
    uint8_t FirstStep; // step lengths in frames
    uint8_t SecondStep;
};
static_assert(sizeof(LocomotionCycle) == 12, "cycle record");
static_assert(offsetof(LocomotionCycle, FrameCount) == 4 && offsetof(LocomotionCycle, Flags) == 8 &&
                  offsetof(LocomotionCycle, FirstStep) == 10,
              "cycle record fields");

const uint8_t LOCOMOTION_START_AT_START_FRAME = 1;

// One clip of a locomotion blender as its assembler gives it: the data of an
// accepted clip (AnimationBank::GetClipData), the data of a clip whose
// EvaluateSecondary gives the facing velocity (or null for none), its cycle.
struct LocomotionClip
{
    const void *PoseData;
    const void *FacingData;
    LocomotionCycle Cycle;
};

struct LocomotionBlender : AnimChannel
{
    const void **Clips;      // pool block: the clips' pose data
    LocomotionCycle *Cycles; // pool block
    const void **Facing;     // pool block, or null without facing clips
    AnimChannel *PoseA;
    AnimChannel *PoseB;
    AnimChannel *FacingA;
    AnimChannel *FacingB;
    float Weight;
    int32_t ClipCount;
    int32_t Pair; // the clip of A, -100 before the first choice
    const Skeleton *SkeletonRecord;
    float StartA;
    float StartB;
    float StepA;
    float StepB;
    float Frequency; // 1.0 at construction
    float LastTime;
    float Phase;
    int32_t LastCycle; // -100 at construction
    float Turn[4];     // the accumulated turn
    uint8_t TurnReady;
    uint8_t ParameterSet;
    void *Extra; // a further pool block of the assembler's, freed with the blender

    // Picks the pair of clips around x and the weight between them, and
    // retimes the phase so that the cycle position stays where it was.
    void SetParameter(float x);
};

struct CycleBlender : AnimChannel
{
    LocomotionBlender **Children; // pool block
    LocomotionBlender *A;
    LocomotionBlender *B;
    float Weight;
    int32_t ChildCount;
    int32_t Pair;
    const Skeleton *SkeletonRecord;
    float InverseFrequencyA;
    float InverseFrequencyB;
    float PhaseA;
    float PhaseB;
    float Frequency;
    float LastTime;
    float Phase;
    int32_t LastCycle;
    float Turn[4];
    uint8_t TurnReady;
    uint8_t ParameterSet;
    int32_t TurnCalls; // numbers the turn lines printed

    void SetParameter(float x);
};

// A locomotion blender over at least two clips (at most 511), each with at
// least two frames and a step; facing clips for all or for none. Null when the
// clips do not qualify or memory runs out. It takes a use of scratch pose 0.
LocomotionBlender *CreateLocomotionBlender(const LocomotionClip *clips, int32_t count, const Skeleton *skeleton);
// A cycle blender over at least two locomotion blenders (at most 511), which
// stay owned by the caller. It takes a use of scratch pose 1.
CycleBlender *CreateCycleBlender(LocomotionBlender *const *children, int32_t count, const Skeleton *skeleton);

// The two shared scratch poses: 0 for locomotion blenders, 1 for cycle
// blenders. A use is taken with a pose of at least boneCount bones and given
// up by the blender's destructor; the last use frees the pose.
bool TakeScratchPose(int32_t number, int32_t boneCount);
void GiveUpScratchPose(int32_t number);
AnimPose GetScratchPose(int32_t number);

// Time folded into [lo, hi), and how many whole ranges it was moved by (one
// more past the end).
float WrapTime(float t, float lo, float hi);
int32_t WrapCount(float t, float lo, float hi);
// The turn about y from facing f0 to facing f1 (x and z of each), negated for
// a step backward.
void FacingTurnStep(const float *f0, const float *f1, bool backward, float *step);

} // namespace ZJGL
