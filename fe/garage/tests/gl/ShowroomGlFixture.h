#pragma once
// The garage showroom drawn on the OpenGL device under the software rasteriser: the demo cars
// streamed from a test folder that also holds the showroom's and the crib's platform scenes, the
// front end with "GarageMain.fng" and the garage's and showroom cars' entries of the frame render.
// Screens over the garage register their own packages and rows on top. The helpers step the front
// end and the garage by 1/60 s frames, read back the frame's world pass, and check a drawn car
// against the front disc's centre projected from the garage's camera record.
#include "render/tests/MeshFixture.h"

#include "anim/cameras/CameraMovers.h"
#include "base/FrameMalloc.h"
#include "base/MemoryPool.h"
#include "base/files/QueuedFile.h"
#include "base/files/ResourceFile.h"
#include "base/files/tests/TestDataFolder.h"
#include "carrender/CarEmitterPositions.h"
#include "carrender/CarRenderInit.h"
#include "carrender/ShowroomCars.h"
#include "cars/loader/SkinCompositor.h"
#include "cars/parts/CarPartDatabase.h"
#include "cars/parts/CarTypeInfo.h"
#include "fe/garage/GarageCamera.h"
#include "fe/garage/GarageMainScreen.h"
#include "feng/FEngine.h"
#include "feng/FEngineCore.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/screens/ScreenFactory.h"
#include "feng/tests/FEngTestData.h"
#include "performance/PerformanceLinks.h"
#include "render/engine/eDisplay.h"
#include "render/packs/Solids.h"
#include "render/packs/TextureInfo.h"
#include "render/passes/RenderFrame.h"
#include "render/passes/RenderPassLinks.h"
#include "render/views/eView.h"
#include "runstate/FrameClock.h"
#include "shell/loaders/ChunkLoaderTable.h"
#include "tools/ChunkWriter.h"
#include "tools/DemoCarStreaming.h"
#include "tools/DemoData.h"
#include "tools/DemoFrontEndData.h"
#include "tools/DemoPlatformScenes.h"
#include "tools/LoadedDemoCars.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

// The point's pixel on a width x height target as the player view (view 1) projects it through a
// garage camera record: a look-at from the eye with +z up, x scale 1 / tan(fov x 1.1 / 2) and
// y scale 1 / tan(fov x 0.75 x 1.1 / 0.8695652 / 2). False when the point is not in front.
inline bool ProjectThroughGarageCamera(const GarageCameraView &camera, const float point[3], int width, int height,
                                       float *x, float *y)
{
    const double eye[3] = {camera.Eye[0], camera.Eye[1], camera.Eye[2]};
    double d[3] = {camera.Look[0] - eye[0], camera.Look[1] - eye[1], camera.Look[2] - eye[2]};
    const double dl = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    for (double &c : d) c /= dl;
    // Side: down (0, 0, -1) crossed with the view direction; the screen's down: the view
    // direction crossed with the side.
    double side[3] = {d[1], -d[0], 0.0};
    const double sl = std::sqrt(side[0] * side[0] + side[1] * side[1]);
    side[0] /= sl, side[1] /= sl;
    const double down[3] = {d[1] * side[2] - d[2] * side[1], d[2] * side[0] - d[0] * side[2],
                            d[0] * side[1] - d[1] * side[0]};
    const double v[3] = {point[0] - eye[0], point[1] - eye[1], point[2] - eye[2]};
    const double cx = v[0] * side[0] + v[1] * side[1] + v[2] * side[2];
    const double cy = v[0] * down[0] + v[1] * down[1] + v[2] * down[2];
    const double cz = v[0] * d[0] + v[1] * d[1] + v[2] * d[2];
    if (cz <= 0.1) return false;
    const double pi = 3.14159265358979;
    const double half = camera.Fov * pi / 180.0 * 0.5;
    const double xScale = 1.0 / std::tan(half * 1.1);
    const double yScale = 1.0 / std::tan(half * 0.75 * 1.1 / 0.8695652);
    *x = (float)(width * 0.5 * (1.0 + xScale * cx / cz));
    *y = (float)(height * 0.5 * (1.0 + yScale * cy / cz));
    return true;
}

