/*
 * Plays animated floats, single or in threes, from compressed blocks in which a full 16-bit key is
 * followed by rows of 8-bit differences. Check validates the data's extent; the first evaluation
 * then allocates key buffers and expands the output records into per-component decoding tables.
 * Evaluate brings the current key up to date through the rows, keeps the next key for blending,
 * and writes the selected outputs followed by the constant ones. The decoded keys stay cached
 * between calls, so steady playback adds about one row per key, and attaching data or switching
 * masks discards them.
 */
#include "gfxlib/animation/BlockDeltaChannel.h"

#include "base/bRef32.h"
#include "gfxlib/animation/AnimChannelClasses.h"
#include "gfxlib/animation/AnimDataCheck.h"
#include "gfxlib/animation/AnimMemoryPool.h"
#include "gfxlib/animation/BlockKeys.h"

#include <cstring>
#include <initializer_list>
#include <utility>

namespace ZJGL
{

// The width of an output (1 or 3 floats) and the size of its record.
static uint32_t WidthOf(uint16_t type)
{
    return type == ANIM_BLOCK_DELTA_VEC3 ? 3 : 1;
}

static uint32_t RecordBytes(uint16_t type)
{
    return type == ANIM_BLOCK_DELTA_VEC3 ? sizeof(BlockDeltaVec3Record) : sizeof(BlockDeltaRecord);
}

static BlockLayout LayoutOf(const BlockDeltaData *data)
{
    // A full key takes two bytes per component and a row one. Four outputs of three floats make 12
    // components: 24 bytes for a full key, 12 for a row.
    const uint32_t components = data->OutputCount * WidthOf(data->Type);
    return BlockLayout{data->KeyCount, data->Shift, components * 2, components};
}

static const uint8_t *Blocks(const BlockDeltaData *data)
{
    return (const uint8_t *)data + sizeof(BlockDeltaData) + data->OutputCount * RecordBytes(data->Type);
}

// Offsets from the data's start of the constants' indices and values.
static uint64_t ConstantIndexOffset(const BlockDeltaData *data)
{
    // The parts follow one another: header, output records, key blocks, constant indices, constant
    // values. The sum is made in 64 bits so that Check can compare large counts without wrapping.
    return sizeof(BlockDeltaData) + (uint64_t)data->OutputCount * RecordBytes(data->Type) + LayoutOf(data).TotalBytes();
}

static uint64_t ConstantValueOffset(const BlockDeltaData *data)
{
    // Rounded up to a multiple of 4 for the floats: three 2-byte indices starting at offset 100
    // end at 106, and the values start at 108.
    return (ConstantIndexOffset(data) + (uint64_t)data->ConstantCount * 2 + 3) & ~(uint64_t)3;
}

static bool Check(AnimDataCheck *check, uint32_t ref)
{
    const BlockDeltaData *data = (const BlockDeltaData *)check->Read(ref, sizeof(BlockDeltaData), 4);
    if (data == nullptr)
        return check->Fail("delta block channel at 0x%x lies outside its image", ref);
    const uint32_t width = WidthOf(data->Type);
    // The shift and the component count are checked before the offsets below, whose layout is
    // computed from them.
    if (!CheckBlockShift(check, data->Shift))
        return false;
    if (data->OutputCount * width > BLOCK_DELTA_MAX_COMPONENTS)
        return check->Fail("delta block channel at 0x%x has %u outputs", ref, data->OutputCount);
    if (data->OutputCount > 0 && check->Read(data->Outputs, data->OutputCount * 2u, 2) == nullptr)
        return check->Fail("delta block channel at 0x%x: its output table lies outside its image", ref);
    // The test for zero keys keeps the unsigned subtraction from wrapping.
    if (!CheckKeyFrames(check, data->KeyFrames, data->KeyCount > 0 ? data->KeyCount - 1u : 0, true))
        return false;
    // The constant values come last, so this single range covers the records, blocks and constants
    // as well. The output table and key frames are reached by reference and were checked
    // separately.
    const uint64_t end = ConstantValueOffset(data) + (uint64_t)data->ConstantCount * width * 4;
    if (check->Read(ref, end, 4) == nullptr)
        return check->Fail("delta block channel at 0x%x: %llu bytes of data lie outside its image", ref,
                           (unsigned long long)end);
    return true;
}

static void FreeBuffers(BlockDeltaChannel *c)
{
    for (float **buffer : {&c->Current, &c->Next, &c->Base, &c->FullScale, &c->DiffOffset, &c->DiffScale})
    {
        AnimFreeBlock(*buffer);
        *buffer = nullptr;
    }
    // Zero components is the sign that no buffers exist, on which EnsureBuffers relies.
    c->Components = 0;
}

static void Destruct(AnimChannel *channel)
{
    FreeBuffers((BlockDeltaChannel *)channel);
}

static void AttachData(AnimChannel *channel, const void *data)
{
    BlockDeltaChannel *c = (BlockDeltaChannel *)channel;
    // The buffers are sized and filled from the previous data's records, so they cannot be kept
    // for new data.
    FreeBuffers(c);
    AnimStoreData(c, data);
    c->CurrentKey = -1;
    c->NextKey = -1;
    c->CacheMask = nullptr;
}

// The decoder table and the two key buffers, taken on the first evaluation.
static bool EnsureBuffers(BlockDeltaChannel *c, const BlockDeltaData *data)
{
    const uint32_t components = data->OutputCount * WidthOf(data->Type);
    // With no animated components there is nothing to allocate, and reporting success lets
    // Evaluate still write the constants.
    if (c->Components != 0 || components == 0)
        return true;
    float **buffers[] = {&c->Current, &c->Next, &c->Base, &c->FullScale, &c->DiffOffset, &c->DiffScale};
    for (float **buffer : buffers)
    {
        *buffer = (float *)AnimAllocBlock(components * 4);
        if (*buffer == nullptr)
        {
            FreeBuffers(c);
            return false;
        }
    }
    // Set once all six buffers exist, so a failed attempt is tried again at the next evaluation.
    c->Components = components;
    const uint32_t width = WidthOf(data->Type);
    const uint8_t *records = (const uint8_t *)data + sizeof(BlockDeltaData);
    // Flattening the records lets the decoding loops treat both widths alike. For triples,
    // component 7 is element 1 of record 2.
    for (uint32_t i = 0; i < components; i++)
    {
        float base, range;
        uint16_t a, b;
        if (width == 1)
        {
            const BlockDeltaRecord &r = ((const BlockDeltaRecord *)records)[i];
            base = r.Base, range = r.Range, a = r.Offset, b = r.Scale;
        }
        else
        {
            const BlockDeltaVec3Record &r = ((const BlockDeltaVec3Record *)records)[i / 3];
            base = r.Base[i % 3], range = r.Range[i % 3], a = r.Offset[i % 3], b = r.Scale[i % 3];
        }
        // A full key maps 0..65535 onto Base..Base + Range. A difference can span -Range..Range:
        // with range 10, a = 0 and b = 65535, byte 0 means -10 and byte 255 means +10.
        c->Base[i] = base;
        c->FullScale[i] = range / 65535.0f;
        c->DiffOffset[i] = range * (2.0f * a / 65535.0f) - range;
        c->DiffScale[i] = range * 2.0f * b / 65535.0f / 255.0f;
    }
    return true;
}

// One evaluation's view of the data and of the outputs the mask selects.
struct DeltaWalk
{
    BlockDeltaChannel *Channel;
    const BlockDeltaData *Data;
    BlockLayout Layout;
    const uint16_t *Outputs;
    uint32_t Width;
    const BoneMask *Mask;

