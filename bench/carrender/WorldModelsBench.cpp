// The world models' pass: 160 models (the whole "WorldModelSlotPool") of one loaded solid, each on
// its own matrix in front of the camera, drawn through the recording view once a frame.
#include "base/FrameMalloc.h"
#include "base/MemoryPool.h"
#include "base/StringHash.h"
#include "carrender/WorldModelRender.h"
#include "race/world/WorldModel.h"
#include "render/packs/Solids.h"
#include "render/views/ePlatformView.h"
#include "render/views/eView.h"
#include "tools/ChunkWriter.h"
#include "tools/SolidPackWriter.h"

#include <benchmark/benchmark.h>

#include <cstring>

// Writes a pack holding one box, loads it from pool memory and fills the model slots with
// instances that find the box by its name's hash. Only the arena reset, the counter reset and
// RenderWorldModels run inside the loop. The order around it matters: the pack is loaded before
// the models are created, and they are released before it is unloaded and its memory freed.
static void BM_RenderWorldModels160(benchmark::State &state)
{
    bInitMainPool();
    bInitPNodeSlotPool(512);
    eSetSectionLoading(false);
    SolidDesc solid{"BOX", bVector3(-1, -1, -1), bVector3(1, 1, 1), bVector3(0, 0, 0), 1.0f};
    ChunkWriter w;
    WriteSolidPackChunk(w, "WORLD_MODEL_BENCH", &solid, 1);
    const size_t size = w.Bytes().Size();
    uint8_t *pack = (uint8_t *)bMalloc((int)size, ALLOC_ALIGN(128));
    std::memcpy(pack, w.Bytes().Data(), size);
    LoadSolidPackChunk((bChunk *)pack);
    // 11,264 bytes: 64 for each of the 160 models and 1,024 to spare, renewed each frame.
    alignas(16) static uint8_t arena[160 * 64 + 1024];
    eView *view = eGetView(1);
    ePlatformView *record = eGetPlatformView(1);
    *record = ePlatformView{};
    // Three pairs of opposed planes, each 500 from the origin, leave ample room around the grid of
    // models.
    const bVector4 planes[6] = {{1, 0, 0, 500}, {-1, 0, 0, 500}, {0, 1, 0, 500}, {0, -1, 0, 500}, {0, 0, 1, 500}, {0, 0, -1, 500}};
    for (int i = 0; i < 6; i++) record->Planes[i] = planes[i];
    bMatrix4 camera;
    bIdentity(&camera);
    camera.v3 = bVector4(0, 0, -20, 1);
    view->SetCamera(camera, 0x4000);
    view->ProjectionScale = 100.0f;
    CreateWorldModelPool();
    for (int i = 0; i < WORLD_MODEL_SLOTS; i++)
    {
        bMatrix4 m;
        bIdentity(&m);
        // Sixteen to a row, 3 apart, so the 2-wide boxes don't touch: model 17 is at (3, 3, 0),
        // model 159 at (45, 27, 0).
        m.v3 = bVector4((float)(i % 16) * 3.0f, (float)(i / 16) * 3.0f, 0, 1);
        WorldModel::Create(bStringHash("BOX"), &m);
    }
    int drawn = 0;
    for (auto _ : state)
    {
        FrameMallocReset(arena, (int)sizeof(arena));
        view->ModelsDrawn = 0;
        RenderWorldModels(view, 0);
        drawn = view->ModelsDrawn;
    }
    state.counters["drawn"] = (double)drawn;
    if (drawn != WORLD_MODEL_SLOTS) state.SkipWithError("not every model was drawn");
    ReleaseAllWorldModels();
    view->SetCamera(nullptr);
    UnloadSolidPackChunk((bChunk *)pack);
    bFree(pack);
}
BENCHMARK(BM_RenderWorldModels160);