class ShowroomGlFixture : public MeshFixture
{
  protected:
    static constexpr int kWidth = 640, kHeight = 480;

    void SetUp() override
    {
        RenderForceSoftwareGl();
        TheRenderOptions.CarEnvironmentMapEnable = 0;
        TheRenderOptions.MotionBlurEnable = 0;
        TheRenderOptions.DepthOfFieldEnable = 0;
        TheRenderOptions.OverBrightEnable = 0;
        TheRenderOptions.LightStreaksEnable = 0;
        TheRenderOptions.BleachByPassEnable = 0;
        TheRenderOptions.TintingEnable = 0;
        TheRenderOptions.FogEnable = 0;
        TheRenderOptions.HorizonFogEnable = 0;
        TheRenderOptions.RoadReflectionEnable = 0;
        TheRenderOptions.CarShadowEnable = 0;
        TheRenderOptions.CarLodLevel = 0;
        ASSERT_TRUE(Open(RenderCreateSystemOf(RENDER_BACKEND_GL), kWidth, kHeight)) << RenderLastMessage();
        StartRenderer();
        eSetupViews();
        eSetupCubeViews();

        InstallChunkLoaderTable();
        ASSERT_TRUE(Cars.Load());
        ASSERT_TRUE(Folder.Create("showroomgl"));
        for (const DemoFile &file : BuildDemoCarFiles())
            ASSERT_TRUE(Folder.Write(file.Name.c_str(), file.Data.data(), file.Data.size()));
        for (const char *scene : {"SHOWROOM", "CRIB01"})
        {
            ChunkWriter w;
            WriteDemoPlatformScene(w, scene);
            const std::vector<uint8_t> &bytes = w.Bytes().Bytes();
            ASSERT_TRUE(Folder.Write((std::string("FRONTEND\\PLATFORMS\\") + scene + ".BIN").c_str(), bytes.data(),
                                     bytes.size()));
        }
        InitQueuedFiles();
        InitResourceFiles();
        ResetSkinCompositor();
        eInitModelPool();
        InitCarPartModelPool();
        InitCarEmitterPositions();
        Loaded = true; // closed at the end whatever opened
        ASSERT_TRUE(StartDemoCarStreaming(0, 4 * 1024 * 1024));
        // The windows' glass and the dark disc inside a wheel, as the game's global pack has them.
        ASSERT_EQ(RegisterDemoRendererTextures([](const TextureDesc &d) {
                      return std::string(d.Name) == "TIREMASK" || std::string(d.Name) == "WINDOW";
                  }),
                  2);

        // The front end: the garage's package and screen, and the garage's and the showroom cars'
        // entries of the frame render.
        InitFrontEndEngine();
        FEScreenClearRegistrations();
        ChunkWriter packages;
        AddDemoFrontEndPackage(packages, GARAGE_PACKAGE);
        Files.Register(packages);
        RegisterGarageScreens();
        InstallGarageLinks();
        InstallShowroomCarLinks();
        // The garage stands the car on its wheels from its car type's tuning.
        InstallCarPerformanceLinks();
        gRenderPassLinks.GetGameFlowState = [] { return (int)RENDER_GAMEFLOW_IN_FRONTEND; };

        // The demo's racing car types, in their order.
        for (int t = 0; t < CAR_TYPE_COUNT; t++)
            if (const CarTypeInfo *type = GetCarTypeInfoByIndex(t);
                type != nullptr && type->Name[0] != '\0' && !type->IsTraffic())
                CarTypes.push_back(t);
        ASSERT_FALSE(CarTypes.empty());
    }

