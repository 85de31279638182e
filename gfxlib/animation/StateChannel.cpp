/*
 * Plays back keyed records whose fields are packed to the bit. A time is resolved to a key by
 * walking from the key used last, and that key's fields are then unpacked into the caller's record
 * according to the descriptors behind the channel head. StateCursor holds the packing rules in one
 * place, so that the size computed by StateKeyBytes and the reads done by UnpackStateKey agree.
 * Check relies on this agreement to prove that keys can be decoded within their bytes, and the
 * evaluation code does no such test itself. LastKey is the only state that evaluation changes in
 * the channel.
 */
#include "gfxlib/animation/StateChannel.h"

#include "gfxlib/animation/AnimChannelClasses.h"
#include "gfxlib/animation/AnimDataCheck.h"

#include <cstring>

namespace ZJGL
{

// Where the packed fields are read: a byte and the bits of it used so far.
// Bit fields are taken from the most significant bit down; a bit field that
// would cross into the next byte starts at that byte instead. Whole-byte reads
// start at the first byte no bit field has used.
struct StateCursor
{
    uint32_t Byte;
    uint32_t Bit;

    // Moves over one field of the given read kind and tells where its value lies.
    void Advance(uint32_t read, uint32_t *at, uint32_t *width)
    {
        static const uint32_t bits[] = {1, 2, 4};
        if (read <= STATE_READ_4_BITS)
        {
            *width = bits[read];
            // Exactly filling the byte is allowed. After fields of 1 and 4 bits, another of 4
            // would need 9, so it starts at the next byte and 3 bits stay unused.
            if (Bit + *width > 8)
            {
                Byte++;
                Bit = 0;
            }
            *at = Byte;
            Bit += *width;
            // Moving on at once keeps Bit below 8 and lets a whole-byte read follow without
            // skipping an extra byte.
            if (Bit == 8)
            {
                Byte++;
                Bit = 0;
            }
            return;
        }
        *width = read == STATE_READ_BYTE ? 1 : read == STATE_READ_16 ? 2 : 4;
        // A partly used byte is given up: after a single bit in byte 0, a 16-bit read occupies
        // bytes 1 and 2.
        if (Bit != 0)
        {
            Byte++;
            Bit = 0;
        }
        *at = Byte;
        Byte += *width;
    }
};

uint32_t StateKeyBytes(const uint16_t *fields, uint32_t fieldCount)
{
    StateCursor cursor = {0, 0};
    uint32_t end = 0;
    for (uint32_t f = 0; f < fieldCount; f++)
    {
        const uint32_t read = fields[f] >> 13;
        // Descriptors that read nothing must not move the cursor, just as in UnpackStateKey.
        if (read > STATE_READ_32)
            continue;
        uint32_t at, width;
        cursor.Advance(read, &at, &width);
        // For bit fields the width counts bits, so such a field reaches one byte past its
        // position, whatever its width.
        const uint32_t last = at + (read <= STATE_READ_4_BITS ? 1 : width);
        end = last > end ? last : end;
    }
    return end;
}

void UnpackStateKey(const uint16_t *fields, uint32_t fieldCount, const uint8_t *packed, uint8_t *record)
{
    StateCursor cursor = {0, 0};
    // Kept across the loop so that a descriptor without a read can store the previous value at a
    // second offset. If the first descriptor has no read, it stores zero.
    uint32_t value = 0;
    for (uint32_t f = 0; f < fieldCount; f++)
    {
        const uint32_t read = fields[f] >> 13;
        const uint32_t store = (fields[f] >> 11) & 3;
        const uint32_t offset = fields[f] & 0xFF;
        if (read <= STATE_READ_4_BITS)
        {
            uint32_t at, width;
            cursor.Advance(read, &at, &width);
            // The cursor already stands behind the field, so 8 minus its bit is the number of bits
            // below the value. A 2-bit field opening a byte leaves Bit at 2 and shifts by 6; one
            // that ended the byte left Bit at 0, which stands for 8 and shifts by 0.
            const uint32_t shift = 8 - (cursor.Bit == 0 ? 8 : cursor.Bit);
            value = ((uint32_t)packed[at] >> shift) & ((1u << width) - 1);
        }
        else if (read <= STATE_READ_32)
        {
            uint32_t at, width;
            cursor.Advance(read, &at, &width);
            // A narrow read fills only part of the value, so the rest has to be cleared of the
            // previous field.
            value = 0;
            std::memcpy(&value, packed + at, width);
        }
        const uint32_t bytes = store == STATE_STORE_BYTE ? 1 : store == STATE_STORE_16 ? 2 : store == STATE_STORE_32 ? 4 : 0;
        // A store narrower than the value copies its first bytes in memory, which are the low ones
        // on a little-endian machine.
        if (bytes > 0 && offset + bytes <= ANIM_STATE_RECORD_SIZE)
            std::memcpy(record + offset, &value, bytes);
    }
}

static const uint16_t *Fields(const StateChannelData *data)
{
    return (const uint16_t *)(data + 1);
}

static uint32_t KeysOffset(const StateChannelData *data)
{
    // Rounds up to a multiple of four: two descriptors end at byte 14 and the keys start at 16;
    // three end at 16 and need no padding.
    return (sizeof(StateChannelData) + data->FieldCount * 2u + 3) & ~3u;
}

static const uint8_t *Key(const StateChannelData *data, uint32_t i)
{
    return (const uint8_t *)data + KeysOffset(data) + (size_t)i * data->KeyBytes;
}

static float KeyTime(const StateChannelData *data, uint32_t i)
{
    float time;
    // KeyBytes need not be a multiple of four, so a later key's time can be unaligned and is
    // copied instead of read through a float pointer.
    std::memcpy(&time, Key(data, i), 4);
    return time;
}

static void Decode(const StateChannelData *data, uint32_t i, uint8_t *record)
{
    UnpackStateKey(Fields(data), data->FieldCount, Key(data, i) + 4, record);
}

static bool Check(AnimDataCheck *check, uint32_t ref)
{
    const StateChannelData *data = (const StateChannelData *)check->Read(ref, sizeof(StateChannelData), 4);
    // The head is checked first because FieldCount, read from it, sets how far the second check
    // must reach.
    if (data == nullptr || check->Read(ref, sizeof(StateChannelData) + data->FieldCount * 2u, 4) == nullptr)
        return check->Fail("state channel at 0x%x lies outside its image", ref);
    // The 4 is the key's time. Without keys nothing is ever decoded, so the key size does not
    // matter then.
    if (data->KeyCount > 0 && 4 + StateKeyBytes(Fields(data), data->FieldCount) > data->KeyBytes)
        return check->Fail("state channel at 0x%x reads more of a key than its %u bytes", ref, data->KeyBytes);
    return check->Read(ref, KeysOffset(data) + (uint64_t)data->KeyCount * data->KeyBytes, 4) != nullptr ||
           check->Fail("state channel at 0x%x: its keys lie outside its image", ref);
}

static bool EvaluateState(AnimChannel *channel, float t, uint8_t *record)
{
    StateChannel *c = (StateChannel *)channel;
    const StateChannelData *data = (const StateChannelData *)c->Data();
    if (data == nullptr || data->KeyCount == 0 || record == nullptr)
        return false;
    const uint32_t n = data->KeyCount;
    // LastKey is only a hint and is clamped, since it may not fit the number of keys now attached.
    // Playback that moves in small steps finds its key after few comparisons.
    uint32_t i = c->LastKey < 0 ? 0 : (uint32_t)c->LastKey >= n ? n - 1 : (uint32_t)c->LastKey;
    // Key times must ascend. With keys at 0, 10 and 20, a time of 15 ends on the key at 10 from
    // either direction, and a time before the first key uses key 0. Among equal times the last key
    // wins both ways.
    if (t >= KeyTime(data, i))
    {
        while (i + 1 < n && t >= KeyTime(data, i + 1))
            i++;
    }
    else
    {
        while (i > 0 && KeyTime(data, i) > t)
            i--;
    }
    Decode(data, i, record);
    c->LastKey = (int32_t)i;
    return true;
}

static void EvaluateRange(AnimChannel *channel, float, float t1, AnimPose *out)
{
    // A state has no motion to accumulate, so only the end of the range counts. A pose without a
    // record is turned away by EvaluateState.
    EvaluateState(channel, t1, out->StateRecord);
}

// The first key after t whose unpacked record (from a cleared record) passes.
static bool FindStateTime(AnimChannel *channel, const AnimStatePredicate *predicate, float t, float *time)
{
    const StateChannelData *data = (const StateChannelData *)channel->Data();
    if (data == nullptr || predicate == nullptr)
        return false;
    for (uint32_t i = 0; i < data->KeyCount; i++)
    {
        if (KeyTime(data, i) <= t)
            continue;
        // Cleared for each key, so bytes that no field writes are zero in the test and nothing
        // carries over from the key before.
        uint8_t record[ANIM_STATE_RECORD_SIZE] = {};
        Decode(data, i, record);
        if (predicate->Test(record))
        {
            *time = KeyTime(data, i);
            return true;
        }
    }
    return false;
}

static bool GetLength(AnimChannel *channel, float *length)
{
    const StateChannelData *data = (const StateChannelData *)channel->Data();
    if (data == nullptr)
        return false;
    *length = data->Length;
    return true;
}

const AnimChannelClass gStateChannelClass = {
    .Name = "StateChannel",
    .ObjectSize = sizeof(StateChannel),
    .EvaluateRange = EvaluateRange,
    .GetLength = GetLength,
    .EvaluateState = EvaluateState,
    .FindStateTime = FindStateTime,
    .Check = Check,
};

} // namespace ZJGL
