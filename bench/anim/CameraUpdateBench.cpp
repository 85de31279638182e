// The per-frame camera update with the race camera on player view 1 and the
// rear-view mirror on view 3, among 22 cars on the flat test track (the cars
// near the camera are the ones the obstruction checks look at): one
// UpdateCameras a frame, the cars standing, the player's car driving a lap of
// small steps so that the chase camera's blends follow.
#include "anim/cameras/CameraMovers.h"
#include "anim/cameras/CameraUpdate.h"
#include "ai/controllers/CarControllers.h"
#include "base/WorldTime.h"
#include "base/bRandom.h"
#include "cars/ride/DriverInfo.h"
#include "control/CarController.h"
#include "race/world/Car.h"
#include "race/world/World.h"
#include "render/passes/RenderFrame.h"
#include "render/views/eView.h"
#include "runstate/FrameClock.h"
#include "tools/FlatTestTrack.h"
#include "world/events/WorldEventPools.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace
{

void BM_UpdateCamerasChaseAndMirror(benchmark::State &state)
{
    RegisterCarControllers();
    InitWorldEventPools();
    FlatTestTrack track;
    if (!track.Load()) std::abort();
    bSetRandomSeed(B_RANDOM_DEFAULT_SEED);
    std::vector<std::unique_ptr<DriverInfo>> drivers;
    std::unique_ptr<World> world(new World);
    for (int i = 0; i < 22; i++)
    {
        const int kind = i == 0 ? DRIVER_KIND_HUMAN : (i < 8 ? DRIVER_KIND_RACER : DRIVER_KIND_TRAFFIC);
        drivers.emplace_back(new DriverInfo(i + 1, kind, nullptr, "BENCH", 0, 0));
        // A pack around the player's car: some within the camera's reach.
        CarStartPosition start = {bVector3(-6.0f * (float)(i % 6), 5.0f * (float)(i / 6) - 7.5f, 0), 0};
        world->AddCar(&start, drivers.back().get(), CONTROLLER_KIND_NULL, nullptr);
    }
    world->RebuildCarArray();
    Car *own = world->GetCar(0);
    eSetupViews();
    InstallAnimCameraLinks();
    eGetView(1)->Active = 1;
    auto *chase = new CubicCameraMover(1, own, 0, false, false, true);
    auto *mirror = new RearViewMirrorCameraMover(3, own);
    gWorldTime.TimeStep = TheFrameClock.TimeStep = 1.0f / 60.0f;
    int frame = 0;
    for (auto _ : state)
    {
        own->Body.position.x = 0.05f * (float)(frame % 400);
        own->Body.velocity = bVector3(3.0f, 0, 0);
        own->Body.speed = 3.0f;
        gWorldTime.Ticks4000 += 67;
        UpdateCameras();
        frame++;
    }
    benchmark::DoNotOptimize(eGetView(1)->GetCamera()->matrix);
    delete chase;
    delete mirror;
    eGetView(1)->Active = 0;
    world.reset();
}
BENCHMARK(BM_UpdateCamerasChaseAndMirror);

} // namespace
