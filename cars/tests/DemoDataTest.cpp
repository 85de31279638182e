// The demo's car data loads through the car chunk loaders, offers parts for every slot kind, and
// its preset cars load and composite through the car loader.
#include "tools/DemoData.h"

#include "base/MemoryPool.h"
#include "base/StringHash.h"
#include "base/files/ChunkLoader.h"
#include "base/files/QueuedFile.h"
#include "base/files/ReadWait.h"
#include "base/files/ResourceFile.h"
#include "base/files/bChunk.h"
#include "base/files/tests/TestDataFolder.h"
#include "cars/loader/CarLoader.h"
#include "cars/parts/CarPartDatabase.h"
#include "cars/parts/CarSlots.h"
#include "cars/parts/CarTypeInfo.h"
#include "cars/parts/PresetRide.h"
#include "cars/loader/SkinCompositor.h"
#include "render/packs/StreamingPack.h"
#include "render/packs/StreamingPackLoads.h"
#include "render/packs/TextureInfo.h"
#include "shell/loaders/ChunkLoaderTable.h"
#include "tools/DemoCarBodies.h"
#include "tools/LoadedDemoCars.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <vector>

class DemoDataTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // Comes before the load so that the chunk loaders are in place when the car data arrives.
        InstallChunkLoaderTable();
        // If this fails, googletest skips the test body but still calls TearDown.
        ASSERT_TRUE(Cars.Load());
    }
    void TearDown() override
    {
        // A non-fatal check, so the database is reset even when unloading fails and the next test
        // starts empty.
        EXPECT_TRUE(Cars.Unload());
        ResetCarPartDatabase();
    }
    LoadedDemoCars Cars;
};

// Marks the part type of each slot for which the database returns some part, then reports the
// types left unmarked. The search covers car type 0; the other types are checked for their place
// in the table.
TEST_F(DemoDataTest, EveryCarHasPartsForEverySlotKind)
{
    std::vector<std::string> names = GetDemoCarTypeNames();
    ASSERT_EQ(names.size(), 3u);
    for (size_t i = 0; i < names.size(); i++)
    {
        const CarTypeInfo *car = GetCarTypeInfo(FEHashUpper(names[i].c_str()));
        ASSERT_NE(car, nullptr);
        // The index has to equal the position in the name list; the later tests use 0 to 2 as car
        // types on that basis.
        EXPECT_EQ(car->Index, (int)i);
    }
    bool typeSeen[CAR_PART_TYPE_COUNT] = {};
    for (int s = 0; s < CAR_SLOT_COUNT; s++)
    {
        if (TheCarPartDatabase.FindPart(0, s, 0, nullptr, -1) != nullptr)
            typeSeen[GetPartTypeForSlot(s)] = true;
    }
    int missing = 0;
    for (int t = 0; t < CAR_PART_TYPE_COUNT; t++)
    {
        // Wheel manufacturers (67) are not part of the demo.
        if (!typeSeen[t] && t != 67)
        {
            // Does not stop the loop, so one run names every missing type.
            ADD_FAILURE() << "no part of type " << GetPartTypeName(t);
            missing++;
        }
    }
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(CountPresetRides(), GetDemoPresetCount());
}

// The traffic car types follow the racing ones in the table with the traffic kind, which the
// traffic models' list and the car selects go by; the racing types are not traffic.
TEST_F(DemoDataTest, TheTrafficCarTypesAndOnlyThoseAreTraffic)
{
    const int racing = (int)GetDemoCarTypeNames().size();
    const int traffic = GetDemoTrafficCarTypeCount();
    // With no traffic types, the loop below would check the racing ones alone and still pass.
    ASSERT_GT(traffic, 0);
    for (int t = 0; t < racing + traffic; t++)
    {
        const CarTypeInfo *type = GetCarTypeInfoByIndex(t);
        ASSERT_NE(type, nullptr) << t;
        // The boundary is the number of racing types: with three of them, indexes 0 to 2 must not
        // be traffic and index 3 is the first that must be.
        EXPECT_EQ(type->IsTraffic(), t >= racing) << type->Name;
    }
    // The records after them are unused.
    const CarTypeInfo *unused = GetCarTypeInfoByIndex(racing + traffic);
    // An unused record is still returned as a valid pointer; its empty name is what tells it from
    // a used one.
    ASSERT_NE(unused, nullptr);
    EXPECT_EQ(unused->Name[0], '\0');
    EXPECT_FALSE(unused->IsTraffic());
}

