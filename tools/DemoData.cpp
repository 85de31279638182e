#include "tools/DemoData.h"

#include "base/StringHash.h"
#include "platform/Files.h"
#include "tools/CarDataWriter.h"

#include <cstdio>
#include <cstring>

// Car types: name, manufacturer, wheel class, rim sizes, skin numbers.
struct DemoCarType
{
    const char *Name;
    const char *Manufacturer;
    int WheelClass;
    int MinRim;
    int MaxRim;
};

static const DemoCarType sDemoCars[] = {
    {"COUPE", "VEXO", 1, 16, 18},
    {"HATCH", "KESTREL", 1, 15, 17},
    {"MUSCLE", "IRONWOOD", 2, 17, 19},
};

// Paints (pseudo car type "PAINTS"): name, part type, level, red, green, blue, gloss, finish.
struct DemoPaint
{
    const char *Name;
    int PartType;
    int Level;
    uint8_t Red, Green, Blue, Gloss;
    const char *Finish;
};

static const DemoPaint sDemoPaints[] = {
    {"GLOSS_L1_COLOR02", 48, 1, 200, 24, 24, 60, "GLOSS"},
    {"GLOSS_L1_COLOR03", 48, 1, 24, 60, 200, 60, "GLOSS"},
    {"GLOSS_L1_COLOR04", 48, 1, 240, 240, 240, 60, "GLOSS"},
    {"GLOSS_L1_COLOR07", 48, 1, 20, 20, 20, 60, "GLOSS"},
    {"GLOSS_L2_COLOR01", 48, 2, 250, 200, 0, 80, "GLOSS"},
    {"GLOSS_L2_COLOR02", 48, 2, 0, 160, 80, 80, "GLOSS"},
    {"GLOSS_L2_COLOR07", 48, 2, 120, 0, 160, 80, "GLOSS"},
    {"GLOSS_L2_COLOR13", 48, 2, 255, 120, 0, 80, "GLOSS"},
    {"METAL_L2_COLOR01", 48, 2, 140, 150, 160, 200, "METAL"},
    {"METAL_L2_COLOR05", 48, 2, 90, 20, 20, 200, "METAL"},
    {"PEARL_L3_COLOR01", 48, 3, 230, 230, 255, 255, "PEARL"},
    {"VINYL_L1_COLOR01", 49, 1, 255, 255, 255, 40, "VINYL"},
    {"VINYL_L1_COLOR02", 49, 1, 0, 0, 0, 40, "VINYL"},
    {"VINYL_L1_COLOR03", 49, 1, 255, 0, 0, 40, "VINYL"},
    {"VINYL_L1_COLOR04", 49, 1, 0, 0, 255, 40, "VINYL"},
    {"VINYL_L1_COLOR05", 49, 1, 255, 255, 0, 40, "VINYL"},
    {"VINYL_L1_COLOR09", 49, 1, 255, 128, 0, 40, "VINYL"},
    {"VINYL_L2_COLOR11", 49, 2, 0, 255, 128, 60, "VINYL"},
    {"VINYL_L3_COLOR12", 49, 3, 128, 0, 255, 80, "VINYL"},
    {"VINYL_L3_COLOR13", 49, 3, 0, 128, 255, 80, "VINYL"},
    {"VINYL_L3_COLOR14", 49, 3, 255, 0, 128, 80, "VINYL"},
};

// Body parts of every car: part type, name stem (after "<CAR>_"), level, kit, model name (after
// the car's name; empty: no model).
struct DemoBodyPart
{
    int PartType;
    const char *Stem;
    int Level;
    int Kit;
    const char *Model;
};

