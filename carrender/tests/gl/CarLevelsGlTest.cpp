// Each demo car drawn by the car renderer on the software rasteriser, racing on a flat grey
// road: at detail levels 0 to 3 with its shadows, neon and light glows, and its road
// reflection. Every frame is compared with its reference image (carrender/tests/data, written
// with VX_WRITE_REFERENCES), and checked against what the test works out itself from the data:
//   - the car's pixels fill the box of the drawn solids' bounds (read from the loaded meshes of
//     the models the parts name) projected with the test's own camera maths, to 2 pixels;
//   - the reflection's pixels lie in that box mirrored in the road plane;
//   - the shadow's pixels lie in the hull of the car's collision shape thrown along the sun onto
//     the road (the sun is a point 2300 above the origin, seen never lower than 6800 / 65536 of a
//     turn), grown by its rim, or under the car's ground grid;
//   - across the projected shadow's rim the road is darkened less and less, from the outline out
//     to nothing at the rim's edge (the soft rim; a shadow without one is refused);
//   - the neon's brightest pixels have the hue of the neon part's colour attributes;
//   - the painted side between the wheels takes the hue of the ride's paint, and no pixel of the
//     car takes the colour of its swatch paints, which the compositor writes only into the skin's
//     marker texels (an unpainted body, or a car painted in the swatches' colour, is refused).
// Each check is shown to refuse a box moved by half a metre, or another hue.
#include "render/tests/MeshFixture.h"
#include "render/tests/gl/ReferenceImage.h"

#include "base/FrameMalloc.h"
#include "base/StringHash.h"
#include "base/WorldTime.h"
#include "base/files/ChunkLoader.h"
#include "base/files/QueuedFile.h"
#include "base/files/ResourceFile.h"
#include "base/files/tests/TestDataFolder.h"
#include "carrender/CarEmitterPositions.h"
#include "carrender/CarPasses.h"
#include "carrender/CarRenderInfo.h"
#include "carrender/CarRenderInit.h"
#include "cars/loader/CarLoader.h"
#include "cars/loader/SkinCompositor.h"
#include "cars/parts/CarPartDatabase.h"
#include "cars/parts/CarSlots.h"
#include "cars/parts/CarTypeInfo.h"
#include "cars/parts/PresetRide.h"
#include "physics/collision/CarCollisionBody.h"
#include "physics/collision/CollisionShape.h"
#include "performance/PerformanceLinks.h"
#include "race/RaceLinks.h"
#include "race/tests/RaceTestSupport.h"
#include "render/engine/eMatrices.h"
#include "render/packs/TextureInfo.h"
#include "render/passes/PostProcess.h"
#include "render/passes/RenderFrame.h"
#include "render/views/CameraMover.h"
#include "render/views/eView.h"
#include "shell/loaders/ChunkLoaderTable.h"
#include "tools/DemoCarBodies.h"
#include "tools/DemoCarStreaming.h"
#include "tools/DemoData.h"
#include "tools/DemoLighting.h"
#include "tools/DemoSceneMeshes.h"
#include "tools/LoadedDemoCars.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#ifndef VX_CARRENDER_TEST_DATA
#error "the reference folder is given by the build"
#endif

namespace
{

const int kWidth = 640, kHeight = 480;
// The car stands far enough from the origin that the sun stands at its lowest: its shadow falls
// well clear of the body, to +x.
const bVector3 kCarPlace(3500.0f, 0.0f, 0.0f);
const uint32_t kRoadColour = 0xFF707070u;
const uint32_t kOutlineShadowHash = 0xBADB4475u;

// Where the camera stands, from the car, and what it looks at.
struct CameraPlace
{
    bVector3 Eye, Target;
    int FieldOfView;
};
// From the front quarter and above: the references, the shadow and the neon.
const CameraPlace kQuarterView = {bVector3(6.0f, -11.0f, 5.0f), bVector3(0.3f, 0.0f, 0.3f), 0x1C00};
// The car's side from 22 m, level with its body below the lowest roof (the lowest level's box
// reaches 1.1 up): the box's extreme corners on screen are then corners the body has.
const CameraPlace kSideView = {bVector3(0.0f, -22.0f, 0.9f), bVector3(0.0f, 0.0f, 0.5f), 0x0C00};

// Each car's paint: blue, yellow and red.
const char *PaintOf(const std::string &car)
{
    return car == "COUPE" ? "GLOSS_L1_COLOR03" : (car == "HATCH" ? "GLOSS_L2_COLOR01" : "GLOSS_L1_COLOR02");
}
// The swatch paints' slots (engine, spoiler, brake, exhaust, audio, roof, mirror) and the paint
// the swatch test puts in them: green, which no car here is painted.
const int kSwatchSlots[] = {68, 69, 70, 71, 72, 75, 76};
const char *const kSwatchPaint = "GLOSS_L2_COLOR02";

// The light parts of the lights shop's preview preset, fitted by their slots.
const int kLightSlots[] = {154, 158, 159, 162};

struct Pixel
{
    int R, G, B;
};
Pixel At(const ImageData &image, int x, int y)
{
    const uint32_t p = RenderTestPixel(image, (uint32_t)x, (uint32_t)y);
    return {(int)(p >> 16 & 0xFF), (int)(p >> 8 & 0xFF), (int)(p & 0xFF)};
}
bool Same(const Pixel &a, const Pixel &b) { return a.R == b.R && a.G == b.G && a.B == b.B; }

// A screen rectangle in pixels (inclusive), empty when X0 > X1.
struct ScreenBox
{
    float X0 = 1e9f, Y0 = 1e9f, X1 = -1e9f, Y1 = -1e9f;
    void Add(float x, float y)
    {
        X0 = std::min(X0, x);
        Y0 = std::min(Y0, y);
        X1 = std::max(X1, x);
        Y1 = std::max(Y1, y);
    }
    bool Contains(float x, float y, float margin) const
    {
        return x >= X0 - margin && x <= X1 + margin && y >= Y0 - margin && y <= Y1 + margin;
    }
};

// The test's own camera: a look-at from eye to target with +z up, the player view's
// projection (x scale 1 / tan(fov x 1.1 / 2), y scale 1 / tan(fov x 0.75 x 1.1 / 0.8695652 / 2)
// on a 4:3 target) onto a target of w x h pixels.
struct TestCamera
{
    bVector3 Eye, Forward, Right, Up;
    float XScale, YScale;

