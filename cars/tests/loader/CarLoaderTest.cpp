#include "cars/loader/CarLoader.h"

#include "cars/tests/CarTestData.h"
#include "base/files/QueuedFile.h"
#include "base/files/ReadWait.h"
#include "base/files/ResourceFile.h"
#include "base/files/tests/TestDataFolder.h"
#include "cars/CarLinks.h"
#include "cars/parts/CarTypeInfo.h"
#include "cars/loader/SkinCompositor.h"
#include "render/packs/StreamingPack.h"
#include "render/packs/TextureInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

static int sCallbacks = 0;
static void OnCarsLoaded(void *argument)
{
    sCallbacks += (int)(intptr_t)argument;
}

static std::vector<uint32_t> SolidTexels(int count, uint32_t texel)
{
    return std::vector<uint32_t>(count, texel);
}

class CarLoaderTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        sCallbacks = 0;
        ResetSkinCompositor();
        ASSERT_TRUE(Folder.Create("cars"));
        InitQueuedFiles();
        InitResourceFiles();
        AddTestCarData(Writer);
        Data = new LoadedCarData(Writer);

        std::vector<StreamingMemberDesc> solids;
        for (const char *name : {"COUPEBODY_A", "COUPEBODYLOD_B", "AUDIO_COMP_EMPTY_SMALL_A"})
            solids.push_back(BuildSolidStreamingMember(name, 3000));
        WritePack("CARS\\COUPE\\GEOMETRY.BIN", STREAMING_PACK_SOLIDS, solids);

        std::vector<uint32_t> grey = SolidTexels(32 * 32, 0xFF808080);
        uint8_t indices[16 * 16] = {};
        uint32_t palette[256] = {0xFF102030};
        WritePack("CARS\\COUPE\\TEXTURES.BIN", STREAMING_PACK_TEXTURES,
                  {BuildTextureMember("COUPE_SKIN2", 32, 32, 32, grey.data(), nullptr),
                   BuildTextureMember("COUPE_MISC", 16, 16, 8, indices, palette)});

        std::vector<uint32_t> skin = SolidTexels(8 * 8, 0);
        skin[9] = 0xBFFF0000; // engine swatch marker
        WritePack("CARS\\TEXTURES.BIN", STREAMING_PACK_TEXTURES,
                  {BuildTextureMember("DUMMY_SKIN1", 8, 8, 32, skin.data(), nullptr),
                   BuildTextureMember("HEADLIGHT_LEFT", 4, 4, 32, grey.data(), nullptr)});

        std::vector<uint32_t> flames = SolidTexels(8 * 8, 0xFF00FF00);
        std::vector<uint32_t> mask(8 * 8);
        for (int i = 0; i < 64; i++)
            mask[i] = i % 8 < 4 ? 0xFF00 : 0;
        WritePack("CARS\\COUPE\\VINYLS.BIN", STREAMING_PACK_TEXTURES,
                  {BuildTextureMember("COUPE_FLAMES", 8, 8, 32, flames.data(), nullptr),
                   BuildTextureMember("COUPE_FLAMES_MASK", 8, 8, 32, mask.data(), nullptr)});

        TheCarLoader.Init();
        ASSERT_TRUE(TheCarLoader.InitMemory(512 * 1024));
        TheCarLoader.SetMode(1, 0);
        ASSERT_TRUE(eLoadStreamingTexturePack("CARS\\TEXTURES.BIN", nullptr, nullptr, 0));
        ServiceUntil([]() { return !eIsStreamingTexturePackBusy(nullptr); });

        Ride.Init(0, 0, 0, 0);
        Ride.SetStockParts(false);
        Ride.SetDummySkin(1);
        Ride.SetPart(CARSLOT_VINYL_LAYER0, FindTestPart(0, CARSLOT_VINYL_LAYER0, "VINYL_FLAMES"));
    }
    void TearDown() override
    {
        TheCarLoader.Shutdown();
        eUnloadStreamingTexturePack("CARS\\TEXTURES.BIN");
        ServiceUntil([]() { return !eIsStreamingTexturePackBusy(nullptr); });
        ClearResourceFiles();
        ClearQueuedFiles();
        delete Data;
        ResetCarPartDatabase();
    }
    void WritePack(const char *name, int kind, const std::vector<StreamingMemberDesc> &members)
    {
        std::vector<uint8_t> bytes = BuildStreamingPack(kind, members);
        ASSERT_TRUE(Folder.Write(name, bytes.data(), bytes.size()));
    }
    // Services the reads until the condition holds.
    template <typename F> void ServiceUntil(F done)
    {
        ASSERT_TRUE(bWaitForReads([](void *f) { return (*(F *)f)(); }, &done, READ_WAIT_BUNDLES, "test"));
    }
    bool InCarsPool(const void *p)
    {
        const uint8_t *start = (const uint8_t *)TheCarLoader.GetMainMemory();
        return p >= start && p < start + TheCarLoader.GetMainMemorySize();
    }

    TestDataFolder Folder;
    CarDataWriter Writer;
    LoadedCarData *Data = nullptr;
    RideInfo Ride;
};

