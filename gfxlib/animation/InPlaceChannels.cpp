/*
 * Implements channels whose objects are built in room set aside directly before their data. The
 * check functions have to pass first, as they also test that this room exists; the prepare
 * functions then clear it and set the type and data reference, and evaluation indexes the data
 * without bounds tests of its own. Short and vector channels share rate handling and key choice,
 * and a vector channel writes its nested short part with its own key. Keyed poses hold only frames
 * and pose numbers and take the poses from a table the caller passes in.
 */
#include "gfxlib/animation/InPlaceChannels.h"

#include "base/bRef32.h"
#include "gfxlib/animation/AnimChannelClasses.h"
#include "gfxlib/animation/AnimDataCheck.h"
#include "gfxlib/animation/AnimMemoryPool.h"
#include "gfxlib/animation/BlockKeys.h"
#include "gfxlib/animation/ChannelGroup.h"
#include "gfxlib/animation/PoseBlend.h"
#include "gfxlib/loader/DynamicLoader.h"

#include <cstring>

namespace ZJGL
{

// Both pose table checks give up on a larger count before they walk the sets.
static const uint32_t MAX_POSE_SETS = 4096;

// This is not the IEEE half format: the low 15 bits become bits 29 to 15 of a 32-bit float, which
// leaves 7 exponent and 8 fraction bits. Bit 30 stays 0, so magnitudes remain below 2. For example
// 0x7F00 becomes 0x3F800000, which is 1.0.
float Float16ToFloat(uint16_t value)
{
    const uint32_t bits = ((uint32_t)(value & 0x7FFF) << 15) | ((uint32_t)(value & 0x8000) << 16);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

uint16_t FloatToFloat16(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    const uint16_t sign = (uint16_t)((bits >> 16) & 0x8000);
    // Bit 30 is set for magnitudes of 2 and more, for infinities and for NaN. They all become the
    // largest value, 1.99609375, with the sign kept.
    if (bits & 0x40000000u)
        return sign | 0x7FFF;
    // Adds half of the last kept bit to round to nearest; a carry moves into the exponent as it
    // should. Just below 2 it goes past the 15 bits, 0x3FFFFFFF giving 0x8000, which the next line
    // caps.
    const uint32_t magnitude = ((bits & 0x3FFFFFFFu) + (1u << 14)) >> 15;
    return sign | (uint16_t)(magnitude > 0x7FFF ? 0x7FFF : magnitude);
}

// Runs from 0 to 1 with no slope at either end: 0.25 gives 0.0625 * 2.5 = 0.15625.
float KeyedPoseSmoothStep(float b)
{
    return b * b * (3.0f - 2.0f * b);
}

// Holds for types 22 and 23, which are built with this room size; type 25 uses a size of its own.
static InPlaceChannel *ObjectOf(const void *data)
{
    return (InPlaceChannel *)((uint8_t *)const_cast<void *>(data) - IN_PLACE_OBJECT_BYTES);
}

// Builds the object in the room before the data.
static void BuildObject(uint8_t *data, uint32_t room, int32_t type)
{
    AnimChannel *object = (AnimChannel *)(data - room);
    // Takes the place of a Construct entry, which these classes do not set: the rate starts off
    // and unknown and the last key at 0. It has to come before the two fields set below.
    std::memset((void *)object, 0, room);
    object->Type = type;
    object->DataRef = bRef32Encode(data);
}

// The room must lie in the image's data, and the channel's own tables outside it.
static bool CheckRoom(AnimDataCheck *check, uint32_t ref, uint32_t room)
{
    // For data near the start of the image ref - room would wrap round, so that is tested first.
    if (ref < room || !check->Write(ref - room, room, true))
        return check->Fail("in-place channel at 0x%x has no room for its object", ref);
    return true;
}

// What types 22 and 23 share: the room, the attribute table, the key frames.
static bool CheckInPlaceHead(AnimDataCheck *check, uint32_t ref, uint32_t attributes, uint32_t keyFrames,
                             uint16_t keyCount)
{
    if (!CheckRoom(check, ref, IN_PLACE_OBJECT_BYTES))
        return false;
    if (attributes != 0 && !CheckAnimAttributes(check, attributes))
        return false;
    // The table has one entry less than there are keys. An empty channel asks for 0 entries
    // instead of a count that wraps.
    return CheckKeyFrames(check, keyFrames, keyCount > 0 ? keyCount - 1u : 0, true);
}

// ---- type 23 ----

static uint64_t ShortKeysOffset(const InPlaceShortData *data)
{
    // Behind the head come one scale record per output, then the keys, then the constants.
    return sizeof(InPlaceShortData) + (uint64_t)data->OutputCount * sizeof(InPlaceShortOutput);
}

// A key takes 6 bytes per output, so the keys can end off a 4-byte boundary, and the float
// constants are moved up to the next one. One output with 3 keys takes 18 bytes, and the constants
// start 20 bytes after the start of the keys when that is itself aligned.
static uint64_t ShortConstantsOffset(const InPlaceShortData *data)
{
    return (ShortKeysOffset(data) + 6ull * data->OutputCount * data->KeyCount + 3) & ~(uint64_t)3;
}

static bool ShortCheck(AnimDataCheck *check, uint32_t ref)
{
    const InPlaceShortData *data = (const InPlaceShortData *)check->Read(ref, sizeof(InPlaceShortData), 4);
    if (data == nullptr)
        return check->Fail("in-place short channel at 0x%x lies outside its image", ref);
    if (!CheckInPlaceHead(check, ref, data->Attributes, data->KeyFrames, data->KeyCount))
        return false;
    // The list names the keyed outputs first and the constant ones after them, so one range covers
    // both.
    const uint32_t outputs = data->OutputCount + data->ConstantCount;
    if (outputs > 0 && check->Read(data->Outputs, 2ull * outputs, 2) == nullptr)
        return check->Fail("in-place short channel at 0x%x: its outputs lie outside its image", ref);
    // The constants come last, so their end also bounds the scale records and the keys.
    const uint64_t end = ShortConstantsOffset(data) + 12ull * data->ConstantCount;
    return check->Read(ref, end, 4) != nullptr ||
           check->Fail("in-place short channel at 0x%x: %llu bytes lie outside its image", ref, (unsigned long long)end);
}

static void ShortPrepare(uint8_t *data)
{
    BuildObject(data, IN_PLACE_OBJECT_BYTES, ANIM_INPLACE_SHORT);
}

// Writes the outputs of key k (blended toward k + 1 by u) and the constants;
// the nested part of a type 22 is written this way with its parent's key.
static void ShortWrite(const InPlaceShortData *data, int32_t k, float u, bool blend, AnimPose *pose,
                       const BoneMask *mask)
{
    const uint16_t *outputs = (const uint16_t *)bRef32Decode(data->Outputs);
    const InPlaceShortOutput *records = (const InPlaceShortOutput *)(data + 1);
    const uint8_t *bytes = (const uint8_t *)data;
    if (data->KeyCount > 0 && data->OutputCount > 0)
    {
        // A nested part may have fewer keys than its parent. With 5 keys and k = 8 it stays on key
        // 4 and, by the next line, does not blend.
        if (k > data->KeyCount - 1)
            k = data->KeyCount - 1;
        // Past the last key lie the constants, so second must not be read there.
        blend = blend && k + 1 < data->KeyCount;
        // Keys are stored whole, one after another, with three values per output: for 4 outputs
        // key 2 starts at value 24 and the following key 12 values later.
        const int16_t *first = (const int16_t *)(bytes + ShortKeysOffset(data)) + (size_t)k * 3 * data->OutputCount;
        const int16_t *second = first + 3 * data->OutputCount;
        for (uint32_t i = 0; i < data->OutputCount; i++)
        {
            const uint32_t index = outputs[i];
            if (!BoneSelected(mask, index / POSE_FLOATS_PER_BONE) || !pose->Holds(index, 3))
                continue;
            for (uint32_t a = 0; a < 3; a++)
            {
                // Each axis of an output has its own scale: a stored 200 with a scale of 0.01 is
                // 2.0. Both keys are scaled before they are blended.
                const float va = first[3 * i + a] * records[i].Scale[a];
                pose->Floats[index + a] = blend ? va + u * (second[3 * i + a] * records[i].Scale[a] - va) : va;
            }
        }
    }
    // Constants are plain floats that need no scale, and they are written even when the channel
    // has no keys.
    const float *constants = (const float *)(bytes + ShortConstantsOffset(data));
    for (uint32_t j = 0; j < data->ConstantCount; j++)
    {
        const uint32_t index = outputs[data->OutputCount + j];
        if (BoneSelected(mask, index / POSE_FLOATS_PER_BONE) && pose->Holds(index, 3))
            std::memcpy(pose->Floats + index, constants + 3 * j, 12);
    }
}

// The key of t (in frames of the data once the rate is applied), walked from the last key.
static KeyChoice InPlaceKey(InPlaceChannel *c, float t, uint16_t keyCount, uint32_t keyFrames)
{
    // With the flag set t is in seconds: at a rate of 30, 0.5 becomes frame 15. While no rate is
    // known t is used as frames.
    if (c->RateFlag && c->Rate != 0)
        t *= c->Rate;
    const KeyChoice key = ChooseBlockKey(t, keyCount, (const uint16_t *)bRef32Decode(keyFrames), c->LastKey);
    c->LastKey = (uint16_t)key.Key;
    return key;
}

static bool ShortEvaluate(AnimChannel *channel, float t, AnimPose *pose, const BoneMask *mask)
{
    InPlaceChannel *c = (InPlaceChannel *)channel;
    const InPlaceShortData *data = (const InPlaceShortData *)c->Data();
    const KeyChoice key = InPlaceKey(c, t, data->KeyCount, data->KeyFrames);
    ShortWrite(data, key.Key, key.Fraction, key.Blend, pose, mask);
    return true;
}

static bool ShortCollectAffectedBones(AnimChannel *channel, AffectedBones *bones)
{
    const InPlaceShortData *data = (const InPlaceShortData *)channel->Data();
    const uint16_t *outputs = (const uint16_t *)bRef32Decode(data->Outputs);
    for (uint32_t i = data->OutputCount; i-- > 0;)
        bones->Add(outputs[i] / POSE_FLOATS_PER_BONE);
    return true;
}

// ---- types 22 and 23 alike ----

static void InPlaceSetRateEnabled(AnimChannel *channel, bool enabled)
{
    InPlaceChannel *c = (InPlaceChannel *)channel;
    c->RateFlag = enabled;
    // The rate is looked up on the first enabling and kept when the flag is switched off. If the
    // attributes give none it stays 0 and is looked up again next time.
    if (enabled && c->Rate == 0)
        c->Rate = AnimRateOf(channel->GetAttributes());
}

// Both heads begin with the attribute table and the key frames; the key count
// sits at 16 in type 23 and at 20 in type 22.
static const void *InPlaceGetAttributes(const AnimChannel *channel)
{
    return bRef32Decode(((const InPlaceShortData *)channel->Data())->Attributes);
}

static bool InPlaceGetLength(AnimChannel *channel, float *length)
{
    const InPlaceChannel *c = (const InPlaceChannel *)channel;
    const uint8_t *data = c->Data();
    const uint16_t keys = c->Type == ANIM_INPLACE_SHORT ? ((const InPlaceShortData *)data)->KeyCount
                                                          : ((const InPlaceVectorData *)data)->KeyCount;
    *length = (float)BlockKeyLength(keys, (const uint16_t *)bRef32Decode(((const InPlaceShortData *)data)->KeyFrames));
    // The counterpart of the scaling in InPlaceKey, so that length and time share a unit: 60
    // frames at a rate of 30 are 2 seconds.
    if (c->RateFlag && c->Rate != 0)
        *length /= c->Rate;
    return true;
}

static void InPlaceAttachData(AnimChannel *channel, const void *data)
{
    AnimStoreData(channel, data);
}

// There is no ObjectSize or Construct entry, because Prepare builds the object in the image.
const AnimChannelClass gInPlaceShortChannelClass = {
    .Name = "InPlaceShortChannel",
    .SetRateEnabled = InPlaceSetRateEnabled,
    .EvaluateRange = AnimEvaluateLater,
    .GetLength = InPlaceGetLength,
    .Evaluate = ShortEvaluate,
    .GetAttributes = InPlaceGetAttributes,
    .CollectAffectedBones = ShortCollectAffectedBones,
    .AttachData = InPlaceAttachData,
    .Check = ShortCheck,
    .Prepare = ShortPrepare,
};

// ---- type 22 ----

static const uint8_t *VectorKeys(const InPlaceVectorData *data)
{
    return (const uint8_t *)(data + 1);
}

static bool VectorCheck(AnimDataCheck *check, uint32_t ref)
{
    const InPlaceVectorData *data = (const InPlaceVectorData *)check->Read(ref, sizeof(InPlaceVectorData), 4);
    if (data == nullptr)
        return check->Fail("in-place vector channel at 0x%x lies outside its image", ref);
    if (!CheckInPlaceHead(check, ref, data->Attributes, data->KeyFrames, data->KeyCount))
        return false;
    // One byte per bone, the keyed bones first and the constant ones after them.
    const uint32_t bones = data->BoneCount + data->ConstantCount;
    if (bones > 0 && check->Read(data->Bones, bones, 1) == nullptr)
        return check->Fail("in-place vector channel at 0x%x: its bone list lies outside its image", ref);
    // A rotation is four 16-bit floats, 8 bytes: 20 bones with 10 keys and 3 constants take 1600 +
    // 24 bytes after the head.
    const uint64_t end = sizeof(InPlaceVectorData) + 8ull * data->BoneCount * data->KeyCount + 8ull * data->ConstantCount;
    if (check->Read(ref, end, 4) == nullptr)
        return check->Fail("in-place vector channel at 0x%x: %llu bytes lie outside its image", ref,
                           (unsigned long long)end);
    // Only type 23 is allowed as the nested part, since VectorPrepare and VectorEvaluate cast it
    // without looking at its type.
    return data->Nested == 0 || check->Nested(data->Nested, 1u << ANIM_INPLACE_SHORT);
}

static void VectorPrepare(uint8_t *bytes)
{
    BuildObject(bytes, IN_PLACE_OBJECT_BYTES, ANIM_INPLACE_VECTOR);
    const InPlaceVectorData *data = (const InPlaceVectorData *)bytes;
    // The nested part gets an object of its own for VectorCollectAffectedBones to call; evaluation
    // goes straight to the nested data.
    if (data->Nested != 0)
        ShortPrepare((uint8_t *)bRef32Decode(data->Nested));
}

// Blends the four decoded floats one by one and does not normalise the result. b is read only when
// blend is set, so the constants can pass null for it.
static void WriteRotation(const uint16_t *a, const uint16_t *b, float u, bool blend, float *out)
{
    for (int k = 0; k < 4; k++)
    {
        const float va = Float16ToFloat(a[k]);
        out[k] = blend ? va + u * (Float16ToFloat(b[k]) - va) : va;
    }
}

static bool VectorEvaluate(AnimChannel *channel, float t, AnimPose *pose, const BoneMask *mask)
{
    InPlaceChannel *c = (InPlaceChannel *)channel;
    const InPlaceVectorData *data = (const InPlaceVectorData *)c->Data();
    const KeyChoice key = InPlaceKey(c, t, data->KeyCount, data->KeyFrames);
    const uint8_t *bones = (const uint8_t *)bRef32Decode(data->Bones);
    const uint32_t n = data->BoneCount;
    // A key holds four values for each keyed bone, so with 20 bones key 2 starts at value 160. The
    // next key lies n rotations further on, hence n + b below.
    const uint16_t *first = (const uint16_t *)VectorKeys(data) + (size_t)key.Key * 4 * n;
    // Without keys first would point at the constants, so the loop must not run.
    for (uint32_t b = 0; b < n && data->KeyCount > 0; b++)
    {
        const uint32_t index = bones[b] * POSE_FLOATS_PER_BONE + POSE_ROTATION;
        if (BoneSelected(mask, bones[b]) && pose->Holds(index, 4))
            WriteRotation(first + 4 * b, first + 4 * (n + b), key.Fraction, key.Blend, pose->Floats + index);
    }
    // The constants follow the last key directly; both use the same 8-byte rotations, so no
    // padding is needed between them.
    const uint16_t *constants = (const uint16_t *)VectorKeys(data) + (size_t)data->KeyCount * 4 * n;
    for (uint32_t j = 0; j < data->ConstantCount; j++)
    {
        const uint32_t bone = bones[n + j];
        const uint32_t index = bone * POSE_FLOATS_PER_BONE + POSE_ROTATION;
        if (BoneSelected(mask, bone) && pose->Holds(index, 4))
            WriteRotation(constants + 4 * j, nullptr, 0.0f, false, pose->Floats + index);
    }
    // Only the parent's key, fraction and blend choice count here; the key frames and attributes
    // in the nested head are not consulted.
    if (data->Nested != 0)
        ShortWrite((const InPlaceShortData *)bRef32Decode(data->Nested), key.Key, key.Fraction, key.Blend, pose, mask);
    return true;
}

static bool VectorCollectAffectedBones(AnimChannel *channel, AffectedBones *bones)
{
    const InPlaceVectorData *data = (const InPlaceVectorData *)channel->Data();
    const uint8_t *list = (const uint8_t *)bRef32Decode(data->Bones);
    for (uint32_t b = data->BoneCount + data->ConstantCount; b-- > 0;)
        bones->Add(list[b]);
    // Goes through the nested object's class, so VectorPrepare must have built that object.
    if (data->Nested != 0)
        ObjectOf(bRef32Decode(data->Nested))->CollectAffectedBones(bones);
    return true;
}

const AnimChannelClass gInPlaceVectorChannelClass = {
    .Name = "InPlaceVectorChannel",
    .SetRateEnabled = InPlaceSetRateEnabled,
    .EvaluateRange = AnimEvaluateLater,
    .GetLength = InPlaceGetLength,
    .Evaluate = VectorEvaluate,
    .GetAttributes = InPlaceGetAttributes,
    .CollectAffectedBones = VectorCollectAffectedBones,
    .AttachData = InPlaceAttachData,
    .Check = VectorCheck,
    .Prepare = VectorPrepare,
};

// ---- type 25 ----

static bool KeyedPoseCheck(AnimDataCheck *check, uint32_t ref)
{
    const KeyedPoseData *data = (const KeyedPoseData *)check->Read(ref, sizeof(KeyedPoseData), 4);
    if (data == nullptr)
        return check->Fail("keyed pose channel at 0x%x lies outside its image", ref);
    if (!CheckRoom(check, ref, KEYED_POSE_OBJECT_BYTES))
        return false;
    // KeyedPoseEvaluate stops on the same condition, so the references of an empty channel are not
    // followed.
    if (data->KeyCount == 0)
        return true;
    // Here key 0 has an entry too, so the table is as long as the key count.
    const uint16_t *frames = (const uint16_t *)check->Read(data->KeyFrames, 2ull * data->KeyCount, 2);
    if (check->Read(data->PoseNumbers, data->KeyCount, 1) == nullptr || frames == nullptr)
        return check->Fail("keyed pose channel at 0x%x: its keys lie outside its image", ref);
    for (uint32_t k = 1; k < data->KeyCount; k++)
    {
        // Equal neighbours are refused as well, because KeyedPoseEvaluate divides by the distance
        // between two frames.
        if (frames[k] <= frames[k - 1])
            return check->Fail("keyed pose channel at 0x%x: its key frames do not ascend", ref);
    }
    return true;
}

static void KeyedPosePrepare(uint8_t *data)
{
    BuildObject(data, KEYED_POSE_OBJECT_BYTES, ANIM_KEYED_POSE);
}

static void KeyedPoseAttachData(AnimChannel *channel, const void *data)
{
    AnimStoreData(channel, data);
    ((KeyedPoseChannel *)channel)->LastKey = 0;
}

// Reports that there is no length and leaves the output as it was.
static bool KeyedPoseGetLength(AnimChannel *, float *)
{
    return false;
}

// The table's head is followed by one 32-bit reference per set. The index is not tested here, so
// the caller compares it with SetCount first.
static const PoseSet *SetOf(const PoseTable *table, uint32_t index)
{
    return (const PoseSet *)bRef32Decode(((const uint32_t *)(table + 1))[index]);
}

// Blends the poses of the keys around t with a smooth step; false when the
// table has no such set or the set no such pose.
static bool KeyedPoseEvaluate(AnimChannel *channel, float t, const PoseTable *table, AnimPose *pose)
{
    KeyedPoseChannel *c = (KeyedPoseChannel *)channel;
    const KeyedPoseData *data = (const KeyedPoseData *)c->Data();
    if (table == nullptr || data->KeyCount == 0 || data->PoseSet >= table->SetCount)
        return false;
    const uint16_t *frames = (const uint16_t *)bRef32Decode(data->KeyFrames);
    const uint8_t *poses = (const uint8_t *)bRef32Decode(data->PoseNumbers);
    const int32_t last = data->KeyCount - 1;
    int32_t k = 0;
    bool blend = false;
    float b = 0.0f;
    // Written as a negation so that a NaN time also ends on key 0 and does not reach the search.
    if (!(t > frames[0]))
        k = 0;
    else if (t >= frames[last])
        k = last;
    else
    {
        const float f = (float)AnimFrameOf(t);
        // The search starts at the key of the previous call, capped so that it stays within this
        // data's keys.
        k = c->LastKey > last ? last : c->LastKey;
        // Walks forward, then back, to the last key whose frame is not after f; during steady
        // playback this takes few steps.
        while (k < last && frames[k + 1] <= f)
            k++;
        while (k > 0 && frames[k] > f)
            k--;
        // Exactly on a key frame the pose is copied. Between keys at 10 and 20, t = 12.5 gives b =
        // 0.25, which the smooth step turns into a weight of 0.15625.
        blend = t != frames[k];
        b = (t - frames[k]) / (float)(frames[k + 1] - frames[k]);
    }
    c->LastKey = (uint16_t)k;
    const PoseSet *set = SetOf(table, data->PoseSet);
    // Pose numbers can be tested only here, where the set is known. The number of key k + 1 is
    // read only when blending, and that is not the case on the last key.
    if (poses[k] >= set->PoseCount || (blend && poses[k + 1] >= set->PoseCount))
        return false;
    const uint32_t groups = set->RotationCount + set->VectorCount;
    const float *floats = (const float *)bRef32Decode(set->Floats);
    const uint16_t *outputs = (const uint16_t *)bRef32Decode(set->Outputs);
    // Every group takes four floats, though a vector uses just three of them: 2 rotations and 3
    // vectors make 20 floats a pose, so pose 4 starts at float 80.
    const float *a = floats + (size_t)poses[k] * groups * 4;
    const float *z = blend ? floats + (size_t)poses[k + 1] * groups * 4 : a;
    const float s = KeyedPoseSmoothStep(b);
    for (uint32_t g = 0; g < groups; g++)
    {
        // Rotations come before vectors in both the floats and the outputs, so the group number
        // alone tells the kind.
        const bool rotation = g < set->RotationCount;
        const uint32_t width = rotation ? 4 : 3;
        if (!pose->Holds(outputs[g], width))
            continue;
        float *out = pose->Floats + outputs[g];
        if (!blend)
            std::memcpy(out, a + 4 * g, width * 4);
        else if (rotation)
            QuatNlerp(s, a + 4 * g, z + 4 * g, out);
        else
            for (uint32_t k3 = 0; k3 < 3; k3++)
                out[k3] = a[4 * g + k3] + s * (z[4 * g + k3] - a[4 * g + k3]);
    }
    return true;
}

// Sets EvaluateKeyedPose and no Evaluate, since these channels cannot be evaluated without a pose
// table.
const AnimChannelClass gKeyedPoseChannelClass = {
    .Name = "KeyedPoseChannel",
    .GetLength = KeyedPoseGetLength,
    .EvaluateKeyedPose = KeyedPoseEvaluate,
    .AttachData = KeyedPoseAttachData,
    .Check = KeyedPoseCheck,
    .Prepare = KeyedPosePrepare,
};

// ---- pose tables ----

bool CheckPoseTable(const PoseTable *table, const DynamicLoader *loader)
{
    const uint32_t ref = bRef32Encode(table);
    // The order matters: SetCount is read only once the head is known to lie in loaded bytes, and
    // the reference list is measured after the count has been limited.
    if (ref % 4 != 0 || loader->BytesAt(ref) < sizeof(PoseTable) || table->SetCount > MAX_POSE_SETS ||
        loader->BytesAt(ref) < sizeof(PoseTable) + 4ull * table->SetCount)
        return false;
    for (uint32_t i = 0; i < table->SetCount; i++)
    {
        const uint32_t setRef = ((const uint32_t *)(table + 1))[i];
        if (setRef % 4 != 0 || loader->BytesAt(setRef) < sizeof(PoseSet))
            return false;
        const PoseSet *set = (const PoseSet *)bRef32Decode(setRef);
        const uint32_t groups = set->RotationCount + set->VectorCount;
        // Such a set needs no floats: with no poses KeyedPoseEvaluate rejects any pose number, and
        // with no groups its loop does not run.
        if (groups == 0 || set->PoseCount == 0)
            continue;
        // Four floats per group and pose, and a 16-bit output per group: 5 groups and 10 poses
        // need 800 bytes of floats and 10 of outputs.
        if (set->Floats % 4 != 0 || loader->BytesAt(set->Floats) < 16ull * groups * set->PoseCount ||
            set->Outputs % 2 != 0 || loader->BytesAt(set->Outputs) < 2ull * groups)
            return false;
    }
    return true;
}

// Makes the same walk as CheckPoseTable through the checker's reads and returns no result. A set
// that cannot be read is passed over and the others are still visited.
void CheckPoseTableBytes(AnimDataCheck *check, uint32_t ref)
{
    check->BeginStructure(true);
    const PoseTable *table = (const PoseTable *)check->Read(ref, sizeof(PoseTable), 4);
    if (table == nullptr || table->SetCount > MAX_POSE_SETS)
        return;
    const uint32_t *sets = (const uint32_t *)check->Read(ref + sizeof(PoseTable), 4ull * table->SetCount, 4);
    for (uint32_t i = 0; sets != nullptr && i < table->SetCount; i++)
    {
        const PoseSet *set = (const PoseSet *)check->Read(sets[i], sizeof(PoseSet), 4);
        if (set == nullptr)
            continue;
        const uint32_t groups = set->RotationCount + set->VectorCount;
        check->Read(set->Floats, 16ull * groups * set->PoseCount, 4);
        check->Read(set->Outputs, 2ull * groups, 2);
    }
}

} // namespace ZJGL