    TestCamera(const bVector3 &eye, const bVector3 &target, int fieldOfView)
    {
        Eye = eye;
        Forward = target - eye;
        Forward = Forward * (1.0f / std::sqrt(bDot(Forward, Forward)));
        const bVector3 z(0, 0, 1);
        Right = bVector3(Forward.y * z.z - Forward.z * z.y, Forward.z * z.x - Forward.x * z.z,
                         Forward.x * z.y - Forward.y * z.x);
        Right = Right * (1.0f / std::sqrt(bDot(Right, Right)));
        Up = bVector3(Right.y * Forward.z - Right.z * Forward.y, Right.z * Forward.x - Right.x * Forward.z,
                      Right.x * Forward.y - Right.y * Forward.x);
        const float turn = 6.2831853f / 65536.0f;
        XScale = 1.0f / std::tan((float)(int)((float)fieldOfView * 1.1f * 0.5f) * turn);
        YScale = 1.0f / std::tan((float)(int)((float)fieldOfView * 0.75f * 1.1f / 0.8695652f * 0.5f) * turn);
    }
    // The pixel (column, row) of a world point on a w x h target.
    void Project(const bVector3 &p, int w, int h, float *x, float *y) const
    {
        const bVector3 d = p - Eye;
        const float depth = bDot(d, Forward);
        *x = (float)w * 0.5f * (1.0f + XScale * bDot(d, Right) / depth);
        *y = (float)h * 0.5f * (1.0f - YScale * bDot(d, Up) / depth);
    }
};

// The corners of a car-space box placed by a car matrix (rows: x, y, z axes and position).
void BoxCorners(const bVector3 &lo, const bVector3 &hi, const bMatrix4 &m, bVector3 out[8])
{
    for (int i = 0; i < 8; i++)
    {
        const bVector3 l((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z);
        bMulMatrixVector3(&out[i], m, l);
    }
}

ScreenBox ProjectPoints(const TestCamera &camera, const bVector3 *points, int n, int w, int h)
{
    ScreenBox box;
    for (int i = 0; i < n; i++)
    {
        float x, y;
        camera.Project(points[i], w, h, &x, &y);
        box.Add(x, y);
    }
    return box;
}

// A convex polygon on screen (counter-clockwise after the hull) and whether a point lies within
// a margin of it.
std::vector<std::pair<float, float>> ConvexHull(std::vector<std::pair<float, float>> p)
{
    std::sort(p.begin(), p.end());
    if (p.size() < 3) return p;
    std::vector<std::pair<float, float>> h(2 * p.size());
    auto cross = [](const std::pair<float, float> &o, const std::pair<float, float> &a, const std::pair<float, float> &b) {
        return (a.first - o.first) * (b.second - o.second) - (a.second - o.second) * (b.first - o.first);
    };
    size_t k = 0;
    for (size_t i = 0; i < p.size(); i++)
    {
        while (k >= 2 && cross(h[k - 2], h[k - 1], p[i]) <= 0) k--;
        h[k++] = p[i];
    }
    for (size_t i = p.size() - 1, t = k + 1; i > 0; i--)
    {
        while (k >= t && cross(h[k - 2], h[k - 1], p[i - 1]) <= 0) k--;
        h[k++] = p[i - 1];
    }
    h.resize(k - 1);
    return h;
}

bool InsideHull(const std::vector<std::pair<float, float>> &hull, float x, float y, float margin)
{
    const size_t n = hull.size();
    for (size_t i = 0; i < n; i++)
    {
        const auto &a = hull[i], &b = hull[(i + 1) % n];
        const float ex = b.first - a.first, ey = b.second - a.second;
        const float length = std::sqrt(ex * ex + ey * ey);
        if (length <= 0.0f) continue;
        // Distance to the right of the edge (outside for a counter-clockwise hull).
        const float outside = -((x - a.first) * ey - (y - a.second) * ex) / length;
        if (-outside > margin) return false;
    }
    return true;
}

// The hue of a colour in degrees (0 red, 120 green, 240 blue); -1 for a grey.
float Hue(float r, float g, float b)
{
    const float hi = std::max(r, std::max(g, b)), lo = std::min(r, std::min(g, b));
    if (hi - lo < 1e-3f) return -1.0f;
    float h;
    if (hi == r)
        h = 60.0f * std::fmod((g - b) / (hi - lo), 6.0f);
    else if (hi == g)
        h = 60.0f * ((b - r) / (hi - lo) + 2.0f);
    else
        h = 60.0f * ((r - g) / (hi - lo) + 4.0f);
    return h < 0.0f ? h + 360.0f : h;
}

float HueDistance(float a, float b)
{
    const float d = std::fabs(a - b);
    return std::min(d, 360.0f - d);
}

// The road, 400 m square round the car, and a pale wall 40 m behind it, drawn as world objects;
// in the road's reflection, a pale floor 30 m below the road behind the mirrored car.
ePlatformSolid *sRoad, *sWall;
const eSolidTextureEntry *sRoadTable, *sWallTable;
bMatrix4 sRoadMatrix, sWallMatrix, sMirroredFloorMatrix;

alignas(16) char sFrameMemory[1 << 20];

} // namespace

// A frame: the back buffer and the road reflection's target.
struct CarFrame
{
    ImageData Image;
    ImageData Reflection;
};

class CarLevelsGlTest : public MeshFixture, public ::testing::WithParamInterface<const char *>
{
public:
    LoadedDemoCars Cars;
    TestDataFolder Folder;
    FlatTestTrack Track;
    std::unique_ptr<World> TheTestWorld;
    std::unique_ptr<DriverInfo> Driver;
    std::unique_ptr<CameraMover> Mover;
    RideInfo Ride;
    int Handle = 0;
    Car *TheTestCar = nullptr;
    bool Loaded = false;
    bChunk *Lighting = nullptr;
    int LightingSize = 0;

