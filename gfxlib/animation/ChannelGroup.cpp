/*
 * Makes several child channels act as one: each call on the group is passed to its children with
 * the time converted to frames of the data. Children are built from the group's child references
 * on the first call that needs them, then kept until new data is attached or the group is
 * destroyed. EachChild is the common path for the calls that reach children, while length and
 * attributes come straight from the group's own data. Check has to accept the data before the
 * children are made, because the references are decoded without further tests.
 */
#include "gfxlib/animation/ChannelGroup.h"

#include "base/bRef32.h"
#include "gfxlib/animation/AnimChannelClasses.h"
#include "gfxlib/animation/AnimDataCheck.h"
#include "gfxlib/animation/AnimMemoryPool.h"

namespace ZJGL
{

// Upper bound that CheckAnimAttributes sets on a table's entry count.
static const int32_t MAX_ATTRIBUTES = 4096;

static const ChannelGroupData *DataOf(const AnimChannel *channel)
{
    return (const ChannelGroupData *)channel->Data();
}

static const uint32_t *ChildRefs(const ChannelGroupData *data)
{
    // The child references follow directly after the head.
    return (const uint32_t *)(data + 1);
}

bool CheckAnimAttributes(AnimDataCheck *check, uint32_t ref)
{
    const int32_t *count = (const int32_t *)check->Read(ref, 4, 4);
    // The count is tested before it is used as a size: a negative one would become huge in the
    // cast to 64 bits.
    if (count == nullptr || *count < 0 || *count > MAX_ATTRIBUTES)
        return check->Fail("attribute table at 0x%x lies outside its image", ref);
    return check->Read(ref + 4, (uint64_t)*count * sizeof(AnimAttribute), 4) != nullptr ||
           check->Fail("attribute table at 0x%x lies outside its image", ref);
}

uint8_t AnimRateOf(const void *attributes)
{
    uint32_t value;
    // Keeps the low byte only, so a value of 0x11E gives 30. A missing attribute gives 0, which
    // Scaled takes as no rate.
    return FindAnimAttribute(attributes, ANIM_ATTRIBUTE_RATE, &value) ? (uint8_t)(value & 0xFF) : 0;
}

static bool Check(AnimDataCheck *check, uint32_t ref)
{
    const ChannelGroupData *data = (const ChannelGroupData *)check->Read(ref, sizeof(ChannelGroupData), 4);
    if (data == nullptr)
        return check->Fail("group at 0x%x lies outside its image", ref);
    // Bounding the count first keeps the size of the reference array small and the loop below
    // short.
    if (data->ChildCount > CHANNEL_GROUP_MAX_CHILDREN)
        return check->Fail("group at 0x%x has %u children", ref, data->ChildCount);
    const uint32_t *children =
        (const uint32_t *)check->Read(ref + sizeof(ChannelGroupData), data->ChildCount * 4u, 4);
    if (children == nullptr && data->ChildCount > 0)
        return check->Fail("the children of group at 0x%x lie outside its image", ref);
    // A reference of 0 means the group has no attribute table, which is valid.
    if (data->Attributes != 0 && !CheckAnimAttributes(check, data->Attributes))
        return false;
    for (uint32_t i = 0; i < data->ChildCount; i++)
    {
        // The first child refused ends the check and refuses the whole group.
        if (!check->Nested(children[i], ANIM_DATA_TYPES))
            return false;
    }
    return true;
}

static void Prepare(uint8_t *bytes)
{
    const ChannelGroupData *data = (const ChannelGroupData *)bytes;
    for (uint32_t i = data->ChildCount; i-- > 0;)
        PrepareAnimData(bRef32Decode(ChildRefs(data)[i]));
}

// Builds the children once; later calls return at the flag. Without data or when the allocation
// fails it returns false and leaves the flag clear, so the next call tries again. A group with no
// children still sets the flag, with Children left null.
bool ChannelGroup::MakeChildren()
{
    if (ChildrenMade)
        return true;
    const ChannelGroupData *data = DataOf(this);
    if (data == nullptr)
        return false;
    if (ChildCount > 0)
    {
        Children = (AnimChannel **)AnimAllocBlock(ChildCount * (uint32_t)sizeof(AnimChannel *));
        if (Children == nullptr)
            return false;
        // Every slot is written here, so the block need not be cleared first. A slot can be null,
        // which EachChild skips.
        for (uint32_t i = ChildCount; i-- > 0;)
            Children[i] = AnimChannelFromData(bRef32Decode(ChildRefs(data)[i]));
    }
    ChildrenMade = 1;
    return true;
}

// Relies on ChildCount still being the count the array was made with, so it has to run before that
// field changes. Clearing the pointer and the flag lets MakeChildren build a new set, and makes a
// second release do nothing.
static void ReleaseChildren(ChannelGroup *group)
{
    if (group->Children != nullptr)
    {
        for (uint32_t i = group->ChildCount; i-- > 0;)
            DestroyAnimChannel(group->Children[i]);
        AnimFreeBlock(group->Children);
    }
    group->Children = nullptr;
    group->ChildrenMade = 0;
}

static void Destruct(AnimChannel *channel)
{
    ReleaseChildren((ChannelGroup *)channel);
}

static void AttachData(AnimChannel *channel, const void *data)
{
    ChannelGroup *group = (ChannelGroup *)channel;
    // The old children go first: ReleaseChildren needs the old ChildCount, which is replaced
    // below. The new children are not made here but on first use.
    ReleaseChildren(group);
    AnimStoreData(group, data);
    group->ChildCount = data != nullptr ? ((const ChannelGroupData *)data)->ChildCount : 0;
}

static void SetRateEnabled(AnimChannel *channel, bool enabled)
{
    ChannelGroup *group = (ChannelGroup *)channel;
    group->RateFlag = enabled;
    // The attribute is looked up only while Rate is 0, so a rate already known is kept. Enabling
    // with no data attached sets the flag but finds no rate.
    if (enabled && group->Rate == 0 && DataOf(group) != nullptr)
        group->Rate = AnimRateOf(bRef32Decode(DataOf(group)->Attributes));
}

// Times in frames of the data: scaled by the rate when the flag is set and a
// rate is known (a rate of 0 leaves times as they are).
static float Scaled(const ChannelGroup *group, float t)
{
    // At a rate of 30, a time of 1.5 becomes frame 45.
    return group->RateFlag && group->Rate != 0 ? t * group->Rate : t;
}

static bool GetLength(AnimChannel *channel, float *length)
{
    const ChannelGroup *group = (const ChannelGroup *)channel;
    if (DataOf(group) == nullptr)
        return false;
    *length = DataOf(group)->Length;
    // The inverse of Scaled: 90 frames at a rate of 30 give a length of 3. The test for 0 also
    // prevents a division by zero.
    if (group->RateFlag && group->Rate != 0)
        *length /= group->Rate;
    return true;
}

static const void *GetAttributes(const AnimChannel *channel)
{
    // Read from the data alone, so asking for attributes does not build the children.
    return DataOf(channel) != nullptr ? bRef32Decode(DataOf(channel)->Attributes) : nullptr;
}

// Calls each child, made if needed, from the last to the first, until one
// answers true when stopAtTrue is set; true when any child answered true.
template <typename Call> static bool EachChild(AnimChannel *channel, bool stopAtTrue, Call call)
{
    ChannelGroup *group = (ChannelGroup *)channel;
    // Without children to call, the answer is the same false as when no child answers.
    if (!group->MakeChildren())
        return false;
    bool any = false;
    // Child 0 runs last, after the others have had their turn at a shared output. Changing the
    // direction would change which child writes last.
    for (uint32_t i = group->ChildCount; i-- > 0 && !(any && stopAtTrue);)
    {
        if (group->Children[i] != nullptr && call(group->Children[i]))
            any = true;
    }
    return any;
}

static void EvaluateRange(AnimChannel *channel, float t0, float t1, AnimPose *out)
{
    const ChannelGroup *group = (const ChannelGroup *)channel;
    // The children's call gives no answer, so the lambda returns false just to fit EachChild; the
    // result is dropped.
    EachChild(channel, false, [&](AnimChannel *c) {
        c->EvaluateRange(Scaled(group, t0), Scaled(group, t1), out);
        return false;
    });
}

static bool Evaluate(AnimChannel *channel, float t, AnimPose *pose, const BoneMask *mask)
{
    const float s = Scaled((const ChannelGroup *)channel, t);
    // No early stop: a child that answers true must not keep the remaining ones from adding to the
    // pose. The secondary, tertiary, state and keyed pose calls below work the same way.
    return EachChild(channel, false, [&](AnimChannel *c) { return c->Evaluate(s, pose, mask); });
}

static bool QueryAt(AnimChannel *channel, float t, float *value)
{
    const float s = Scaled((const ChannelGroup *)channel, t);
    // All children get the same value pointer, so if several write to it, the one called last
    // decides the result.
    return EachChild(channel, false, [&](AnimChannel *c) { return c->QueryAt(s, value); });
}

static bool EvaluateSecondary(AnimChannel *channel, float t, AnimPose *out)
{
    const float s = Scaled((const ChannelGroup *)channel, t);
    return EachChild(channel, false, [&](AnimChannel *c) { return c->EvaluateSecondary(s, out); });
}

static bool FireEvents(AnimChannel *channel, float t0, float t1, const AnimEventHandlers *handlers, void *context)
{
    const ChannelGroup *group = (const ChannelGroup *)channel;
    // Both ends get the same factor, so ranges that meet in the caller's time still meet in the
    // children's frames, and no gap or overlap arises between calls.
    const float s0 = Scaled(group, t0), s1 = Scaled(group, t1);
    return EachChild(channel, false, [&](AnimChannel *c) { return c->FireEvents(s0, s1, handlers, context); });
}

static bool EvaluateTertiary(AnimChannel *channel, float t, AnimPose *out)
{
    const float s = Scaled((const ChannelGroup *)channel, t);
    return EachChild(channel, false, [&](AnimChannel *c) { return c->EvaluateTertiary(s, out); });
}

static bool EvaluateState(AnimChannel *channel, float t, uint8_t *record)
{
    const float s = Scaled((const ChannelGroup *)channel, t);
    return EachChild(channel, false, [&](AnimChannel *c) { return c->EvaluateState(s, record); });
}

static bool EvaluateKeyedPose(AnimChannel *channel, float t, const PoseTable *table, AnimPose *pose)
{
    const float s = Scaled((const ChannelGroup *)channel, t);
    return EachChild(channel, false, [&](AnimChannel *c) { return c->EvaluateKeyedPose(s, table, pose); });
}

// The first child, last to first, that finds a time answers; its time is
// turned back into the caller's unit.
static bool FindStateTime(AnimChannel *channel, const AnimStatePredicate *predicate, float t, float *time)
{
    const ChannelGroup *group = (const ChannelGroup *)channel;
    const float s = Scaled(group, t);
    // On failure this returns before the division, so time is not converted when no child has
    // found one.
    if (!EachChild(channel, true, [&](AnimChannel *c) { return c->FindStateTime(predicate, s, time); }))
        return false;
    // At a rate of 30, a search from 2 starts at frame 60, and a child's answer of 75 is returned
    // as 2.5.
    if (group->RateFlag && group->Rate != 0)
        *time /= group->Rate;
    return true;
}

static const void *GetHeadingData(AnimChannel *channel)
{
    const void *heading = nullptr;
    // The lambda stores each child's answer before testing it. A null lets the search go on, and
    // the first pointer found stops it, so heading ends up null only when no child has one.
    EachChild(channel, true, [&](AnimChannel *c) { return (heading = c->GetHeadingData()) != nullptr; });
    return heading;
}

static bool CollectAffectedBones(AnimChannel *channel, AffectedBones *bones)
{
    // Each child is handed the same bones object, so the result covers the whole group. Unlike
    // GetLength, this builds the children if they do not exist yet.
    return EachChild(channel, false, [&](AnimChannel *c) { return c->CollectAffectedBones(bones); });
}

const AnimChannelClass gChannelGroupClass = {
    .Name = "ChannelGroup",
    .ObjectSize = sizeof(ChannelGroup),
    .Destruct = Destruct,
    .SetRateEnabled = SetRateEnabled,
    .EvaluateRange = EvaluateRange,
    .GetLength = GetLength,
    .Evaluate = Evaluate,
    .QueryAt = QueryAt,
    .EvaluateSecondary = EvaluateSecondary,
    .FireEvents = FireEvents,
    .EvaluateTertiary = EvaluateTertiary,
    .EvaluateState = EvaluateState,
    .EvaluateKeyedPose = EvaluateKeyedPose,
    .FindStateTime = FindStateTime,
    .GetHeadingData = GetHeadingData,
    .GetAttributes = GetAttributes,
    .CollectAffectedBones = CollectAffectedBones,
    .AttachData = AttachData,
    .Check = Check,
    .Prepare = Prepare,
};

} // namespace ZJGL
