// The crib over its platform, drawn on the software rasteriser: the garage stands on the showroom's
// platform as the main menu leaves it, the crib comes up, swaps the platform for its own ("CRIB01")
// and stands the career car (the profile's selected demo car) on the front disc. The world pass of
// the frame, once the car has loaded and the camera has reached its initial view, matches its
// reference (fe/career/screens/tests/data, written with VX_WRITE_REFERENCES). Independently of the
// reference, the car's pixels cover the front disc's centre as the test projects it itself from the
// garage's initial camera record (eye, look-at and field of view) with the player view's lens: the
// same frame drawn without the car (the platform alone) differs at every sample around it.
#include "render/tests/MeshFixture.h"
#include "render/tests/gl/ReferenceImage.h"

#include "anim/cameras/CameraMovers.h"
#include "base/FrameMalloc.h"
#include "base/MemoryPool.h"
#include "base/StringHash.h"
#include "base/files/QueuedFile.h"
#include "base/files/ReadWait.h"
#include "base/files/ResourceFile.h"
#include "base/files/tests/TestDataFolder.h"
#include "carrender/CarEmitterPositions.h"
#include "carrender/CarRenderInit.h"
#include "carrender/ShowroomCars.h"
#include "cars/garage/PlayerGarage.h"
#include "cars/loader/CarLoader.h"
#include "cars/loader/SkinCompositor.h"
#include "cars/parts/CarPartDatabase.h"
#include "cars/parts/CarTypeInfo.h"
#include "fe/career/CareerSaveData.h"
#include "performance/PerformanceLinks.h"
#include "fe/career/screens/CribScreen.h"
#include "fe/garage/GarageCamera.h"
#include "fe/garage/GarageMainScreen.h"
#include "feng/FEDatabase.h"
#include "feng/FEngine.h"
#include "feng/FEngineCore.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/screens/ScreenFactory.h"
#include "feng/tests/FEngTestData.h"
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

#ifndef VX_CAREER_SCREENS_TEST_DATA
#error "the reference folder is given by the build"
#endif

namespace
{

const int kWidth = 640, kHeight = 480;
alignas(16) char sFrameMemory[1 << 20];

// The point's pixel as the player view (view 1) projects it through a garage camera record: a
// look-at from the eye with +z up, x scale 1 / tan(fov x 1.1 / 2) and y scale
// 1 / tan(fov x 0.75 x 1.1 / 0.8695652 / 2) on a 4:3 target.
bool Project(const GarageCameraView &camera, const float point[3], float *x, float *y)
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
    *x = (float)(kWidth * 0.5 * (1.0 + xScale * cx / cz));
    *y = (float)(kHeight * 0.5 * (1.0 + yScale * cy / cz));
    return true;
}

class CribShowroomGlTest : public MeshFixture
{
  protected:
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
        ASSERT_TRUE(Folder.Create("cribshowroom"));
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

        // The front end: the garage's and the crib's packages, their screens and the garage's
        // and the showroom cars' entries of the frame render.
        InitFrontEndEngine();
        FEScreenClearRegistrations();
        ChunkWriter packages;
        AddDemoFrontEndPackage(packages, GARAGE_PACKAGE);
        AddDemoFrontEndPackage(packages, CRIB_PACKAGE);
        Files.Register(packages);
        RegisterGarageScreens();
        const FEScreenRow rows[] = {{CRIB_PACKAGE, CreateCareerCrib}};
        ASSERT_TRUE(FERegisterScreenRows(rows, 1));
        InstallGarageLinks();
        InstallShowroomCarLinks();
        // The garage stands the car on its wheels from its car type's tuning.
        InstallCarPerformanceLinks();
        gRenderPassLinks.GetGameFlowState = [] { return (int)RENDER_GAMEFLOW_IN_FRONTEND; };