    // An output is a float index into the pose, so dividing by the floats per bone gives the bone
    // the mask is asked about.
    bool Selected(uint32_t output) const { return BoneSelected(Mask, Outputs[output] / POSE_FLOATS_PER_BONE); }

    void DecodeFull(uint32_t key, float *values) const
    {
        const uint16_t *q = (const uint16_t *)(Blocks(Data) + Layout.FullKeyOffset(key));
        for (uint32_t o = 0; o < Data->OutputCount; o++)
        {
            // Components of unselected outputs are skipped and keep old values, which is why
            // cached keys are valid only for the mask they were decoded with.
            if (!Selected(o))
                continue;
            for (uint32_t c = o * Width; c < o * Width + Width; c++)
                values[c] = q[c] * Channel->FullScale[c] + Channel->Base[c];
        }
    }

    // A sign of -1 takes a row off again, which is how BringTo moves backward.
    void AddRow(uint32_t key, float *values, float sign) const
    {
        const uint8_t *q = Blocks(Data) + Layout.RowOffset(key);
        for (uint32_t o = 0; o < Data->OutputCount; o++)
        {
            if (!Selected(o))
                continue;
            for (uint32_t c = o * Width; c < o * Width + Width; c++)
                values[c] += sign * (q[c] * Channel->DiffScale[c] + Channel->DiffOffset[c]);
        }
    }