TEST_F(CarLoaderTest, QueuedCarsLoadIntoTheCarsPoolAndShareTheirPacks)
{
    int first = TheCarLoader.QueueCar(&Ride, false, 0);
    int second = TheCarLoader.QueueCar(&Ride, false, 0);
    ASSERT_NE(first, 0);
    EXPECT_NE(first, second);
    EXPECT_EQ(TheCarLoader.GetNumHeld(), 2);
    EXPECT_EQ(TheCarLoader.CountSolidPacks(), 1);
    EXPECT_EQ(TheCarLoader.CountTexturePacks(), 2); // per-car and vinyl pack, shared by both
    // A car's name is its type and its handle; handles keep counting across loader sessions.
    EXPECT_EQ(std::string(TheCarLoader.FindCar(first)->Name), "COUPE(" + std::to_string(first) + ")");

    TheCarLoader.StartLoading(OnCarsLoaded, (void *)5);
    ServiceUntil([&]() { return TheCarLoader.IsCarLoaded(first) && TheCarLoader.IsCarLoaded(second); });
    ServiceResourceFiles(); // the after-load callback runs from the resource service
    EXPECT_EQ(sCallbacks, 5);

    // Geometry and per-car textures live in the "Cars" pool.
    const void *body = eFindStreamingSolid(bStringHash("COUPEBODY_A"));
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(InCarsPool(body));
    EXPECT_NE(eFindStreamingSolid(bStringHash("COUPEBODYLOD_B")), nullptr);
    TextureInfo *skin2 = eFindTextureInfo(bStringHash("COUPE_SKIN2"));
    ASSERT_NE(skin2, nullptr);
    EXPECT_TRUE(InCarsPool(skin2->ImageData.Get()));
    EXPECT_NE(eFindTextureInfo(bStringHash("COUPE_MISC")), nullptr);

    // The skin was composited from the paint and the vinyl; then the vinyl textures went (mode 1).
    TextureInfo *skin = eFindTextureInfo(bStringHash("DUMMY_SKIN1"));
    ASSERT_NE(skin, nullptr);
    uint32_t *texels = (uint32_t *)skin->ImageData.Get();
    uint32_t base = GetPaintColour(Ride.GetPart(CARSLOT_BASE_PAINT));
    EXPECT_EQ(texels[0], 0xFF00FF00u);
    EXPECT_EQ(eConvertColourToTexel(texels[7]), base);
    EXPECT_EQ(eConvertColourToTexel(texels[9]), base); // engine swatch: no engine paint
    EXPECT_EQ(eFindTextureInfo(bStringHash("COUPE_FLAMES")), nullptr);
    EXPECT_EQ(TheCarLoader.CountTexturePacks(), 1);

    // Released cars stay cached until a mode-1 service step evicts them; the car renderer drops
    // its cached data once for each car unloaded.
    static int drops = 0;
    gCarLinks.DropCarRenderCache = []() { drops++; };
    TheCarLoader.ReleaseCar(first);
    TheCarLoader.ReleaseCar(second);
    EXPECT_EQ(TheCarLoader.GetNumHeld(), 2);
    EXPECT_EQ(TheCarLoader.GetNumReferenced(), 0);
    EXPECT_EQ(drops, 0);
    TheCarLoader.StartLoading(nullptr, nullptr);
    EXPECT_EQ(TheCarLoader.GetNumHeld(), 0);
    EXPECT_EQ(TheCarLoader.GetNumUnloaded(), 2);
    EXPECT_EQ(drops, 2);
    ResetCarLinks();
    EXPECT_EQ(TheCarLoader.CountSolidPacks(), 0);
    EXPECT_EQ(TheCarLoader.CountSkinLayers(), 0);
    ServiceUntil([]() { return !eIsStreamingSolidPackBusy(nullptr) && !eIsStreamingTexturePackBusy(nullptr); });
    EXPECT_EQ(eFindStreamingSolid(bStringHash("COUPEBODY_A")), nullptr);
    // Only the shared pack stays open; none of its members is held.
    EXPECT_EQ(eCountStreamingPacks(), 1);
    EXPECT_EQ(eCountResidentStreamingMembers(), 0);
}