static const DemoBodyPart sDemoBodyParts[] = {
    {0, "BASE", 0, 0, "_BASE"},
    {1, "KIT00_FRONT_BUMPER", 0, 0, "_KIT00_FRONT_BUMPER"},
    {1, "KIT01_FRONT_BUMPER", 1, 1, "_KIT01_FRONT_BUMPER"},
    {2, "KIT00_REAR_BUMPER", 0, 0, "_KIT00_REAR_BUMPER"},
    {2, "KIT01_REAR_BUMPER", 1, 1, "_KIT01_REAR_BUMPER"},
    {3, "LEFT_SIDE_MIRROR", 0, 0, "_LEFT_SIDE_MIRROR"},
    {4, "RIGHT_SIDE_MIRROR", 0, 0, "_RIGHT_SIDE_MIRROR"},
    {5, "BODY", 0, 0, "_BODY"},
    {6, "WIDEBODY_NONE", 0, 0, ""},
    {6, "KITW01", 1, 1, "_KITW01_BODY"},
    {7, "ROOF", 0, 0, "_ROOF"},
    {7, "ROOF_SCOOP", 1, 0, "_ROOF_SCOOP"},
    {8, "TOP", 0, 0, "_TOP"},
    {9, "HOOD", 0, 0, "_HOOD"},
    {9, "HOOD_VENTED", 1, 0, "_HOOD_VENTED"},
    {9, "HOOD_CARBON", 2, 0, "_HOOD_CARBON"},
    {10, "TRUNK", 0, 0, "_TRUNK"},
    {11, "KIT00_SKIRT", 0, 0, "_KIT00_SKIRT"},
    {11, "KIT01_SKIRT", 1, 1, "_KIT01_SKIRT"},
    {12, "SPOILER_LIP", 1, 0, "_SPOILER_LIP"},
    {12, "SPOILER_WING", 2, 0, "_SPOILER_WING"},
    {12, "SPOILER_GT", 3, 0, "_SPOILER_GT"},
    {13, "ENGINE", 0, 0, "_ENGINE"},
    {13, "ENGINE_TUNED", 2, 0, "_ENGINE_TUNED"},
    {13, "ENGINE_RACE", 3, 0, "_ENGINE_RACE"},
    {14, "HEADLIGHT", 0, 0, "_HEADLIGHT"},
    {14, "HEADLIGHT_XENON", 1, 0, "_HEADLIGHT_XENON"},
    {15, "BRAKELIGHT", 0, 0, "_BRAKELIGHT"},
    {15, "BRAKELIGHT_LED", 1, 0, "_BRAKELIGHT_LED"},
    {16, "EXHAUST", 0, 0, "_EXHAUST"},
    {16, "EXHAUST_TWIN", 1, 0, "_EXHAUST_TWIN"},
    {17, "DOOR_LEFT", 0, 0, "_DOOR_LEFT"},
    {18, "DOOR_RIGHT", 0, 0, "_DOOR_RIGHT"},
    {19, "DOOR_PANEL_LEFT", 0, 0, ""},
    {20, "DOOR_PANEL_RIGHT", 0, 0, ""},
    {21, "DOOR_SILL_LEFT", 0, 0, ""},
    {22, "DOOR_SILL_RIGHT", 0, 0, ""},
    {17, "KITW01_DOOR_LEFT", 1, 1, "_KITW01_DOOR_LEFT"},
    {18, "KITW01_DOOR_RIGHT", 1, 1, "_KITW01_DOOR_RIGHT"},
    {19, "KITW01_DOOR_PANEL_LEFT", 1, 1, ""},
    {20, "KITW01_DOOR_PANEL_RIGHT", 1, 1, ""},
    {21, "KITW01_DOOR_SILL_LEFT", 1, 1, ""},
    {22, "KITW01_DOOR_SILL_RIGHT", 1, 1, ""},
    {23, "FENDER", 0, 0, "_FENDER"},
    {24, "QUARTER", 0, 0, "_QUARTER"},
    {25, "HOOD_UNDER", 0, 0, "_HOOD_UNDER"},
    {26, "TRUNK_UNDER", 0, 0, ""},
    {27, "BRAKE_STOCK", 0, 0, "_BRAKE"},
    {27, "BRAKE_SPORT", 1, 0, "_BRAKE_SPORT"},
    {27, "BRAKE_RACE", 2, 0, "_BRAKE_RACE"},
    {27, "BRAKE_PRO", 3, 0, "_BRAKE_PRO"},
    {29, "SPINNER", 0, 0, ""},
    {30, "WING_MIRROR", 0, 0, "_WING_MIRROR"},
    {31, "LICENSE_PLATE", 0, 0, "_LICENSE_PLATE"},
    {32, "DAMAGE_FRONT", 0, 0, ""},
    {33, "DAMAGE_REAR", 0, 0, ""},
    {34, "DAMAGE_LEFT", 0, 0, ""},
    {35, "DAMAGE_RIGHT", 0, 0, ""},
    {36, "DAMAGE_TOP", 0, 0, ""},
    {44, "WIDE1_DECAL_LEFT_DOOR_RECT_MEDIUM", 0, 0, ""},
    {45, "WIDE1_DECAL_RIGHT_DOOR_RECT_MEDIUM", 0, 0, ""},
    {46, "WIDE1_DECAL_LEFT_QUARTER_RECT_MEDIUM", 0, 0, ""},
    {47, "WIDE1_DECAL_RIGHT_QUARTER_RECT_MEDIUM", 0, 0, ""},
    {51, "CARBON_KIT", 0, 0, ""},
    {53, "WINDOW_TINT_LIGHT", 1, 0, ""},
    {53, "WINDOW_TINT_DARK", 2, 0, ""},
    {54, "NEON_BLUE", 1, 0, ""},
    {55, "CABIN_NEON_FRAME", 0, 0, ""},
    {56, "HEADLIGHT_BULB", 0, 0, ""},
    {56, "HEADLIGHT_BULB_BLUE", 1, 0, ""},
    {57, "DOOR_STYLE", 0, 0, ""},
    {58, "HYDRAULICS_L1", 1, 0, ""},
    {59, "NOS_PURGE", 1, 0, ""},
    {60, "TRUNK_AUDIO_L1", 1, 0, "_TRUNK_AUDIO"},
    {60, "TRUNK_AUDIO_L3", 3, 0, "_TRUNK_AUDIO_BIG"},
    {61, "AUDIO_COMP_SMALL", 1, 0, ""},
    {62, "AUDIO_COMP_MEDIUM", 1, 0, ""},
    {63, "AUDIO_COMP_LARGE", 1, 0, ""},
    {64, "CUSTOM_HUD", 0, 0, ""},
    {66, "CV", 0, 0, ""},
    {68, "MISC", 0, 0, ""},
};

