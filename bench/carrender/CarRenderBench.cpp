// Building a car's render data, drawing one car and a full field of 22 in a view, and 16 traffic
// cars by their own draw.
#include "base/FrameMalloc.h"
#include "base/MemoryPool.h"
#include "base/StringHash.h"
#include "base/files/bChunk.h"
#include "carrender/CarDraw.h"
#include "carrender/CarEmitterPositions.h"
#include "carrender/CarRenderInfo.h"
#include "carrender/CarRenderInit.h"
#include "cars/parts/CarPartDatabase.h"
#include "cars/parts/CarSlots.h"
#include "render/packs/Solids.h"
#include "render/views/ePlatformView.h"
#include "render/views/eView.h"
#include "tools/TestCarModels.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace
{
// Backs the per-frame allocations of both draw benchmarks, which hand it over afresh at the start
// of each iteration.
alignas(16) char sFrameMemory[1 << 20];

// Copies the bytes into a 128-byte aligned pool block that the caller owns. LoadCar's vectors end
// with its first call, while these copies are not freed and so stay in place under the loaded
// data.
uint8_t *InPool(const std::vector<uint8_t> &bytes)
{
    uint8_t *buffer = (uint8_t *)bMalloc((int)bytes.size(), ALLOC_ALIGN(128));
    memcpy(buffer, bytes.data(), bytes.size());
    return buffer;
}

// The test car with a body, bumpers, doors, lights, neon and wheels, loaded once.
RideInfo *LoadCar()
{
    // The harness may call a benchmark function several times, and three benchmarks share this
    // car; the pointer keeps the pools and the part database from being set up twice.
    static RideInfo *ride = nullptr;
    if (ride != nullptr) return ride;
    bInitMainPool();
    bInitPNodeSlotPool(2048);
    eInitModelPool();
    InitCarPartModelPool();
    InitCarEmitterPositions();
    // One table drives three steps: the car data, the solids and the SetPart lookups at the end. A
    // name changed here therefore changes in all of them together.
    const std::vector<TestCarPart> parts = {
        {CARSLOT_BASE, "COUPE_BASE", 0, {"LEFT_HEADLIGHT", "RIGHT_HEADLIGHT", "LEFT_BRAKELIGHT", "RIGHT_BRAKELIGHT",
                                         "EXHAUST", "CABIN_NEON_START_0", "CABIN_NEON_END_0"}},
        {CARSLOT_BODY, "COUPE_BODY"},
        {CARSLOT_FRONT_BUMPER, "COUPE_FRONT", 0, {"FRONT_NEON_0_START", "FRONT_NEON_0_END"}},
        {2, "COUPE_REAR"},
        {CARSLOT_DOOR_LEFT, "COUPE_DOOR_L"},
        {18, "COUPE_DOOR_R"},
        {10, "COUPE_TRUNK"},
        {CARSLOT_HOOD, "COUPE_HOOD"},
        {CARSLOT_FRONT_WHEEL, "COUPE_RIM"},
        {CARSLOT_REAR_WHEEL, "COUPE_RIM_R"},
        {CARSLOT_NEON, "NEON", 1, {}, {{"RED", 40}, {"GREEN", 200}, {"BLUE", 255}, {"ALPHA", 200}}, false},
    };
    const std::vector<uint8_t> dataBytes = BuildTestCarData(parts, 0);
    uint8_t *data = InPool(dataBytes);
    const std::vector<uint8_t> solidBytes = BuildTestCarSolids(parts);
    uint8_t *solids = InPool(solidBytes);
    // The car data is a run of chunks laid end to end, walked up to the copied size; chunks with
    // ID 0 are stepped over. The solids below are passed as a single chunk instead.
    for (bChunk *c = (bChunk *)data; (uint8_t *)c < data + dataBytes.size(); c = c->GetNext())
    {
        if (c->GetID() != 0) LoadCarPartChunks(c);
    }
    LoadSolidPackChunk((bChunk *)solids);
    ride = new RideInfo;
    ride->Init(0, 0, 0, 0);
    // Looks each part up by slot and name hash, so it has to come after the chunks are loaded into
    // the database.
    for (const TestCarPart &p : parts)
        ride->SetPart(p.Slot, TheCarPartDatabase.FindPart(0, p.Slot, bStringHash(p.Name.c_str()), nullptr, -1));
    return ride;
}

// The car is loaded outside the loop, so an iteration is one create and destroy pair, and no
// render info piles up between iterations.
void BM_BuildCarRenderInfo(benchmark::State &state)
{
    RideInfo *ride = LoadCar();
    for (auto _ : state)
    {
        CarRenderInfo *info = CreateCarRenderInfo(ride, nullptr);
        benchmark::DoNotOptimize(info);
        DestroyCarRenderInfo(info);
    }
}
BENCHMARK(BM_BuildCarRenderInfo);

void BM_DrawCars(benchmark::State &state)
{
    RideInfo *ride = LoadCar();
    const int count = (int)state.range(0);
    std::vector<CarRenderInfo *> infos;
    for (int i = 0; i < count; i++) infos.push_back(CreateCarRenderInfo(ride, nullptr));
    eView *view = eGetView(12);
    // With a zero normal, a plane's distance comes to 1000 at whatever point it is evaluated, so
    // where a car stands makes no difference to it.
    for (int i = 0; i < 6; i++) view->PlatformView->Planes[i] = bVector4(0, 0, 0, 1000);
    bMatrix4 camera, rotation;
    bIdentity(&camera);
    bIdentity(&rotation);
    view->SetCamera(camera, 0x3000);
    view->ProjectionScale = 400.0f;
    for (auto _ : state)
    {
        // Starts the frame's allocations over; without it those of successive iterations would add
        // up in the same 1 MiB.
        FrameMallocReset(sFrameMemory, (int)sizeof(sFrameMemory));
        // Zeroed each frame, so the value read after the loop is the last frame's count and not a
        // total over the iterations.
        view->ModelsDrawn = 0;
        for (int i = 0; i < count; i++)
        {
            // Rows of six, 5 apart across and 6 apart in depth: car 0 is at (-12, 0, 12), and car
            // 21, the last of the full field, at (3, 0, 30).
            const bVector3 at((float)(i % 6) * 5.0f - 12.0f, 0.0f, 12.0f + (float)(i / 6) * 6.0f);
            infos[i]->Render(view, nullptr, &at, &rotation, nullptr, nullptr, nullptr, 0, 0, 0, 0, 0);
        }
        benchmark::DoNotOptimize(view->ModelsDrawn);
    }
    // Keeps a frame that drew nothing from passing as a very fast one.
    if (view->ModelsDrawn == 0) state.SkipWithError("no model drawn");
    state.counters["models"] = (double)view->ModelsDrawn;
    for (CarRenderInfo *info : infos) DestroyCarRenderInfo(info);
}
BENCHMARK(BM_DrawCars)->Arg(1)->Arg(22);

// Same view and same kind of render info as BM_DrawCars, but drawn through TrafficCarRender, which
// also takes wheel matrices.
void BM_DrawTrafficCars(benchmark::State &state)
{
    RideInfo *ride = LoadCar();
    const int count = (int)state.range(0);
    std::vector<CarRenderInfo *> infos;
    for (int i = 0; i < count; i++) infos.push_back(CreateCarRenderInfo(ride, nullptr));
    eView *view = eGetView(12);
    for (int i = 0; i < 6; i++) view->PlatformView->Planes[i] = bVector4(0, 0, 0, 1000);
    bMatrix4 camera, rotation, wheels[4];
    bIdentity(&camera);
    bIdentity(&rotation);
    // These four identity matrices are passed for all three wheel arguments of the draw.
    for (bMatrix4 &w : wheels) bIdentity(&w);
    view->SetCamera(camera, 0x3000);
    view->ProjectionScale = 400.0f;
    for (auto _ : state)
    {
        FrameMallocReset(sFrameMemory, (int)sizeof(sFrameMemory));
        view->ModelsDrawn = 0;
        // Car 5 is second in the second row, at (-2, 0, 25); car 15, the last, is at (6, 0, 55).
        for (int i = 0; i < count; i++)
        {
            // Four lanes of traffic going away, from near to far.
            const bVector3 at((float)(i % 4) * 4.0f - 6.0f, 0.0f, 10.0f + (float)(i / 4) * 15.0f);
            TrafficCarRender(infos[i], view, nullptr, &at, &rotation, wheels, wheels, wheels, 0, 0, 0, 0, 0);
        }
        benchmark::DoNotOptimize(view->ModelsDrawn);
    }
    if (view->ModelsDrawn == 0) state.SkipWithError("no model drawn");
    state.counters["models"] = (double)view->ModelsDrawn;
    for (CarRenderInfo *info : infos) DestroyCarRenderInfo(info);
}
BENCHMARK(BM_DrawTrafficCars)->Arg(16);
} // namespace
