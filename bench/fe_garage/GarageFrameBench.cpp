// A garage frame with the carousel turning and both cars drawn, on the recording device: the
// garage's update (loader, carousel, hydraulics and pose of both cars) and its draw (the showroom
// platform scene and the two cars) queued and flushed. The carousel keeps turning between an
// empty disc and the car; both renderers are kept visible.
#include "base/FrameMalloc.h"
#include "base/MemoryPool.h"
#include "base/StringHash.h"
#include "base/files/bChunk.h"
#include "carrender/CarEmitterPositions.h"
#include "carrender/CarRenderInit.h"
#include "carrender/ShowroomCars.h"
#include "cars/parts/CarPartDatabase.h"
#include "cars/parts/CarSlots.h"
#include "fe/garage/GarageMainScreen.h"
#include "feng/FEngine.h"
#include "feng/input/FEPadMessages.h"
#include "platform/RenderRecord.h"
#include "render/engine/eDisplay.h"
#include "render/lighting/Lighting.h"
#include "render/packs/Solids.h"
#include "render/packs/TexturePack.h"
#include "render/passes/MeshRender.h"
#include "render/passes/RenderFrame.h"
#include "render/passes/RenderPassLinks.h"
#include "render/views/eEffect.h"
#include "render/views/eRenderTarget.h"
#include "render/views/eView.h"
#include "tools/ChunkWriter.h"
#include "tools/DemoPlatformScenes.h"
#include "tools/RenderTestContext.h"
#include "tools/TestCarModels.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace
{
alignas(16) char sFrameMemory[1 << 20];
// The recording device still opens a window: SDL's offscreen one.
const bool kForced = (RenderForceSoftwareGl(), true);

uint8_t *InPool(const std::vector<uint8_t> &bytes)
{
    uint8_t *buffer = (uint8_t *)bMalloc((int)bytes.size(), ALLOC_ALIGN(128));
    std::memcpy(buffer, bytes.data(), bytes.size());
    return buffer;
}

// The test car (body, bumpers, wheels) and the showroom scene, loaded once; the car loader's
// answers are the bench's: every car is loaded at once.
bool LoadScene(RideInfo *ride)
{
    static bool loaded = false;
    if (!loaded)
    {
        eInitModelPool();
        InitCarPartModelPool();
        InitCarEmitterPositions();
        const std::vector<TestCarPart> parts = {{CARSLOT_BASE, "COUPE_BASE"},        {CARSLOT_BODY, "COUPE_BODY"},
                                                {CARSLOT_FRONT_BUMPER, "COUPE_FRONT"}, {2, "COUPE_REAR"},
                                                {CARSLOT_FRONT_WHEEL, "COUPE_RIM"},    {CARSLOT_REAR_WHEEL, "COUPE_RIM_R"}};
        const std::vector<uint8_t> data = BuildTestCarData(parts, 0);
        uint8_t *block = InPool(data);
        for (bChunk *c = (bChunk *)block; (uint8_t *)c < block + data.size(); c = c->GetNext())
            if (c->GetID() != 0) LoadCarPartChunks(c);
        LoadSolidPackChunk((bChunk *)InPool(BuildTestCarSolids(parts)));
        // The scene's chunks, each to its loader: the texture pack, the solids, the light material.
        ChunkWriter scene;
        WriteDemoPlatformScene(scene, "SHOWROOM");
        const std::vector<uint8_t> &bytes = scene.Bytes().Bytes();
        uint8_t *tree = InPool(bytes);
        int taken = 0;
        for (bChunk *c = (bChunk *)tree; (uint8_t *)c < tree + bytes.size(); c = c->GetNext())
            taken += LoadTexturePackChunk(c) || LoadSolidPackChunk(c) || LoadLightMaterialChunk(c) ? 1 : 0;
        if (taken != 3) return false;
        gGarageCarLoaderOps.QueueAndStart = [](const RideInfo *) { return 1; };
        gGarageCarLoaderOps.IsLoaded = [](int) { return true; };
        gGarageCarLoaderOps.Release = [](int) {};
        loaded = true;
    }
    ride->Init(0, 0, 0, 0);
    ride->SetPart(CARSLOT_BASE, TheCarPartDatabase.FindPart(0, CARSLOT_BASE, bStringHash("COUPE_BASE"), nullptr, -1));
    ride->SetPart(CARSLOT_BODY, TheCarPartDatabase.FindPart(0, CARSLOT_BODY, bStringHash("COUPE_BODY"), nullptr, -1));
    ride->SetPart(CARSLOT_FRONT_WHEEL,
                  TheCarPartDatabase.FindPart(0, CARSLOT_FRONT_WHEEL, bStringHash("COUPE_RIM"), nullptr, -1));
    return true;
}

// The recording device, the renderer, the front end and the garage with the car requested, made
// once for every run of the benchmark.
struct GarageBench
{
    RenderTestContext Context;
    RideInfo Ride;
    GarageMainScreen *Garage = nullptr;
    const char *Error = nullptr;

    GarageBench()
    {
        bInitMainPool();
        bInitPNodeSlotPool(2048);
        RenderRecordConfig config;
        if (!kForced || !RenderTestOpen(&Context, RenderCreateRecordSystem(config), 640, 480))
        {
            Error = RenderLastMessage();
            return;
        }
        eUseRenderDevice(Context.Device, 640, 480);
        eLoadEffects();
        eCreateTargets();
        eCreateEnvironmentCubes();
        eBuildRenderTargetTable();
        eCreatePostTargets();
        eInitMeshRender();
        eSetupViews();
        gRenderPassLinks.GetGameFlowState = [] { return (int)RENDER_GAMEFLOW_IN_FRONTEND; };
        if (!LoadScene(&Ride))
        {
            Error = "the showroom scene did not load";
            return;
        }
        InitFrontEndEngine();
        RegisterGarageScreens();
        EnsureGarageLoaded();
        Garage = FindGarageScreen(0);
        if (Garage == nullptr)
        {
            Error = "no garage";
            return;
        }
        SetGarageCar(&Ride, 1, 0);
        // With one car type the turns alternate empty disc and car on one renderer: the other
        // holds the same car, so that both are drawn.
        for (GarageRenderer &r : Garage->Renderers) r.Car->SetRideInfo(&Ride);
    }
};

void BM_GarageFrameTurning(benchmark::State &state)
{
    static GarageBench bench;
    if (bench.Error != nullptr)
    {
        state.SkipWithError(bench.Error);
        return;
    }
    GarageMainScreen *garage = bench.Garage;
    eView *view = eGetView(1);
    int turns = 0, models = 0, cars = 0;
    bool empty = true;
    for (auto _ : state)
    {
        FrameMallocReset(sFrameMemory, (int)sizeof(sFrameMemory));
        // Between turns the carousel is sent on: to an empty disc, then back to the car.
        if (garage->CarouselState != GARAGE_CAROUSEL_TURNING)
        {
            if (empty)
                ShowGarageEmptySlot(FE_PAD_RIGHT);
            else
                SetGarageCar(&bench.Ride, 1, 0);
            empty = !empty;
            turns++;
        }
        garage->Update(1.0f / 60.0f);
        garage->NotificationMessage(GARAGE_MSG_SHOW_CARS, nullptr, 1, nullptr);
        view->ModelsDrawn = 0;
        bench.Context.Device->BeginScene();
        eSetRenderTarget(TARGET_BACK_BUFFER, TARGET_NO_CLEAR);
        garage->Draw(view, false);
        cars = RenderShowroomCars(view, 0);
        models = view->ModelsDrawn;
        eFlushBuckets();
        bench.Context.Device->EndScene();
        RenderRecordClearLog(bench.Context.System);
    }
    if (models == 0 || cars != 2) state.SkipWithError("the scene and both cars are not drawn");
    state.counters["models"] = (double)models;
    state.counters["turns"] = (double)turns;
    state.counters["cars"] = (double)cars;
}
BENCHMARK(BM_GarageFrameTurning)->Unit(benchmark::kMicrosecond);

} // namespace

