// Speed of rebuilding the shop's preview ride from the owned ride and a full cart.
#include "bench/customization/BenchDemoCars.h"
#include "base/StringHash.h"
#include "base/files/bChunk.h"
#include "cars/parts/CarPartDatabase.h"
#include "cars/parts/PresetRide.h"
#include "customization/shops/CustomizationContext.h"
#include "tools/DemoData.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

enum
{
    BENCH_CART_ENTRIES = 40,
};

// The owned ride is a demo preset; the cart holds 40 entries, the first part of each slot in
// slot order (body, lights, wheels, audio, decals, paint and vinyls), topped up with vinyl
// layer removals.
static void BM_RebuildPreviewWithFortyCartEntries(benchmark::State &state)
{
    LoadBenchDemoCars();
    ShopSession &session = TheShopSession;
    session.ClearCart();
    session.ownedRide.ApplyPresetRide(FEHashUpper("DEMO_PRESET_1"));
    const int carType = session.ownedRide.GetCarType();
    int entries = 0;
    for (int slot = 0; slot < CAR_SLOT_COUNT && entries < BENCH_CART_ENTRIES; slot++)
    {
        const CarPart *part = TheCarPartDatabase.FindPart(carType, slot, 0, nullptr, -1);
        if (part != nullptr && session.CartAppend(slot, part) != nullptr)
            entries++;
    }
    while (entries < BENCH_CART_ENTRIES && session.CartAppend(CARSLOT_VINYL_LAYER0, nullptr) != nullptr)
        entries++;
    if (entries != BENCH_CART_ENTRIES)
    {
        state.SkipWithError("the demo data gives fewer than 40 cart entries");
        return;
    }
    for (auto _ : state)
    {
        session.RebuildPreview();
        benchmark::DoNotOptimize(session.previewRide.GetPart(CARSLOT_VINYL_LAYER0));
    }
    session.ClearCart();
}
BENCHMARK(BM_RebuildPreviewWithFortyCartEntries);
