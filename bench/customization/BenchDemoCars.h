#pragma once
// The demo's car parts and preset rides for the shop benchmarks, loaded once for the whole run
// (the block stays).
#include "base/MemoryPool.h"
#include "base/files/bChunk.h"
#include "cars/parts/CarPartDatabase.h"
#include "cars/parts/PresetRide.h"
#include "tools/DemoData.h"

#include <cstring>
#include <vector>

inline void LoadBenchDemoCars()
{
    static std::vector<uint8_t> bytes;
    if (!bytes.empty())
        return;
    bytes = BuildDemoCarChunks();
    uint8_t *block = (uint8_t *)bMalloc((int)bytes.size(), ALLOC_ALIGN(128));
    memcpy(block, bytes.data(), bytes.size());
    for (bChunk *c = (bChunk *)block; (uint8_t *)c < block + bytes.size(); c = c->GetNext())
    {
        if (c->GetID() != 0 && !LoadCarPartChunks(c))
            LoadPresetRides(c);
    }
}
