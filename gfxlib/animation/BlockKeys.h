// The key scheme shared by the block-compressed formats (delta blocks and
// compressed rotations): keys grouped in blocks of 2^s, each block a full key
// followed by one row of byte-sized differences per further key, an optional
// table of key frames, and the choice of the key in force at a time with the
// fraction toward the next.
#pragma once

#include <cstdint>

namespace ZJGL
{

class AnimDataCheck;

const uint32_t BLOCK_MAX_SHIFT = 16;

// Stepping backward through the rows of a block (1, the default); when 0, a
// step back decodes again from the block's full key.
extern uint8_t gAnimBlockStepBack; // a block of 2^16 keys holds every 16-bit key count

// Where the keys of a block stream lie: a full key is FullBytes, a row of
// differences RowBytes; every block but the last holds 2^Shift keys and is
// rounded up to an even size.
struct BlockLayout
{
    uint32_t KeyCount;
    uint32_t Shift;
    uint32_t FullBytes;
    uint32_t RowBytes;

    uint32_t KeysPerBlock() const { return 1u << Shift; }
    uint32_t Place(uint32_t key) const { return key & (KeysPerBlock() - 1); }
    uint32_t Block(uint32_t key) const { return key >> Shift; }
    uint64_t BlockBytes() const;
    // Bytes of every block together.
    uint64_t TotalBytes() const;
    // Offsets from the first block: a block's full key, and a key's row of
    // differences (place 1 and on).
    uint64_t FullKeyOffset(uint32_t key) const { return (uint64_t)Block(key) * BlockBytes(); }
    uint64_t RowOffset(uint32_t key) const
    {
        return FullKeyOffset(key) + FullBytes + (uint64_t)(Place(key) - 1) * RowBytes;
    }
};

// The key in force at a time and how far toward the next.
struct KeyChoice
{
    int32_t Key;
    float Fraction;
    bool Blend; // false: the key's values as they are
};

// Keys at frames 0 .. count-1 without a table, else key 0 at frame 0 and keys
// 1 .. count-1 at the table's frames (count - 1 entries). The walk for a key
// starts from the hint (the key chosen last). Times before 0 take key 0 as it
// is; the last key is never blended.
KeyChoice ChooseBlockKey(float t, uint32_t keyCount, const uint16_t *keyFrames, int32_t hint);
// Frames of such a stream: the last key's frame + 1, or the key count.
uint32_t BlockKeyLength(uint32_t keyCount, const uint16_t *keyFrames);

// Checks a table of entries strictly ascending 16-bit frames above 0 (the
// frames of keys 1 ..); null is a valid table when allowNull.
bool CheckKeyFrames(AnimDataCheck *check, uint32_t ref, uint32_t entries, bool allowNull);

// The rows of the first block must be at an even offset: blocks begin on a
// 2-byte boundary for their 16-bit full keys.
bool CheckBlockShift(AnimDataCheck *check, uint32_t shift);

} // namespace ZJGL