    // Brings the current values to key k through the rows of its block.
    void BringTo(int32_t k) const
    {
        BlockDeltaChannel *c = Channel;
        // In forward playback the key decoded for blending becomes the current one by a swap. The
        // other buffer then holds an older key, so it is marked as empty.
        if (k == c->NextKey)
        {
            std::swap(c->Current, c->Next);
            c->CurrentKey = k;
            c->NextKey = -1;
            return;
        }
        const uint32_t first = (uint32_t)k - Layout.Place((uint32_t)k);
        uint32_t place = 0;
        // The negative test comes first, because -1 cast to unsigned names no real block. A key at
        // place 0 is decoded directly, which also drops rounding errors gathered from adding rows.
        const bool fresh = c->CurrentKey < 0 || Layout.Block((uint32_t)c->CurrentKey) != Layout.Block((uint32_t)k) ||
                           Layout.Place((uint32_t)k) == 0 || (!gAnimBlockStepBack && c->CurrentKey > k);
        if (fresh)
            DecodeFull((uint32_t)k, c->Current);
        else
            place = Layout.Place((uint32_t)c->CurrentKey);
        const uint32_t target = Layout.Place((uint32_t)k);
        // With 8 keys per block, going from key 10 to key 13 adds rows 11, 12 and 13. Going back
        // to key 9 subtracts rows 13 down to 10, if stepping back is enabled; otherwise the
        // block's full key is decoded and row 9 added.
        for (uint32_t p = place + 1; p <= target; p++)
            AddRow(first + p, c->Current, 1.0f);
        for (uint32_t p = place; p > target; p--)
            AddRow(first + p, c->Current, -1.0f);
        c->CurrentKey = k;
    }