// Decal zones (part types 37..43) with their shape; the decal textures are shared ("DECALS").
static const char *const sDecalShapes[7] = {"SQUARE", "RECT", "RECT", "WIDE", "WIDE", "RECT", "RECT"};

// Vinyls of every car: stem, level, group, texture, colour count, remapped.
struct DemoVinyl
{
    const char *Stem;
    int Level;
    int Group;
    const char *Texture;
    int NumColours;
    bool Remap;
};

static const DemoVinyl sDemoVinyls[] = {
    {"VINYL_FLAMES", 0, 23, "FLAMES", 4, false},
    {"VINYL_STRIPES", 1, 5, "STRIPES", 4, true},
    {"VINYL_TRIBAL", 2, 25, "TRIBAL", 4, true},
    {"VINYL_FULL_WAVE", 2, 24, "FULL_WAVE", 8, false},
};

// Rims (pseudo car type "WHEELS"): name, level, wheel class, size.
struct DemoRim
{
    const char *Name;
    int Level;
    int WheelClass;
    int Size;
};

static const DemoRim sDemoRims[] = {
    {"RIM_STOCK_16", 0, 1, 16}, {"RIM_SPORT_17", 1, 1, 17}, {"RIM_RACE_18", 2, 1, 18},
    {"RIM_CHROME_17", 3, 1, 17}, {"RIM_MUSCLE_18", 1, 2, 18}, {"RIM_MUSCLE_19", 3, 2, 19},
};

// Presets: name, car, upgrade level, and the parts fitted by name (slot, part name).
struct DemoPresetPart
{
    int Slot;
    const char *Part;
};

struct DemoPreset
{
    const char *Name;
    const char *Car;
    int UpgradeLevel;
    DemoPresetPart Parts[8];
};