    void TearDown() override
    {
        for (int i = 0; i < 8 && FEngGetFirstActivePackage() != nullptr; i++)
            FEngPopPackageWithJoy(nullptr);
        ShutdownFrontEndEngine();
        Files.Clear();
        FEScreenClearRegistrations();
        if (Loaded)
        {
            StopDemoCarStreaming();
            UnloadResourceFilesOfCategory(RESOURCE_CATEGORY_FRONTEND);
            ClearResourceFiles();
            ClearQueuedFiles();
        }
        ResetPerformanceLinks();
        EXPECT_TRUE(Cars.Unload());
        ResetCarPartDatabase();
        MeshFixture::TearDown();
    }

    // Front-end frames of 1/60 s, the garage and its camera stepping with them.
    void Frames(int n)
    {
        for (int i = 0; i < n; i++)
        {
            TheFrameClock.TimeStep = 1.0f / 60.0f;
            FrontEndTick();
            gFEngine->DispatchMessages();
            if (GarageMainScreen *garage = FindGarageScreen(0))
            {
                garage->Update(1.0f / 60.0f);
                if (garage->CameraMover != nullptr) garage->CameraMover->Update();
            }
        }
    }

    // The world pass of a frame, read back opaque.
    ImageData DrawWorld()
    {
        FrameMallocReset(FrameMemory, (int)sizeof(FrameMemory));
        eClearBackBuffer();
        ePrepareFrame();
        eDrawFrameScene();
        ImageData image;
        EXPECT_TRUE(RenderTestReadBack(Context.Device, nullptr, &image));
        for (size_t i = 3; i < image.Rgba.size(); i += 4) image.Rgba[i] = 0xFF;
        return image;
    }

    // The active car's pixels cover the centre of the disc it stands on (at the platform's height,
    // turned with the carousel) as the camera record of the car's set projects it: the frame drawn
    // with the car differs from the same frame without it at every sample around that point.
    void ExpectCarCoversItsDisc(GarageMainScreen *garage, const ImageData &withCar)
    {
        DrawableCar *car = garage->GetActiveCar();
        const int32_t visible = car->Visible;
        car->Visible = 0;
        const ImageData without = DrawWorld();
        car->Visible = visible;

        const float *disc = kGarageDiscPositions[garage->Renderers[garage->ActiveRenderer].Disc];
        const double a = gGarageCarouselAngle * 3.14159265358979 / 180.0;
        const float centre[3] = {(float)(disc[0] * std::cos(a) - disc[1] * std::sin(a)),
                                 (float)(disc[0] * std::sin(a) + disc[1] * std::cos(a)), kDemoPlatformDiscHeight};
        float x = 0.0f, y = 0.0f;
        ASSERT_TRUE(ProjectThroughGarageCamera(*GetGarageInitialCamera(garage->CameraSet), centre, kWidth, kHeight,
                                               &x, &y));
        ASSERT_GT(x, 8.0f);
        ASSERT_LT(x, kWidth - 8.0f);
        ASSERT_GT(y, 8.0f);
        ASSERT_LT(y, kHeight - 8.0f);
        int covered = 0, samples = 0;
        for (int dy = -4; dy <= 4; dy += 2)
            for (int dx = -4; dx <= 4; dx += 2, samples++)
            {
                const uint32_t p = RenderTestPixel(withCar, (uint32_t)(x + dx), (uint32_t)(y + dy));
                const uint32_t q = RenderTestPixel(without, (uint32_t)(x + dx), (uint32_t)(y + dy));
                covered += (p & 0xFFFFFF) != (q & 0xFFFFFF) ? 1 : 0;
            }
        EXPECT_EQ(covered, samples) << "the car covers the disc's centre at (" << x << ", " << y << ")";
    }

    LoadedDemoCars Cars;
    TestDataFolder Folder;
    FEngTestFiles Files;
    bool Loaded = false;
    std::vector<int> CarTypes;
    alignas(16) char FrameMemory[1 << 20];
};
