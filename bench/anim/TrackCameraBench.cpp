// The track cameras: choosing a track over the six generic categories (each
// with four tracks, the burnout rating above 10 so every track takes part),
// and one frame of the track camera playing a three-key track in world space
// among 22 cars on the flat test track.
#include "ai/controllers/CarControllers.h"
#include "anim/cameras/CameraCategories.h"
#include "anim/cameras/IceCameraMover.h"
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
// Both benchmarks run over a BenchWorld, which brings up the track, the cars, the views and the
// global camera database, in that order. The first fills the database with one-key tracks and
// times the choice among them for the player's car. The second skips the choice and hands one
// track straight to a camera mover, whose update is timed. The track groups live in the global
// database rather than in BenchWorld, so both functions free them at their end.
struct BenchWorld
{
    FlatTestTrack Track;
    // Members are destroyed in reverse order, so the world goes before the drivers whose raw
    // pointers its cars were given, and both go before the track.
    std::vector<std::unique_ptr<DriverInfo>> Drivers;
    std::unique_ptr<World> Cars;
    Car *Own = nullptr;

    BenchWorld()
    {
        RegisterCarControllers();
        InitWorldEventPools();
        if (!Track.Load()) std::abort();
        bSetRandomSeed(B_RANDOM_DEFAULT_SEED);
        Cars.reset(new World);
        for (int i = 0; i < 22; i++)
        {
            Drivers.emplace_back(new DriverInfo(i + 1, i == 0 ? DRIVER_KIND_HUMAN : DRIVER_KIND_RACER, nullptr, "BENCH",
                                                0, 0));
            // The cars stand in rows of six: car 0 is at (0, -7.5) and car 21, with 21 % 6 = 3 and
            // 21 / 6 = 3, at (-18, 7.5).
            CarStartPosition start = {bVector3(-6.0f * (float)(i % 6), 5.0f * (float)(i / 6) - 7.5f, 0), 0};
            Cars->AddCar(&start, Drivers.back().get(), CONTROLLER_KIND_NULL, nullptr);
        }
        Cars->RebuildCarArray();
        Own = Cars->GetCar(0);
        eSetupViews();
        InstallAnimCameraLinks();
        gWorldTime.TimeStep = TheFrameClock.TimeStep = 1.0f / 60.0f;
        TheCameraDatabase.AllocateGroups();
    }
};

CameraKey Key(float parameter, float x)
{
    CameraKey k = MakeDefaultCameraKey();
    k.CameraType = 18;
    k.Parameter = parameter;
    k.EyeSpace = k.LookSpace = CAMERA_SPACE_WORLD;
    // The eye has two poses that differ by 5 along x. In the frame benchmark the first key runs
    // from -20 to -15 and the second takes over at -15.
    k.Eye[0][0] = x, k.Eye[1][0] = x + 5.0f;
    k.Lens[0] = k.Lens[1] = 30.0f;
    k.Aperture[0] = k.Aperture[1] = 12;
    k.FocalDistance[0] = k.FocalDistance[1] = 10.0f;
    k.TangentLength[0] = k.TangentLength[1] = 1.0f;
    return k;
}

void BM_ChooseTrackSixCategories(benchmark::State &state)
{
    BenchWorld w;
    const GenericCameraCategory *c = GetCameraCategories();
    const CameraKey k = Key(0.0f, 0.0f);
    for (int i = 0; i < GENERIC_CAMERA_CATEGORY_COUNT; i++)
        for (int t = 0; t < 4; t++) TheCameraDatabase.FindOrAddGroup(CAMERA_GROUP_CATEGORY, c[i].Hash)->AddTrack(&k, 1, 2);
    w.Own->Body.velocity = bVector3(0, 0, 0);
    w.Own->Body.rpm = 5000.0f;
    float parameter = 0.0f;
    for (auto _ : state) benchmark::DoNotOptimize(TheCameraDatabase.ChooseTrack(w.Own, &parameter));
    TheCameraDatabase.FreeGroups();
}
BENCHMARK(BM_ChooseTrackSixCategories);

void BM_TrackCameraFrame(benchmark::State &state)
{
    BenchWorld w;
    eGetView(1)->Active = 1;
    const CameraKey keys[3] = {Key(0.0f, -20.0f), Key(0.4f, -15.0f), Key(0.7f, 5.0f)};
    CameraTrackGroup *g = TheCameraDatabase.FindOrAddGroup(CAMERA_GROUP_CATEGORY, GetCameraCategories()[0].Hash);
    CameraTrack *track = g->AddTrack(keys, 3, 4.0f);
    auto *mover = new IceCameraMover(1, w.Own, track);
    mover->Attach();
    int frame = 0;
    for (auto _ : state)
    {
        // At 4000 ticks a second a sixtieth is 66.7 ticks, rounded to 67.
        gWorldTime.Ticks4000 += 67;
        TheCameraDatabase.UndoPending = (frame % 60) == 0;  // a key reload now and then
        mover->Update();
        frame++;
    }
    benchmark::DoNotOptimize(eGetView(1)->GetCamera()->matrix);
    // The mover goes first, because it was built on a track that belongs to the groups freed
    // below.
    delete mover;
    eGetView(1)->Active = 0;
    TheCameraDatabase.FreeGroups();
}
BENCHMARK(BM_TrackCameraFrame);

} // namespace
