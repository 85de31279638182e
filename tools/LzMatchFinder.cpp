/*
 * Indexes positions by a hash of their next 3 bytes: mHead holds the newest position for each
 * hash, and mPrevious links a position to the next older one, with -1 ending the chain. Find sees
 * only positions that Insert has already added.
 */
#include "tools/LzMatchFinder.h"

LzMatchFinder::LzMatchFinder(const uint8_t *data, size_t size, int maxChain)
    : mData(data), mSize(size), mMaxChain(maxChain), mHead((size_t)1 << HASH_BITS, -1), mPrevious(size, -1)
{
}

uint32_t LzMatchFinder::Hash(size_t pos) const
{
    uint32_t v = (uint32_t)mData[pos] | (uint32_t)mData[pos + 1] << 8 | (uint32_t)mData[pos + 2] << 16;
    return (v * 2654435761u) >> (32 - HASH_BITS);
}

void LzMatchFinder::Insert(size_t pos)
{
    if (pos + 3 > mSize)
        return;
    uint32_t h = Hash(pos);
    mPrevious[pos] = mHead[h];
    mHead[h] = (int32_t)pos;
}

int LzMatchFinder::MatchLength(size_t pos, int distance, int maxLength) const
{
    if ((size_t)distance > pos)
        return 0;
    size_t limit = mSize - pos;
    if ((size_t)maxLength < limit)
        limit = (size_t)maxLength;
    const uint8_t *a = mData + pos;
    const uint8_t *b = a - distance;
    size_t n = 0;
    // The two runs may overlap: in "aaaa", position 1 at distance 1 matches 3 bytes.
    while (n < limit && a[n] == b[n])
        n++;
    return (int)n;
}

int LzMatchFinder::Find(size_t pos, int minDistance, int maxDistance, int maxLength, int *distance) const
{
    int best = 0;
    *distance = 0;
    if (pos + 3 > mSize)
        return 0;
    int32_t candidate = mHead[Hash(pos)];
    for (int chain = 0; candidate >= 0 && chain < mMaxChain; chain++, candidate = mPrevious[candidate])
    {
        int d = (int)(pos - (size_t)candidate);
        // Chains run from newest to oldest, so distances only grow and no later candidate can fit.
        if (d > maxDistance)
            break;
        if (d < minDistance)
            continue;
        int length = MatchLength(pos, d, maxLength);
        // Strictly longer, so the nearest of equally long matches wins.
        if (length > best)
        {
            best = length;
            *distance = d;
            if (length == maxLength)
                break;
        }
    }
    return best >= 3 ? best : 0;
}
