#pragma once
// What the two front-end scene chunks share: the stored counts held to their tables, and the
// pick of one entry from a short list of keys.
#include <cstdint>

// A loaded scene payload's three stored counts held to the two fixed tables and to the records of
// `tailSize` bytes that follow `tailOffset` in the payload. False (all counts 0) when the payload
// is misaligned or shorter than the fixed tables.
bool HoldSceneCounts(const uint8_t *payload, uint32_t size, const int limits[2], uint32_t tailOffset,
                     uint32_t tailSize, int counts[3]);

// An entry of a list of `capacity` keys of which `count` are used: a random one (bRandom) when
// the used count is above `randomAbove`, else the first. A count beyond the capacity counts as it.
uint32_t PickSceneEntry(const uint32_t *list, uint32_t count, uint32_t capacity, uint32_t randomAbove);
// The used count of a list held to its capacity.
uint32_t HoldSceneListCount(uint32_t count, uint32_t capacity);

// The first of `count` records at `offset` in a payload with the key; null when none.
template <typename Record>
const Record *FindSceneRecord(const uint8_t *payload, uint32_t offset, int count, uint32_t key)
{
    if (payload == nullptr)
        return nullptr;
    const Record *records = (const Record *)(payload + offset);
    for (int i = 0; i < count; i++)
    {
        if (records[i].Key == key)
            return &records[i];
    }
    return nullptr;
}