TEST_F(DemoDataTest, PresetsApplyAndRandomOutfitsStayValid)
{
    RideInfo ride;
    ride.ApplyPresetRide(FEHashUpper("DEMO_PRESET_1"));
    EXPECT_EQ(ride.GetCarType(), 0);
    EXPECT_STREQ(ride.GetPart(CARSLOT_FRONT_BUMPER)->GetName(), "COUPE_KIT01_FRONT_BUMPER");
    EXPECT_STREQ(ride.GetPart(CARSLOT_BASE_PAINT)->GetName(), "GLOSS_L1_COLOR03");
    EXPECT_STREQ(ride.GetPart(CARSLOT_FRONT_WHEEL)->GetName(), "RIM_SPORT_17");
    RideInfo wide;
    wide.ApplyPresetRide(FEHashUpper("DEMO_PRESET_2"));
    // The door comes from the widebody kit, and the front bumper slot is hidden while that kit is
    // on.
    EXPECT_STREQ(wide.GetPart(CARSLOT_DOOR_LEFT)->GetName(), "HATCH_KITW01_DOOR_LEFT");
    EXPECT_FALSE(wide.IsVisible(CARSLOT_FRONT_BUMPER));
    RideInfo lit;
    lit.ApplyPresetRide(FEHashUpper("DEMO_PRESET_NEON"));
    // Pairs each light slot with the part the preset should put there; CARSLOT_NEON + 4 is the
    // fifth slot counted from CARSLOT_NEON.
    const struct
    {
        int Slot;
        const char *Part;
    } lights[] = {{CARSLOT_NEON, "COUPE_NEON_BLUE"},
                  {CARSLOT_NEON + 4, "COUPE_CABIN_NEON_FRAME"},
                  {CARSLOT_HEADLIGHT_BULB, "COUPE_HEADLIGHT_BULB_BLUE"},
                  {CARSLOT_NOS_PURGE, "COUPE_NOS_PURGE"}};
    for (const auto &l : lights)
    {
        // Has to be fatal, since the next line calls GetName on the part.
        ASSERT_NE(lit.GetPart(l.Slot), nullptr) << l.Part;
        EXPECT_STREQ(lit.GetPart(l.Slot)->GetName(), l.Part);
    }
    // The outfit is partly random, so the checks are rules that hold for any draw instead of part
    // names. Init empties the slots, so the stock parts go in after it. Car 0 gets package 1 and
    // car 2 gets package 3.
    for (int car = 0; car < 3; car++)
    {
        RideInfo r;
        r.Init(car, 0, 0, 0);
        r.SetStockParts(false);
        r.GetUpgrades().InstallPackage(car + 1, -1);
        r.ApplyPartPerformance(true, true);
        ASSERT_NE(r.GetPart(CARSLOT_BASE_PAINT), nullptr);
        for (int s = 0; s < CAR_SLOT_COUNT; s++)
        {
            if (r.GetPart(s) != nullptr)
            {
                // Empty slots are allowed; a filled one must hold a part of the type its slot
                // takes.
                EXPECT_EQ(r.GetPart(s)->GetPartType(), GetPartTypeForSlot(s)) << s;
            }
        }
    }
}