    void SetUp() override
    {
        RenderForceSoftwareGl();
        RenderOptions &o = TheRenderOptions;
        o.FogEnable = 0;
        o.RoadReflectionEnable = 2; // the reflection's own target, unblurred
        o.CarEnvironmentMapEnable = 0;
        o.MotionBlurEnable = 0;
        o.BleachByPassEnable = 0;
        o.DepthOfFieldEnable = 0;
        o.OverBrightEnable = 0;
        o.LightStreaksEnable = 0;
        o.LightGlowEnable = 1;
        o.TintingEnable = 0;
        o.HorizonFogEnable = 0;
        o.RainEnable = 0;
        o.ParticleSystemEnable = 0;
        o.CrowdEnable = 0;
        o.CarHeadlightEnable = 0;
        o.CarShadowEnable = 2;
        o.CarLodLevel = 2; // the least detail is the test's
        ASSERT_TRUE(Open(RenderCreateSystemOf(RENDER_BACKEND_GL), kWidth, kHeight)) << RenderLastMessage();
        StartRenderer();
        eSetupViews();
        eSetupCubeViews();
        eResetPostProcessState();

        InstallChunkLoaderTable();
        ASSERT_TRUE(Cars.Load());
        // The demo circuit's lighting: its light rig and the "DEFAULT" light material the cars' paints take.
        ChunkWriter lighting;
        WriteDemoRegionLighting(lighting);
        LightingSize = (int)lighting.Bytes().Size();
        Lighting = (bChunk *)PoolCopy(lighting.Bytes().Data(), lighting.Bytes().Size());
        ASSERT_TRUE(LoadChunks(Lighting, LightingSize, "lighting"));
        ASSERT_TRUE(Folder.Create("carlevels"));
        for (const DemoFile &file : BuildDemoCarFiles())
            ASSERT_TRUE(Folder.Write(file.Name.c_str(), file.Data.data(), file.Data.size()));
        InitQueuedFiles();
        InitResourceFiles();
        ResetSkinCompositor();
        eInitModelPool();
        InitCarPartModelPool();
        InitCarEmitterPositions();
        Loaded = true; // closed at the end whatever opened
        ASSERT_TRUE(StartDemoCarStreaming(1, 4 * 1024 * 1024));

        // The dark disc drawn inside a wheel seen from its inner side, the soft outline of the
        // projected shadow and the windows' glass, as the game's global pack has them.
        ASSERT_EQ(RegisterDemoRendererTextures([](const TextureDesc &d) {
                      return std::string(d.Name) == "TIREMASK" || std::string(d.Name) == "WINDOW" ||
                             TextureDescHash(d) == kOutlineShadowHash;
                  }),
                  3);

        racetest::RegisterTestControllers();
        InitWorldEventPools();
        FlatTrackDesc track;
        track.HalfSize = FLAT_TRACK_MAX_HALF_SIZE;
        ASSERT_TRUE(Track.Load(track));
        TheRaceParameters.SetDefaults();
        TheRaceParameters.GameMode = RACE_MODE_RACE;
        InstallCarRenderRaceLinks();
        // The cars take their wheel mounts from their car type's tuning, as in a race.
        InstallCarPerformanceLinks();
        gRenderPassLinks.GetGameFlowState = [] { return (int)RENDER_GAMEFLOW_RACING; };
        TheTestWorld.reset(new World);

        sRoad = LoadSolid(BuildDemoBoxMesh("TEST_ROAD", 200.0f, 200.0f, 0.0f, 0xFFFFFFFFu));
        ASSERT_NE(sRoad, nullptr);
        sRoadTable = Table({MakeTexture("TEST_ROAD", 0, 0, 0, kRoadColour), MakeTexture("TEST_ROAD_TOP", 0, 0, 0, kRoadColour)});
        bIdentity(&sRoadMatrix);
        sRoadMatrix.v3 = bVector4(kCarPlace.x, kCarPlace.y, 0.0f, 1.0f);
        sWall = LoadSolid(BuildDemoBoxMesh("TEST_WALL", 200.0f, 1.0f, 60.0f, 0xFFFFFFFFu));
        ASSERT_NE(sWall, nullptr);
        sWallTable = Table({MakeTexture("TEST_WALL", 0, 0, 0, 0xFFB4BCC8u), MakeTexture("TEST_WALL_TOP", 0, 0, 0, 0xFFB4BCC8u)});
        sWallMatrix = sRoadMatrix;
        sWallMatrix.v3.y += 40.0f;
        sMirroredFloorMatrix = sRoadMatrix;
        sMirroredFloorMatrix.v3.z = -30.0f;
        gRenderPassLinks.BroadcastWorldRenderMessage = [](int viewIndex) {
            if (viewIndex != 4) return;
            const eModelDraw floor = {sRoad, sWallTable, 2, nullptr, 0, 0};
            eRenderSolid(eGetView(4), floor, &sMirroredFloorMatrix, nullptr, 0, DRAW_EXTRA_NO_CULL);
        };
        gRenderPassLinks.RenderWorldObjects = [](eView *view, int) {
            const eModelDraw road = {sRoad, sRoadTable, 2, nullptr, 0, 0};
            eRenderSolid(view, road, &sRoadMatrix, nullptr, 0, DRAW_EXTRA_NO_CULL);
            const eModelDraw wall = {sWall, sWallTable, 2, nullptr, 0, 0};
            eRenderSolid(view, wall, &sWallMatrix, nullptr, 0, DRAW_EXTRA_NO_CULL);
        };
    }

    void TearDown() override
    {
        Mover.reset();
        TheTestWorld.reset();
        ResetPerformanceLinks();
        Driver.reset();
        if (Handle != 0) TheCarLoader.ReleaseCar(Handle);
        if (Loaded)
        {
            StopDemoCarStreaming();
            ClearResourceFiles();
            ClearQueuedFiles();
        }
        Track.Unload();
        TheRaceParameters.SetDefaults();
        ResetRaceLinks();
        EXPECT_TRUE(Cars.Unload());
        if (Lighting != nullptr) UnloadChunks(Lighting, LightingSize, "lighting");
        ResetCarPartDatabase();
        MeshFixture::TearDown();
    }

    // The car of the type named, with the preview preset's light parts (the preset itself on
    // the car it names, the same parts of the car's own on the others), loaded and placed.
    void PlaceCar(const char *typeName, const char *paintName = nullptr, bool greenSwatches = false)
    {
        const uint32_t preset = FEHashUpper("DEMO_PRESET_NEON");
        RideInfo shown;
        shown.ApplyPresetRide(preset);
        const CarTypeInfo *type = GetCarTypeInfo(FEHashUpper(typeName));
        ASSERT_NE(type, nullptr) << typeName;
        if (type->Index == shown.GetCarType())
            Ride = shown;
        else
        {
            Ride.Init(type->Index, 0, 0, 0);
            Ride.SetStockParts(false);
            for (int slot : kLightSlots)
            {
                ASSERT_NE(shown.GetPart(slot), nullptr);
                // The preset's part name with the car's name in place of its car's.
                std::string name = shown.GetPart(slot)->GetName();
                name.replace(0, name.find('_'), typeName);
                const CarPart *part = TheCarPartDatabase.FindPart(type->Index, slot, bStringHash(name.c_str()), nullptr, -1);
                ASSERT_NE(part, nullptr) << name;
                Ride.SetPart(slot, part);
            }
        }
        // Painted, so that the car stands out from the road and its reflection from the dark.
        const char *paintKey = paintName != nullptr ? paintName : PaintOf(typeName);
        const CarPart *paint = TheCarPartDatabase.FindPart(type->Index, CARSLOT_BASE_PAINT, bStringHash(paintKey), nullptr, -1);
        ASSERT_NE(paint, nullptr);
        Ride.SetPart(CARSLOT_BASE_PAINT, paint);
        for (int slot : kSwatchSlots)
        {
            if (!greenSwatches) continue;
            const CarPart *swatch = TheCarPartDatabase.FindPart(type->Index, slot, bStringHash(kSwatchPaint), nullptr, -1);
            ASSERT_NE(swatch, nullptr) << slot;
            Ride.SetPart(slot, swatch);
        }
        // Every car composites its skin anew (another test's car may have left this skin painted).
        ClearSkinJobCache(bStringHash("DUMMY_SKIN1"));
        Ride.SetDummySkin(1);
        Handle = TheCarLoader.QueueCar(&Ride, false, 0);
        ASSERT_NE(Handle, 0);
        TheCarLoader.StartLoading(nullptr, nullptr);
        ASSERT_TRUE(TheCarLoader.WaitForCar(Handle));

        Driver.reset(new DriverInfo(1, DRIVER_KIND_HUMAN, &Ride, "TEST", 0, 0));
        CarStartPosition start = {kCarPlace, 0};
        TheTestCar = TheTestWorld->AddCar(&start, Driver.get(), 0, nullptr);
        ASSERT_NE(TheTestCar, nullptr);
        TheTestWorld->RebuildCarArray();
        ASSERT_NE(TheTestCar->RenderData, nullptr) << "the race bound the car's render data";

        // A free camera: the road reflection shows every car.
        Mover.reset(new CameraMover(1, CAMERA_MOVER_DEBUG_WORLD));
    }

