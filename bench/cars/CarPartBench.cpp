// Speed of the part searches, the ride refresh and skin compositing on the demo car data.
#include "base/MemoryPool.h"
#include "base/StringHash.h"
#include "base/files/bChunk.h"
#include "cars/parts/CarPartDatabase.h"
#include "cars/parts/PresetRide.h"
#include "cars/ride/RideInfo.h"
#include "cars/loader/SkinCompositor.h"
#include "render/packs/TextureInfo.h"
#include "tools/DemoData.h"

#include <benchmark/benchmark.h>

#include <cstring>

// Loads the demo car chunks once for the whole run.
static void LoadDemoCars()
{
    // Every benchmark here calls this first, and the framework may run a benchmark function
    // several times, so the flag keeps the same parts and presets from being loaded twice.
    static bool loaded = false;
    if (loaded)
        return;
    std::vector<uint8_t> bytes = BuildDemoCarChunks();
    // The chunks are copied out of the vector, which dies when this function returns, into a
    // 128-byte aligned block that is not freed here.
    uint8_t *buffer = (uint8_t *)bMalloc((int)bytes.size(), ALLOC_ALIGN(128));
    memcpy(buffer, bytes.data(), bytes.size());
    // Each step goes from one chunk header to the next, so the walk relies on the chunk sizes
    // adding up to the size of the block.
    for (bChunk *c = (bChunk *)buffer; (uint8_t *)c < buffer + bytes.size(); c = c->GetNext())
    {
        // Chunks with ID 0 are passed over. The preset loader gets a chunk only when the part
        // loader has returned false for it.
        if (c->GetID() != 0 && !LoadCarPartChunks(c))
            LoadPresetRides(c);
    }
    loaded = true;
}

static void BM_CountPartsOfEverySlot(benchmark::State &state)
{
    LoadDemoCars();
    for (auto _ : state)
    {
        int total = 0;
        for (int s = 0; s < CAR_SLOT_COUNT; s++)
            total += TheCarPartDatabase.CountParts(0, s, 0, -1);
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_CountPartsOfEverySlot);

static void BM_RideRefresh(benchmark::State &state)
{
    LoadDemoCars();
    RideInfo ride;
    // The preset is applied once, outside the loop, so that only the visibility update is timed.
    ride.ApplyPresetRide(FEHashUpper("DEMO_PRESET_2"));
    for (auto _ : state)
        ride.UpdatePartVisibility();
}
BENCHMARK(BM_RideRefresh);

static void BM_ApplyPreset(benchmark::State &state)
{
    LoadDemoCars();
    for (auto _ : state)
    {
        // A new ride on each pass keeps the preset from being applied over an already filled one;
        // its construction is part of the measured time.
        RideInfo ride;
        ride.ApplyPresetRide(FEHashUpper("DEMO_PRESET_1"));
        benchmark::DoNotOptimize(ride.GetPart(CARSLOT_BASE_PAINT));
    }
}
BENCHMARK(BM_ApplyPreset);

// A run-time texture in pool memory.
static TextureInfo *MakeTexture(const char *name, int size, int format)
{
    TextureInfo *t = (TextureInfo *)bMalloc(sizeof(TextureInfo), 0);
    // Four bytes a pixel for format 32 and one for anything else: a 256 x 256 texture takes 262144
    // bytes or 65536.
    int bytes = size * size * (format == 32 ? 4 : 1);
    uint8_t *pixels = (uint8_t *)bMalloc(bytes, 0);
    memset(pixels, 0, bytes);
    // The 1024 bytes are 256 entries of four bytes. Only format 8 has a palette; other formats
    // hand Init a null pointer.
    uint32_t *palette = format == 8 ? (uint32_t *)bMalloc(1024, 0) : nullptr;
    if (palette != nullptr)
        memset(palette, 0, 1024);
    t->Init(name, pixels, size, size, format, palette, 0, 0, 0);
    // This has to follow Init, because the memory comes raw from the pool and NameHash has no
    // value before it.
    eRegisterRuntimeTexture(t->NameHash, t);
    return t;
}

// A 256 x 256 skin of the given format with one vinyl whose mask blends every pixel partly.
static void CompositeBench(benchmark::State &state, int format)
{
    LoadDemoCars();
    const int size = 256;
    char skinName[16];
    // The number must match the one given to SetDummySkin below: 5 goes with the 32-bit texture
    // and 6 with the 8-bit one.
    snprintf(skinName, sizeof(skinName), "DUMMY_SKIN%d", format == 32 ? 5 : 6);
    MakeTexture(skinName, size, format);
    static bool layersMade = false;
    // Both formats use the same layer and mask, so whichever benchmark runs first makes them.
    if (!layersMade)
    {
        TextureInfo *layer = MakeTexture("COUPE_FLAMES", size, 32);
        TextureInfo *mask = MakeTexture("COUPE_FLAMES_MASK", size, 32);
        uint32_t *l = (uint32_t *)layer->ImageData.Get();
        uint32_t *m = (uint32_t *)mask->ImageData.Get();
        for (int i = 0; i < size * size; i++)
        {
            // The product wraps at 32 bits and the shift leaves 24, so the top byte stays 0xFF.
            // Pixel 1 becomes 0xFF9E3779.
            l[i] = 0xFF000000u | (uint32_t)(i * 2654435761u >> 8);
            // Bits 8 to 15 run from 1 to 127 and start over, so the mask value is never 0 or 255.
            m[i] = (uint32_t)(1 + i % 127) << 8;
        }
        layersMade = true;
    }
    RideInfo ride;
    ride.ApplyPresetRide(FEHashUpper("DEMO_PRESET_1"));
    ride.SetDummySkin(format == 32 ? 5 : 6);
    for (auto _ : state)
    {
        // Without this, a later pass could be answered from the job cache instead of compositing
        // again.
        ClearSkinJobCache(ride.GetDummySkinHash());
        benchmark::DoNotOptimize(CompositeSkin(&ride));
    }
}

static void BM_CompositeSkin32(benchmark::State &state)
{
    CompositeBench(state, 32);
}
BENCHMARK(BM_CompositeSkin32)->Unit(benchmark::kMillisecond);

static void BM_CompositeSkin8Quantised(benchmark::State &state)
{
    CompositeBench(state, 8);
}
BENCHMARK(BM_CompositeSkin8Quantised)->Unit(benchmark::kMillisecond);
