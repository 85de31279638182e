// ZJGL::AnimChannel: the object through which every piece of animation data is
// read. A channel object points at one channel's data inside a loaded resource
// object and evaluates it at a time into a pose, fires its events or answers
// questions about it.
//
// The operations are dispatched by the object's type id through the table of
// channel classes (AnimChannelClass), not through a native virtual table: the
// objects of the in-place formats live inside the loaded data, where no native
// pointer may be kept, and every other object shares their layout. The data
// pointer is a 32-bit reference (bRef32.h) for the same reason.
//
// Time is a float in frames of the channel's data; AnimFrameOf gives the frame
// of a time. Operations a class does not have answer as the base does: false,
// null, nothing written.
#pragma once

#include "gfxlib/animation/AnimPose.h"

#include <cstdint>

namespace ZJGL
{

// Channel type ids: the 16-bit id at the start of a channel's data, and the
// class NewChannel constructs for it.
enum AnimChannelType : int32_t
{
    ANIM_RAW = 0,
    ANIM_EVENT = 1,
    ANIM_SAMPLED = 2,
    ANIM_WRAP = 3,
    ANIM_SWITCH = 4,
    ANIM_LIST = 5,
    ANIM_TRANSITION = 6,
    ANIM_MIRROR = 7,
    ANIM_LOCOMOTION_BLENDER = 8,
    ANIM_CYCLE_BLENDER = 9,
    ANIM_DELTA_CURVE = 10,
    ANIM_DELTA_QUAT = 11,
    ANIM_KEYED_DELTA_CURVE = 12,
    ANIM_KEYED_DELTA_QUAT = 13,
    ANIM_BYTE_ANGLE = 14,
    ANIM_GROUP = 15,
    ANIM_STATE = 16,
    ANIM_QUAT3 = 17,
    ANIM_QUAT4 = 18,
    ANIM_AXIS_ANGLE = 19,
    ANIM_BLOCK_DELTA_VEC3 = 20,
    ANIM_BLOCK_DELTA = 21,
    ANIM_INPLACE_VECTOR = 22,
    ANIM_INPLACE_SHORT = 23,
    ANIM_PACKED_EVENT = 24,
    ANIM_KEYED_POSE = 25,
    ANIM_TYPE_COUNT = 26,
};

// The head of every channel's data.
struct AnimChannelData
{
    uint16_t Type;
    uint16_t Kind; // handed back by GetKind, not interpreted
};
static_assert(sizeof(AnimChannelData) == 4, "channel data head");

// Attribute tables (reached through the word after the kind word of group and
// in-place data): a count, then entries sorted by key.
struct AnimAttribute
{
    uint16_t Key;
    uint16_t Padding;
    uint32_t Value;
};
static_assert(sizeof(AnimAttribute) == 8, "attribute entry");
const uint16_t ANIM_ATTRIBUTE_RATE = 1; // the frame rate, in the value's low byte

// The handler of a timed event: called for every event crossed.
class AnimEventHandler
{
public:
    virtual void Handle(float time, const void *event, const void *payload) = 0;

protected:
    ~AnimEventHandler() = default;
};

// A test on an unpacked state record (ANIM_STATE_RECORD_SIZE bytes).
class AnimStatePredicate
{
public:
    virtual bool Test(const uint8_t *record) const = 0;

protected:
    ~AnimStatePredicate() = default;
};

struct PoseTable;
struct AnimChannel;
class AnimDataCheck;

// One channel class: its object size, its operations (null: the base
// behaviour) and, for the classes made from data, the load-time check and
// preparation of its data.
struct AnimChannelClass
{
    const char *Name = nullptr;
    uint32_t ObjectSize = 0; // pool object bytes; 0 for the in-place classes
    void (*Construct)(AnimChannel *channel) = nullptr;
    void (*Destruct)(AnimChannel *channel) = nullptr; // releases buffers and children, not the object
    uint32_t (*GetKind)(const AnimChannel *channel) = nullptr;
    void (*SetRateEnabled)(AnimChannel *channel, bool enabled) = nullptr;
    void (*EvaluateRange)(AnimChannel *channel, float t0, float t1, AnimPose *out) = nullptr;
    bool (*GetLength)(AnimChannel *channel, float *length) = nullptr;
    bool (*FindPhaseFrame)(AnimChannel *channel, const float *query, float *frame) = nullptr;
    bool (*Evaluate)(AnimChannel *channel, float t, AnimPose *pose, const BoneMask *mask) = nullptr;
    bool (*QueryAt)(AnimChannel *channel, float t, float *value) = nullptr;
    bool (*EvaluateSecondary)(AnimChannel *channel, float t, AnimPose *out) = nullptr;
    bool (*FireEvents)(AnimChannel *channel, float t0, float t1, const AnimEventHandlers *handlers, void *context) = nullptr;
    bool (*EvaluateTertiary)(AnimChannel *channel, float t, AnimPose *out) = nullptr;
    bool (*EvaluateState)(AnimChannel *channel, float t, uint8_t *record) = nullptr;
    bool (*EvaluateKeyedPose)(AnimChannel *channel, float t, const PoseTable *table, AnimPose *pose) = nullptr;
    bool (*FindStateTime)(AnimChannel *channel, const AnimStatePredicate *predicate, float t, float *time) = nullptr;
    const void *(*GetHeadingData)(AnimChannel *channel) = nullptr;
    const void *(*GetAttributes)(const AnimChannel *channel) = nullptr;
    bool (*CollectAffectedBones)(AnimChannel *channel, AffectedBones *bones) = nullptr;
    void (*AttachData)(AnimChannel *channel, const void *data) = nullptr;
    void (*EvaluateMasked)(AnimChannel *channel, float t, const BoneMask *mask, AnimPose *pose) = nullptr;
    // Data classes: true when the data at ref (and everything it reaches) lies
    // in its image in the shape evaluation reads; then Prepare may run on it.
    bool (*Check)(AnimDataCheck *check, uint32_t ref) = nullptr;
    void (*Prepare)(uint8_t *data) = nullptr;
};

// The class of a type id; null outside 0 .. 25.
const AnimChannelClass *AnimChannelClassOf(int32_t type);

struct AnimChannel
{
    uint32_t Reserved; // zero
    int32_t Type;
    uint32_t DataRef; // the channel data, 0 until attached