TEST_F(CarLoaderTest, ReleaseBusyAndFrontEndModeRules)
{
    // Releasing a car that never started loading unloads it at once, with every texture reference
    // it took (its vinyl layers and vinyl pack as well, though never loaded nor composited).
    int h = TheCarLoader.QueueCar(&Ride, false, 0);
    ASSERT_GT(TheCarLoader.FindCar(h)->Textures.NumVinylLayers, 0);
    ASSERT_NE(TheCarLoader.FindCar(h)->Textures.VinylPack, nullptr);
    TheCarLoader.ReleaseCar(h);
    EXPECT_EQ(TheCarLoader.GetNumHeld(), 0);
    EXPECT_EQ(TheCarLoader.FindCar(h), nullptr);
    EXPECT_EQ(TheCarLoader.CountSkinLayers(), 0);
    EXPECT_EQ(TheCarLoader.CountTexturePacks(), 0);

    // StartLoading while busy changes nothing and returns the busy value.
    TheCarLoader.SetMode(0, 0);
    int a = TheCarLoader.QueueCar(&Ride, false, 0);
    int b = TheCarLoader.QueueCar(&Ride, true, 0);
    int c = TheCarLoader.QueueCar(&Ride, false, 0);
    EXPECT_EQ(TheCarLoader.FindCar(b)->Priority, 1);
    int busy = TheCarLoader.StartLoading(nullptr, nullptr);
    ASSERT_NE(busy, 0);
    EXPECT_EQ(TheCarLoader.StartLoading(OnCarsLoaded, (void *)1), busy);
    ServiceUntil([&]() { return TheCarLoader.IsCarLoaded(a) && TheCarLoader.IsCarLoaded(b) &&
                                TheCarLoader.IsCarLoaded(c); });
    ServiceResourceFiles();
    EXPECT_EQ(sCallbacks, 0);

    // Releasing a complete car keeps it cached; in mode 0 at most one unreferenced car stays.
    TheCarLoader.ReleaseCar(a);
    TheCarLoader.ReleaseCar(b);
    EXPECT_EQ(TheCarLoader.GetNumHeld(), 3);
    TheCarLoader.StartLoading(nullptr, nullptr);
    EXPECT_EQ(TheCarLoader.GetNumHeld() - TheCarLoader.GetNumReferenced(), 1);
    EXPECT_TRUE(TheCarLoader.IsCarLoaded(c));
    TheCarLoader.UnloadCars();
    EXPECT_EQ(TheCarLoader.GetNumReferenced(), 0);
}

TEST_F(CarLoaderTest, FullRidePoolRefusesInsteadOfSpinning)
{
    std::vector<int> handles;
    for (int i = 0; i < CAR_LOADER_MAX_CARS; i++)
        handles.push_back(TheCarLoader.QueueCar(&Ride, false, 0));
    for (int h : handles)
        EXPECT_NE(h, 0);
    EXPECT_EQ(TheCarLoader.QueueCar(&Ride, false, 0), 0);
    EXPECT_EQ(TheCarLoader.GetNumHeld(), CAR_LOADER_MAX_CARS);
    // Nothing unreferenced and nothing loaded: no eviction is possible.
    EXPECT_FALSE(TheCarLoader.EvictOne(true));
    EXPECT_FALSE(TheCarLoader.EnsureFree(1 << 30, 0));
    TheCarLoader.ReleaseCar(handles[0]);
    EXPECT_NE(TheCarLoader.QueueCar(&Ride, false, 0), 0);

    // A ride without a car type is refused.
    RideInfo none;
    EXPECT_EQ(TheCarLoader.QueueCar(&none, false, 0), 0);
}