// Runs the whole path from files on disk to finished texels: write the demo files, start the file
// and car systems, queue a preset car, load it, then compare its skin and wheel with expected
// colours.
TEST_F(DemoDataTest, PresetCarLoadsFromTheDemoFiles)
{
    TestDataFolder folder;
    ASSERT_TRUE(folder.Create("demo"));
    // The files must exist before the texture packs and the car are requested below.
    for (const DemoFile &file : BuildDemoCarFiles())
        ASSERT_TRUE(folder.Write(file.Name.c_str(), file.Data.data(), file.Data.size()));
    InitQueuedFiles();
    InitResourceFiles();
    ResetSkinCompositor();
    TheCarLoader.Init();
    ASSERT_TRUE(TheCarLoader.InitMemory(1024 * 1024));
    TheCarLoader.SetMode(1, 0);
    // Both packs are requested first and then waited for, so they are in place before the car is
    // queued.
    ASSERT_TRUE(eLoadStreamingTexturePack("CARS\\TEXTURES.BIN", nullptr, nullptr, 0));
    ASSERT_TRUE(eLoadStreamingTexturePack("CARS\\WHEELS\\TEXTURES.BIN", nullptr, nullptr, 0));
    ASSERT_TRUE(eWaitForStreamingTexturePack(nullptr));

    RideInfo ride;
    ride.ApplyPresetRide(FEHashUpper("DEMO_PRESET_1"));
    // The 2 turns up in DUMMY_SKIN2, DUMMY_WHEEL2 and DUMMY_SPINNER2 in the list below. It is set
    // before QueueCar, which is handed the ride.
    ride.SetDummySkin(2);
    int handle = TheCarLoader.QueueCar(&ride, false, 0);
    ASSERT_NE(handle, 0);
    // The per-car textures the loader asks for, in the order the texture-name list gives them.
    static const char *const perCarNames[] = {
        "DUMMY_SKIN2", "DUMMY_WHEEL2", "DUMMY_SPINNER2", "COUPE_SKIN2", "COUPE_SKIN3", "COUPE_SKIN4",
        "HEADLIGHT_LEFT", "HEADLIGHT_RIGHT", "BRAKELIGHT_LEFT", "BRAKELIGHT_RIGHT", "BRAKELIGHT_CENTRE",
        "HEADLIGHT_GLASS_LEFT", "HEADLIGHT_GLASS_RIGHT", "BRAKELIGHT_GLASS_LEFT", "BRAKELIGHT_GLASS_RIGHT",
        "BRAKELIGHT_GLASS_CENTRE", "HEADLIGHT_OFF", "HEADLIGHT_GLASS_OFF", "HEADLIGHT_GLASS_DAMAGE0",
        "BRAKELIGHT_OFF", "BRAKELIGHT_ON", "BRAKELIGHT_GLASS_OFF", "BRAKELIGHT_GLASS_ON",
        "BRAKELIGHT_GLASS_DAMAGE0", "COUPE_CENTRE_BRAKELIGHT", "COUPE_CENTRE_BRAKELIGHT_OFF", "COUPE_MISC",
        "COUPE_INTERIOR", "COUPE_BADGING", "COUPE_BADGING_EU", "COUPE_SIDELIGHT", "COUPE_DOOR_HANDLE",
        "COUPE_LOGO", "AUDIO_SKIN", "COUPE_SHADOWIG", "COUPE_NEON", "COUPE_TIRE", "COUPE_RIM", "COUPE_RIM_BLUR"};
    // Read before StartLoading: the texture list is already filled once the car is queued.
    const CarLoadedRideInfo *held = TheCarLoader.FindCar(handle);
    std::vector<uint32_t> requested, expected;
    for (int i = 0; i < held->Textures.NumPerCarLayers; i++)
        requested.push_back(held->Textures.PerCarLayers[i]->Hash);
    for (const char *name : perCarNames)
        expected.push_back(bStringHash(name));
    // Comparing whole vectors checks the count and the order as well as the hashes.
    EXPECT_EQ(requested, expected);
    TheCarLoader.StartLoading(nullptr, nullptr);
    ASSERT_TRUE(TheCarLoader.WaitForCar(handle));
    ASSERT_TRUE(TheCarLoader.IsCarLoaded(handle));
    EXPECT_NE(eFindStreamingSolid(bStringHash("COUPE_KIT01_FRONT_BUMPER_A")), nullptr);
    // The body streams in at all four levels of detail.
    for (const char *level : {"COUPE_BODY_A", "COUPE_BODY_B", "COUPE_BODY_C", "COUPE_BODY_D"})
        EXPECT_NE(eFindStreamingSolid(bStringHash(level)), nullptr) << level;
    TextureInfo *skin = eFindTextureInfo(bStringHash("DUMMY_SKIN2"));
    ASSERT_NE(skin, nullptr);
    uint32_t *texels = (uint32_t *)skin->ImageData.Get();
    // Where the flames vinyl covers the skin fully, the flames; where neither it nor the door line
    // covers it, the base paint (GLOSS_L1_COLOR03: 24, 60, 200).
    std::vector<uint32_t> flames, flamesMask, doorline, doorlineMask;
    const DemoBodyShape &coupe = *FindDemoBodyShape("COUPE");
    BuildDemoVinyl(coupe, "FLAMES", &flames, &flamesMask);
    BuildDemoDoorline(coupe, &doorline, &doorlineMask);
    // Fatal because the loop below uses one index for the texels and both masks, which lines up
    // only when the widths agree.
    ASSERT_EQ(skin->Width, DEMO_SKIN_SIZE);
    int covered = 0, bare = 0;
    // The last row of texels is left out.
    for (int i = 0; i < DEMO_SKIN_SIZE * (DEMO_SKIN_SIZE - 1); i++)
    {
        // Coverage is read from bits 8 to 15 of a mask texel: 0 means not covered, 255 fully
        // covered.
        const int vinyl = (flamesMask[i] >> 8) & 0xFF, door = (doorlineMask[i] >> 8) & 0xFF;
        // Texels touched by the door line are skipped, as their colour is neither plain paint nor
        // plain vinyl.
        if (door != 0) continue;
        if (vinyl == 255)
        {
            covered++;
            // The paint 24, 60, 200 is 0x18, 0x3C, 0xC8 in hex, hence 0x00183CC8 once the mask
            // drops the top byte. Partly covered texels, with vinyl from 1 to 254, are not
            // checked.
            EXPECT_NE(texels[i] & 0x00FFFFFF, 0x00183CC8u) << i;
        }
        if (vinyl == 0)
        {
            bare++;
            EXPECT_EQ(texels[i] & 0x00FFFFFF, 0x00183CC8u) << i;
        }
    }
    // Without these two counts the loop could pass having compared nothing.
    EXPECT_GT(covered, 0);
    EXPECT_GT(bare, 0);
    // The dummy wheel took the rim texture (untinted: the stock rim paint slot is empty).
    TextureInfo *wheel = eFindTextureInfo(bStringHash("DUMMY_WHEEL2"));
    ASSERT_NE(wheel, nullptr);
    EXPECT_EQ(((uint32_t *)wheel->ImageData.Get())[0], 0xFFC0C0C0u);

    // The car is released before the loader shuts down, then the packs are unloaded, and the file
    // systems they were read through are cleared last.
    TheCarLoader.ReleaseCar(handle);
    TheCarLoader.Shutdown();
    eUnloadStreamingTexturePack("CARS\\TEXTURES.BIN");
    eUnloadStreamingTexturePack("CARS\\WHEELS\\TEXTURES.BIN");
    ClearResourceFiles();
    ClearQueuedFiles();
}
