/*
 * Decodes bone rotations stored as blocks, each a full key followed by rows of small differences,
 * and blends neighbouring keys into a pose. Three formats share one head, block layout, validity
 * check and key choice, and differ in how a key is packed; a class table per format hands its
 * functions to the animation code. Attaching data drops the old buffers and forgets the decoded
 * key, and the next evaluation takes new buffers. An evaluation picks a key, walks the buffer
 * there from the last decoded key or from the block's full key, then writes the pose. Buffers and
 * key numbers survive between calls, so evaluating changes the channel.
 */
#include "gfxlib/animation/RotationBlockChannels.h"

#include "base/bRef32.h"
#include "gfxlib/animation/AnimChannelClasses.h"
#include "gfxlib/animation/AnimDataCheck.h"
#include "gfxlib/animation/AnimMemoryPool.h"
#include "gfxlib/animation/BlockKeys.h"
#include "gfxlib/animation/PoseBlend.h"

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <utility>

namespace ZJGL
{

static const float PI = 3.14159265f;

// Types 17 and 18 put a shift byte and a spare byte after the 16-byte head. The sum stays even,
// which the 16-bit words of the records need.
static uint32_t RecordsOffset(uint16_t type)
{
    return type == ANIM_AXIS_ANGLE ? 16 : 18;
}

static uint32_t RecordBytes(uint16_t type)
{
    return type == ANIM_QUAT3 ? sizeof(Quat3Record) : type == ANIM_QUAT4 ? sizeof(Quat4Record) : sizeof(AxisAngleRecord);
}

static uint32_t ShiftOf(const RotationBlockData *data)
{
    return data->Type == ANIM_AXIS_ANGLE ? data->CountOrShift : ((const uint8_t *)data)[16];
}

// For type 19 the same head byte is the block shift, so it must not be read as a count here.
static uint32_t ConstantsOf(const RotationBlockData *data)
{
    return data->Type == ANIM_AXIS_ANGLE ? 0 : data->CountOrShift;
}

// A full key takes twice the bytes of a difference row. Ten bones of type 17 or 18 give rows of 30
// bytes and full keys of 60 (three words per bone); ten bones of type 19 give 10 and 20.
static BlockLayout LayoutOf(const RotationBlockData *data)
{
    const uint32_t row = data->Type == ANIM_AXIS_ANGLE ? data->BoneCount : 3u * data->BoneCount;
    return BlockLayout{data->KeyCount, ShiftOf(data), row * 2, row};
}

static const void *Records(const RotationBlockData *data)
{
    return (const uint8_t *)data + RecordsOffset(data->Type);
}

static const uint8_t *Blocks(const RotationBlockData *data)
{
    return (const uint8_t *)Records(data) + data->BoneCount * RecordBytes(data->Type);
}

// Summed in 64 bits, so that Check compares the real end of the data and not a wrapped one.
static uint64_t ConstantBonesOffset(const RotationBlockData *data)
{
    return RecordsOffset(data->Type) + (uint64_t)data->BoneCount * RecordBytes(data->Type) + LayoutOf(data).TotalBytes();
}

// The constant bone list is made of bytes, so its end is rounded up to an even offset for the
// 16-bit key words. With the list at 78, 3 constants end at 81 and the keys start at 82; 2
// constants end at 80 and the keys start there.
static uint64_t ConstantKeysOffset(const RotationBlockData *data)
{
    return (ConstantBonesOffset(data) + ConstantsOf(data) + 1) & ~(uint64_t)1;
}

static const uint8_t *BoneList(const RotationBlockData *data)
{
    return (const uint8_t *)bRef32Decode(data->Bones);
}

// Maps 0 to -1 and 65535 to 1, the span of a quaternion component.
static float Signed16(uint16_t q)
{
    return q * 2.0f / 65535.0f - 1.0f;
}

// Maps 0 to 0 and 65535 to 2, the widest distance between two components in -1 to 1.
static float Unsigned16(uint16_t q)
{
    return q * 2.0f / 65535.0f;
}

// Goes from the head outwards, because each step uses fields that the earlier ones have covered:
// first the 16 bytes that hold Type, then the bytes up to the records, which include the shift
// byte of types 17 and 18.
static bool Check(AnimDataCheck *check, uint32_t ref)
{
    const RotationBlockData *data = (const RotationBlockData *)check->Read(ref, sizeof(RotationBlockData), 4);
    if (data == nullptr || check->Read(ref, RecordsOffset(data->Type), 4) == nullptr)
        return check->Fail("rotation channel at 0x%x lies outside its image", ref);
    // Must come before the end offset is computed, since the block layout depends on the shift.
    if (!CheckBlockShift(check, ShiftOf(data)))
        return false;
    if (data->BoneCount > 0 && check->Read(data->Bones, data->BoneCount, 1) == nullptr)
        return check->Fail("rotation channel at 0x%x: its bone list lies outside its image", ref);
    // Key 0 has no stored frame, so KeyCount keys need KeyCount - 1 entries, and an empty channel
    // needs none instead of wrapping below zero.
    if (!CheckKeyFrames(check, data->KeyFrames, data->KeyCount > 0 ? data->KeyCount - 1u : 0, true))
        return false;
    // Type 19 ends where its blocks end; the others go on with one byte and one 6-byte key per
    // constant bone.
    const uint64_t end = data->Type == ANIM_AXIS_ANGLE ? ConstantBonesOffset(data)
                                                       : ConstantKeysOffset(data) + 6ull * ConstantsOf(data);
    if (check->Read(ref, end, 4) == nullptr)
        return check->Fail("rotation channel at 0x%x: %llu bytes of data lie outside its image", ref,
                           (unsigned long long)end);
    if (data->Type == ANIM_AXIS_ANGLE)
    {
        // AxisValue uses Axis as an index into x, y, z, so 3 would land on w and more would leave
        // the quaternion.
        for (uint32_t b = 0; b < data->BoneCount; b++)
        {
            if (((const AxisAngleRecord *)Records(data))[b].Axis > 2)
                return check->Fail("axis-angle channel at 0x%x: bone %u has no free axis", ref, b);
        }
    }
    return true;
}

// Gives null when the mask leaves the bone out or the pose lacks its four rotation entries;
// callers then skip the write.
static float *PoseRotation(AnimPose *pose, uint32_t bone, const BoneMask *mask)
{
    const uint32_t index = bone * POSE_FLOATS_PER_BONE + POSE_ROTATION;
    return BoneSelected(mask, bone) && pose->Holds(index, 4) ? pose->Floats + index : nullptr;
}

// Takes a buffer of 4 floats per bone for every pointer given, or none.
static bool TakeBuffers(uint32_t floats, std::initializer_list<float **> buffers)
{
    for (float **buffer : buffers)
    {
        *buffer = (float *)AnimAllocBlock(floats * 4);
        if (*buffer == nullptr)
        {
            // Gives back what was taken and nulls every pointer, so a failed call leaves no
            // partial set. Pointers after the failing one were not set by this call, so callers
            // must come with them null, as FreeBuffers leaves them.
            for (float **taken : buffers)
            {
                AnimFreeBlock(*taken);
                *taken = nullptr;
            }
            return false;
        }
    }
    return true;
}

static void FreeBuffers(std::initializer_list<float **> buffers)
{
    for (float **buffer : buffers)
    {
        AnimFreeBlock(*buffer);
        *buffer = nullptr;
    }
}

// Without data it answers false and leaves *length untouched.
static bool GetLength(AnimChannel *channel, float *length)
{
    const RotationBlockData *data = (const RotationBlockData *)channel->Data();
    if (data == nullptr)
        return false;
    *length = (float)BlockKeyLength(data->KeyCount, (const uint16_t *)bRef32Decode(data->KeyFrames));
    return true;
}

static bool CollectAffectedBones(AnimChannel *channel, AffectedBones *bones)
{
    const RotationBlockData *data = (const RotationBlockData *)channel->Data();
    if (data == nullptr)
        return false;
    for (uint32_t b = data->BoneCount; b-- > 0;)
        bones->Add(BoneList(data)[b]);
    return true;
}

// The hint is the key decoded last, or -1 when the buffer holds none.
static KeyChoice ChooseKey(const RotationBlockData *data, float t, int32_t hint)
{
    return ChooseBlockKey(t, data->KeyCount, (const uint16_t *)bRef32Decode(data->KeyFrames), hint);
}

void RebuildQuaternion(float x, float y, float z, bool negativeW, float *out)
{
    // Sums of quantised differences can push m slightly above 1, where the square root of 1 - m
    // would be NaN. For (1.2, 0, 0.9) m is 2.25 and the length 1.5, giving (0.8, 0, 0.6) with w 0;
    // for (0.6, 0, 0) w is 0.8, or -0.8 with the sign set.
    const float m = x * x + y * y + z * z;
    if (m > 1.0f)
    {
        const float length = std::sqrt(m);
        out[0] = x / length;
        out[1] = y / length;
        out[2] = z / length;
        out[3] = 0.0f;
        return;
    }
    out[0] = x;
    out[1] = y;
    out[2] = z;
    out[3] = negativeW ? -std::sqrt(1.0f - m) : std::sqrt(1.0f - m);
}

// ---- type 17: x, y, z and a w sign ----

static void Quat3Full(const uint8_t *key, float *v)
{
    uint16_t w[3];
    std::memcpy(w, key, 6);
    // The lowest bit of the first word is the w sign, which leaves x 15 bits: 0xFFFF gives x = 1
    // and a negative w. v[3] holds only this flag as 0 or 1, never w itself.
    v[0] = (w[0] >> 1) * 2.0f / 32767.0f - 1.0f;
    v[1] = Signed16(w[1]);
    v[2] = Signed16(w[2]);
    v[3] = (float)(w[0] & 1);
}

// Goes through the same two steps as the channel, so both decode a full key alike.
void DecodeQuat3Key(uint16_t a, uint16_t b, uint16_t c, float *out)
{
    const uint16_t words[3] = {a, b, c};
    float v[4];
    Quat3Full((const uint8_t *)words, v);
    RebuildQuaternion(v[0], v[1], v[2], v[3] != 0.0f, out);
}

// Adds (sign +1) or takes away (-1) a row entry; the w sign becomes the row's.
static void Quat3Step(const uint8_t *d, const Quat3Record &r, float sign, float *v)
{
    // x has 7 bits because the lowest bit carries the w sign. With Min 0 and Range 65535 a
    // difference runs from -1 (code 0) to 1 (code 127).
    v[0] += sign * ((d[0] >> 1) * Unsigned16(r.Range[0]) / 127.0f + Signed16(r.Min[0]));
    v[1] += sign * (d[1] * Unsigned16(r.Range[1]) / 255.0f + Signed16(r.Min[1]));
    v[2] += sign * (d[2] * Unsigned16(r.Range[2]) / 255.0f + Signed16(r.Min[2]));
    v[3] = (float)(d[0] & 1);
}

// Setting BufferBones to 0 makes the next evaluation take buffers again.
static void Quat3Destruct(AnimChannel *channel)
{
    Quat3Channel *c = (Quat3Channel *)channel;
    FreeBuffers({&c->Current});
    c->BufferBones = 0;
}

// The old buffers go first, because their size belongs to the bone count of the old data.
static void Quat3AttachData(AnimChannel *channel, const void *data)
{
    Quat3Destruct(channel);
    AnimStoreData(channel, data);
    ((Quat3Channel *)channel)->CurrentKey = -1;
}

// Decodes and writes the selected bones at t; a masked evaluation leaves the
// unselected bones' values stale, so the current key is forgotten after it.
static void Quat3EvaluateMasked(AnimChannel *channel, float t, const BoneMask *mask, AnimPose *pose)
{
    Quat3Channel *c = (Quat3Channel *)channel;
    const RotationBlockData *data = (const RotationBlockData *)c->Data();
    if (data == nullptr)
        return;
    const uint32_t n = data->BoneCount;
    // BufferBones is set only once the buffer exists, so a failed allocation is tried again at the
    // next evaluation.
    if (c->BufferBones == 0 && n > 0)
    {
        if (!TakeBuffers(4 * n, {&c->Current}))
            return;
        c->BufferBones = n;
    }
    const Quat3Record *records = (const Quat3Record *)Records(data);
    const uint8_t *bones = BoneList(data);
    const BlockLayout layout = LayoutOf(data);
    if (data->KeyCount > 0 && n > 0)
    {
        const KeyChoice key = ChooseKey(data, t, c->CurrentKey);
        const uint32_t k = (uint32_t)key.Key;
        // The first key of k's block, the one stored in full; the row of place p belongs to key
        // first + p.
        const uint32_t first = k - layout.Place(k);
        uint32_t place = 0;
        // The buffer can be walked only from a decoded key of the same block. The test for a
        // negative key comes first, as the later ones cast it to unsigned. Place 0 has a full key,
        // so nothing is summed to reach it, and going back needs gAnimBlockStepBack.
        const bool fresh = c->CurrentKey < 0 || layout.Block((uint32_t)c->CurrentKey) != layout.Block(k) ||
                           layout.Place(k) == 0 || (!gAnimBlockStepBack && c->CurrentKey > key.Key);
        if (!fresh)
            place = layout.Place((uint32_t)c->CurrentKey);
        for (uint32_t b = 0; b < n; b++)
        {
            if (!BoneSelected(mask, bones[b]))
                continue;
            float *v = c->Current + 4 * b;
            if (fresh)
                Quat3Full(Blocks(data) + layout.FullKeyOffset(k) + 6 * b, v);
            // Going from place 3 to 5 adds rows 4 and 5. After a fresh start place is 0, so every
            // row up to the key is added to the full key.
            for (uint32_t p = place + 1; p <= layout.Place(k); p++)
                Quat3Step(Blocks(data) + layout.RowOffset(first + p) + 3 * b, records[b], 1.0f, v);
            // Going from place 5 to 3 takes away rows 5 and 4.
            for (uint32_t p = place; p > layout.Place(k); p--)
            {
                // This leaves v[3] with the sign of row p, the key being left, so it has to be
                // replaced below.
                Quat3Step(Blocks(data) + layout.RowOffset(first + p) + 3 * b, records[b], -1.0f, v);
                // The w sign of the key stepped back to: its own row's, or its full key's.
                const uint8_t *before = p - 1 == 0 ? Blocks(data) + layout.FullKeyOffset(k) + 6 * b
                                                   : Blocks(data) + layout.RowOffset(first + p - 1) + 3 * b;
                v[3] = (float)(before[0] & 1);
            }
            // Asked for only after the walk: v must reach key k even if the pose has no room for
            // this bone, since CurrentKey speaks for the whole buffer.
            float *out = PoseRotation(pose, bones[b], mask);
            if (out == nullptr)
                continue;
            // The rebuilt quaternion goes to its own array. v must keep the raw sums, because the
            // next row is a difference from them and not from a shortened vector.
            float q[4];
            RebuildQuaternion(v[0], v[1], v[2], v[3] != 0.0f, q);
            if (key.Blend)
            {
                float partner[4];
                const uint32_t next = k + 1;
                // A next key in the same block is one row away from v, so a copy takes that row;
                // the first key of the next block is read in full.
                if (layout.Place(next) != 0)
                {
                    std::memcpy(partner, v, sizeof(partner));
                    Quat3Step(Blocks(data) + layout.RowOffset(next) + 3 * b, records[b], 1.0f, partner);
                }
                else
                    Quat3Full(Blocks(data) + layout.FullKeyOffset(next) + 6 * b, partner);
                // The inputs are passed by value, so partner can serve as the output too.
                RebuildQuaternion(partner[0], partner[1], partner[2], partner[3] != 0.0f, partner);
                QuatLerpNormalize(q, partner, key.Fraction, q);
            }
            std::memcpy(out, q, sizeof(q));
        }
        c->CurrentKey = mask != nullptr ? -1 : key.Key;
    }
    const uint8_t *constantBones = (const uint8_t *)data + ConstantBonesOffset(data);
    const uint8_t *constantKeys = (const uint8_t *)data + ConstantKeysOffset(data);
    // Constant bones do not depend on t and are written even when there are no keys. They come
    // last, so a bone in both lists ends with its constant rotation.
    for (uint32_t i = 0; i < ConstantsOf(data); i++)
    {
        float *out = PoseRotation(pose, constantBones[i], mask);
        if (out == nullptr)
            continue;
        float v[4];
        Quat3Full(constantKeys + 6 * i, v);
        RebuildQuaternion(v[0], v[1], v[2], v[3] != 0.0f, out);
    }
}

static bool Quat3Evaluate(AnimChannel *channel, float t, AnimPose *pose, const BoneMask *mask)
{
    if (channel->Data() == nullptr)
        return false;
    Quat3EvaluateMasked(channel, t, mask, pose);
    return true;
}

// The start of the range plays no part; the pose is that of its end time.
static void Quat3EvaluateRange(AnimChannel *channel, float, float t1, AnimPose *pose)
{
    Quat3EvaluateMasked(channel, t1, nullptr, pose);
}

// -1 means that nothing is decoded. With 0, a first evaluation at key 1 would add row 1 to a
// buffer that never received its full key. The other fields are not set here, so the object must
// arrive zeroed: BufferBones is tested and the pointer freed before either is assigned.
static void ConstructCurrentKey(AnimChannel *channel)
{
    ((Quat3Channel *)channel)->CurrentKey = -1;
}

// Designated initialisers must follow the order in which AnimChannelClass declares its members.
const AnimChannelClass gQuat3ChannelClass = {
    .Name = "Quat3Channel",
    .ObjectSize = sizeof(Quat3Channel),
    .Construct = ConstructCurrentKey,
    .Destruct = Quat3Destruct,
    .EvaluateRange = Quat3EvaluateRange,
    .GetLength = GetLength,
    .Evaluate = Quat3Evaluate,
    .CollectAffectedBones = CollectAffectedBones,
    .AttachData = Quat3AttachData,
    .EvaluateMasked = Quat3EvaluateMasked,
    .Check = Check,
};

// ---- type 18: four 12-bit components ----

void DecodeQuat4Key(uint16_t a, uint16_t b, uint16_t c, float *out)
{
    // Each word holds a component in its upper 12 bits, and the three low nibbles form w, highest
    // first. The words 0xFFF8, 0, 0 give x = 1, y = z = -1 and w code 0x800, about 0.0002.
    out[0] = (a >> 4) * 2.0f / 4095.0f - 1.0f;
    out[1] = (b >> 4) * 2.0f / 4095.0f - 1.0f;
    out[2] = (c >> 4) * 2.0f / 4095.0f - 1.0f;
    const uint32_t w = ((a & 15u) << 8) | ((b & 15u) << 4) | (c & 15u);
    out[3] = w * 2.0f / 4095.0f - 1.0f;
}

static void Quat4Full(const uint8_t *key, float *v)
{
    uint16_t w[3];
    std::memcpy(w, key, 6);
    DecodeQuat4Key(w[0], w[1], w[2], v);
}

static void Quat4Step(const uint8_t *d, const float *min, const float *range, float sign, float *v)
{
    // Each byte keeps 6 bits for its own component and 2 for w: low bits 1, 2, 3 make 16 + 8 + 3 =
    // 27 of 63. All four parts are plain sums, so sign -1 undoes a step without a look at the row
    // before.
    const uint32_t w = ((d[0] & 3u) << 4) | ((d[1] & 3u) << 2) | (d[2] & 3u);
    v[0] += sign * ((d[0] >> 2) * range[0] / 63.0f + min[0]);
    v[1] += sign * ((d[1] >> 2) * range[1] / 63.0f + min[1]);
    v[2] += sign * ((d[2] >> 2) * range[2] / 63.0f + min[2]);
    v[3] += sign * (w * range[3] / 63.0f + min[3]);
}

static void Quat4Destruct(AnimChannel *channel)
{
    Quat4Channel *c = (Quat4Channel *)channel;
    FreeBuffers({&c->Current, &c->Other, &c->Min, &c->Range});
    c->BufferBones = 0;
}

// Minima and ranges are decoded from the old data too, so all four buffers go and are filled again
// at the next evaluation.
static void Quat4AttachData(AnimChannel *channel, const void *data)
{
    Quat4Channel *c = (Quat4Channel *)channel;
    Quat4Destruct(c);
    AnimStoreData(c, data);
    c->CurrentKey = -1;
    c->OtherKey = -1;
    c->CacheMask = nullptr;
}

// Brings one of the two key buffers from its key to key k for the selected bones.
static void Quat4Walk(const Quat4Channel *c, const RotationBlockData *data, const BoneMask *mask, float *values,
                      int32_t from, uint32_t k)
{
    const BlockLayout layout = LayoutOf(data);
    const uint8_t *bones = BoneList(data);
    const uint32_t first = k - layout.Place(k);
    // A from of -1 forces a start at the full key. Otherwise both keys must share a block, and a
    // step back must be allowed.
    const bool fresh = from < 0 || layout.Block((uint32_t)from) != layout.Block(k) || layout.Place(k) == 0 ||
                       (!gAnimBlockStepBack && from > (int32_t)k);
    const uint32_t place = fresh ? 0 : layout.Place((uint32_t)from);
    for (uint32_t b = 0; b < data->BoneCount; b++)
    {
        if (!BoneSelected(mask, bones[b]))
            continue;
        float *v = values + 4 * b;
        if (fresh)
            Quat4Full(Blocks(data) + layout.FullKeyOffset(k) + 6 * b, v);
        // At most one of the two loops runs: this one adds rows when k lies ahead, the next takes
        // them away when it lies behind.
        for (uint32_t p = place + 1; p <= layout.Place(k); p++)
            Quat4Step(Blocks(data) + layout.RowOffset(first + p) + 3 * b, c->Min + 4 * b, c->Range + 4 * b, 1.0f, v);
        for (uint32_t p = place; p > layout.Place(k); p--)
            Quat4Step(Blocks(data) + layout.RowOffset(first + p) + 3 * b, c->Min + 4 * b, c->Range + 4 * b, -1.0f, v);
    }
}

static bool Quat4Evaluate(AnimChannel *channel, float t, AnimPose *pose, const BoneMask *mask)
{
    Quat4Channel *c = (Quat4Channel *)channel;
    const RotationBlockData *data = (const RotationBlockData *)c->Data();
    if (data == nullptr)
        return false;
    const uint32_t n = data->BoneCount;
    if (c->BufferBones == 0 && n > 0)
    {
        if (!TakeBuffers(4 * n, {&c->Current, &c->Other, &c->Min, &c->Range}))
            return false;
        c->BufferBones = n;
        // Minima and ranges are turned into floats once per attached data, since every row step
        // uses them.
        for (uint32_t b = 0; b < n; b++)
        {
            for (int k = 0; k < 4; k++)
            {
                c->Min[4 * b + k] = Signed16(((const Quat4Record *)Records(data))[b].Min[k]);
                c->Range[4 * b + k] = Unsigned16(((const Quat4Record *)Records(data))[b].Range[k]);
            }
        }
    }
    // The walk moves only the selected bones, so under another mask the buffers would hold bones
    // at different keys. Type 17 forgets its key after each masked evaluation; here the keys stay
    // good while the same mask pointer comes in.
    if (mask != c->CacheMask)
    {
        c->CurrentKey = -1;
        c->OtherKey = -1;
        c->CacheMask = mask;
    }
    const uint8_t *bones = BoneList(data);
    if (data->KeyCount > 0 && n > 0)
    {
        const KeyChoice key = ChooseKey(data, t, c->CurrentKey);
        const int32_t k = key.Key;
        // The usual step forward. After a blend of keys 4 and 5, time moves on to key 5: the swap
        // makes 5 current without decoding, and only key 6 is then fetched as the partner.
        if (k == c->OtherKey)
        {
            std::swap(c->Current, c->Other);
            std::swap(c->CurrentKey, c->OtherKey);
        }
        else if (c->CurrentKey == k + 1)
        {
            // The values of key k + 1 are the partner after the step back.
            std::memcpy(c->Other, c->Current, n * 16);
            c->OtherKey = k + 1;
        }
        // Skipped after a swap or when the key has not changed. After the copy above it walks
        // Current one key back while Other keeps key k + 1.
        if (c->CurrentKey != k)
        {
            Quat4Walk(c, data, mask, c->Current, c->CurrentKey, (uint32_t)k);
            c->CurrentKey = k;
        }
        if (key.Blend && c->OtherKey != k + 1)
        {
            // Within a block the partner is the current key plus one row, so Other starts as a
            // copy of Current. Across a block border it starts from the next full key.
            const bool sameBlock = LayoutOf(data).Place((uint32_t)k + 1) != 0;
            if (sameBlock)
                std::memcpy(c->Other, c->Current, n * 16);
            Quat4Walk(c, data, mask, c->Other, sameBlock ? k : -1, (uint32_t)k + 1);
            c->OtherKey = k + 1;
        }
        for (uint32_t b = 0; b < n; b++)
        {
            float *out = PoseRotation(pose, bones[b], mask);
            if (out == nullptr)
                continue;
            // The four components are mixed linearly and written as they are; this format stores
            // w, so nothing is rebuilt.
            const float *a = c->Current + 4 * b;
            const float *o = c->Other + 4 * b;
            for (int i = 0; i < 4; i++)
                out[i] = key.Blend ? a[i] + key.Fraction * (o[i] - a[i]) : a[i];
        }
    }
    const uint8_t *constantBones = (const uint8_t *)data + ConstantBonesOffset(data);
    const uint8_t *constantKeys = (const uint8_t *)data + ConstantKeysOffset(data);
    for (uint32_t i = 0; i < ConstantsOf(data); i++)
    {
        float *out = PoseRotation(pose, constantBones[i], mask);
        if (out != nullptr)
            Quat4Full(constantKeys + 6 * i, out);
    }
    return true;
}

// Both keys start as not decoded, so the first evaluation matches neither buffer and reads from a
// full key.
static void Quat4Construct(AnimChannel *channel)
{
    Quat4Channel *c = (Quat4Channel *)channel;
    c->CurrentKey = -1;
    c->OtherKey = -1;
}

// Unlike the other two tables this one names no EvaluateMasked; a mask arrives through the
// parameter of Evaluate.
const AnimChannelClass gQuat4ChannelClass = {
    .Name = "Quat4Channel",
    .ObjectSize = sizeof(Quat4Channel),
    .Construct = Quat4Construct,
    .Destruct = Quat4Destruct,
    .EvaluateRange = AnimEvaluateLater,
    .GetLength = GetLength,
    .Evaluate = Quat4Evaluate,
    .CollectAffectedBones = CollectAffectedBones,
    .AttachData = Quat4AttachData,
    .Check = Check,
};

// ---- type 19: one free angle between two fixed rotations ----

static void AxisAngleFull(const uint8_t *key, float *v)
{
    v[0] = key[0] * 2.0f / 255.0f - 1.0f;
    v[1] = key[1] * 2.0f / 255.0f - 1.0f;
}

// One byte holds both differences, the axis component in the high nibble and w in the low one.
// With Min 0 and Range 65535 nibble 0 means -1 and nibble 15 means 1. There is no sign parameter,
// since this format never steps back.
static void AxisAngleStep(uint8_t d, const AxisAngleRecord &r, float *v)
{
    v[0] += (d >> 4) * Unsigned16(r.Range[0]) / 15.0f + Signed16(r.Min[0]);
    v[1] += (d & 15) * Unsigned16(r.Range[1]) / 15.0f + Signed16(r.Min[1]);
}

static void AxisAngleDestruct(AnimChannel *channel)
{
    AxisAngleChannel *c = (AxisAngleChannel *)channel;
    FreeBuffers({&c->Current, &c->Before, &c->After});
    c->BufferBones = 0;
}

static void AxisAngleAttachData(AnimChannel *channel, const void *data)
{
    AxisAngleDestruct(channel);
    AnimStoreData(channel, data);
    ((AxisAngleChannel *)channel)->CurrentKey = -1;
}

// The fixed rotations of every bone, once: the free angle takes its place
// among the rotations about x, then y, then z.
static bool AxisAngleBuffers(AxisAngleChannel *c, const RotationBlockData *data)
{
    const uint32_t n = data->BoneCount;
    // With no bones it answers true without buffers; the caller then stops at its own bone count
    // test.
    if (c->BufferBones != 0 || n == 0)
        return true;
    // One size serves all three buffers, so Current gets 4 floats per bone although 2 are used.
    if (!TakeBuffers(4 * n, {&c->Current, &c->Before, &c->After}))
        return false;
    c->BufferBones = n;
    static const float identity[4] = {0, 0, 0, 1};
    for (uint32_t b = 0; b < n; b++)
    {
        const AxisAngleRecord &r = ((const AxisAngleRecord *)Records(data))[b];
        // 0 stands for -pi and 65535 for pi; 49151 gives about pi / 2.
        const float a1 = r.Angle[0] * 2.0f * PI / 65535.0f - PI;
        const float a2 = r.Angle[1] * 2.0f * PI / 65535.0f - PI;
        float *before = c->Before + 4 * b;
        float *after = c->After + 4 * b;
        // The two stored angles belong to the two axes that are not free, in the order x, y, z.
        // With y free, the first turns about x before the free angle and the second about z after
        // it. The default case is z, as Check lets no axis above 2 pass.
        switch (r.Axis)
        {
        case 0:
            std::memcpy(before, identity, 16);
            EulerToQuaternion(0.0f, a1, a2, after);
            break;
        case 1:
            EulerToQuaternion(a1, 0.0f, 0.0f, before);
            EulerToQuaternion(0.0f, 0.0f, a2, after);
            break;
        default:
            EulerToQuaternion(a1, a2, 0.0f, before);
            std::memcpy(after, identity, 16);
            break;
        }
    }
    return true;
}

// The quaternion of a free-axis value: its component on the axis and w.
static void AxisValue(const float *v, uint16_t axis, float *q)
{
    q[0] = q[1] = q[2] = 0.0f;
    q[axis] = v[0];
    q[3] = v[1];
}

static void AxisAngleEvaluateMasked(AnimChannel *channel, float t, const BoneMask *mask, AnimPose *pose)
{
    AxisAngleChannel *c = (AxisAngleChannel *)channel;
    const RotationBlockData *data = (const RotationBlockData *)c->Data();
    // This format has no constant bones, so without keys nothing is written.
    if (data == nullptr || !AxisAngleBuffers(c, data) || data->KeyCount == 0 || data->BoneCount == 0)
        return;
    const AxisAngleRecord *records = (const AxisAngleRecord *)Records(data);
    const uint8_t *bones = BoneList(data);
    const BlockLayout layout = LayoutOf(data);
    const KeyChoice key = ChooseKey(data, t, c->CurrentKey);
    const uint32_t k = (uint32_t)key.Key;
    const uint32_t first = k - layout.Place(k);
    // Never a step back: an earlier key decodes again from its block's full key.
    const bool fresh = c->CurrentKey < 0 || layout.Block((uint32_t)c->CurrentKey) != layout.Block(k) ||
                       layout.Place(k) == 0 || c->CurrentKey > key.Key;
    const uint32_t place = fresh ? 0 : layout.Place((uint32_t)c->CurrentKey);
    for (uint32_t b = 0; b < data->BoneCount; b++)
    {
        if (!BoneSelected(mask, bones[b]))
            continue;
        float *v = c->Current + 2 * b;
        if (fresh)
            AxisAngleFull(Blocks(data) + layout.FullKeyOffset(k) + 2 * b, v);
        for (uint32_t p = place + 1; p <= layout.Place(k); p++)
            AxisAngleStep(Blocks(data)[layout.RowOffset(first + p) + b], records[b], v);
        float *out = PoseRotation(pose, bones[b], mask);
        if (out == nullptr)
            continue;
        float value[4];
        AxisValue(v, records[b].Axis, value);
        if (key.Blend)
        {
            float partner[2];
            float next[4];
            // The partner is built in a local copy, so Current stays at key k for the next call.
            if (layout.Place(k + 1) != 0)
            {
                std::memcpy(partner, v, sizeof(partner));
                AxisAngleStep(Blocks(data)[layout.RowOffset(k + 1) + b], records[b], partner);
            }
            else
                AxisAngleFull(Blocks(data) + layout.FullKeyOffset(k + 1) + 2 * b, partner);
            AxisValue(partner, records[b].Axis, next);
            QuatLerpNormalize(value, next, key.Fraction, value);
        }
        float turned[4];
        // The rotation applied first stands on the right of the product, so Before, the free angle
        // and After take effect in that order.
        QuatMultiply(c->After + 4 * b, value, turned);
        QuatMultiply(turned, c->Before + 4 * b, out);
    }
    // After a masked evaluation the skipped bones still hold an older key, so the next call must
    // start from a full key.
    c->CurrentKey = mask != nullptr ? -1 : key.Key;
}

static bool AxisAngleEvaluate(AnimChannel *channel, float t, AnimPose *pose, const BoneMask *mask)
{
    if (channel->Data() == nullptr)
        return false;
    AxisAngleEvaluateMasked(channel, t, mask, pose);
    return true;
}

static void AxisAngleEvaluateRange(AnimChannel *channel, float, float t1, AnimPose *pose)
{
    AxisAngleEvaluateMasked(channel, t1, nullptr, pose);
}

static void AxisAngleConstruct(AnimChannel *channel)
{
    ((AxisAngleChannel *)channel)->CurrentKey = -1;
}

const AnimChannelClass gAxisAngleChannelClass = {
    .Name = "AxisAngleChannel",
    .ObjectSize = sizeof(AxisAngleChannel),
    .Construct = AxisAngleConstruct,
    .Destruct = AxisAngleDestruct,
    .EvaluateRange = AxisAngleEvaluateRange,
    .GetLength = GetLength,
    .Evaluate = AxisAngleEvaluate,
    .CollectAffectedBones = CollectAffectedBones,
    .AttachData = AxisAngleAttachData,
    .EvaluateMasked = AxisAngleEvaluateMasked,
    .Check = Check,
};

} // namespace ZJGL