static const DemoPreset sDemoPresets[] = {
    {"DEMO_PRESET_1", "COUPE", 1,
     {{1, "COUPE_KIT01_FRONT_BUMPER"}, {2, "COUPE_KIT01_REAR_BUMPER"}, {11, "COUPE_KIT01_SKIRT"},
      {63, "GLOSS_L1_COLOR03"}, {64, "COUPE_VINYL_FLAMES"}, {29, "RIM_SPORT_17"}, {30, "RIM_SPORT_17"}}},
    {"DEMO_PRESET_2", "HATCH", 2,
     {{6, "HATCH_KITW01"}, {63, "METAL_L2_COLOR01"}, {12, "HATCH_SPOILER_WING"}, {29, "RIM_RACE_18"},
      {30, "RIM_RACE_18"}}},
    {"DEMO_PRESET_3", "MUSCLE", 3,
     {{63, "GLOSS_L2_COLOR13"}, {9, "MUSCLE_HOOD_CARBON"}, {29, "RIM_MUSCLE_19"}, {30, "RIM_MUSCLE_19"}}},
};

// Attribute keys stored as hashes in the data (the names are not known).
static const uint32_t ATTRIB_BASE_NAME = 0xEBB03E66;
static const uint32_t ATTRIB_RIM_SIZE = 0xEB0101E2;
static const uint32_t ATTRIB_WHEEL_CLASS = 0xCE7D8DB5;

static CarPartAttributeDesc Attribute(const char *name, uint32_t value)
{
    return {bStringHash(name), value, ""};
}

static CarPartAttributeDesc TextAttribute(const char *name, const char *text)
{
    return {bStringHash(name), 0, text};
}

static void AddDemoParts(CarDataWriter &w)
{
    const uint32_t paints = bStringHash("PAINTS");
    const uint32_t wheels = bStringHash("WHEELS");
    const uint32_t decals = bStringHash("DECALS");
    // Paint and vinyl colour slots search the car, then the shared paints; wheels the shared rims.
    for (int s = 63; s <= 92; s++)
    {
        if (s < 64 || s > 67)
            w.SetSlotDefault(s, 0xFFFFFFFF, paints);
    }
    w.SetSlotDefault(29, 0xFFFFFFFF, wheels);
    w.SetSlotDefault(30, 0xFFFFFFFF, wheels);
    for (int s = 97; s <= 152; s++)
        w.SetSlotDefault(s, 0xFFFFFFFF, decals);

    for (const DemoCarType &car : sDemoCars)
    {
        const std::string name = car.Name;
        const uint32_t key = bStringHash(car.Name);
        for (const DemoBodyPart &p : sDemoBodyParts)
        {
            CarPartDesc d;
            d.CarTypeKey = key;
            d.PartType = p.PartType;
            d.Name = name + "_" + p.Stem;
            d.Level = p.Level;
            d.Kit = p.Kit;
            if (p.Model[0] != 0)
            {
                d.HasModelNames = true;
                d.ModelNameMode = 1;
                d.ModelNameBase = 1;
                d.ModelTexts[0][0] = p.Model;
            }
            if (p.PartType == 9 && p.Level == 0)
                d.Attributes.push_back(Attribute("HOODUNDER", bStringHash((name + "_HOOD_UNDER").c_str())));
            if (p.PartType == 12 && p.Level == 3)
                d.Attributes.push_back(Attribute("PARTID_UPGRADE_GROUP", 3));
            if (p.PartType == 5)
                d.Attributes.push_back(Attribute("CV", bStringHash((name + "_CV").c_str())));
            w.AddPart(d);
        }
        for (int zone = 0; zone < 7; zone++)
        {
            CarPartDesc d;
            d.CarTypeKey = key;
            d.PartType = 37 + zone;
            d.Name = name + "_DECAL_ZONE_" + std::to_string(zone);
            d.Attributes.push_back(Attribute("SHAPE", bStringHash(sDecalShapes[zone])));
            w.AddPart(d);
        }
        for (const DemoVinyl &v : sDemoVinyls)
        {
            CarPartDesc d;
            d.CarTypeKey = key;
            d.PartType = 50;
            d.Name = name + "_" + v.Stem;
            d.Level = v.Level;
            d.Kit = v.Group;
            d.Attributes.push_back(TextAttribute("TEXTURE", v.Texture));
            d.Attributes.push_back(Attribute("NUMCOLOURS", (uint32_t)v.NumColours));
            if (v.Remap)
                d.Attributes.push_back(Attribute("REMAP", 1));
            w.AddPart(d);
        }
    }
    for (const DemoPaint &p : sDemoPaints)
    {
        CarPartDesc d;
        d.CarTypeKey = paints;
        d.PartType = p.PartType;
        d.Name = p.Name;
        d.Level = p.Level;
        d.Attributes = {Attribute("RED", p.Red), Attribute("GREEN", p.Green), Attribute("BLUE", p.Blue),
                        Attribute("GLOSS", p.Gloss), {ATTRIB_BASE_NAME, bStringHash(p.Finish), ""}};
        w.AddPart(d);
    }
    for (const DemoRim &r : sDemoRims)
    {
        CarPartDesc d;
        d.CarTypeKey = wheels;
        d.PartType = 28;
        d.Name = r.Name;
        d.Level = r.Level;
        d.Attributes = {{ATTRIB_WHEEL_CLASS, (uint32_t)r.WheelClass, ""},
                        {ATTRIB_RIM_SIZE, (uint32_t)r.Size, ""},
                        Attribute("SPINNER_TEXTURE", bStringHash("SPINNER_STAR"))};
        d.HasModelNames = true;
        d.ModelNameMode = 1;
        d.ModelTexts[0][0] = std::string(r.Name) + "_MODEL";
        w.AddPart(d);
    }
    static const char *const decalNames[] = {"DECAL_STAR", "DECAL_FLAME", "DECAL_SPONSOR"};
    for (const char *n : decalNames)
    {
        CarPartDesc d;
        d.CarTypeKey = decals;
        d.PartType = 52;
        d.Name = n;
        d.Attributes.push_back(Attribute("NAME", bStringHash(n)));
        w.AddPart(d);
    }
}

