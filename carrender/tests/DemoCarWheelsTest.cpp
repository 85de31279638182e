// A demo car loaded from the demo files as the game loads it, drawn on the recording device: its
// four wheels stand at the wheel mounts of its tuning record, turned with their outsides out, and
// its brake callipers sit inside its wheels.
#include "base/StringHash.h"
#include "base/files/QueuedFile.h"
#include "base/files/ResourceFile.h"
#include "base/files/tests/TestDataFolder.h"
#include "carrender/CarDraw.h"
#include "carrender/tests/CarRenderTestData.h"
#include "cars/loader/CarLoader.h"
#include "cars/loader/SkinCompositor.h"
#include "cars/parts/PresetRide.h"
#include "cars/parts/CarTypeInfo.h"
#include "performance/TuningRecord.h"
#include "render/packs/PlatformSolid.h"
#include "render/packs/StreamingPack.h"
#include "render/packs/StreamingPackLoads.h"
#include "render/passes/MeshRender.h"
#include "render/tests/RenderDeviceFixture.h"
#include "render/views/eEffect.h"
#include "shell/loaders/ChunkLoaderTable.h"
#include "tools/DemoData.h"
#include "tools/DemoSceneMeshes.h"
#include "tools/LoadedDemoCars.h"

#include <cmath>
#include <string>
#include <vector>

namespace
{
// A queued car mesh: the solid it belongs to and the point of the model it is drawn at.
struct QueuedCarMesh
{
    const ePlatformSolid *Platform;
    bMatrix4 Matrix;
    uint32_t TextureHash;
};

std::vector<QueuedCarMesh> QueuedCarMeshes()
{
    std::vector<QueuedCarMesh> out;
    for (int group = 0; group < NUM_DRAW_GROUPS; group++)
        for (int layer = 0; layer < NUM_DRAW_LAYERS; layer++)
        {
            TextureBucket *first = eGetFirstBucket(group, layer, EFFECT_CAR);
            if (first == nullptr) continue;
            const bNode *end = first->Prev;
            for (TextureBucket *b = first; b != end; b = b->GetNext())
                for (MeshRenderEntry *e = b->Entries.GetHead(); e != b->Entries.EndOfList(); e = e->GetNext())
                    if (e->Matrix != nullptr)
                        out.push_back({e->Platform, *e->Matrix, b->Texture != nullptr ? b->Texture->NameHash : 0});
        }
    return out;
}

const ePlatformSolid *PlatformOf(const char *name)
{
    const eSolid *solid = eFindSolid(bStringHash(name));
    return solid != nullptr ? eFindSolidPlatformData(solid) : nullptr;
}

bVector3 Transform(const bMatrix4 &m, const bVector3 &p)
{
    return bVector3(p.x * m.v0.x + p.y * m.v1.x + p.z * m.v2.x + m.v3.x, p.x * m.v0.y + p.y * m.v1.y + p.z * m.v2.y + m.v3.y,
                    p.x * m.v0.z + p.y * m.v1.z + p.z * m.v2.z + m.v3.z);
}

class DemoCarWheelsTest : public RenderDeviceFixture, public TestCarData
{
  protected:
    void SetUp() override
    {
        TestCarData::SetUp();
        ASSERT_TRUE(Open());
        StartRenderer();
        InstallChunkLoaderTable();
        ASSERT_TRUE(Cars.Load());
        ASSERT_TRUE(Folder.Create("demo"));
        for (const DemoFile &file : BuildDemoCarFiles())
            ASSERT_TRUE(Folder.Write(file.Name.c_str(), file.Data.data(), file.Data.size()));
        InitQueuedFiles();
        InitResourceFiles();
        ResetSkinCompositor();
        TheCarLoader.Init();
        ASSERT_TRUE(TheCarLoader.InitMemory(1024 * 1024));
        TheCarLoader.SetMode(0, 0);
        ASSERT_TRUE(eLoadStreamingTexturePack("CARS\\TEXTURES.BIN", nullptr, nullptr, 0));
        ASSERT_TRUE(eLoadStreamingTexturePack("CARS\\WHEELS\\TEXTURES.BIN", nullptr, nullptr, 0));
        ASSERT_TRUE(eWaitForStreamingTexturePack(nullptr));
        // The wheel geometry packs, open from the front end on (one per rim).
        for (const DemoFile &file : BuildDemoCarFiles())
            if (file.Name.rfind("CARS\\WHEELS\\GEOMETRY_", 0) == 0)
            {
                ASSERT_TRUE(eLoadStreamingSolidPack(file.Name.c_str(), nullptr, nullptr, 0));
                ASSERT_TRUE(eWaitForStreamingSolidPack(file.Name.c_str()));
            }
    }
    void TearDown() override
    {
        if (Handle != 0) TheCarLoader.ReleaseCar(Handle);
        TheCarLoader.Shutdown();
        // Every pack the test or the loader opened, with the device objects of its members.
        for (const DemoFile &file : BuildDemoCarFiles())
        {
            if (eIsStreamingSolidPackOpen(file.Name.c_str())) eUnloadStreamingSolidPack(file.Name.c_str());
            if (eIsStreamingTexturePackOpen(file.Name.c_str())) eUnloadStreamingTexturePack(file.Name.c_str());
        }
        ClearResourceFiles();
        ClearQueuedFiles();
        EXPECT_TRUE(Cars.Unload());
        TestCarData::TearDown();
        eReleaseAllPlatformSolids(); // the vertex buffers queued for release
        RenderDeviceFixture::TearDown();
    }