    // The next key's values, kept for the following frame.
    void DecodeNext(int32_t k) const
    {
        BlockDeltaChannel *c = Channel;
        if (c->NextKey == k + 1)
            return;
        const uint32_t next = (uint32_t)k + 1;
        // Rows are relative to the key before, so Current must already hold key k. A next key at
        // place 0 opens a new block and is decoded in full.
        if (Layout.Place(next) != 0)
        {
            std::memcpy(c->Next, c->Current, c->Components * 4);
            AddRow(next, c->Next, 1.0f);
        }
        else
            DecodeFull(next, c->Next);
        c->NextKey = k + 1;
    }
};

static bool Evaluate(AnimChannel *channel, float t, AnimPose *pose, const BoneMask *mask)
{
    BlockDeltaChannel *c = (BlockDeltaChannel *)channel;
    const BlockDeltaData *data = (const BlockDeltaData *)c->Data();
    if (data == nullptr || !EnsureBuffers(c, data))
        return false;
    // The mask is compared by address, not by content. A different one selects other components,
    // whose cached values may be stale, so both keys are decoded anew.
    if (mask != c->CacheMask)
    {
        c->CurrentKey = -1;
        c->NextKey = -1;
        c->CacheMask = mask;
    }
    const DeltaWalk walk{c, data, LayoutOf(data), (const uint16_t *)bRef32Decode(data->Outputs), WidthOf(data->Type),
                         mask};
    if (data->KeyCount > 0 && data->OutputCount > 0)
    {
        const KeyChoice key =
            ChooseBlockKey(t, data->KeyCount, (const uint16_t *)bRef32Decode(data->KeyFrames), c->CurrentKey);
        // BringTo has to run first, as DecodeNext builds on the current values.
        walk.BringTo(key.Key);
        if (key.Blend)
            walk.DecodeNext(key.Key);
        for (uint32_t o = 0; o < data->OutputCount; o++)
        {
            const uint32_t index = walk.Outputs[o];
            // Outputs that do not fit the given pose are skipped, so a smaller pose receives just
            // the part it can hold.
            if (!walk.Selected(o) || !pose->Holds(index, walk.Width))
                continue;
            for (uint32_t k = 0; k < walk.Width; k++)
            {
                const uint32_t at = o * walk.Width + k;
                pose->Floats[index + k] =
                    key.Blend ? c->Current[at] + key.Fraction * (c->Next[at] - c->Current[at]) : c->Current[at];
            }
        }
    }
    const uint16_t *constants = (const uint16_t *)((const uint8_t *)data + ConstantIndexOffset(data));
    const float *values = (const float *)((const uint8_t *)data + ConstantValueOffset(data));
    // Constants are written even when there are no keys, and after the animated outputs, so a
    // constant wins where both name the same float.
    for (uint32_t i = 0; i < data->ConstantCount; i++)
    {
        if (BoneSelected(mask, constants[i] / POSE_FLOATS_PER_BONE) && pose->Holds(constants[i], walk.Width))
            std::memcpy(pose->Floats + constants[i], values + i * walk.Width, walk.Width * 4);
    }
    return true;
}

static bool GetLength(AnimChannel *channel, float *length)
{
    const BlockDeltaData *data = (const BlockDeltaData *)channel->Data();
    if (data == nullptr)
        return false;
    *length = (float)BlockKeyLength(data->KeyCount, (const uint16_t *)bRef32Decode(data->KeyFrames));
    return true;
}

static bool CollectAffectedBones(AnimChannel *channel, AffectedBones *bones)
{
    const BlockDeltaData *data = (const BlockDeltaData *)channel->Data();
    if (data == nullptr)
        return false;
    const uint16_t *outputs = (const uint16_t *)bRef32Decode(data->Outputs);
    // Testing before decrementing lets the unsigned index stop cleanly at 0, also for an empty
    // table. A bone is added once per output that belongs to it.
    for (uint32_t o = data->OutputCount; o-- > 0;)
        bones->Add(outputs[o] / POSE_FLOATS_PER_BONE);
    return true;
}

static void Construct(AnimChannel *channel)
{
    BlockDeltaChannel *c = (BlockDeltaChannel *)channel;
    // Key 0 is a valid key, so -1 has to mark a buffer that holds none.
    c->CurrentKey = -1;
    c->NextKey = -1;
}

// Both classes share all their functions, since the width is read from the data's type at run
// time.
#define BLOCK_DELTA_CLASS(name)                                                                                    \
    {                                                                                                              \
        .Name = name, .ObjectSize = sizeof(BlockDeltaChannel), .Construct = Construct, .Destruct = Destruct,       \
        .EvaluateRange = AnimEvaluateLater, .GetLength = GetLength, .Evaluate = Evaluate,                              \
        .EvaluateSecondary = AnimEvaluateRangeAt, .EvaluateTertiary = AnimEvaluateRangeAt,                                           \
        .CollectAffectedBones = CollectAffectedBones, .AttachData = AttachData, .Check = Check,                     \
    }

const AnimChannelClass gBlockDeltaChannelClass = BLOCK_DELTA_CLASS("BlockDeltaChannel");
const AnimChannelClass gBlockDeltaVec3ChannelClass = BLOCK_DELTA_CLASS("BlockDeltaVec3Channel");

} // namespace ZJGL
