/*
 * Plays channels that store each key as a quantised difference from the key before it. The channel
 * object keeps one decoded key in Values; Evaluate picks the key for the time, has Replay bring
 * the buffer to it and writes the selected outputs to the pose, blending with the following row,
 * which is read but not added. Select must run before Replay, because a new mask invalidates the
 * buffer. One set of functions serves all four classes, with ViewOf hiding the two head layouts,
 * and the ranges tested by Check are indexed afterwards without further tests.
 */
#include "gfxlib/animation/DeltaStreamChannels.h"

#include "base/bRef32.h"
#include "gfxlib/animation/AnimChannelClasses.h"
#include "gfxlib/animation/AnimDataCheck.h"
#include "gfxlib/animation/AnimMemoryPool.h"
#include "gfxlib/animation/BlockKeys.h"
#include "gfxlib/animation/PoseBlend.h"

#include <cstring>

namespace ZJGL
{

static bool Keyed(uint16_t type)
{
    return type == ANIM_KEYED_DELTA_CURVE || type == ANIM_KEYED_DELTA_QUAT;
}

// Floats one output writes: 1 for curves, 4 for quaternions.
static uint32_t OutputWidth(uint16_t type)
{
    return type == ANIM_DELTA_QUAT || type == ANIM_KEYED_DELTA_QUAT ? 4 : 1;
}

// A row takes whole bytes. With 4-bit differences an odd count leaves the last high half unused,
// so 5 components take (5 + 1) / 2 = 3 bytes.
static uint32_t RowBytes(const DeltaStream *stream)
{
    const uint32_t d = stream->ComponentCount;
    return stream->Width == 16 ? 2 * d : stream->Width == 8 ? d : (d + 1) / 2;
}

uint32_t DeltaStreamQ(const uint8_t *row, uint32_t width, uint32_t component)
{
    if (width == 16)
    {
        uint16_t q;
        std::memcpy(&q, row + 2 * component, 2);
        return q;
    }
    if (width == 8)
        return row[component];
    // Two components share a byte, the even one in the low half: of the byte 0xA3, component 0 is
    // 3 and component 1 is 10.
    const uint8_t byte = row[component / 2];
    return component % 2 == 0 ? byte & 15u : byte >> 4;
}

// The parts of one channel's data.
struct StreamView
{
    const DeltaStream *Stream;
    const DeltaStreamComponent *Components;
    const uint8_t *Rows;
    const uint16_t *Outputs;
    const uint16_t *KeyFrames;
    uint32_t KeyCount;
    uint32_t Width; // floats an output writes
    bool Keyed;