TEST_F(CarLoaderTest, SmallCarsPoolStillLoads)
{
    TheCarLoader.Shutdown();
    TheCarLoader.Init();
    ASSERT_TRUE(TheCarLoader.InitMemory(4 * 1024));
    TheCarLoader.SetMode(1, 0);
    int h = TheCarLoader.QueueCar(&Ride, false, 0);
    TheCarLoader.StartLoading(nullptr, nullptr);
    ServiceUntil([&]() { return TheCarLoader.IsCarLoaded(h); });
    EXPECT_NE(eFindStreamingSolid(bStringHash("COUPEBODY_A")), nullptr);

    // Referenced cars of different types whose textures do not fit the pool together all load:
    // none takes another's textures away to make room (they would take turns for ever).
    std::vector<uint32_t> big = SolidTexels(32 * 32, 0xFF404040);
    WritePack("CARS\\TRUCK\\TEXTURES.BIN", STREAMING_PACK_TEXTURES,
              {BuildTextureMember("TRUCK_SKIN2", 32, 32, 32, big.data(), nullptr)});
    WritePack("CARS\\HATCH\\TEXTURES.BIN", STREAMING_PACK_TEXTURES,
              {BuildTextureMember("HATCH_SKIN2", 32, 32, 32, big.data(), nullptr)});
    static int rebuilds = 0;
    gCarLinks.RebuildRenderInfoOfCarType = [](int) { rebuilds++; };
    RideInfo truck;
    truck.Init(1, 0, 0, 0);
    RideInfo hatch;
    hatch.Init(2, 0, 0, 0);
    int t = TheCarLoader.QueueCar(&truck, false, 0);
    TheCarLoader.StartLoading(nullptr, nullptr);
    ServiceUntil([&]() { return TheCarLoader.IsCarLoaded(h) && TheCarLoader.IsCarLoaded(t); });
    int k = TheCarLoader.QueueCar(&hatch, false, 0);
    TheCarLoader.StartLoading(nullptr, nullptr);
    ServiceUntil([&]() {
        return TheCarLoader.IsCarLoaded(h) && TheCarLoader.IsCarLoaded(t) && TheCarLoader.IsCarLoaded(k);
    });
    EXPECT_NE(eFindTextureInfo(bStringHash("TRUCK_SKIN2")), nullptr);
    EXPECT_NE(eFindTextureInfo(bStringHash("HATCH_SKIN2")), nullptr);
    EXPECT_NE(eFindTextureInfo(bStringHash("COUPE_SKIN2")), nullptr);
    EXPECT_EQ(rebuilds, 0);
    ResetCarLinks();
    TheCarLoader.ReleaseCar(t);
    TheCarLoader.ReleaseCar(k);

    // Growing adds an extra block; shrinking gives it back once nothing lives in it.
    EXPECT_TRUE(TheCarLoader.GrowMemory(64 * 1024));
    EXPECT_TRUE(TheCarLoader.ShrinkMemory());
    TheCarLoader.ReleaseCar(h);
}

TEST_F(CarLoaderTest, PartsAnimationsInTheFrontEnd)
{
    gCarLinks.GetGameFlowState = []() { return (int)CAR_GAMEFLOW_IN_FRONTEND; };
    uint32_t coupeKey = GetCarTypeInfoByIndex(0)->Key;

    // Without a parts-animation file the car completes and the file counts as missing.
    int h = TheCarLoader.QueueCar(&Ride, false, 0);
    TheCarLoader.StartLoading(nullptr, nullptr);
    ServiceUntil([&]() { return TheCarLoader.IsCarLoaded(h); });
    EXPECT_EQ(TheCarLoader.GetPartsAnimationFile()->Missing, 1);
    EXPECT_FALSE(TheCarLoader.IsPartAnimationReady(coupeKey));
    TheCarLoader.UnloadCars();

    // With one, the car completes once the file has loaded.
    uint8_t padding[16] = {0, 0, 0, 0, 8, 0, 0, 0};
    ASSERT_TRUE(Folder.Write("CARS\\COUPE\\PARTS_ANIMATIONS.BIN", padding, sizeof(padding)));
    h = TheCarLoader.QueueCar(&Ride, false, 0);
    TheCarLoader.StartLoading(nullptr, nullptr);
    ServiceUntil([&]() { return TheCarLoader.IsCarLoaded(h); });
    EXPECT_TRUE(TheCarLoader.IsPartAnimationReady(coupeKey));
    EXPECT_FALSE(TheCarLoader.IsPartAnimationReady(bStringHash("TRUCK")));
    TheCarLoader.WaitIdle();
    EXPECT_FALSE(TheCarLoader.IsPartAnimationReady(coupeKey));

    // The world's first car asks for its car type's file.
    gCarLinks.GetFirstWorldCarType = []() { return 0; };
    TheCarLoader.LoadPartAnimationsForWorldCar();
    EXPECT_TRUE(TheCarLoader.IsPartAnimationReady(coupeKey));
    TheCarLoader.ReleaseCar(h);
    ResetCarLinks();
}