    const uint8_t *Data() const;

    void Destruct();
    uint32_t GetKind() const;
    void SetRateEnabled(bool enabled);
    void EvaluateRange(float t0, float t1, AnimPose *out);
    bool GetLength(float *length);
    bool FindPhaseFrame(const float *query, float *frame);
    bool Evaluate(float t, AnimPose *pose, const BoneMask *mask);
    bool QueryAt(float t, float *value);
    bool EvaluateSecondary(float t, AnimPose *out);
    bool FireEvents(float t0, float t1, const AnimEventHandlers *handlers, void *context);
    bool EvaluateTertiary(float t, AnimPose *out);
    bool EvaluateState(float t, uint8_t *record);
    bool EvaluateKeyedPose(float t, const PoseTable *table, AnimPose *pose);
    bool FindStateTime(const AnimStatePredicate *predicate, float t, float *time);
    const void *GetHeadingData();
    const void *GetAttributes() const;
    // Clears the bones and gathers the ones this channel writes.
    bool GetAffectedBones(AffectedBones *bones);
    bool CollectAffectedBones(AffectedBones *bones);
    void AttachData(const void *data);
    const void *GetData() const;
    void EvaluateMasked(float t, const BoneMask *mask, AnimPose *pose);
};
static_assert(sizeof(AnimChannel) == 12, "channel base: reserved word, type id, data reference");

// The frame of a time: truncation toward zero, except that a time within
// 0.000001 below a whole number counts as that number (2.9999995 is frame 3,
// 2.999 frame 2, -1.5 frame -1). Times beyond +-1e9 count as +-1e9; NaN is 0.
int32_t AnimFrameOf(float time);

// The value of an attribute of a table (a count followed by the sorted
// entries); false when the table is null or has no entry of that key.
bool FindAnimAttribute(const void *table, uint16_t key, uint32_t *value);

// The 32-bit reference of data in pool memory (0 for null).
uint32_t AnimDataRef(const void *data);

// Base behaviours the classes reuse: the data's kind word; storing the data;
// EvaluateRange as Evaluate at the later time without a mask; and
// EvaluateSecondary and EvaluateTertiary of the scalar channels as
// EvaluateRange (t, t, out), answering true.
uint32_t AnimDataKind(const AnimChannel *channel);
void AnimStoreData(AnimChannel *channel, const void *data);
void AnimEvaluateLater(AnimChannel *channel, float t0, float t1, AnimPose *out);
bool AnimEvaluateRangeAt(AnimChannel *channel, float t, AnimPose *out);

} // namespace ZJGL