std::vector<std::string> GetDemoCarTypeNames()
{
    std::vector<std::string> names;
    for (const DemoCarType &car : sDemoCars)
        names.push_back(car.Name);
    return names;
}

std::vector<uint8_t> BuildDemoCarChunks()
{
    CarDataWriter w;
    for (const DemoCarType &car : sDemoCars)
    {
        CarTypeDesc d;
        d.Name = car.Name;
        d.FileName = std::string("CARS\\") + car.Name + "\\GEOMETRY.BIN";
        d.Manufacturer = car.Manufacturer;
        d.WheelClass = car.WheelClass;
        d.MinRimSize = car.MinRim;
        d.MaxRimSize = car.MaxRim;
        d.StockPaintKey = bStringHash("GLOSS_L1_COLOR02");
        d.AltStockPaintKey = bStringHash("METAL_L2_COLOR01");
        d.SkinNumbers = {1, 2, 3};
        w.AddCarType(d);
    }
    AddDemoParts(w);
    for (const DemoPreset &p : sDemoPresets)
    {
        PresetRideDesc d;
        d.CarTypeName = p.Car;
        d.PresetName = p.Name;
        d.UpgradeLevel = p.UpgradeLevel;
        for (int s = 0; s < 170; s++)
            d.PartKeys[s] = 1;
        for (const DemoPresetPart &part : p.Parts)
        {
            if (part.Part != nullptr)
                d.PartKeys[part.Slot] = bStringHash(part.Part);
        }
        w.AddPreset(d);
    }
    return w.Build();
}