        // The career car: the profile's one stock car of the first demo racer, selected.
        for (int t = 0; t < CAR_TYPE_COUNT && CarType < 0; t++)
            if (const CarTypeInfo *type = GetCarTypeInfoByIndex(t); type != nullptr && type->Name[0] != '\0' &&
                                                                    !type->IsTraffic())
                CarType = t;
        ASSERT_GE(CarType, 0);
        PlayerGarage &garage = TheFEDatabase.Profiles[0].Garage;
        garage = PlayerGarage();
        garage.StockCars[0].Key = 700u;
        garage.StockCars[0].State = 1;
        garage.StockCars[0].Status = 8;
        garage.StockCars[0].CarTypeIndex = CarType;
        garage.NumStockCars = 1;
        garage.LinkCars();
        TheFEDatabase.GetRaceOptions().SetSelectedCar(0, 700u);
        TheCareerSaveData = CareerSaveData();
        TheCareerSaveData.CurrentStage = 2;
    }

    void TearDown() override
    {
        for (int i = 0; i < 8 && FEngGetFirstActivePackage() != nullptr; i++)
            FEngPopPackageWithJoy(nullptr);
        ShutdownFrontEndEngine();
        Files.Clear();
        FEScreenClearRegistrations();
        TheFEDatabase.Profiles[0].Garage = PlayerGarage();
        TheCareerSaveData = CareerSaveData();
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
        FrameMallocReset(sFrameMemory, (int)sizeof(sFrameMemory));
        eClearBackBuffer();
        ePrepareFrame();
        eDrawFrameScene();
        ImageData image;
        EXPECT_TRUE(RenderTestReadBack(Context.Device, nullptr, &image));
        for (size_t i = 3; i < image.Rgba.size(); i += 4) image.Rgba[i] = 0xFF;
        return image;
    }

    LoadedDemoCars Cars;
    TestDataFolder Folder;
    FEngTestFiles Files;
    bool Loaded = false;
    int CarType = -1;
};

TEST_F(CribShowroomGlTest, TheCribStandsTheCareerCarLitOnItsOwnPlatform)
{
    // The main menu's garage on the showroom's platform.
    ASSERT_NE(LoadResourceFile(CRIB_SHOWROOM_FILE, RESOURCE_CATEGORY_FRONTEND, 0, nullptr, nullptr), nullptr);
    ASSERT_TRUE(bWaitForReads([](void *) { return IsResourceLoadingIdle(); }, nullptr, READ_WAIT_BUNDLES, "test"));
    EnsureGarageLoaded();
    GarageMainScreen *garage = FindGarageScreen(0);
    ASSERT_NE(garage, nullptr);
    garage->SetScene(bStringHash("SHOWROOM"));
    garage->BindPlatformModels();

    ASSERT_TRUE(FEngPushPackage(CRIB_PACKAGE, nullptr, 1, nullptr));
    Frames(2);
    ASSERT_NE(FEngFindMenuScreen(CRIB_PACKAGE), nullptr);
    EXPECT_NE(FindResourceFile(CRIB_PLATFORM_FILE), nullptr) << "the crib's own platform";
    ASSERT_NE(garage->CarLoader->GetLoadingHandle(), 0) << "the career car was asked for";
    ASSERT_TRUE(TheCarLoader.WaitForCar(garage->CarLoader->GetLoadingHandle()));
    // The car comes in, the carousel settles and the camera reaches its initial view.
    Frames(240);
    ASSERT_NE(garage->CarouselState, GARAGE_CAROUSEL_TURNING);
    ASSERT_TRUE(garage->CarLoader->HasShown());
    ASSERT_EQ(garage->CarLoader->GetShown().GetCarType(), CarType);
    DrawableCar *car = garage->GetActiveCar();
    ASSERT_NE(car, nullptr);
    ASSERT_EQ(car->Ride.GetCarType(), CarType);

    ASSERT_NE(car->RenderInfo, nullptr) << "the car's render data";
    ASSERT_NE(car->Visible, 0);
    const ImageData withCar = DrawWorld();
    ExpectMatchesReferenceIn(VX_CAREER_SCREENS_TEST_DATA, withCar, "crib-showroom");
    const int32_t visible = car->Visible;
    car->Visible = 0;
    const ImageData without = DrawWorld();
    car->Visible = visible;

    // The front disc's centre at the platform's height, turned with the carousel, through the
    // camera record of the car's set.
    const float *disc = kGarageDiscPositions[garage->Renderers[garage->ActiveRenderer].Disc];
    const double a = gGarageCarouselAngle * 3.14159265358979 / 180.0;
    const float centre[3] = {(float)(disc[0] * std::cos(a) - disc[1] * std::sin(a)),
                             (float)(disc[0] * std::sin(a) + disc[1] * std::cos(a)), kDemoPlatformDiscHeight};
    float x = 0.0f, y = 0.0f;
    ASSERT_TRUE(Project(*GetGarageInitialCamera(garage->CameraSet), centre, &x, &y));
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

} // namespace