    CameraPlace Place = kQuarterView;
    // The shadow option a frame with shadows draws with: 2 both shadows, 1 the ground grid only.
    int ShadowOption = 2;
    bVector3 CarPosition() const { return *TheTestCar->GetRenderPosition(1); }
    bVector3 Eye() const { return CarPosition() + Place.Eye; }
    bVector3 Target() const { return CarPosition() + Place.Target; }
    TestCamera Projection() const { return TestCamera(Eye(), Target(), Place.FieldOfView); }

    void Aim(const CameraPlace &place)
    {
        Place = place;
        Camera *camera = eGetView(1)->GetCamera();
        bMatrix4 view;
        eCreateLookAtMatrix(&view, Eye(), Target(), bVector3(0, 0, 1));
        camera->SetCameraMatrix(view, 0.0f);
        camera->fov = (uint16_t)place.FieldOfView;
        camera->nearClip = 0.5f;
        camera->farClip = 2000.0f;
    }

    // The car's matrix as drawn: its rows with its place.
    bMatrix4 CarMatrix() const
    {
        bMatrix4 m;
        bCopyMatrixRowsSetPosition(&m, *TheTestCar->GetRenderMatrix(1), CarPosition());
        return m;
    }

    // A frame of the car at a least detail level, with or without its shadows and light glows
    // (or without the car: the road alone); the back buffer and the road reflection's target,
    // read opaque.
    CarFrame DrawFrame(int level, bool shadow, bool glows, bool car = true)
    {
        TheTestCar->Drawable = car;
        CarMinDetail = CarMinDetailSecondary = level;
        TheRenderOptions.CarShadowEnable = shadow ? ShadowOption : 0;
        TheRenderOptions.LightGlowEnable = glows ? 1 : 0;
        gWorldTime.Ticks4000 = 4000; // the neon at a fixed phase
        FrameMallocReset(sFrameMemory, (int)sizeof(sFrameMemory));
        eClearBackBuffer();
        ePrepareFrame();
        eDrawFrameScene();
        CarFrame f;
        EXPECT_TRUE(RenderTestReadBack(Context.Device, nullptr, &f.Image));
        EXPECT_TRUE(RenderTestReadBack(Context.Device, eGetRoadReflectionSurface(0), &f.Reflection));
        for (ImageData *image : {&f.Image, &f.Reflection})
            for (size_t i = 3; i < image->Rgba.size(); i += 4) image->Rgba[i] = 0xFF;
        TheTestCar->Drawable = true;
        CarMinDetail = CarMinDetailSecondary = 0;
        return f;
    }

    // The box of the solids drawn at a level, in car space: the union of the meshes' bounds of
    // the body's model at that level, and of each wheel's model where it has a mesh, centred on
    // its wheel.
    void DrawnBounds(int level, bVector3 *lo, bVector3 *hi) const
    {
        *lo = bVector3(1e9f, 1e9f, 1e9f);
        *hi = bVector3(-1e9f, -1e9f, -1e9f);
        auto add = [&](const bVector3 &a, const bVector3 &b) {
            *lo = bVector3(std::min(lo->x, a.x), std::min(lo->y, a.y), std::min(lo->z, a.z));
            *hi = bVector3(std::max(hi->x, b.x), std::max(hi->y, b.y), std::max(hi->z, b.z));
        };
        // The bounds of the meshes of a slot's model at a level, named by the part's data.
        auto meshBounds = [this](int slot, int level, bVector3 *a, bVector3 *b) {
            const eSolid *solid = PartSolid(slot, 0, level);
            const ePlatformSolid *platform = solid != nullptr ? eFindSolidPlatformData(solid) : nullptr;
            if (platform == nullptr || platform->NumMeshes == 0) return false;
            *a = bVector3(1e9f, 1e9f, 1e9f);
            *b = bVector3(-1e9f, -1e9f, -1e9f);
            for (int i = 0; i < platform->NumMeshes; i++)
            {
                const eSolidMeshRecord &m = platform->Meshes[i];
                *a = bVector3(std::min(a->x, m.BoxMin[0]), std::min(a->y, m.BoxMin[1]), std::min(a->z, m.BoxMin[2]));
                *b = bVector3(std::max(b->x, m.BoxMax[0]), std::max(b->y, m.BoxMax[1]), std::max(b->z, m.BoxMax[2]));
            }
            return true;
        };
        bVector3 a(0, 0, 0), b(0, 0, 0);
        if (meshBounds(CARSLOT_BODY, level, &a, &b))
            add(a, b);
        else
            ADD_FAILURE() << "the body has a mesh at level " << level;
        // The wheels are drawn down to level 2, each at its place on the car.
        if (level <= 2)
        {
            if (meshBounds(CARSLOT_FRONT_WHEEL, 0, &a, &b))
            {
                bMatrix4 wheels[4], brakes[4];
                TheTestCar->GetWheelAndBrakeMatrices(wheels, brakes, 1);
                const float r = std::max({std::fabs(a.x), std::fabs(b.x), std::fabs(a.z), std::fabs(b.z)});
                const float half = std::max(std::fabs(a.y), std::fabs(b.y));
                for (const bMatrix4 &w : wheels)
                {
                    const bVector3 c = w.v3.Vec3();
                    add(bVector3(c.x - r, c.y - half, c.z - r), bVector3(c.x + r, c.y + half, c.z + r));
                }
            }
        }
    }

