/*
 * AddTestCarData fills a CarDataWriter with the help of TestPart and TestPaint, LoadedCarData
 * turns the writer's bytes into chunks and passes them to the loaders, and the CarDataTest fixture
 * does both before a test and undoes them after it. Tests then fetch parts by name through
 * FindTestPart, which searches the global database and so depends on the data being loaded at that
 * moment. Parts refer to each other and to car types by name hash, so renaming one here means
 * renaming its references too.
 */
#pragma once
// A small car database for the tests: two car types (COUPE, TRUCK), a pseudo car type of shared
// wheels, parts for the slots the tests touch, and three presets. Loaded into pool memory and
// handed to the car chunk loaders the way a bundle load does.
#include "base/MemoryPool.h"
#include "base/StringHash.h"
#include "base/files/bChunk.h"
#include "cars/parts/CarPartDatabase.h"
#include "cars/parts/CarSlots.h"
#include "cars/parts/PresetRide.h"
#include "cars/parts/CarTypeInfo.h"
#include "tools/CarDataWriter.h"
#include "tools/DemoPerformanceData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

// The two SUV spoilers carry this key directly: they pass an empty car name to TestPart and then
// set CarTypeKey to it.
static const uint32_t TEST_SUV_KEY = 0x03B8D99E;

// The car is stored as the bStringHash of its name; an empty name gives key 0, for callers that
// fill the key in themselves. The type is a part type, not a slot number.
inline CarPartDesc TestPart(const std::string &car, int type, const std::string &name, int level = 0, int kit = 0)
{
    CarPartDesc d;
    d.CarTypeKey = car.empty() ? 0 : bStringHash(car.c_str());
    d.PartType = type;
    d.Name = name;
    d.Level = level;
    d.Kit = kit;
    return d;
}

// The colour is stored as four numeric attributes beside the part's type and level, and Kit stays
// 0. A caller may overwrite PartType afterwards, as the vinyl colours below do.
inline CarPartDesc TestPaint(const std::string &car, const std::string &name, int level, uint32_t r, uint32_t g,
                             uint32_t b, uint32_t gloss)
{
    CarPartDesc d = TestPart(car, CARPART_TYPE_PAINT, name, level);
    d.Attributes.push_back({bStringHash("RED"), r, ""});
    d.Attributes.push_back({bStringHash("GREEN"), g, ""});
    d.Attributes.push_back({bStringHash("BLUE"), b, ""});
    d.Attributes.push_back({bStringHash("GLOSS"), gloss, ""});
    return d;
}

