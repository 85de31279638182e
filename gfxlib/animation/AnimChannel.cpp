/*
 * Each channel operation is routed to a function pointer in the class entry picked by the
 * channel's type id, with the channel as first argument. Where the entry is null, the wrapper
 * gives a neutral answer or falls back on a shared base behaviour. Those base behaviours are the
 * free functions near the end, next to the time-to-frame rule and the attribute search. The data
 * is held as a 32-bit reference and decoded again at each access.
 */
#include "gfxlib/animation/AnimChannel.h"

#include "base/bRef32.h"
#include "gfxlib/animation/AnimChannelClasses.h"

#include <cmath>
#include <cstring>

namespace ZJGL
{

const AnimChannelClass *AnimChannelClassOf(int32_t type)
{
    // This lookup tests its range, so -1 and 26 both give null; ClassOf below indexes the table
    // without a test.
    return type >= 0 && type < ANIM_TYPE_COUNT ? gAnimChannelClasses[type] : nullptr;
}

// The objects are made by NewChannel or by preparation, which set a valid type id.
static const AnimChannelClass &ClassOf(const AnimChannel *channel)
{
    return *gAnimChannelClasses[channel->Type];
}

const uint8_t *AnimChannel::Data() const
{
    return (const uint8_t *)bRef32Decode(DataRef);
}

void AnimChannel::Destruct()
{
    if (ClassOf(this).Destruct != nullptr)
        ClassOf(this).Destruct(this);
}

uint32_t AnimChannel::GetKind() const
{
    return ClassOf(this).GetKind != nullptr ? ClassOf(this).GetKind(this) : AnimDataKind(this);
}

void AnimChannel::SetRateEnabled(bool enabled)
{
    if (ClassOf(this).SetRateEnabled != nullptr)
        ClassOf(this).SetRateEnabled(this, enabled);
}

void AnimChannel::EvaluateRange(float t0, float t1, AnimPose *out)
{
    if (ClassOf(this).EvaluateRange != nullptr)
        ClassOf(this).EvaluateRange(this, t0, t1, out);
}

bool AnimChannel::GetLength(float *length)
{
    // The null test comes first, so a missing operation answers false and leaves *length as it
    // was; the wrappers below follow the same pattern.
    return ClassOf(this).GetLength != nullptr && ClassOf(this).GetLength(this, length);
}

bool AnimChannel::FindPhaseFrame(const float *query, float *frame)
{
    return ClassOf(this).FindPhaseFrame != nullptr && ClassOf(this).FindPhaseFrame(this, query, frame);
}

bool AnimChannel::Evaluate(float t, AnimPose *pose, const BoneMask *mask)
{
    return ClassOf(this).Evaluate != nullptr && ClassOf(this).Evaluate(this, t, pose, mask);
}

bool AnimChannel::QueryAt(float t, float *value)
{
    return ClassOf(this).QueryAt != nullptr && ClassOf(this).QueryAt(this, t, value);
}

bool AnimChannel::EvaluateSecondary(float t, AnimPose *out)
{
    return ClassOf(this).EvaluateSecondary != nullptr && ClassOf(this).EvaluateSecondary(this, t, out);
}

bool AnimChannel::FireEvents(float t0, float t1, const AnimEventHandlers *handlers, void *context)
{
    return ClassOf(this).FireEvents != nullptr && ClassOf(this).FireEvents(this, t0, t1, handlers, context);
}

bool AnimChannel::EvaluateTertiary(float t, AnimPose *out)
{
    return ClassOf(this).EvaluateTertiary != nullptr && ClassOf(this).EvaluateTertiary(this, t, out);
}

bool AnimChannel::EvaluateState(float t, uint8_t *record)
{
    return ClassOf(this).EvaluateState != nullptr && ClassOf(this).EvaluateState(this, t, record);
}

bool AnimChannel::EvaluateKeyedPose(float t, const PoseTable *table, AnimPose *pose)
{
    return ClassOf(this).EvaluateKeyedPose != nullptr && ClassOf(this).EvaluateKeyedPose(this, t, table, pose);
}

bool AnimChannel::FindStateTime(const AnimStatePredicate *predicate, float t, float *time)
{
    return ClassOf(this).FindStateTime != nullptr && ClassOf(this).FindStateTime(this, predicate, t, time);
}

const void *AnimChannel::GetHeadingData()
{
    return ClassOf(this).GetHeadingData != nullptr ? ClassOf(this).GetHeadingData(this) : nullptr;
}

const void *AnimChannel::GetAttributes() const
{
    return ClassOf(this).GetAttributes != nullptr ? ClassOf(this).GetAttributes(this) : nullptr;
}

bool AnimChannel::GetAffectedBones(AffectedBones *bones)
{
    // Clearing happens here and not in CollectAffectedBones, so that several channels can be
    // collected into one set.
    bones->Clear();
    return CollectAffectedBones(bones);
}

bool AnimChannel::CollectAffectedBones(AffectedBones *bones)
{
    return ClassOf(this).CollectAffectedBones != nullptr && ClassOf(this).CollectAffectedBones(this, bones);
}

void AnimChannel::AttachData(const void *data)
{
    // A class with its own entry takes over the whole attachment, including the setting of
    // DataRef.
    if (ClassOf(this).AttachData != nullptr)
        ClassOf(this).AttachData(this, data);
    else
        AnimStoreData(this, data);
}

const void *AnimChannel::GetData() const
{
    return Data();
}

void AnimChannel::EvaluateMasked(float t, const BoneMask *mask, AnimPose *pose)
{
    if (ClassOf(this).EvaluateMasked != nullptr)
        ClassOf(this).EvaluateMasked(this, t, mask, pose);
}

int32_t AnimFrameOf(float time)
{
    // NaN fails every comparison below and would reach the integer conversion, whose result is
    // then undefined.
    if (std::isnan(time))
        return 0;
    // The bound fits an int32_t; converting a float outside that type's range is undefined.
    const float limit = 1.0e9f;
    if (time >= limit)
        return (int32_t)limit;
    if (time <= -limit)
        return -(int32_t)limit;
    // Moving the time almost half a frame toward zero turns rounding to nearest into truncation:
    // 2.75 becomes 2.250001 and gives 2, 3.0 becomes 2.500001 and gives 3. With exactly 0.5, 3.0
    // would become 2.5 and round to the even 2. This relies on the default rounding mode.
    return time >= 0.0f ? (int32_t)std::nearbyint(time - 0.499999f) : (int32_t)std::nearbyint(time + 0.499999f);
}

bool FindAnimAttribute(const void *table, uint16_t key, uint32_t *value)
{
    if (table == nullptr)
        return false;
    int32_t count;
    std::memcpy(&count, table, 4);
    const AnimAttribute *entries = (const AnimAttribute *)((const uint8_t *)table + 4);
    // A count of 0 makes hi -1, so the loop is skipped. With keys 1, 4, 9 a search for 9 tests 4,
    // moves lo to 2 and finds it there.
    int32_t lo = 0, hi = count - 1;
    while (lo <= hi)
    {
        const int32_t mid = (lo + hi) >> 1;
        if (entries[mid].Key == key)
        {
            *value = entries[mid].Value;
            return true;
        }
        if (entries[mid].Key < key)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return false;
}

uint32_t AnimDataRef(const void *data)
{
    return bRef32Encode(data);
}

uint32_t AnimDataKind(const AnimChannel *channel)
{
    const uint8_t *data = channel->Data();
    return data != nullptr ? ((const AnimChannelData *)data)->Kind : 0;
}

void AnimStoreData(AnimChannel *channel, const void *data)
{
    channel->DataRef = bRef32Encode(data);
}

void AnimEvaluateLater(AnimChannel *channel, float, float t1, AnimPose *out)
{
    // A range has no result to report, so the answer of Evaluate is dropped.
    channel->Evaluate(t1, out, nullptr);
}

bool AnimEvaluateRangeAt(AnimChannel *channel, float t, AnimPose *out)
{
    // A range of zero length stands for a single time; the answer is true whatever EvaluateRange
    // did.
    channel->EvaluateRange(t, t, out);
    return true;
}

} // namespace ZJGL