    // The solid of a slot's model (set, level), named by the fitted part's data; null for none.
    const eSolid *PartSolid(int slot, int set, int level) const
    {
        const CarPart *part = Ride.GetPart(slot);
        const CarPartModelNames *names = part != nullptr ? part->GetModelNames() : nullptr;
        if (names == nullptr) return nullptr;
        const uint32_t hash = names->GetModelNameHash(part->GetModelNameSeed(), set, level);
        return hash != 0 ? eFindSolid(hash) : nullptr;
    }

    // The box the shadow is thrown from: the level-0 models' bounds of the body's slots (the
    // bumpers, mirrors, body, wide body, roof, hood, trunk, skirts, spoiler and the decal slots
    // 47-51), named by the parts' data, grown by 0.1.
    void RenderBox(bVector3 *lo, bVector3 *hi) const
    {
        *lo = bVector3(1e9f, 1e9f, 1e9f);
        *hi = bVector3(-1e9f, -1e9f, -1e9f);
        for (int slot : {0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 47, 48, 49, 50, 51})
        {
            for (int set = 0; set < 2; set++)
            {
                const eSolid *solid = PartSolid(slot, set, 0);
                if (solid == nullptr) continue;
                *lo = bVector3(std::min(lo->x, solid->BoxMin.x), std::min(lo->y, solid->BoxMin.y), std::min(lo->z, solid->BoxMin.z));
                *hi = bVector3(std::max(hi->x, solid->BoxMax.x), std::max(hi->y, solid->BoxMax.y), std::max(hi->z, solid->BoxMax.z));
            }
        }
        *lo = bVector3(lo->x - 0.1f, lo->y - 0.1f, lo->z - 0.1f);
        *hi = bVector3(hi->x + 0.1f, hi->y + 0.1f, hi->z + 0.1f);
    }

    // The test's projection of world points into the frame, for the checks outside the fixture.
    struct Projector
    {
        const CarLevelsGlTest *Test;
        explicit Projector(const CarLevelsGlTest *test) : Test(test) {}
        void operator()(const bVector3 &carSpace, float *x, float *y) const
        {
            bVector3 w;
            bMulMatrixVector3(&w, Test->CarMatrix(), carSpace);
            Test->Projection().Project(w, kWidth, kHeight, x, y);
        }
    };

    // The sun's direction at the car: from a point 2300 above the origin, never lower than
    // 6800 / 65536 of a turn.
    bVector3 SunDirection() const
    {
        const bVector3 p = CarMatrix().v3.Vec3();
        bVector3 dir(p.x, p.y, p.z - 2300.0f);
        const float horizontal = std::sqrt(dir.x * dir.x + dir.y * dir.y);
        const float lowest = 6800.0f * 6.2831853f / 65536.0f;
        if (std::atan2(-dir.z, horizontal) < lowest)
        {
            const float l = std::sqrt(bDot(dir, dir));
            dir = bVector3(dir.x / horizontal * l * std::cos(lowest), dir.y / horizontal * l * std::cos(lowest),
                           -l * std::sin(lowest));
        }
        return dir;
    }

    // The car's collision shape thrown onto the road: each vertex lifted 0.275, placed with the
    // collision body and moved along the sun to the car's height; its convex hull (world x, y).
    std::vector<std::pair<float, float>> ThrownShapeHull() const
    {
        CarCollisionBody *body = TheTestCar->CarBody;
        std::vector<std::pair<float, float>> points;
        if (body == nullptr || body->Shape == nullptr) return points;
        const bVector3 sun = SunDirection(), offset = body->GetShapeOffset(), at = body->GetPosition();
        const bMatrix4 turn = body->GetOrientation();
        const float carZ = CarMatrix().v3.z;
        for (int i = 0; i < body->Shape->VertexCount; i++)
        {
            CollisionSupport v;
            body->Shape->GetVertex(i, body->Shape->Kind == COLLISION_SHAPE_POLYHEDRON ? &offset : nullptr, &v);
            const bVector3 l(v.Point.x, v.Point.y, v.Point.z + 0.275f);
            const bVector3 w(at.x + l.x * turn.v0.x + l.y * turn.v1.x + l.z * turn.v2.x,
                             at.y + l.x * turn.v0.y + l.y * turn.v1.y + l.z * turn.v2.y,
                             at.z + l.x * turn.v0.z + l.y * turn.v1.z + l.z * turn.v2.z);
            const float f = -(w.z - carZ) / sun.z;
            points.push_back({w.x + f * sun.x, w.y + f * sun.y});
        }
        return ConvexHull(points);
    }