// This only describes data to the writer; nothing reaches the part database until a LoadedCarData
// is built from it.
inline void AddTestCarData(CarDataWriter &w)
{
    CarTypeDesc coupe;
    coupe.Name = "COUPE";
    coupe.FileName = "CARS\\COUPE\\GEOMETRY.BIN";
    // Both paint keys are name hashes of paint parts added further down, one of level 1 and one of
    // level 2, and have to stay in step with those names.
    coupe.StockPaintKey = bStringHash("GLOSS_L1_COLOR02");
    coupe.AltStockPaintKey = bStringHash("METAL_L2_COLOR01");
    coupe.SkinNumbers = {3, 5, 7};
    coupe.WheelClass = 1;
    // The rims below have sizes 15, 16 and 17, so with this range of 16 to 18 RIM_0 falls below
    // the minimum while RIM_1 and RIM_2 fit.
    coupe.MinRimSize = 16;
    coupe.MaxRimSize = 18;
    coupe.PhysicsData = CarPhysicsDataBytes(BuildDemoCarPhysicsData(0));
    coupe.Cameras = {{0, 0x400, -6.0f, 2.0f, 0.0f}, {4, 0x100, 0.9f, 1.2f, 0.1f}};
    coupe.SplitCameras = {{1, 0x380, -7.0f, 2.4f, 0.0f}};
    coupe.CameraSpeedScale = 65.0f;
    w.AddCarType(coupe);
    // Sets no file name, paint keys or rim range, so those keep the descriptor's defaults.
    CarTypeDesc truck;
    truck.Name = "TRUCK";
    truck.Kind = 1;
    truck.PhysicsData = CarPhysicsDataBytes(BuildDemoCarPhysicsData(2));
    w.AddCarType(truck);
    // No parts and no physics data are added for this type.
    CarTypeDesc hatch;
    hatch.Name = "HATCH";
    hatch.Kind = 2; // its solid pack is read whole, and it has no vinyls
    hatch.FileName = "CARS\\HATCH\\GEOMETRY.BUN";
    w.AddCarType(hatch);

    // Both wheel slots point at the key of WHEELS, the car name the three rims are filed under.
    // WHEELS is never added as a car type of its own.
    uint32_t wheels = bStringHash("WHEELS");
    w.SetSlotDefault(CARSLOT_FRONT_WHEEL, 0xFFFFFFFF, wheels);
    w.SetSlotDefault(CARSLOT_REAR_WHEEL, 0xFFFFFFFF, wheels);
    // The truck also gets a TRUCK_HOOD of its own below, so a hood lookup for the truck can tell
    // the override to COUPE apart from the truck's own part.
    w.AddSlotOverride("TRUCK", CARSLOT_HOOD, bStringHash("COUPE"), 0);

    const std::string C = "COUPE";
    CarPartDesc basePart = TestPart(C, 0, "COUPE_BASE");
    basePart.HasModelNames = true;
    basePart.ModelNameMode = 1;
    basePart.ModelNameBase = 1;
    basePart.ModelTexts[0][0] = "BODY";
    basePart.ModelTexts[0][1] = "BODYLOD";
    w.AddPart(basePart);
    w.AddPart(TestPart(C, 1, "COUPE_KIT00_FRONT_BUMPER"));
    w.AddPart(TestPart(C, 1, "COUPE_KIT01_FRONT_BUMPER", 1, 1));
    w.AddPart(TestPart(C, 2, "COUPE_KIT00_REAR_BUMPER"));
    w.AddPart(TestPart(C, 2, "COUPE_KIT01_REAR_BUMPER", 1, 1));
    w.AddPart(TestPart(C, 11, "COUPE_KIT00_SKIRT"));
    w.AddPart(TestPart(C, 11, "COUPE_KIT01_SKIRT", 1, 1));
    w.AddPart(TestPart(C, 5, "COUPE_BODY"));
    w.AddPart(TestPart(C, 6, "COUPE_WIDEBODY_STOCK"));
    w.AddPart(TestPart(C, 6, "COUPE_KITW01", 1, 1));
    static const char *const doors[6] = {"LEFT", "RIGHT", "PANEL_LEFT", "PANEL_RIGHT", "SILL_LEFT", "SILL_RIGHT"};
    // Part types 17 to 22 follow the order of the names, each with a stock door piece and a kit
    // one. For i = 2, type 19 gets COUPE_DOOR_PANEL_LEFT and COUPE_KITW01_DOOR_PANEL_LEFT.
    for (int i = 0; i < 6; i++)
    {
        w.AddPart(TestPart(C, 17 + i, std::string("COUPE_DOOR_") + doors[i]));
        w.AddPart(TestPart(C, 17 + i, std::string("COUPE_KITW01_DOOR_") + doors[i], 1, 1));
    }
    static const char *const decals[4] = {"DECAL_LEFT_DOOR_RECT_MEDIUM", "DECAL_RIGHT_DOOR_RECT_MEDIUM",
                                          "DECAL_LEFT_QUARTER_RECT_MEDIUM", "DECAL_RIGHT_QUARTER_RECT_MEDIUM"};
    // Types 44 to 47 in the order of the names: i = 3 gives type 47 with
    // COUPE_WIDE1_DECAL_RIGHT_QUARTER_RECT_MEDIUM.
    for (int i = 0; i < 4; i++)
        w.AddPart(TestPart(C, 44 + i, std::string("COUPE_WIDE1_") + decals[i]));
    w.AddPart(TestPart(C, 23, "COUPE_FENDER"));
    w.AddPart(TestPart(C, 24, "COUPE_QUARTER"));
    // The stock hood names the second of the two type 25 parts below, so following the attribute
    // gives a different answer from taking the first part of that type. The race hood has no such
    // attribute.
    CarPartDesc hood = TestPart(C, 9, "COUPE_HOOD_STOCK");
    hood.Attributes.push_back({bStringHash("HOODUNDER"), bStringHash("COUPE_HOOD_UNDER_B"), ""});
    w.AddPart(hood);
    w.AddPart(TestPart(C, 9, "COUPE_HOOD_RACE", 1));
    w.AddPart(TestPart(C, 25, "COUPE_HOOD_UNDER_A"));
    w.AddPart(TestPart(C, 25, "COUPE_HOOD_UNDER_B"));
    w.AddPart(TestPart(C, 8, "COUPE_TOP_A"));
    w.AddPart(TestPart(C, 8, "COUPE_TOP_B"));
    w.AddPart(TestPart(C, 7, "COUPE_ROOF"));
    // Two attributes share one key here. The second holds the hash of a name that is no part type,
    // so a reader of the list meets an entry that matches nothing.
    CarPartDesc spoiler = TestPart(C, 12, "COUPE_SPOILER_HIDES_ROOF", 1);
    spoiler.Attributes.push_back({CARPART_ATTRIB_HIDE_PART_TYPE, bStringHash("ROOF"), ""});
    spoiler.Attributes.push_back({CARPART_ATTRIB_HIDE_PART_TYPE, bStringHash("NOT_A_PART_TYPE"), ""});
    w.AddPart(spoiler);
    CarPartDesc engine = TestPart(C, 13, "COUPE_ENGINE_STOCK");
    engine.Attributes.push_back({bStringHash("TEXTURE_NAME"), bStringHash("COUPE_ENGINE"), ""});
    w.AddPart(engine);
    // Engines exist at levels 0, 2 and 3, which leaves a gap at level 1; the brakes below have all
    // of 0 to 3.
    w.AddPart(TestPart(C, 13, "COUPE_ENGINE_L2", 2));
    w.AddPart(TestPart(C, 13, "COUPE_ENGINE_L3", 3));
    for (int l = 0; l < 4; l++)
        w.AddPart(TestPart(C, 27, "COUPE_BRAKE_L" + std::to_string(l), l));
    w.AddPart(TestPaint(C, "GLOSS_L1_COLOR02", 1, 200, 20, 20, 40));
    w.AddPart(TestPaint(C, "METAL_L2_COLOR01", 2, 20, 20, 200, 200));
    // A second level 1 paint that is neither of the coupe's stock paints, so a choice among level
    // 1 paints has more than one candidate.
    w.AddPart(TestPaint(C, "GLOSS_L1_COLOR07", 1, 10, 200, 10, 40));
    static const char *const vinylColours[4] = {"VINYL_L1_COLOR09", "VINYL_L1_COLOR02", "VINYL_L2_COLOR11",
                                                "VINYL_L1_COLOR01"};
    // All four get level 1, the one named L2 included, and their numbers run 09, 02, 11, 01, so
    // list order and name order differ. Red is 50 * i, giving 0, 50, 100 and 150.
    for (int i = 0; i < 4; i++)
    {
        CarPartDesc c = TestPaint(C, vinylColours[i], 1, 50 * i, 60, 70, 80);
        c.PartType = CARPART_TYPE_VINYL_PAINT;
        w.AddPart(c);
    }
    w.AddPart(TestPart(C, 58, "COUPE_HYDRAULICS_L2", 2));
    w.AddPart(TestPart(C, 60, "COUPE_TRUNK_AUDIO_L1", 1));
    w.AddPart(TestPart(C, 60, "COUPE_TRUNK_AUDIO_L2", 2));
    // A second body beside COUPE_BODY. Only this one carries a CV attribute, which lets a test
    // tell a body's own collision volume from the default one.
    CarPartDesc body = TestPart(C, 5, "COUPE_BODY_CV", 1);
    body.Attributes.push_back({bStringHash("CV"), 0xC0FFEE, ""});
    w.AddPart(body);

    // Shared wheels: rims of the pseudo car type "WHEELS".
    for (int i = 0; i < 3; i++)
    {
        CarPartDesc rim = TestPart("WHEELS", CARPART_TYPE_WHEEL, "RIM_" + std::to_string(i), 1);
        // Matches the coupe's WheelClass of 1, so the rims differ in fit by size alone.
        rim.Attributes.push_back({CARPART_ATTRIB_WHEEL_CLASS, 1, ""});
        rim.Attributes.push_back({CARPART_ATTRIB_RIM_SIZE, (uint32_t)(15 + i), ""});
        if (i < 2) // the last rim names no texture
            rim.Attributes.push_back({bStringHash("TEXTURE_NAME"), bStringHash(rim.Name.c_str()), ""});
        w.AddPart(rim);
    }

    const std::string T = "TRUCK";
    w.AddPart(TestPart(T, 0, "TRUCK_BASE"));
    w.AddPart(TestPart(T, 9, "TRUCK_HOOD"));
    w.AddPart(TestPart(T, 8, "TRUCK_TOP"));

    CarPartDesc suvOk = TestPart("", 12, "SUV_SPOILER_OK");
    suvOk.CarTypeKey = TEST_SUV_KEY;
    // The attribute is present with value 0 here and with 1 on the next part, so testing its value
    // and testing its mere presence give different answers.
    suvOk.Attributes.push_back({bStringHash("EXCLUDE_SUV"), 0, ""});
    w.AddPart(suvOk);
    CarPartDesc suvNo = TestPart("", 12, "SUV_SPOILER_EXCLUDED");
    suvNo.CarTypeKey = TEST_SUV_KEY;
    suvNo.Attributes.push_back({bStringHash("EXCLUDE_SUV"), 1, ""});
    w.AddPart(suvNo);

    CarPartDesc flames = TestPart(C, CARPART_TYPE_VINYL, "VINYL_FLAMES", 0, 23);
    // TEXTURE carries its value as text in the third field, with the number left at 0; NUMCOLOURS
    // does the opposite.
    flames.Attributes.push_back({bStringHash("TEXTURE"), 0, "FLAMES"});
    flames.Attributes.push_back({bStringHash("NUMCOLOURS"), 4, ""});
    w.AddPart(flames);
    CarPartDesc stripes = TestPart(C, CARPART_TYPE_VINYL, "VINYL_STRIPES", 1, 5);
    stripes.Attributes.push_back({bStringHash("TEXTURE"), 0, "STRIPES"});
    stripes.Attributes.push_back({bStringHash("NUMCOLOURS"), 4, ""});
    stripes.Attributes.push_back({bStringHash("REMAP"), 1, ""});
    w.AddPart(stripes);
    // Has a texture but no NUMCOLOURS, so code that reads the colour count meets a vinyl without
    // one.
    CarPartDesc noCount = TestPart(C, CARPART_TYPE_VINYL, "VINYL_NOCOUNT", 0, 25);
    noCount.Attributes.push_back({bStringHash("TEXTURE"), 0, "BAD"});
    w.AddPart(noCount);
    w.AddPart(TestPart(C, 60, "COUPE_TRUNK_AUDIO_L3", 3));

    // One part that names two types to hide, both of them real, unlike the roof-hiding spoiler
    // above.
    CarPartDesc hoodHider = TestPart(C, 12, "COUPE_SPOILER_HIDES_HOOD", 2);
    hoodHider.Attributes.push_back({CARPART_ATTRIB_HIDE_PART_TYPE, bStringHash("HOOD"), ""});
    hoodHider.Attributes.push_back({CARPART_ATTRIB_HIDE_PART_TYPE, bStringHash("ENGINE"), ""});
    w.AddPart(hoodHider);

    // Copies the excluded SUV spoiler with its name and attributes; only the car type key differs,
    // so the name alone does not tell the two apart.
    CarPartDesc genericNo = suvNo;
    genericNo.CarTypeKey = bStringHash("GENERIC");
    w.AddPart(genericNo);

    CarPartDesc named = TestPart(C, 68, "COUPE_MISC_MODELS");
    named.HasModelNames = true;
    named.ModelNameMode = 1;
    named.ModelNameBase = 1;
    named.ModelPrefix = "PRE_";
    named.ModelTexts[0][0] = "MISC";
    w.AddPart(named);
    // Gives a model hash directly instead of texts, and at a position other than the first, in
    // contrast to the part above, which has the same type.
    CarPartDesc hashed = TestPart(C, 68, "COUPE_MISC_HASHED");
    hashed.HasModelNames = true;
    hashed.ModelHashes[1][2] = 0x12345678;
    w.AddPart(hashed);

    PresetRideDesc demo;
    demo.CarTypeName = "COUPE";
    demo.PresetName = "DEMO_PRESET_1";
    // Every slot starts at key 1 and four are then replaced: hood and top name parts added above,
    // the spoiler gets 0, and the body names a part that was never added.
    for (int s = 0; s < 170; s++)
        demo.PartKeys[s] = 1;
    demo.PartKeys[CARSLOT_HOOD] = bStringHash("COUPE_HOOD_RACE");
    demo.PartKeys[CARSLOT_TOP] = bStringHash("COUPE_TOP_B");
    demo.PartKeys[CARSLOT_SPOILER] = 0;
    demo.PartKeys[CARSLOT_BODY] = bStringHash("NO_SUCH_PART");
    demo.UpgradeLevel = 2;
    w.AddPreset(demo);
    PresetRideDesc truckPreset;
    // Written in lower case while the type was added as TRUCK, so matching the two depends on
    // letter case being ignored.
    truckPreset.CarTypeName = "truck";
    truckPreset.PresetName = "Truck_Preset";
    for (int s = 0; s < 170; s++)
        truckPreset.PartKeys[s] = 1;
    truckPreset.PerformanceParts[40] = 1;
    w.AddPreset(truckPreset);
    PresetRideDesc bad;
    // No car type of this name is added, which makes this the preset whose car cannot be found.
    bad.CarTypeName = "NOSUCHCAR";
    bad.PresetName = "BAD_PRESET";
    w.AddPreset(bad);
}