    // Loads the ride's car through the car loader.
    void LoadCar(RideInfo *ride, int skin = 1)
    {
        ride->SetDummySkin(skin);
        Handle = TheCarLoader.QueueCar(ride, false, 0);
        ASSERT_NE(Handle, 0);
        TheCarLoader.StartLoading(nullptr, nullptr);
        ASSERT_TRUE(TheCarLoader.WaitForCar(Handle));
    }

    // The car drawn at a place with its wheel, brake and spinner matrices as a car's passes give
    // them (the wheels at their mounts), the car's meshes left in the queue.
    std::vector<QueuedCarMesh> Draw(CarRenderInfo *info, const TuningRecord &tuning, const bVector3 &position)
    {
        Context.Device->BeginScene();
        eFlushBuckets();
        Context.Device->EndScene();
        FrameMallocReset(FrameMemory, (int)sizeof(FrameMemory));
        bMatrix4 rotation, wheels1[4], brakes[4], wheels3[4];
        bIdentity(&rotation);
        for (int i = 0; i < 4; i++)
        {
            bIdentity(&wheels1[i]);
            const float *mount = tuning.Wheels[i].Position;
            wheels1[i].v3 = bVector4(mount[0], mount[1], mount[2], 1.0f);
            brakes[i] = wheels3[i] = wheels1[i];
        }
        info->Render(OpenTestView(12), nullptr, &position, &rotation, wheels1, brakes, wheels3, 0, 0, 0, 0, 0);
        return QueuedCarMeshes();
    }

    // The car drawn as traffic, its meshes left in the queue.
    std::vector<QueuedCarMesh> DrawTraffic(CarRenderInfo *info, const bVector3 &position)
    {
        Context.Device->BeginScene();
        eFlushBuckets();
        Context.Device->EndScene();
        FrameMallocReset(FrameMemory, (int)sizeof(FrameMemory));
        bMatrix4 rotation, wheels[4];
        bIdentity(&rotation);
        for (bMatrix4 &w : wheels) bIdentity(&w);
        TrafficCarRender(info, OpenTestView(12), nullptr, &position, &rotation, wheels, wheels, wheels, 0, 0, 0, 0, 0);
        return QueuedCarMeshes();
    }

    // Checks that the car, seen from each side, draws each of its wheels at its mount, its outside
    // turned out, and the calliper of every wheel within that wheel; returns the wheels seen.
    void CheckWheelsAndCallipers(const RideInfo &ride, const char *rimModel, int rimSize, const char *frontCalliper,
                                 const char *rearCalliper)
    {
        CarRenderInfo *info = CreateCarRenderInfo(&ride, nullptr);
        ASSERT_NE(info, nullptr);
        const TuningRecord &tuning = ride.GetCarTypeInfo()->PhysicsData.Base;
        const ePlatformSolid *wheel = PlatformOf(rimModel);
        const ePlatformSolid *calliper[2] = {PlatformOf(frontCalliper), PlatformOf(rearCalliper)};
        ASSERT_NE(wheel, nullptr) << rimModel;
        ASSERT_NE(calliper[0], nullptr) << frontCalliper;
        ASSERT_NE(calliper[1], nullptr) << rearCalliper;
        const eSolid *wheelSolid = eFindSolid(bStringHash(rimModel));
        const bVector3 wheelMiddle((wheelSolid->BoxMin.x + wheelSolid->BoxMax.x) * 0.5f,
                                   (wheelSolid->BoxMin.y + wheelSolid->BoxMax.y) * 0.5f,
                                   (wheelSolid->BoxMin.z + wheelSolid->BoxMax.z) * 0.5f);
        int wheelsSeen[4] = {0, 0, 0, 0}, callipersSeen[4] = {0, 0, 0, 0};
        for (float side : {1.0f, -1.0f})
        {
            // The camera (at the origin) 10 units off the car's side.
            const bVector3 position(0.0f, -10.0f * side, 0.0f);
            for (const QueuedCarMesh &m : Draw(info, tuning, position))
            {
                const bool isWheel = m.Platform == wheel;
                const int c = m.Platform == calliper[0] ? 0 : (m.Platform == calliper[1] ? 1 : -1);
                if (!isWheel && c < 0) continue;
                // The mount nearest the drawn piece.
                const bVector3 at = Transform(m.Matrix, isWheel ? wheelMiddle : bVector3(-0.1f, 0.025f, 0.09f)) - position;
                int best = 0;
                float bestDistance = 1e30f;
                for (int i = 0; i < 4; i++)
                {
                    const float *mount = tuning.Wheels[i].Position;
                    const float d = std::hypot(at.x - mount[0], at.y - mount[1], at.z - mount[2]);
                    if (d < bestDistance) best = i, bestDistance = d;
                }
                const float *mount = tuning.Wheels[best].Position;
                if (isWheel)
                {
                    wheelsSeen[best]++;
                    // Its middle at the mount (the car's parts stand 0.01 above it), its axle across.
                    EXPECT_NEAR(at.x, mount[0], 1e-3f) << "wheel " << best;
                    EXPECT_NEAR(at.z, mount[2] + 0.01f, 1e-3f) << "wheel " << best;
                    EXPECT_NEAR(at.y, mount[1], 0.02f) << "wheel " << best;
                    // The model's +y (into the wheel) points toward the car's middle.
                    EXPECT_LT(m.Matrix.v1.y * mount[1], 0.0f) << "wheel " << best << " turned inside out";
                    EXPECT_NEAR(std::fabs(m.Matrix.v0.x), 1.0f, 1e-4f) << "wheel " << best;
                }
                else
                {
                    callipersSeen[best]++;
                    EXPECT_EQ(c, best < 2 ? 0 : 1) << "front wheels take the front calliper, rear the rear";
                    // Within the rim, and across between the wheel's outer face and its mount.
                    EXPECT_LT(std::hypot(at.x - mount[0], at.z - mount[2] - 0.01f), DemoRimRadius(rimSize))
                        << "calliper " << best;
                    EXPECT_LT(std::fabs(at.y - mount[1]), 0.5f * DEMO_TYRE_WIDTH) << "calliper " << best;
                }
            }
        }
        for (int i = 0; i < 4; i++)
        {
            EXPECT_EQ(wheelsSeen[i], 2) << "wheel " << i << " is drawn from its own side, once: its tyre and rim face";
            EXPECT_EQ(callipersSeen[i], 1) << "calliper " << i << " is drawn from its own side, once";
        }
        Context.Device->BeginScene();
        eFlushBuckets();
        Context.Device->EndScene();
        DestroyCarRenderInfo(info);
    }

