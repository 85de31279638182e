// Finds earlier repeats for the LZ encoders: hash chains over 3-byte prefixes,
// walked newest first up to a chain limit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class LzMatchFinder
{
public:
    LzMatchFinder(const uint8_t *data, size_t size, int maxChain);

    // Adds position pos (positions are added in increasing order).
    void Insert(size_t pos);
    // The longest earlier match at pos whose distance lies in [minDistance,
    // maxDistance], at most maxLength long; returns its length (0 when none of at
    // least 3) and sets distance.
    int Find(size_t pos, int minDistance, int maxDistance, int maxLength, int *distance) const;
    // The length of the repeat of pos at the given distance, at most maxLength.
    int MatchLength(size_t pos, int distance, int maxLength) const;

private:
    static const int HASH_BITS = 16;

    uint32_t Hash(size_t pos) const;

    const uint8_t *mData;
    size_t mSize;
    int mMaxChain;
    std::vector<int32_t> mHead;
    std::vector<int32_t> mPrevious;
};