    // Eight components are eight curve outputs or two quaternions.
    uint32_t OutputCount() const { return Stream->ComponentCount / Width; }
    float Difference(uint32_t row, uint32_t c) const
    {
        // Row r is the step from key r to key r + 1. With q = 3, Scale 0.5 and Offset -1 the step
        // is 0.5.
        const uint32_t q = DeltaStreamQ(Rows + (size_t)row * RowBytes(Stream), Stream->Width, c);
        return q * Components[c].Scale + Components[c].Offset;
    }
};

// Resolves the references of either head without bounds tests, so it may be used only on data for
// which Check has passed.
static StreamView ViewOf(const uint8_t *bytes)
{
    StreamView v;
    const uint16_t type = ((const AnimChannelData *)bytes)->Type;
    v.Width = OutputWidth(type);
    v.Keyed = Keyed(type);
    if (v.Keyed)
    {
        const KeyedDeltaCurveData *data = (const KeyedDeltaCurveData *)bytes;
        v.Stream = (const DeltaStream *)bRef32Decode(data->Stream);
        v.Outputs = data->Outputs;
        v.KeyFrames = (const uint16_t *)bRef32Decode(data->KeyFrames);
        v.KeyCount = data->KeyCount;
    }
    else
    {
        const DeltaCurveData *data = (const DeltaCurveData *)bytes;
        v.Stream = (const DeltaStream *)bRef32Decode(data->Stream);
        v.Outputs = data->Outputs;
        // Without a table, key k lies at frame k.
        v.KeyFrames = nullptr;
        v.KeyCount = data->FrameCount;
    }
    // The components begin right after the 4-byte head and the rows right after the last
    // component: with 3 components the rows start at byte 4 + 36 = 40.
    v.Components = (const DeltaStreamComponent *)(v.Stream + 1);
    v.Rows = (const uint8_t *)(v.Components + v.Stream->ComponentCount);
    return v;
}

// Reads in growing steps: the type decides the size of the head, the head leads to the stream, and
// the stream's component count gives the size of the rows and of the output list.
static bool Check(AnimDataCheck *check, uint32_t ref)
{
    const AnimChannelData *head = (const AnimChannelData *)check->Read(ref, 4, 4);
    const bool keyed = head != nullptr && Keyed(head->Type);
    // Measured up to Outputs and not with sizeof, which would count the one declared entry that a
    // stream without components does not have.
    const uint32_t headBytes = keyed ? offsetof(KeyedDeltaCurveData, Outputs) : offsetof(DeltaCurveData, Outputs);
    const uint8_t *bytes = check->Read(ref, headBytes, 4);
    if (bytes == nullptr)
        return check->Fail("delta stream channel at 0x%x lies outside its image", ref);
    const uint32_t streamRef = keyed ? ((const KeyedDeltaCurveData *)bytes)->Stream : ((const DeltaCurveData *)bytes)->Stream;
    const DeltaStream *stream = (const DeltaStream *)check->Read(streamRef, sizeof(DeltaStream), 4);
    if (stream == nullptr)
        return check->Fail("delta stream channel at 0x%x: its stream lies outside its image", ref);
    const uint32_t width = OutputWidth(head->Type);
    if (stream->Width != 4 && stream->Width != 8 && stream->Width != 16)
        return check->Fail("delta stream at 0x%x has %u-bit differences", streamRef, stream->Width);
    // The remainder test keeps a quaternion from being cut: 10 components are refused at a width
    // of 4.
    if (stream->ComponentCount > DELTA_STREAM_MAX_COMPONENTS || stream->ComponentCount % width != 0)
        return check->Fail("delta stream at 0x%x has %u components", streamRef, stream->ComponentCount);
    const uint32_t keys = keyed ? ((const KeyedDeltaCurveData *)bytes)->KeyCount : ((const DeltaCurveData *)bytes)->FrameCount;
    // The first key is the initial values, so n keys need n - 1 rows. For 3 components of 8 bits
    // and 10 keys that is 4 + 36 + 9 * 3 = 67 bytes.
    const uint64_t streamBytes = sizeof(DeltaStream) + stream->ComponentCount * sizeof(DeltaStreamComponent) +
                                 (uint64_t)(keys > 0 ? keys - 1 : 0) * RowBytes(stream);
    if (check->Read(streamRef, streamBytes, 4) == nullptr)
        return check->Fail("delta stream at 0x%x: %llu bytes lie outside its image", streamRef,
                           (unsigned long long)streamBytes);
    if (check->Read(ref, headBytes + 2ull * (stream->ComponentCount / width), 4) == nullptr)
        return check->Fail("delta stream channel at 0x%x: its outputs lie outside its image", ref);
    return !keyed || CheckKeyFrames(check, ((const KeyedDeltaCurveData *)bytes)->KeyFrames, keys > 0 ? keys - 1 : 0, true);
}

static void Destruct(AnimChannel *channel)
{
    DeltaStreamChannel *c = (DeltaStreamChannel *)channel;
    AnimFreeBlock(c->Values);
    AnimFreeBlock(c->Selected);
    c->Values = nullptr;
    c->Selected = nullptr;
    c->Capacity = 0;
    c->SelectedCount = 0;
}

// The value buffer is kept for data of no more components than it holds.
static void AttachData(AnimChannel *channel, const void *data)
{
    DeltaStreamChannel *c = (DeltaStreamChannel *)channel;
    AnimStoreData(c, data);
    // The buffer still holds values of the former data, so the next Replay has to begin with the
    // new initial values.
    c->DecodedKey = -1;
    // The list names outputs of the former data and was sized by its output count, so it cannot be
    // carried over.
    AnimFreeBlock(c->Selected);
    c->Selected = nullptr;
    c->SelectedCount = 0;
    c->SelectionMask = nullptr;
    const uint32_t components = data != nullptr ? ViewOf((const uint8_t *)data).Stream->ComponentCount : 0;
    if (components > c->Capacity || c->Values == nullptr)
    {
        // A failed allocation leaves Values null and Capacity 0. Evaluate then returns false for a
        // stream with components, and the next attach tries again.
        AnimFreeBlock(c->Values);
        c->Values = components > 0 ? (float *)AnimAllocBlock(components * 4) : nullptr;
        c->Capacity = c->Values != nullptr ? components : 0;
    }
}

// The i-th output evaluated: every output unmasked, else the selection list's;
// false past the last.
static bool Chosen(const DeltaStreamChannel *c, uint32_t count, uint32_t i, uint32_t *output)
{
    if (i >= count)
        return false;
    *output = c->SelectionMask == nullptr ? i : c->Selected[i];
    return true;
}

// Brings the decoded values to key k: nothing when already there, otherwise
// forward from the decoded key, or again from the initial values.
static void Replay(DeltaStreamChannel *c, const StreamView &v, int32_t k)
{
    int32_t from = c->DecodedKey;
    if (k == from)
        return;
    // Has to match the list Chosen walks. Outputs the mask leaves out are not brought along and go
    // stale in the buffer, which is why Select resets DecodedKey on a mask change.
    const uint32_t count = c->SelectionMask == nullptr ? v.OutputCount() : c->SelectedCount;
    uint32_t o;
    // Going from key 7 back to key 5 restores the initial values and adds rows 0 to 4. The sums
    // are formed in the same order as on a straight forward run, so jumping back and forth builds
    // up no rounding error.
    if (k < from || from < 0 || k == 0)
    {
        for (uint32_t i = 0; Chosen(c, count, i, &o); i++)
            for (uint32_t comp = o * v.Width; comp < o * v.Width + v.Width; comp++)
                c->Values[comp] = v.Components[comp].Initial;
        from = 0;
    }
    // From key 3 to key 5 this adds rows 3 and 4; playing on by one key costs one row.
    for (int32_t row = from; row < k; row++)
        for (uint32_t i = 0; Chosen(c, count, i, &o); i++)
            for (uint32_t comp = o * v.Width; comp < o * v.Width + v.Width; comp++)
                c->Values[comp] += v.Difference((uint32_t)row, comp);
    c->DecodedKey = k;
}

// A new mask pointer (or none after one) forgets the decoded key; a mask
// lists the outputs whose bone it selects.
static bool Select(DeltaStreamChannel *c, const StreamView &v, const BoneMask *mask)
{
    // Masks are told apart by address alone, so a mask has to keep its contents while it is in use
    // here.
    if (mask == c->SelectionMask && (mask == nullptr || c->Selected != nullptr))
        return true;
    c->DecodedKey = -1;
    c->SelectionMask = mask;
    c->SelectedCount = 0;
    if (mask == nullptr)
        return true;
    // Sized for all outputs, so the block fits any later mask on the same data.
    if (c->Selected == nullptr)
        c->Selected = (uint16_t *)AnimAllocBlock(v.OutputCount() * 2);
    if (c->Selected == nullptr)
    {
        // A mask without a list would make Chosen read through a null pointer, so the channel goes
        // back to the unmasked state; DecodedKey is already -1.
        c->SelectionMask = nullptr;
        return false;
    }
    for (uint32_t o = 0; o < v.OutputCount(); o++)
    {
        if (mask->Test(v.Outputs[o] / POSE_FLOATS_PER_BONE))
            c->Selected[c->SelectedCount++] = (uint16_t)o;
    }
    return true;
}

static bool Evaluate(AnimChannel *channel, float t, AnimPose *pose, const BoneMask *mask)
{
    DeltaStreamChannel *c = (DeltaStreamChannel *)channel;
    const uint8_t *bytes = c->Data();
    // A stream without components has no value buffer either. That is no failure and ends in the
    // empty case below.
    if (bytes == nullptr || (c->Values == nullptr && ViewOf(bytes).Stream->ComponentCount > 0))
        return false;
    const StreamView v = ViewOf(bytes);
    if (!Select(c, v, mask))
        return false;
    if (v.KeyCount == 0 || v.OutputCount() == 0)
        return true;
    const KeyChoice key = ChooseBlockKey(t, v.KeyCount, v.KeyFrames, c->DecodedKey);
    Replay(c, v, key.Key);
    const uint32_t count = c->SelectionMask == nullptr ? v.OutputCount() : c->SelectedCount;
    // Type 11 has a key on each frame and blends its four floats one by one below; only the keyed
    // type 13 goes through QuatNlerp.
    const bool quaternionBlend = key.Blend && v.Keyed && v.Width == 4;
    uint32_t o;
    for (uint32_t i = 0; Chosen(c, count, i, &o); i++)
    {
        const uint32_t index = v.Outputs[o];
        if (!pose->Holds(index, v.Width))
            continue;
        const float *decoded = c->Values + o * v.Width;
        float *out = pose->Floats + index;
        if (quaternionBlend)
        {
            float next[4];
            // The next key is formed in a local array and not written back, so the buffer still
            // matches DecodedKey.
            for (uint32_t k = 0; k < 4; k++)
                next[k] = decoded[k] + v.Difference((uint32_t)key.Key, o * 4 + k);
            QuatNlerp(key.Fraction, decoded, next, out);
            continue;
        }
        // The difference is the whole step to the next key, so adding a fraction of it is a linear
        // blend: 2.0 with a step of 0.8 at fraction 0.25 gives 2.2. The row is read only when
        // blending, as no row follows the last key.
        for (uint32_t k = 0; k < v.Width; k++)
            out[k] = key.Blend ? decoded[k] + key.Fraction * v.Difference((uint32_t)key.Key, o * v.Width + k) : decoded[k];
    }
    return true;
}

static bool GetLength(AnimChannel *channel, float *length)
{
    if (channel->Data() == nullptr)
        return false;
    const StreamView v = ViewOf(channel->Data());
    *length = (float)BlockKeyLength(v.KeyCount, v.KeyFrames);
    return true;
}

static bool CollectAffectedBones(AnimChannel *channel, AffectedBones *bones)
{
    if (channel->Data() == nullptr)
        return false;
    const StreamView v = ViewOf(channel->Data());
    for (uint32_t o = v.OutputCount(); o-- > 0;)
        bones->Add(v.Outputs[o] / POSE_FLOATS_PER_BONE);
    return true;
}

// Key 0 is a real key, so a new object needs -1 to say that nothing is decoded yet.
static void Construct(AnimChannel *channel)
{
    ((DeltaStreamChannel *)channel)->DecodedKey = -1;
}

const AnimChannelClass gDeltaCurveChannelClass = {
    .Name = "DeltaCurveChannel",
    .ObjectSize = sizeof(DeltaStreamChannel),
    .Construct = Construct,
    .Destruct = Destruct,
    .EvaluateRange = AnimEvaluateLater,
    .GetLength = GetLength,
    .Evaluate = Evaluate,
    .EvaluateSecondary = AnimEvaluateRangeAt,
    .EvaluateTertiary = AnimEvaluateRangeAt,
    .CollectAffectedBones = CollectAffectedBones,
    .AttachData = AttachData,
    .Check = Check,
};

// Differs from the table above in leaving EvaluateSecondary and EvaluateTertiary at their default.
#define DELTA_STREAM_CLASS(name)                                                                                   \
    {                                                                                                              \
        .Name = name, .ObjectSize = sizeof(DeltaStreamChannel), .Construct = Construct, .Destruct = Destruct,      \
        .EvaluateRange = AnimEvaluateLater, .GetLength = GetLength, .Evaluate = Evaluate,                              \
        .CollectAffectedBones = CollectAffectedBones, .AttachData = AttachData, .Check = Check,                     \
    }

const AnimChannelClass gDeltaQuatChannelClass = DELTA_STREAM_CLASS("DeltaQuatChannel");
const AnimChannelClass gKeyedDeltaCurveChannelClass = DELTA_STREAM_CLASS("KeyedDeltaCurveChannel");
const AnimChannelClass gKeyedDeltaQuatChannelClass = DELTA_STREAM_CLASS("KeyedDeltaQuatChannel");

} // namespace ZJGL