// A 32-bit texture of one colour (device order 0xAARRGGBB), with optional marker pixels.
static StreamingMemberDesc SolidTexture(const std::string &name, int size, uint32_t texel, bool markers)
{
    static const uint32_t markerColours[7] = {0xBFFF0000, 0xBF00FF00, 0xBF0000FF, 0xBFFF00FF,
                                              0xBF00FFFF, 0xBFFFFF00, 0xBFFFFFFF};
    std::vector<uint32_t> texels(size * size, texel);
    if (markers)
    {
        for (int k = 0; k < 7; k++)
            texels[size * (size - 1) + k] = markerColours[k];
    }
    return BuildTextureMember(name.c_str(), size, size, 32, texels.data(), nullptr);
}

// A vinyl layer: a pattern texture and a mask covering its left half fully and a band partly.
static void AddVinyl(std::vector<StreamingMemberDesc> &members, const std::string &name, int size)
{
    std::vector<uint32_t> texels(size * size);
    std::vector<uint32_t> mask(size * size);
    for (int i = 0; i < size * size; i++)
    {
        int x = i % size, y = i / size;
        texels[i] = ((x + y) / 4) % 2 ? 0xFFFF0000 : 0xFF00FF00;
        int m = x < size / 2 ? 255 : (x < size / 2 + 4 ? 64 : 0);
        mask[i] = (uint32_t)m << 8;
    }
    members.push_back(BuildTextureMember(name.c_str(), size, size, 32, texels.data(), nullptr));
    members.push_back(BuildTextureMember((name + "_MASK").c_str(), size, size, 32, mask.data(), nullptr));
}