    // The screen box of a car-space box placed on the car, moved by shift (world).
    ScreenBox ProjectedBox(const bVector3 &lo, const bVector3 &hi, const bVector3 &shift, bool mirrored, int w,
                           int h) const
    {
        bMatrix4 m = CarMatrix();
        m.v3 = bVector4(m.v3.x + shift.x, m.v3.y + shift.y, m.v3.z + shift.z, 1.0f);
        bVector3 corners[8];
        BoxCorners(lo, hi, m, corners);
        if (mirrored)
            for (bVector3 &c : corners) c.z = -c.z; // the road plane is z = 0
        return ProjectPoints(Projection(), corners, 8, w, h);
    }
};

// The pixels of a frame that differ from another's (or, without one, from a background colour),
// as a box and a list.
struct Changed
{
    ScreenBox Box;
    std::vector<std::pair<int, int>> Pixels;
};

Changed ChangedPixels(const ImageData &image, const ImageData *other, Pixel background)
{
    Changed c;
    for (int y = 0; y < (int)image.Height; y++)
        for (int x = 0; x < (int)image.Width; x++)
        {
            const Pixel p = At(image, x, y);
            if (Same(p, other != nullptr ? At(*other, x, y) : background)) continue;
            c.Box.Add((float)x, (float)y);
            c.Pixels.push_back({x, y});
        }
    return c;
}

// Whether a pixel box matches a projected one: every edge within tolerance. A pixel covers
// [x, x + 1), so the projected right and bottom edges are compared with the last pixel + 1.
::testing::AssertionResult BoxesMatch(const ScreenBox &pixels, const ScreenBox &projected, float tolerance)
{
    const float d[4] = {pixels.X0 - projected.X0, pixels.Y0 - projected.Y0, pixels.X1 + 1.0f - projected.X1,
                        pixels.Y1 + 1.0f - projected.Y1};
    for (float v : d)
        if (std::fabs(v) > tolerance)
            return ::testing::AssertionFailure()
                   << "pixels (" << pixels.X0 << ", " << pixels.Y0 << ") - (" << pixels.X1 + 1 << ", " << pixels.Y1 + 1
                   << "), projected (" << projected.X0 << ", " << projected.Y0 << ") - (" << projected.X1 << ", "
                   << projected.Y1 << ")";
    return ::testing::AssertionSuccess();
}

// Pixels outside a box (with a margin).
int PixelsOutside(const Changed &c, const ScreenBox &box, float margin)
{
    int n = 0;
    for (const auto &p : c.Pixels)
        if (!box.Contains((float)p.first + 0.5f, (float)p.second + 0.5f, margin)) n++;
    return n;
}

// Each level's frame with everything on, and the reflection, against their references.
TEST_P(CarLevelsGlTest, EachLevelAndTheReflectionMatchTheirReferences)
{
    PlaceCar(GetParam());
    if (HasFatalFailure()) return;
    Aim(kQuarterView);
    const std::string stem = std::string("car-") + GetParam();
    std::string lower;
    for (char c : stem) lower += (char)std::tolower((unsigned char)c);
    for (int level = 0; level < 4; level++)
    {
        const CarFrame f = DrawFrame(level, true, true);
        ExpectMatchesReferenceIn(VX_CARRENDER_TEST_DATA, f.Image, (lower + "-level" + std::to_string(level)).c_str());
        if (level == 0)
            ExpectMatchesReferenceIn(VX_CARRENDER_TEST_DATA, f.Reflection, (lower + "-reflection").c_str());
    }
}

// The body alone (no shadow, no glows) covers the box projected from the drawn solids' bounds, to
// 2 pixels, at every level; the box moved half a metre along the car or up is refused.
TEST_P(CarLevelsGlTest, TheSilhouetteIsTheProjectedBoxOfTheDrawnSolids)
{
    PlaceCar(GetParam());
    if (HasFatalFailure()) return;
    Aim(kSideView);
    // Without the mirrored car: its draw, seeing the car's middle from below the road, would keep
    // the next frame's far car at level 2.
    TheRenderOptions.RoadReflectionEnable = 1;
    const CarFrame road = DrawFrame(0, false, false, false);
    for (int level = 0; level < 4; level++)
    {
        const CarFrame f = DrawFrame(level, false, false);
        const Changed body = ChangedPixels(f.Image, &road.Image, {});
        ASSERT_GT(body.Pixels.size(), 1000u) << "level " << level << ": the car is drawn";
        bVector3 lo, hi;
        DrawnBounds(level, &lo, &hi);
        const ScreenBox box = ProjectedBox(lo, hi, bVector3(0, 0, 0), false, kWidth, kHeight);
        EXPECT_TRUE(BoxesMatch(body.Box, box, 2.0f)) << "level " << level;
        for (const bVector3 &shift : {bVector3(0.5f, 0, 0), bVector3(0, 0, 0.5f)})
            EXPECT_FALSE(BoxesMatch(body.Box, ProjectedBox(lo, hi, shift, false, kWidth, kHeight), 2.0f))
                << "level " << level << ": a box moved half a metre is refused";
    }
}

// The reflection's pixels lie in the box mirrored in the road, on the reflection's own target,
// and fill it; mirrored from half a metre higher they do not.
TEST_P(CarLevelsGlTest, TheReflectionLiesInTheBoxMirroredInTheRoad)
{
    PlaceCar(GetParam());
    if (HasFatalFailure()) return;
    Aim(kQuarterView);
    const CarFrame road = DrawFrame(0, false, false, false);
    const CarFrame f = DrawFrame(0, false, false);
    const int w = (int)f.Reflection.Width, h = (int)f.Reflection.Height;
    const Changed mirrored = ChangedPixels(f.Reflection, &road.Reflection, {});
    ASSERT_GT(mirrored.Pixels.size(), 200u) << "the reflection shows the car";
    // The reflection draws the car at its coarser levels (the road mirrors 3 and 2).
    bVector3 lo, hi, lo3, hi3;
    DrawnBounds(2, &lo, &hi);
    DrawnBounds(3, &lo3, &hi3);
    lo = bVector3(std::min(lo.x, lo3.x), std::min(lo.y, lo3.y), std::min(lo.z, lo3.z));
    hi = bVector3(std::max(hi.x, hi3.x), std::max(hi.y, hi3.y), std::max(hi.z, hi3.z));
    const ScreenBox box = ProjectedBox(lo, hi, bVector3(0, 0, 0), true, w, h);
    EXPECT_EQ(PixelsOutside(mirrored, box, 2.0f), 0);
    EXPECT_GT(mirrored.Box.X1 - mirrored.Box.X0, 0.8f * (box.X1 - box.X0)) << "it spans the car's length";
    EXPECT_GT(PixelsOutside(mirrored, ProjectedBox(lo, hi, bVector3(0, 0, 0.5f), true, w, h), 2.0f), 0)
        << "a box mirrored from half a metre higher is refused";
}

// The shadow's pixels (those the shadows darken) lie in the hull of the car's collision shape
// thrown along the sun onto the road, grown by its rim (1.4 times about its middle), with the
// ground grid under the car; the hull half a metre toward the sun is refused.
TEST_P(CarLevelsGlTest, TheShadowLiesInTheHullThrownAlongTheSun)
{
    PlaceCar(GetParam());
    if (HasFatalFailure()) return;
    Aim(kQuarterView);
    const CarFrame road = DrawFrame(0, false, false, false);
    const CarFrame plain = DrawFrame(0, false, false);
    const CarFrame shaded = DrawFrame(0, true, false);
    Changed shadow;
    for (int y = 0; y < kHeight; y++)
        for (int x = 0; x < kWidth; x++)
        {
            const Pixel a = At(plain.Image, x, y), b = At(shaded.Image, x, y);
            // Darker road: the car's own pixels are left to the silhouette check.
            if (Same(a, At(road.Image, x, y)) && b.R + b.G + b.B < a.R + a.G + a.B) shadow.Pixels.push_back({x, y});
        }
    ASSERT_GT(shadow.Pixels.size(), 200u) << "the shadow darkens the road";

    const bMatrix4 m = CarMatrix();
    const bVector3 dir = SunDirection();
    const float horizontal = std::sqrt(dir.x * dir.x + dir.y * dir.y);
    const std::vector<std::pair<float, float>> thrown = ThrownShapeHull();
    ASSERT_GE(thrown.size(), 3u) << "the car has a collision shape";
    float cx = 0.0f, cy = 0.0f;
    for (const auto &p : thrown) cx += p.first / (float)thrown.size(), cy += p.second / (float)thrown.size();
    bVector3 lo, hi;
    RenderBox(&lo, &hi);
    const TestCamera camera = Projection();
    auto hullOf = [&](const bVector3 &shift) {
        std::vector<std::pair<float, float>> points;
        auto add = [&](float x, float y) {
            float sx, sy;
            camera.Project(bVector3(x + shift.x, y + shift.y, 0.0f), kWidth, kHeight, &sx, &sy);
            points.push_back({sx, sy});
        };
        // The outline with its rim.
        for (const auto &p : thrown) add(cx + 1.4f * (p.first - cx), cy + 1.4f * (p.second - cy));
        // The ground grid: the render box's footprint spread 1.05 times about the car.
        for (int i = 0; i < 4; i++)
        {
            const bVector3 l((i & 1) ? hi.x * 1.05f : lo.x * 1.05f, (i & 2) ? hi.y * 1.05f : lo.y * 1.05f, 0.0f);
            bVector3 g;
            bMulMatrixVector3(&g, m, l);
            add(g.x, g.y);
        }
        return ConvexHull(points);
    };
    auto outside = [&](const std::vector<std::pair<float, float>> &hull) {
        int n = 0;
        for (const auto &q : shadow.Pixels)
            if (!InsideHull(hull, (float)q.first + 0.5f, (float)q.second + 0.5f, 2.0f)) n++;
        return n;
    };
    EXPECT_EQ(outside(hullOf(bVector3(0, 0, 0))), 0);
    const bVector3 towardSun(-0.5f * dir.x / horizontal, -0.5f * dir.y / horizontal, 0.0f);
    EXPECT_GT(outside(hullOf(towardSun)), 0) << "a hull moved half a metre toward the sun is refused";
}

// How much a frame darkens the road (the three channels together, over the 3 x 3 pixels about a
// road point) against the road alone.
float Darkening(const ImageData &road, const ImageData &frame, const TestCamera &camera, float x, float y)
{
    float sx, sy;
    camera.Project(bVector3(x, y, 0.0f), kWidth, kHeight, &sx, &sy);
    float sum = 0.0f;
    for (int dy = -1; dy <= 1; dy++)
        for (int dx = -1; dx <= 1; dx++)
        {
            const Pixel a = At(road, (int)sx + dx, (int)sy + dy), b = At(frame, (int)sx + dx, (int)sy + dy);
            sum += (float)(a.R + a.G + a.B - b.R - b.G - b.B);
        }
    return sum / 9.0f;
}

// The soft rim: out from the middle of the thrown outline's edge farthest along the sun, across
// the rim (0.4 times the outline's reach from its middle), the road is darkened less and less:
// clearly at a fifth of the way, less at half, hardly at four fifths. A frame whose shadow has no
// rim (only the ground grid is drawn) is refused.
::testing::AssertionResult RimFalls(const float d[3])
{
    if (d[1] >= 1.0f && d[0] > d[1] + 1.0f && d[1] > d[2] + 1.0f && d[2] >= -0.5f) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "darkening across the rim " << d[0] << ", " << d[1] << ", " << d[2];
}

TEST_P(CarLevelsGlTest, TheProjectedShadowsRimFadesOut)
{
    PlaceCar(GetParam());
    if (HasFatalFailure()) return;
    Aim(kQuarterView);
    const std::vector<std::pair<float, float>> thrown = ThrownShapeHull();
    ASSERT_GE(thrown.size(), 3u) << "the car has a collision shape";
    float cx = 0.0f, cy = 0.0f;
    for (const auto &p : thrown) cx += p.first / (float)thrown.size(), cy += p.second / (float)thrown.size();
    const bVector3 sun = SunDirection();
    size_t best = 0;
    float bestAlong = -1e9f;
    for (size_t i = 0; i < thrown.size(); i++)
    {
        const auto &a = thrown[i], &b = thrown[(i + 1) % thrown.size()];
        const float along = (a.first + b.first) * 0.5f * sun.x + (a.second + b.second) * 0.5f * sun.y;
        if (along > bestAlong) bestAlong = along, best = i;
    }
    const auto &a = thrown[best], &b = thrown[(best + 1) % thrown.size()];
    const float mx = (a.first + b.first) * 0.5f, my = (a.second + b.second) * 0.5f;
    const TestCamera camera = Projection();
    auto across = [&](const CarFrame &road, const CarFrame &frame, float out[3]) {
        const float t[3] = {0.2f, 0.5f, 0.8f};
        for (int k = 0; k < 3; k++)
            out[k] = Darkening(road.Image, frame.Image, camera, mx + 0.4f * t[k] * (mx - cx), my + 0.4f * t[k] * (my - cy));
    };
    const CarFrame road = DrawFrame(0, false, false, false);
    float d[3];
    across(road, DrawFrame(0, true, false), d);
    EXPECT_TRUE(RimFalls(d));
    ShadowOption = 1;
    float gridOnly[3];
    across(road, DrawFrame(0, true, false), gridOnly);
    EXPECT_FALSE(RimFalls(gridOnly)) << "a shadow without a rim (only the ground grid) is refused";
}

// The painted side between the wheels (the right side, which the quarter view sees): among its
// pixels (2 pixels in from its projected edges) with some colour, the share within 25 degrees of
// a hue; the number of pixels looked at comes back in count.
float SideHueShare(const CarLevelsGlTest::Projector &project, const ImageData &image, const DemoBodyShape &s, float hue,
                   int *count)
{
    const float x0 = s.RearAxle + s.ArchRadius + 0.15f, x1 = s.FrontAxle - s.ArchRadius - 0.15f;
    float top = 10.0f;
    for (int i = 0; i < s.TopCount; i++)
        if (s.Top[i][0] <= x1 && s.Top[i][0] >= x0) top = std::min(top, s.Top[i][1]);
    top = std::min({top, s.Top[0][1], s.Top[s.TopCount - 1][1]}) - 0.08f;
    const float bottom = s.Sill + 0.08f;
    std::vector<std::pair<float, float>> corners;
    for (const bVector3 &c : {bVector3(x0, -s.HalfWidth, bottom), bVector3(x1, -s.HalfWidth, bottom),
                              bVector3(x1, -s.HalfWidth, top), bVector3(x0, -s.HalfWidth, top)})
    {
        float x, y;
        project(c, &x, &y);
        corners.push_back({x, y});
    }
    const std::vector<std::pair<float, float>> hull = ConvexHull(corners);
    int n = 0, near = 0;
    for (int y = 0; y < (int)image.Height; y++)
        for (int x = 0; x < (int)image.Width; x++)
        {
            if (!InsideHull(hull, (float)x + 0.5f, (float)y + 0.5f, -2.0f)) continue;
            const Pixel p = At(image, x, y);
            const int hi = std::max({p.R, p.G, p.B}), lo = std::min({p.R, p.G, p.B});
            n++;
            if (hi > 0 && (float)(hi - lo) / (float)hi >= 0.25f && HueDistance(Hue((float)p.R, (float)p.G, (float)p.B), hue) <= 25.0f)
                near++;
        }
    *count = n;
    return n > 0 ? (float)near / (float)n : 0.0f;
}

// The hue of a paint part's colour attributes.
float PaintHue(const char *paint)
{
    const CarPart *p = TheCarPartDatabase.FindPart(0, CARSLOT_BASE_PAINT, bStringHash(paint), nullptr, -1);
    if (p == nullptr) return -1.0f;
    return Hue((float)p->GetAttribute(bStringHash("RED"), 0), (float)p->GetAttribute(bStringHash("GREEN"), 0),
               (float)p->GetAttribute(bStringHash("BLUE"), 0));
}

// The car is painted: its side between the wheels shows its paint's hue under the lighting at
// every level, not another hue; a car left black (painted nearly black) is refused.
TEST_P(CarLevelsGlTest, ThePaintedSideTakesThePaintsHue)
{
    const DemoBodyShape *shape = FindDemoBodyShape(GetParam());
    ASSERT_NE(shape, nullptr);
    PlaceCar(GetParam());
    if (HasFatalFailure()) return;
    Aim(kQuarterView);
    const float hue = PaintHue(PaintOf(GetParam()));
    ASSERT_GE(hue, 0.0f) << "the paint has a colour";
    for (int level = 0; level < 4; level++)
    {
        const CarFrame f = DrawFrame(level, false, false);
        int count = 0;
        const float share = SideHueShare(Projector(this), f.Image, *shape, hue, &count);
        ASSERT_GT(count, 200) << "level " << level << ": the side is in view";
        EXPECT_GE(share, 0.8f) << "level " << level;
        EXPECT_LT(SideHueShare(Projector(this), f.Image, *shape, std::fmod(hue + 120.0f, 360.0f), &count), 0.2f)
            << "level " << level << ": another hue is refused";
    }
}

TEST_P(CarLevelsGlTest, AnUnpaintedBodyIsRefused)
{
    const DemoBodyShape *shape = FindDemoBodyShape(GetParam());
    ASSERT_NE(shape, nullptr);
    PlaceCar(GetParam(), "GLOSS_L1_COLOR07"); // nearly black
    if (HasFatalFailure()) return;
    Aim(kQuarterView);
    int count = 0;
    EXPECT_LT(SideHueShare(Projector(this), DrawFrame(0, false, false).Image, *shape, PaintHue(PaintOf(GetParam())), &count), 0.2f);
}

// The car's pixels (those that differ from the road alone) of the swatches' green.
int GreenPixels(const CarFrame &f, const CarFrame &road)
{
    const float green = PaintHue(kSwatchPaint);
    int n = 0;
    for (int y = 0; y < kHeight; y++)
        for (int x = 0; x < kWidth; x++)
        {
            const Pixel p = At(f.Image, x, y);
            if (Same(p, At(road.Image, x, y))) continue;
            const int hi = std::max({p.R, p.G, p.B}), lo = std::min({p.R, p.G, p.B});
            if (hi >= 40 && (float)(hi - lo) / (float)hi >= 0.4f && HueDistance(Hue((float)p.R, (float)p.G, (float)p.B), green) <= 25.0f)
                n++;
        }
    return n;
}

// The swatch paints reach only the skin's marker texels, which no texture coordinate of the body
// samples: with green swatches on a car of another paint, no pixel of the car is green at any
// level, from the quarter or the side.
TEST_P(CarLevelsGlTest, TheSwatchMarkersNeverShow)
{
    PlaceCar(GetParam(), nullptr, true);
    if (HasFatalFailure()) return;
    Aim(kQuarterView);
    const CarFrame road = DrawFrame(0, false, false, false);
    for (int level = 0; level < 4; level++) EXPECT_EQ(GreenPixels(DrawFrame(level, false, false), road), 0) << "level " << level;
    Aim(kSideView);
    const CarFrame sideRoad = DrawFrame(0, false, false, false);
    EXPECT_EQ(GreenPixels(DrawFrame(0, false, false), sideRoad), 0) << "from the side";
}

// The check refuses a car that shows the swatches' green: one painted in it all over.
TEST_P(CarLevelsGlTest, ACarOfTheSwatchesGreenIsRefused)
{
    PlaceCar(GetParam(), kSwatchPaint, true);
    if (HasFatalFailure()) return;
    Aim(kQuarterView);
    const CarFrame road = DrawFrame(0, false, false, false);
    EXPECT_GT(GreenPixels(DrawFrame(0, false, false), road), 1000);
}

// The neon's brightest pixels (of those brighter than the road) have the hue of the neon
// part's colour; the hue of another colour is refused.
TEST_P(CarLevelsGlTest, TheNeonsBrightestPixelsHaveThePartsHue)
{
    PlaceCar(GetParam());
    if (HasFatalFailure()) return;
    Aim(kQuarterView);
    const CarPart *neon = Ride.GetPart(CARSLOT_NEON);
    ASSERT_NE(neon, nullptr);
    const float want = Hue((float)neon->GetAttribute(bStringHash("RED"), 0), (float)neon->GetAttribute(bStringHash("GREEN"), 0),
                           (float)neon->GetAttribute(bStringHash("BLUE"), 0));
    ASSERT_GE(want, 0.0f) << "the neon part has a colour";
    // The neon (its tubes and its glow on the road) without the light glows, whose flares flicker
    // from frame to frame, against the road alone: what the neon brightens off the car's body.
    const CarFrame road = DrawFrame(0, true, true, false);
    const CarFrame body = DrawFrame(0, false, false);
    const auto glowPass = gRenderPassLinks.RenderCarLightGlows;
    gRenderPassLinks.RenderCarLightGlows = [](eView *, int) {};
    const CarFrame lit = DrawFrame(0, true, true);
    gRenderPassLinks.RenderCarLightGlows = glowPass;
    std::vector<std::pair<int, std::pair<int, int>>> added;
    for (int y = 0; y < kHeight; y++)
        for (int x = 0; x < kWidth; x++)
        {
            const Pixel a = At(road.Image, x, y), b = At(lit.Image, x, y);
            if (Same(a, At(body.Image, x, y)) && b.R + b.G + b.B > a.R + a.G + a.B)
                added.push_back({b.R + b.G + b.B, {x, y}});
        }
    ASSERT_GT(added.size(), 50u) << "the neon is drawn";
    std::sort(added.rbegin(), added.rend());
    const size_t count = std::min<size_t>(added.size(), 50);
    float r = 0, g = 0, b = 0;
    for (size_t i = 0; i < count; i++)
    {
        const Pixel p = At(lit.Image, added[i].second.first, added[i].second.second);
        r += (float)p.R;
        g += (float)p.G;
        b += (float)p.B;
    }
    const float got = Hue(r, g, b);
    EXPECT_LE(HueDistance(got, want), 20.0f) << "brightest hue " << got << ", the part's " << want;
    EXPECT_GT(HueDistance(got, std::fmod(want + 60.0f, 360.0f)), 20.0f) << "another hue is refused";
}

INSTANTIATE_TEST_SUITE_P(DemoCars, CarLevelsGlTest, ::testing::Values("COUPE", "HATCH", "MUSCLE"),
                         [](const ::testing::TestParamInfo<const char *> &info) { return std::string(info.param); });
