/*
 * Works out where the keys of a block stream lie, which key is in force at a time, and whether a
 * key frame table and a block shift can be accepted. ChooseBlockKey and BlockKeyLength read the
 * table without checks of their own, so they rely on the strict ascent that CheckKeyFrames tests.
 */
#include "gfxlib/animation/BlockKeys.h"

#include "gfxlib/animation/AnimChannel.h"
#include "gfxlib/animation/AnimDataCheck.h"

namespace ZJGL
{

uint8_t gAnimBlockStepBack = 1;

static uint64_t RoundEven(uint64_t bytes)
{
    return (bytes + 1) & ~(uint64_t)1;
}

uint64_t BlockLayout::BlockBytes() const
{
    // With FullBytes 6, RowBytes 3 and Shift 2 a block takes 6 + 3 x 3 = 15 bytes, rounded to 16
    // so that the next 16-bit full key starts even.
    return RoundEven(FullBytes + (uint64_t)(KeysPerBlock() - 1) * RowBytes);
}

uint64_t BlockLayout::TotalBytes() const
{
    const uint64_t whole = (uint64_t)(KeyCount >> Shift) * BlockBytes();
    const uint32_t rest = KeyCount & (KeysPerBlock() - 1);
    return rest != 0 ? whole + RoundEven(FullBytes + (uint64_t)(rest - 1) * RowBytes) : whole;
}

static float KeyFrame(const uint16_t *keyFrames, int32_t key)
{
    return key == 0 ? 0.0f : (float)keyFrames[key - 1];
}

KeyChoice ChooseBlockKey(float t, uint32_t keyCount, const uint16_t *keyFrames, int32_t hint)
{
    const int32_t last = (int32_t)keyCount - 1;
    // The negated test also sends a NaN time to key 0.
    if (last <= 0 || !(t >= 0.0f))
        return KeyChoice{0, 0.0f, false};
    const int32_t f = AnimFrameOf(t);
    if (keyFrames == nullptr)
    {
        if (f >= last)
            return KeyChoice{last, 0.0f, false};
        return KeyChoice{f, t - (float)f, t != (float)f};
    }
    int32_t k = hint < 0 ? 0 : hint > last ? last : hint;
    // Entry k is the frame of key k + 1. With frames 4 and 10, t = 7 stops at key 1 with fraction
    // (7 - 4) / (10 - 4) = 0.5.
    while (k < last && (float)keyFrames[k] <= (float)f)
        k++;
    while (k > 0 && KeyFrame(keyFrames, k) > (float)f)
        k--;
    const float start = KeyFrame(keyFrames, k);
    if (k == last || t == start)
        return KeyChoice{k, 0.0f, false};
    return KeyChoice{k, (t - start) / (KeyFrame(keyFrames, k + 1) - start), true};
}

uint32_t BlockKeyLength(uint32_t keyCount, const uint16_t *keyFrames)
{
    if (keyFrames != nullptr && keyCount > 1)
        return (uint32_t)keyFrames[keyCount - 2] + 1;
    return keyFrames != nullptr ? 1 : keyCount;
}

bool CheckKeyFrames(AnimDataCheck *check, uint32_t ref, uint32_t entries, bool allowNull)
{
    if (ref == 0)
        return allowNull || entries == 0 || check->Fail("a key frame table is missing");
    const uint16_t *frames = (const uint16_t *)check->Read(ref, (uint64_t)entries * 2, 2);
    if (frames == nullptr && entries > 0)
        return check->Fail("key frame table at 0x%x lies outside its image", ref);
    for (uint32_t i = 0; i < entries; i++)
    {
        // Key 0 already holds frame 0, and two equal frames would make ChooseBlockKey divide by
        // zero.
        if (frames[i] == 0 || (i > 0 && frames[i] <= frames[i - 1]))
            return check->Fail("key frame table at 0x%x does not ascend", ref);
    }
    return true;
}

bool CheckBlockShift(AnimDataCheck *check, uint32_t shift)
{
    return shift <= BLOCK_MAX_SHIFT || check->Fail("a block shift of %u", shift);
}

} // namespace ZJGL