    LoadedDemoCars Cars;
    TestDataFolder Folder;
    int Handle = 0;
};

TEST_F(DemoCarWheelsTest, AStockDemoCarDrawsItsWheelsAtTheirMountsAndItsCallipersInsideThem)
{
    RideInfo ride;
    ride.Init(0, 0, 0, 0);
    ride.SetStockPartsDefault();
    LoadCar(&ride);
    ASSERT_EQ(ride.GetPart(CARSLOT_FRONT_WHEEL)->GetUpgradeLevel(), 0);
    CheckWheelsAndCallipers(ride, "RIM_STOCK_16_MODEL_A", 16, "COUPE_BRAKE_A", "COUPE_BRAKE_REAR_A");
}

// An upgraded rim is stretched across by the car's wheel radius; its wheel still stands at the mounts.
TEST_F(DemoCarWheelsTest, AnUpgradedRimStandsAtTheMountsToo)
{
    RideInfo ride;
    ride.ApplyPresetRide(FEHashUpper("DEMO_PRESET_1"));
    LoadCar(&ride);
    ASSERT_GE(ride.GetPart(CARSLOT_FRONT_WHEEL)->GetUpgradeLevel(), 1);
    CheckWheelsAndCallipers(ride, "RIM_SPORT_17_MODEL_A", 17, "COUPE_BRAKE_A", "COUPE_BRAKE_REAR_A");
}
// A traffic car on one of its own paint numbers draws its painted body: the body's paint meshes
// (its skin's sides and the cabin's roof) find their skin texture, as its glass and lights do.
TEST_F(DemoCarWheelsTest, ATrafficCarDrawsItsPaintedBody)
{
    const CarTypeInfo *sedan = GetCarTypeInfo(bStringHash("TRAFFIC_SEDAN"));
    ASSERT_NE(sedan, nullptr);
    int type = 0;
    while (type < CAR_TYPE_COUNT && GetCarTypeInfoByIndex(type) != sedan) type++;
    RideInfo ride;
    ride.Init(type, 0, 0, 0);
    ride.SetStockParts(false);
    ride.ClearVinyls();
    LoadCar(&ride, 7);
    CarRenderInfo *info = CreateCarRenderInfo(&ride, nullptr);
    ASSERT_NE(info, nullptr);
    const ePlatformSolid *body = PlatformOf("TRAFFIC_SEDAN_BODY_A");
    ASSERT_NE(body, nullptr);
    int skinned = 0, drawn = 0;
    for (const QueuedCarMesh &m : DrawTraffic(info, bVector3(0.0f, -6.0f, 0.0f)))
    {
        if (m.Platform != body) continue;
        drawn++;
        skinned += m.TextureHash == bStringHash("DUMMY_SKIN7") ? 1 : 0;
    }
    // The sides' and the roof's paint and the arches' lining, all on the car's own skin, beside
    // its glass and lights.
    EXPECT_EQ(skinned, 3);
    EXPECT_GT(drawn, skinned);
    Context.Device->BeginScene();
    eFlushBuckets();
    Context.Device->EndScene();
    DestroyCarRenderInfo(info);
}
} // namespace
