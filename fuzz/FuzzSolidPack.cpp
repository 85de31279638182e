// Fuzz target: any bytes as the payload of a solid pack (chunk 0x80134000),
// in pool memory of exactly its size. A tree the chunk checks refuse is not
// offered (the loaders never see one). A model made before the load binds to
// a loaded solid of its name or waits; unloading the pack takes every solid
// and list away again and leaves the model waiting. While the pack is loaded,
// a car's render data is built over its solids (a fixed COUPE whose part
// models name them): their markers, boxes and pivots feed the emitter lists,
// neon tubes, flares and wheels, and destroying the render data returns every
// pool slot it took.
#include "base/MemoryPool.h"
#include "base/core/PrintChannels.h"
#include "base/files/bChunk.h"
#include "base/SlotPool.h"
#include "base/StringHash.h"
#include "carrender/CarEmitterPositions.h"
#include "carrender/CarRenderInfo.h"
#include "carrender/CarRenderInit.h"
#include "cars/parts/CarPartDatabase.h"
#include "cars/parts/CarTypeInfo.h"
#include "fuzz/FuzzCarParts.h"
#include "render/packs/Solids.h"
#include "tools/PerformanceDataWriter.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace
{
// The car data of the fuzz car, loaded once, and its ride.
RideInfo *FuzzRide()
{
    static RideInfo *ride = nullptr;
    if (ride != nullptr)
        return ride;
    const std::vector<TestCarPart> parts = FuzzCarParts();
    const std::vector<uint8_t> bytes = BuildTestCarData(parts, 0);
    uint8_t *data = (uint8_t *)bMalloc((int)bytes.size(), ALLOC_ALIGN(128));
    std::memcpy(data, bytes.data(), bytes.size());
    for (bChunk *c = (bChunk *)data; (uint8_t *)c < data + bytes.size(); c = c->GetNext())
        if (c->GetID() != 0)
            LoadCarPartChunks(c);
    static PerformanceTables tables;
    InstallCarPerformanceLinks();
    bInitPNodeSlotPool(2048);
    InitCarPartModelPool();
    InitCarEmitterPositions();
    ride = new RideInfo;
    ride->Init(0, 0, 0, 0);
    for (const TestCarPart &p : parts)
        ride->SetPart(p.Slot, TheCarPartDatabase.FindPart(0, p.Slot, bStringHash(p.Name.c_str()), nullptr, -1));
    return ride;
}

// Builds and destroys the render data over the loaded solids.
void BuildCarRenderInfo()
{
    const int models = GetCarPartModelPool()->CountAllocated(), nodes = CountCarEmitterPositions();
    CarRenderInfo *info = CreateCarRenderInfo(FuzzRide(), nullptr);
    if (info == nullptr)
        return;
    for (const CarNeonTubes &tubes : info->NeonTubes)
        if (tubes.Count < 0 || tubes.Count > 18 || tubes.Count % 2 != 0)
            abort();
    if (info->NumFlares < 0 || info->NumFlares > CAR_MAX_FLARES)
        abort();
    for (int list = 0; list < CAR_EFFECT_TYPES; list++)
        info->CountEmitterPositions(list);
    DestroyCarRenderInfo(info);
    if (GetCarPartModelPool()->CountAllocated() != models || CountCarEmitterPositions() != nodes)
        abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool quiet = (bInitMainPool(), SysSetPrintChannel(PRINT_CH_ALERT, false), eInitModelPool(), FuzzRide(), true);
    (void)quiet;
    if (size > (1u << 20))
        return 0;
    uint8_t *block = (uint8_t *)bMalloc((int)size + 8, 0);
    bChunk *chunk = (bChunk *)block;
    chunk->SetID(BCHUNK_SOLID_PACK);
    chunk->SetSize((uint32_t)size);
    std::memcpy(chunk->GetData(), data, size);
    if (bCheckChunkTree(chunk, (int)size + 8) == BCHUNK_TREE_OK)
    {
        const int lists = eCountSolidPacks();
        eModel *model = eNewModel();
        const uint32_t probe = size >= 4 ? (uint32_t)data[0] | (uint32_t)data[1] << 8 | (uint32_t)data[2] << 16 |
                                               (uint32_t)data[3] << 24
                                         : 1u;
        model->Init(probe);
        if (LoadSolidPackChunk(chunk) != 1)
            abort();
        if (eCountLoadedSolids() < 0 || (model->Solid != nullptr && model->Solid->NameHash != probe))
            abort();
        bVector3 centre;
        float radius;
        model->GetBoundingSphere(&centre, &radius);
        model->FindPositionMarker(probe);
        for (ePositionMarker *m = model->GetNextPositionMarker(nullptr); m != nullptr; m = model->GetNextPositionMarker(m))
        {
        }
        BuildCarRenderInfo();
        if (UnloadSolidPackChunk(chunk) != 1)
            abort();
        if (eCountLoadedSolids() != 0 || eCountSolidPacks() != lists || model->Solid != nullptr)
            abort();
        eFreeModel(model);
    }
    bFree(block);
    return 0;
}