std::vector<DemoFile> BuildDemoCarFiles()
{
    const int skinSize = 32;
    std::vector<DemoFile> files;
    std::vector<StreamingMemberDesc> shared;
    for (int n = 1; n <= 6; n++)
    {
        shared.push_back(SolidTexture("DUMMY_SKIN" + std::to_string(n), skinSize, 0xFF000000, true));
        shared.push_back(SolidTexture("DUMMY_WHEEL" + std::to_string(n), 16, 0xFF000000, false));
        shared.push_back(SolidTexture("DUMMY_SPINNER" + std::to_string(n), 16, 0xFF000000, false));
    }
    static const char *const lights[] = {"HEADLIGHT_LEFT", "HEADLIGHT_RIGHT", "BRAKELIGHT_LEFT",
                                         "BRAKELIGHT_RIGHT", "BRAKELIGHT_CENTRE"};
    for (const char *l : lights)
        shared.push_back(SolidTexture(l, 8, 0xFFFFFFE0, false));
    shared.push_back(SolidTexture("SPINNER_STAR", 16, 0xFFE0E0E0, false));
    shared.push_back(SolidTexture("SPINNER_STAR_MASK", 16, 0x000000FF, false));
    files.push_back({"CARS\\TEXTURES.BIN", BuildStreamingPack(1, shared)});

    for (const DemoCarType &car : sDemoCars)
    {
        const std::string name = car.Name;
        std::vector<StreamingMemberDesc> textures;
        for (const char *stem : {"_SKIN2", "_SKIN3", "_MISC", "_INTERIOR", "_BADGING", "_TIRE", "_RIM", "_SHADOWFE",
                                 "_SHADOWIG", "_LOGO"})
            textures.push_back(SolidTexture(name + stem, 16, 0xFF606060, false));
        files.push_back({"CARS\\" + name + "\\TEXTURES.BIN", BuildStreamingPack(1, textures)});

        std::vector<StreamingMemberDesc> vinyls;
        for (const DemoVinyl &v : sDemoVinyls)
            AddVinyl(vinyls, name + "_" + v.Texture, skinSize);
        AddVinyl(vinyls, name + "_DOORLINE", skinSize);
        AddVinyl(vinyls, name + "_DOORLINE_KIT", skinSize);
        AddVinyl(vinyls, name + "_DOORLINE_WIDEBODY", skinSize);
        files.push_back({"CARS\\" + name + "\\VINYLS.BIN", BuildStreamingPack(1, vinyls)});

        std::vector<StreamingMemberDesc> solids;
        for (const DemoBodyPart &p : sDemoBodyParts)
        {
            if (p.Model[0] == 0)
                continue;
            std::string model = name + p.Model + "_A";
            solids.push_back({bStringHash(model.c_str()), std::vector<uint8_t>(256, (uint8_t)p.PartType)});
        }
        files.push_back({"CARS\\" + name + "\\GEOMETRY.BIN", BuildStreamingPack(2, solids)});
    }
    // Wheels: one geometry pack per rim, and the rim textures in the wheel texture pack.
    std::vector<StreamingMemberDesc> wheelTextures;
    for (const DemoRim &r : sDemoRims)
    {
        std::string model = std::string(r.Name) + "_MODEL_A";
        std::vector<StreamingMemberDesc> solid = {{bStringHash(model.c_str()), std::vector<uint8_t>(256, 28)}};
        files.push_back({std::string("CARS\\WHEELS\\GEOMETRY_") + r.Name + ".BIN", BuildStreamingPack(2, solid)});
        wheelTextures.push_back(SolidTexture(std::string(r.Name) + "_WHEEL", 16, 0xFFC0C0C0, false));
        wheelTextures.push_back(SolidTexture(std::string(r.Name) + "_WHEEL_INNER_MASK", 16, 0x000000FF, false));
    }
    files.push_back({"CARS\\WHEELS\\TEXTURES.BIN", BuildStreamingPack(1, wheelTextures)});

    // The shared car-part geometry packs the front end opens, each with one model.
    static const char *const partPacks[] = {"EXHAUST", "BRAKES", "MIRRORS_POST", "MIRRORS_BODY", "MIRRORS_SUV",
                                            "MIRRORS_TRUCK", "SPOILER", "SPOILER_HATCH", "SPOILER_SUV", "ROOF"};
    for (const char *folder : partPacks)
    {
        std::string model = std::string(folder) + "_GENERIC_A";
        std::vector<StreamingMemberDesc> solid = {{bStringHash(model.c_str()), std::vector<uint8_t>(256, 1)}};
        files.push_back({std::string("CARS\\") + folder + "\\GEOMETRY.BIN", BuildStreamingPack(2, solid)});
    }
    std::vector<StreamingMemberDesc> audio = {{bStringHash("AUDIO_COMP_EMPTY_SMALL_A"), std::vector<uint8_t>(256, 2)},
                                              {bStringHash("AUDIO_COMP_EMPTY_MEDIUM_A"), std::vector<uint8_t>(256, 2)},
                                              {bStringHash("AUDIO_COMP_EMPTY_LARGE_A"), std::vector<uint8_t>(256, 2)}};
    files.push_back({"CARS\\AUDIO\\GEOMETRY.bin", BuildStreamingPack(2, audio)});

    // Bundles read whole at start-up: brake textures and licence plates (no chunks of their own yet).
    std::vector<uint8_t> emptyBundle;
    AppendCarChunk(emptyBundle, 0, std::vector<uint8_t>(8, 0x11));
    for (const char *name : {"CARS\\BRAKES\\TEXTURES.BIN", "CARS\\PLATES\\GEOMETRY.BIN", "CARS\\PLATES\\TEXTURES.BIN"})
        files.push_back({name, emptyBundle});
    return files;
}

// Writes data under folder, turning '\\' into '/' and making the folders on the way.
static bool WriteFile(const std::string &folder, const std::string &name, const std::vector<uint8_t> &data)
{
    PlatformMakeFolder(folder.c_str());
    std::string path = folder + "/";
    for (char c : name)
    {
        if (c == '\\')
        {
            PlatformMakeFolder(path.c_str());
            path += '/';
        }
        else
        {
            path += c;
        }
    }
    int file = PlatformFileOpen(path.c_str(), true, PLATFORM_FILE_CREATE_ALWAYS);
    if (file < 0)
        return false;
    bool ok = PlatformFileWrite(file, data.data(), (int64_t)data.size()) == (int64_t)data.size();
    PlatformFileClose(file);
    return ok;
}

bool WriteDemoCarData(const char *folder)
{
    for (const DemoFile &file : BuildDemoCarFiles())
    {
        if (!WriteFile(folder, file.Name, file.Data))
            return false;
    }
    return WriteFile(folder, "GLOBAL\\CARDATA.BIN", BuildDemoCarChunks());
}