// Car data loaded through the chunk loaders from a pool buffer, unloaded at destruction.
struct LoadedCarData
{
    // Owned by this object. The destructor walks the chunks in it once more, so it has to stay
    // allocated until they are unloaded.
    uint8_t *Buffer = nullptr;
    int Size = 0;

    explicit LoadedCarData(const CarDataWriter &w)
    {
        std::vector<uint8_t> bytes = w.Build();
        Size = (int)bytes.size();
        // The built bytes live in a local vector that dies with the constructor, so the chunks are
        // copied into a block that lasts as long as the object.
        Buffer = (uint8_t *)bMalloc(Size, ALLOC_ALIGN(128));
        memcpy(Buffer, bytes.data(), Size);
        for (bChunk *c = (bChunk *)Buffer; (uint8_t *)c < Buffer + Size; c = c->GetNext())
        {
            // Chunks with ID 0 are skipped. Others go to the car part loader first, and to the
            // preset loader only when the first returns false.
            if (c->GetID() != 0 && !LoadCarPartChunks(c))
                LoadPresetRides(c);
        }
    }
    // Visits the chunks in the same order as the load and frees the block last, because the walk
    // reads the chunk headers inside it.
    ~LoadedCarData()
    {
        for (bChunk *c = (bChunk *)Buffer; (uint8_t *)c < Buffer + Size; c = c->GetNext())
        {
            if (c->GetID() != 0 && !UnloadCarPartChunks(c))
                UnloadPresetRides(c);
        }
        bFree(Buffer);
    }
};

// A test with the test car data loaded, the performance model reading its car types and the
// demo's performance packages, and the part database emptied after it.
class CarDataTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        AddTestCarData(Writer);
        Data = new LoadedCarData(Writer);
        Tables = new PerformanceTables;
        Tables->SetPackages(GetDemoPerformancePackages());
        InstallCarPerformanceLinks();
    }
    // Runs against the order of SetUp: the tables go before the car data, and the database is
    // reset only after the unloaders have run.
    void TearDown() override
    {
        delete Tables;
        delete Data;
        ResetCarPartDatabase();
    }
    // Tables and Data are pointers so that TearDown decides when each is destroyed; both are made
    // in SetUp.
    PerformanceTables *Tables = nullptr;
    CarDataWriter Writer;
    LoadedCarData *Data = nullptr;
};

// Takes a slot number, unlike TestPart, which takes a part type.
inline const CarPart *FindTestPart(int carType, int slot, const char *name)
{
    return TheCarPartDatabase.FindPart(carType, slot, bStringHash(name), nullptr, -1);
}