TEST_F(CarLoaderTest, WholeSolidPackCarAndCarFiles)
{
    EXPECT_TRUE(GetCarTypeInfoByIndex(0)->HasFile());
    EXPECT_FALSE(GetCarTypeInfoByIndex(1)->HasFile()); // no file name
    EXPECT_FALSE(GetCarTypeInfoByIndex(2)->HasFile()); // not written yet

    uint8_t padding[16] = {0, 0, 0, 0, 8, 0, 0, 0};
    ASSERT_TRUE(Folder.Write("CARS\\HATCH\\GEOMETRY.BUN", padding, sizeof(padding)));
    ASSERT_TRUE(Folder.Write("CARS\\HATCH\\VINYLS.BIN", padding, sizeof(padding)));
    EXPECT_TRUE(GetCarTypeInfoByIndex(2)->HasFile());
    RideInfo hatch;
    hatch.Init(2, 0, 0, 0);
    int h = TheCarLoader.QueueCar(&hatch, false, 0);
    CarLoadedRideInfo *car = TheCarLoader.FindCar(h);
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(car->Textures.VinylPack, nullptr);
    TheCarLoader.StartLoading(nullptr, nullptr);
    ServiceUntil([&]() { return TheCarLoader.IsCarLoaded(h); });
    ASSERT_NE(car->Solids.Pack, nullptr);
    EXPECT_NE(car->Solids.Pack->Resource, nullptr);
    EXPECT_EQ(car->Solids.Pack->LoadState, (int)CAR_LOAD_DONE);
    TheCarLoader.ReleaseCar(h);
    TheCarLoader.StartLoading(nullptr, nullptr);
    EXPECT_EQ(TheCarLoader.CountSolidPacks(), 0);
}

// A car whose solid pack is read whole stays cached only while that data lies in the car memory:
// read into the general pool (the car memory is too small for it), it is unloaded with the rest.
TEST_F(CarLoaderTest, WholeSolidPackOutsideTheCarMemoryIsNotResident)
{
    std::vector<uint8_t> bundle(16 * 1024, 0);
    bundle[4] = (uint8_t)((bundle.size() - 8) & 0xFF); // one padding chunk filling the file
    bundle[5] = (uint8_t)((bundle.size() - 8) >> 8);
    ASSERT_TRUE(Folder.Write("CARS\\HATCH\\GEOMETRY.BUN", bundle.data(), bundle.size()));
    RideInfo hatch;
    hatch.Init(2, 0, 0, 0);
    for (int carMemory : {512 * 1024, 8 * 1024})
    {
        TheCarLoader.Shutdown();
        TheCarLoader.Init();
        ASSERT_TRUE(TheCarLoader.InitMemory(carMemory));
        TheCarLoader.SetMode(2, 0);
        int h = TheCarLoader.QueueCar(&hatch, false, 0);
        TheCarLoader.StartLoading(nullptr, nullptr);
        ServiceUntil([&]() { return TheCarLoader.IsCarLoaded(h); });
        const ResourceFile *file = TheCarLoader.FindCar(h)->Solids.Pack->Resource;
        ASSERT_NE(file, nullptr);
        ASSERT_NE(file->Data, nullptr);
        bool inCarMemory = InCarsPool(file->Data);
        EXPECT_EQ(inCarMemory, carMemory > (int)bundle.size());
        TheCarLoader.ReleaseCar(h);
        TheCarLoader.UnloadCars();
        EXPECT_EQ(TheCarLoader.GetNumHeld(), inCarMemory ? 1 : 0) << carMemory;
        EXPECT_EQ(TheCarLoader.FindCar(h) != nullptr, inCarMemory);
    }
}

// The value given with the loader's mode goes to the cars queued after it: with it set, a car
// outside mode 0 loads its engine texture too. The lock given to QueueCar does not choose that.
TEST_F(CarLoaderTest, ModeValueGoesToTheCarsQueuedAfterIt)
{
    uint32_t engine = bStringHash("COUPE_ENGINE");
    auto loadsEngine = [&](int handle) {
        const CarTextureNameSet &names = TheCarLoader.FindCar(handle)->Textures.Names;
        const uint32_t *list = names.GetPerCarTextures();
        return std::find(list, list + names.GetNumPerCarTextures(), engine) != list + names.GetNumPerCarTextures();
    };
    TheCarLoader.SetMode(1, 0);
    int plain = TheCarLoader.QueueCar(&Ride, false, 1);
    TheCarLoader.SetMode(1, 1);
    int valued = TheCarLoader.QueueCar(&Ride, false, 0);
    TheCarLoader.SetMode(0, 0);
    int frontEnd = TheCarLoader.QueueCar(&Ride, false, 0);
    EXPECT_FALSE(loadsEngine(plain));
    EXPECT_TRUE(loadsEngine(valued));
    EXPECT_TRUE(loadsEngine(frontEnd));
    for (int h : {plain, valued, frontEnd})
        TheCarLoader.ReleaseCar(h);
    EXPECT_EQ(TheCarLoader.GetNumHeld(), 0);
}
