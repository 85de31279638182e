/*
 * Builds the demo's whole data set in memory as a list of named files and writes it to a folder.
 * Static tables describe the cars, paints, parts, rims, presets, bundles and textures; the build
 * functions turn them into descriptors for the chunk and pack writers. The part database and the
 * geometry packs are made separately from the same tables, so the model, texture and file names
 * composed on each side must agree. BuildDemoDataFiles collects everything and makes the memory
 * files last, because they copy files already in the list. WriteDemoData then writes the list to
 * disk.
 */
#include "tools/DemoData.h"
#include "tools/DemoCareerScript.h"
#include "tools/DemoAccessoryShopParts.h"
#include "tools/DemoShellScreens.h"
#include "tools/DemoTrailers.h"
#include "tools/DemoPlatformScenes.h"
#include "tools/DemoSceneSpeech.h"
#include "tools/DemoAudioData.h"
#include "tools/DemoEngineFiles.h"
#include "tools/DemoMixMaps.h"
#include "tools/DemoFrontEndData.h"
#include "tools/DemoTipPictures.h"

#include "base/StringHash.h"
#include "cars/parts/CarTypeInfo.h"
#include "base/files/bFile.h"
#include "tools/BundleWriter.h"
#include "tools/DemoCameraTracks.h"
#include "tools/CarDataWriter.h"
#include "tools/DemoCarBodies.h"
#include "tools/DemoSceneMeshes.h"
#include "tools/DemoTextureData.h"
#include "tools/SolidPackWriter.h"
#include "tools/ChunkWriter.h"
#include "tools/DemoAITuning.h"
#include "tools/DemoStyleData.h"
#include "tools/DemoAnimBank.h"
#include "tools/DemoCameraData.h"
#include "tools/DemoCollisionData.h"
#include "tools/DemoDynoData.h"
#include "tools/DemoLanguageData.h"
#include "tools/DemoMagazineData.h"
#include "tools/DemoPerformanceData.h"
#include "tools/DemoMovie.h"
#include "tools/DemoShopScript.h"
#include "tools/DemoShopData.h"
#include "tools/DemoSceneData.h"
#include "tools/DemoSkeleton.h"
#include "tools/DemoRaceData.h"
#include "tools/DemoRaceScript.h"
#include "tools/DemoReplayData.h"
#include "tools/DemoTrack.h"
#include "tools/DemoCareerCribData.h"
#include "tools/DemoLanScripts.h"
#include "tools/DemoOnlineScripts.h"
#include "tools/DemoOnlineLoginScript.h"

#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

// Car types: name, manufacturer, wheel class, rim sizes, stock paint.
struct DemoCarType
{
    const char *Name;
    const char *Manufacturer;
    // Rims carry a wheel class as well; the muscle car's 2 matches the two RIM_MUSCLE entries.
    int WheelClass;
    int MinRim;
    int MaxRim;
    // A name from sDemoPaints; its hash becomes the type's stock paint key.
    const char *StockPaint;
    const char *ShownName; // the name the car screens and the results show
};

// The order counts: a car's index here selects its physics data, fixed class, top speed bonus and
// camera table, and the first entry lends its wheel values to the traffic cars.
static const DemoCarType sDemoCars[] = {
    {"COUPE", "VEXO", 1, 16, 18, "GLOSS_L1_COLOR02", "VEXO STRADA GT"},
    {"HATCH", "KESTREL", 1, 15, 17, "GLOSS_L2_COLOR01", "KESTREL SPRINT R"},
    {"MUSCLE", "IRONWOOD", 2, 17, 19, "GLOSS_L2_COLOR02", "IRONWOOD BRAWLER SS"},
};

// Paints (pseudo car type "PAINTS"): name, part type, level, red, green, blue, gloss, finish.
struct DemoPaint
{
    const char *Name;
    // 48 for the body paints and 49 for the vinyl colours in this table.
    int PartType;
    int Level;
    uint8_t Red, Green, Blue, Gloss;
    // Used twice: its hash is stored as the paint's base name attribute, and GetDemoPaintNames
    // filters on the text itself, with case.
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
    // Several types get extra treatment by number: 5 is the body, 9 the hood, 12 the spoiler, 27
    // the brakes, 44 to 47 the wide body's decal zones and 54 the neon.
    int PartType;
    const char *Stem;
    // Level 0 is the stock part. The traffic cars take just these rows, so a new level 0 row
    // reaches them too.
    int Level;
    int Kit;
    // Must be an empty string, not null, for a part without a model, because the first character
    // is read without a check.
    const char *Model;
};

// A part model of a demo car with the markers of its kind of part, placed on the car's body
// shape (lights, exhausts, mounts, plates and the neon tubes' ends).
static StreamingMemberDesc BuildDemoPartSolid(const std::string &model, const DemoBodyShape &shape, const char *stem)
{
    // Markers are chosen by the part's stem, and a part without them becomes a plain placeholder
    // solid of the given minimum size.
    const std::vector<DemoBodyMarker> markers = GetDemoBodyMarkers(shape, stem);
    if (markers.empty()) return BuildSolidStreamingMember(model.c_str(), 256);
    std::vector<uint32_t> hashes;
    std::vector<std::array<float, 3>> positions;
    for (const DemoBodyMarker &m : markers)
    {
        // A marker's name wins over its stored hash; the hash serves when the name is empty.
        hashes.push_back(!m.Name.empty() ? bStringHash(m.Name.c_str()) : m.Hash);
        // Copied into tight triples of floats, the form in which the solid writer takes positions.
        positions.push_back({m.Position[0], m.Position[1], m.Position[2]});
    }
    // A cube from -1 to 1 on each axis; the radius is the square root of 3, the distance from its
    // centre to a corner.
    SolidDesc solid = {model.c_str(), bVector3(-1.0f, -1.0f, -1.0f), bVector3(1.0f, 1.0f, 1.0f), bVector3(0.0f, 0.0f, 0.0f),
                       1.7320508f};
    solid.MinimumSize = 256;
    solid.MarkerHashes = hashes.data();
    solid.MarkerCount = (int)hashes.size();
    // Valid because an array of three floats is laid out like a row of float[3]. The descriptor
    // points into these local vectors, so the solid must be built before the function returns, as
    // it is below.
    solid.MarkerPositions = reinterpret_cast<const float(*)[3]>(positions.data());
    return BuildSolidStreamingMember(solid);
}

// The body's model at a level of detail ("<CAR>_BODY_A" finest to "_D"): the car's shaped body on
// its skin, glass and lights.
static StreamingMemberDesc BuildDemoBodySolid(const std::string &model, const DemoBodyShape &shape, int level)
{
    const std::vector<std::string> names = GetDemoBodyTextureNames(shape);
    // Holds pointers into the strings of names, so names must stay alive and unchanged until the
    // solid is built.
    std::vector<const char *> textures;
    for (const std::string &n : names) textures.push_back(n.c_str());
    std::vector<uint32_t> materials;
    for (int i = 0; i < DEMO_BODY_MATERIALS; i++) materials.push_back(bStringHash(GetDemoBodyMaterialNames()[i]));
    SolidPlatformDesc mesh = BuildDemoBodyMesh(shape, level);
    // The mesh is keyed by the level's full model name, as is its solid; "COUPE_BODY_A" and
    // "COUPE_BODY_B" are separate models.
    mesh.NameHash = bStringHash(model.c_str());
    bVector3 lo, hi;
    GetDemoBodyBounds(shape, &lo, &hi);
    // The sphere sits at the middle of the bounds, and its radius is half the box's diagonal, so
    // the sphere encloses the whole box.
    const bVector3 centre((lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f, (lo.z + hi.z) * 0.5f), half = hi - centre;
    SolidDesc body = {model.c_str(), lo, hi, centre, std::sqrt(half.x * half.x + half.y * half.y + half.z * half.z)};
    body.Textures = textures.data();
    body.TextureCount = (int)textures.size();
    body.LightHashes = materials.data();
    body.LightCount = (int)materials.size();
    body.Platform = &mesh;
    StreamingMemberDesc m = BuildSolidStreamingMember(body);
    m.Compressed = true;
    return m;
}

// One table feeds both sides: AddDemoParts and AddDemoTrafficParts turn rows into parts, while
// BuildDemoCarFiles and BuildDemoTrafficGeometry make a solid for rows with a model. Rows of the
// same part type are alternatives for one another. Parts are added in row order, so inserting a
// row shifts the places of the later ones.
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

// A body part of the car type named `name` (key `key`), with its model's name when it has one.
static CarPartDesc DemoBodyPartDesc(uint32_t key, const std::string &name, const DemoBodyPart &p)
{
    CarPartDesc d;
    d.CarTypeKey = key;
    d.PartType = p.PartType;
    // "COUPE" with the stem "HOOD" gives "COUPE_HOOD". Presets name parts in this full form, so a
    // changed stem has to be changed there too.
    d.Name = name + "_" + p.Stem;
    d.Level = p.Level;
    d.Kit = p.Kit;
    if (p.Model[0] != 0)
    {
        // The text holds what follows the car's name, such as "_HOOD", and ModelNameBase is set to
        // go with it. Rims leave ModelNameBase alone and store their full model name instead.
        d.HasModelNames = true;
        d.ModelNameMode = 1;
        d.ModelNameBase = 1;
        d.ModelTexts[0][0] = p.Model;
    }
    return d;
}

// Decal zones (part types 37..43) with their shape; the decal textures are shared ("DECALS").
static const char *const sDecalShapes[7] = {"SQUARE", "RECT", "RECT", "WIDE", "WIDE", "RECT", "RECT"};

// Vinyls of every car: stem, level, group, texture, colour count, remapped.
struct DemoVinyl
{
    // Used in the part's name, for example "COUPE_VINYL_FLAMES"; the picture is named from Texture
    // instead.
    const char *Stem;
    int Level;
    // Stored in the part's Kit field, since a vinyl has no body kit.
    int Group;
    // Chooses the picture that BuildDemoVinyl draws, and names it in the car's vinyl pack:
    // "FLAMES" becomes "COUPE_FLAMES".
    const char *Texture;
    int NumColours;
    bool Remap;
};

static const DemoVinyl sDemoVinyls[] = {
    {"VINYL_FLAMES", 0, 23, "FLAMES", 4, false},
    {"VINYL_STRIPES", 1, 5, "STRIPES", 4, true},
    {"VINYL_TRIBAL", 2, 25, "TRIBAL", 4, true},
    {"VINYL_FULL_WAVE", 2, 24, "FULL_WAVE", 8, false},
    {"VINYL_FULL_ART", 3, 27, "FULL_ART", 64, false}, // a full vinyl: it covers every layer
};

// Rims (pseudo car type "WHEELS"): name, level, wheel class, size, group (5: the parts browser
// lists it).
struct DemoRim
{
    const char *Name;
    // Also handed to the wheel mesh builder, so it influences the model's shape and width and not
    // just the part's level.
    int Level;
    int WheelClass;
    // Sets the tyre radius and the bounds of the wheel model as well as the part's size attribute.
    int Size;
    int Group;
};

// The levels of detail of a demo wheel model, and the name the stock brake's rear model adds to
// its front one's.
static const int DEMO_WHEEL_LEVELS = 3;
// Inserted before the level letter, as in "COUPE_BRAKE_REAR_A". The part table and the geometry
// pack both use this constant, so the name asked for is the one that is built.
static const char *const kDemoRearBrakeModel = "_REAR";

static const DemoRim sDemoRims[] = {
    {"RIM_STOCK_16", 0, 1, 16, 0}, {"RIM_SPORT_17", 1, 1, 17, 5}, {"RIM_RACE_18", 2, 1, 18, 5},
    {"RIM_CHROME_17", 3, 1, 17, 5}, {"RIM_MUSCLE_18", 1, 2, 18, 5}, {"RIM_MUSCLE_19", 3, 2, 19, 5},
};

// Presets: name, car, upgrade level, and the parts fitted by name (slot, part name).
struct DemoPresetPart
{
    // An index into the preset's part keys, which must be below 170. It is not a part type: rims
    // are of type 28 but go in slots 29 and 30.
    int Slot;
    // The full part name including the car's, or a shared name such as "RIM_SPORT_17". Null marks
    // an unused entry.
    const char *Part;
};

struct DemoPreset
{
    const char *Name;
    const char *Car;
    int UpgradeLevel;
    // At most eight named parts. Entries left out of an initialiser are zeroed, so their Part is
    // null and BuildDemoCarChunks skips them.
    DemoPresetPart Parts[8];
};

// The car and part names are plain text that gets hashed, and nothing here checks that they exist.
// A preset's car parts must start with its own car's name, as "HATCH_KITW01" does for a HATCH.
static const DemoPreset sDemoPresets[] = {
    {"DEMO_PRESET_1", "COUPE", 1,
     {{1, "COUPE_KIT01_FRONT_BUMPER"}, {2, "COUPE_KIT01_REAR_BUMPER"}, {11, "COUPE_KIT01_SKIRT"},
      {63, "GLOSS_L1_COLOR03"}, {64, "COUPE_VINYL_FLAMES"}, {29, "RIM_SPORT_17"}, {30, "RIM_SPORT_17"}}},
    {"DEMO_PRESET_2", "HATCH", 2,
     {{6, "HATCH_KITW01"}, {63, "METAL_L2_COLOR01"}, {12, "HATCH_SPOILER_WING"}, {29, "RIM_RACE_18"},
      {30, "RIM_RACE_18"}}},
    {"DEMO_PRESET_3", "MUSCLE", 3,
     {{63, "GLOSS_L2_COLOR13"}, {9, "MUSCLE_HOOD_CARBON"}, {29, "RIM_MUSCLE_19"}, {30, "RIM_MUSCLE_19"}}},
    // The shops' body-kit and vinyl previews.
    {"DEMO_PRESET_BODY_KIT_1", "COUPE", 1,
     {{1, "COUPE_KIT01_FRONT_BUMPER"}, {2, "COUPE_KIT01_REAR_BUMPER"}, {11, "COUPE_KIT01_SKIRT"}}},
    {"DEMO_PRESET_BODY_KIT_2", "COUPE", 2, {{6, "COUPE_KITW01"}, {9, "COUPE_HOOD_VENTED"}, {12, "COUPE_SPOILER_WING"}}},
    {"DEMO_PRESET_VINYLS_1", "COUPE", 1,
     {{64, "COUPE_VINYL_FLAMES"}, {65, "COUPE_VINYL_STRIPES"}, {77, "VINYL_L1_COLOR03"}, {81, "VINYL_L1_COLOR04"}}},
    {"DEMO_PRESET_VINYLS_2", "COUPE", 1, {{64, "COUPE_VINYL_FULL_ART"}}},
    // The car the showroom shows before the career has given the player one.
    {"DDAY_PLAYER_CAR", "HATCH", 1, {{63, "GLOSS_L2_COLOR01"}, {29, "RIM_SPORT_17"}, {30, "RIM_SPORT_17"}}},
    // The sponsors' cars (the sponsor table names them). The first is the quick race's first car
    // and every race's car until the player chooses: the stock coupe, as the boot race drives it.
    {"DEMO_SPONSOR_1", "COUPE", 0, {}},
    {"DEMO_SPONSOR_2", "HATCH", 1, {{63, "GLOSS_L2_COLOR01"}}},
    {"DEMO_SPONSOR_3", "MUSCLE", 2, {{63, "METAL_L2_COLOR05"}, {29, "RIM_MUSCLE_18"}, {30, "RIM_MUSCLE_18"}}},
    {"DEMO_SPONSOR_4", "COUPE", 3, {{63, "PEARL_L3_COLOR01"}, {6, "COUPE_KITW01"}}},
    // The lights shop's preview: underbody neon, the cabin's neon frame, blue bulbs and the purge.
    {"DEMO_PRESET_NEON", "COUPE", 2,
     {{154, "COUPE_NEON_BLUE"},
      {158, "COUPE_CABIN_NEON_FRAME"},
      {159, "COUPE_HEADLIGHT_BULB_BLUE"},
      {162, "COUPE_NOS_PURGE"}}},
};

// Attribute keys stored as hashes in the data (the names are not known).
static const uint32_t ATTRIB_BASE_NAME = 0xEBB03E66;
static const uint32_t ATTRIB_RIM_SIZE = 0xEB0101E2;
static const uint32_t ATTRIB_WHEEL_CLASS = 0xCE7D8DB5;

// An attribute with a number or a key as its value; the text stays empty.
static CarPartAttributeDesc Attribute(const char *name, uint32_t value)
{
    return {bStringHash(name), value, ""};
}

// The counterpart of Attribute for values held as text: the number is zero.
static CarPartAttributeDesc TextAttribute(const char *name, const char *text)
{
    return {bStringHash(name), 0, text};
}

// Fills the part database in a fixed order: slot defaults, then for each racing car its body
// parts, decal zones, vinyls and shop parts, and after that the shared paints, rims, shop parts
// and decals. Shared parts belong to pseudo car types, whose keys the slot defaults refer to.
static void AddDemoParts(CarDataWriter &w)
{
    const uint32_t paints = bStringHash("PAINTS");
    const uint32_t wheels = bStringHash("WHEELS");
    const uint32_t decals = bStringHash("DECALS");
    // Paint and vinyl colour slots search the car, then the shared paints; wheels the shared rims.
    for (int s = 63; s <= 92; s++)
    {
        // Slots 64 to 67 are left out: they take vinyls, which are registered under each car's own
        // key and not under the shared paints. The presets show this with "COUPE_VINYL_FLAMES" in
        // slot 64.
        if (s < 64 || s > 67)
            w.SetSlotDefault(s, 0xFFFFFFFF, paints);
    }
    w.SetSlotDefault(29, 0xFFFFFFFF, wheels);
    w.SetSlotDefault(30, 0xFFFFFFFF, wheels);
    // Both ends count, so 56 slots fall back to the shared decals.
    for (int s = 97; s <= 152; s++)
        w.SetSlotDefault(s, 0xFFFFFFFF, decals);

    for (const DemoCarType &car : sDemoCars)
    {
        const std::string name = car.Name;
        const uint32_t key = bStringHash(car.Name);
        for (const DemoBodyPart &p : sDemoBodyParts)
        {
            CarPartDesc d = DemoBodyPartDesc(key, name, p);
            // The body has coarser levels of its own (the car geometry writer below makes them).
            if (p.Model[0] != 0)
                for (int lod = 1; lod < 4 && p.PartType == 5; lod++) d.ModelTexts[0][lod] = p.Model;
            // Just the stock hood names its underside. The value is the hash of, for example,
            // "COUPE_HOOD_UNDER", the name which the type 25 row gives its part.
            if (p.PartType == 9 && p.Level == 0)
                d.Attributes.push_back(Attribute("HOODUNDER", bStringHash((name + "_HOOD_UNDER").c_str())));
            // With the present table this picks the "SPOILER_GT" row alone.
            if (p.PartType == 12 && p.Level == 3)
                d.Attributes.push_back(Attribute("PARTID_UPGRADE_GROUP", 3));
            // The same "<CAR>_CV" hash keys the car's shape in AppendDemoCollisionShapeChunks, so
            // the attribute leads from the body part to its collision hull. A changed suffix has
            // to change in both places.
            if (p.PartType == 5)
                d.Attributes.push_back(Attribute("CV", bStringHash((name + "_CV").c_str())));
            if (p.PartType == 54) // the neon's colour, pulsing toward a paler blue
                for (const auto &c : {std::pair<const char *, uint32_t>{"RED", 20}, {"GREEN", 80}, {"BLUE", 255},
                                      {"ALPHA", 200}, {"RED2", 60}, {"GREEN2", 130}, {"BLUE2", 255}, {"ALPHA2", 255}})
                    d.Attributes.push_back(Attribute(c.first, c.second));
            // The stock brake's rear callipers are a model of their own (upgraded brakes use the front one).
            if (p.PartType == 27 && p.Level == 0)
                d.ModelTexts[1][0] = std::string(p.Model) + kDemoRearBrakeModel;
            // Zones are numbered from part type 37, so types 44 to 47 are zones 7 to 10, following
            // the seven plain zones registered below.
            if (p.PartType >= 44 && p.PartType <= 47) // the wide body's door and quarter zones
                d.Attributes.push_back(Attribute("NUM_DECALS", (uint32_t)GetDemoDecalZoneCount(p.PartType - 37)));
            w.AddPart(d);
        }
        // Zone 0 becomes part type 37 and zone 6 type 43; the shape comes from the same index in
        // sDecalShapes.
        for (int zone = 0; zone < 7; zone++)
        {
            CarPartDesc d;
            d.CarTypeKey = key;
            d.PartType = 37 + zone;
            d.Name = name + "_DECAL_ZONE_" + std::to_string(zone);
            d.Attributes.push_back(Attribute("SHAPE", bStringHash(sDecalShapes[zone])));
            d.Attributes.push_back(Attribute("NUM_DECALS", (uint32_t)GetDemoDecalZoneCount(zone)));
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
            // The attribute is present just for remapped vinyls; the others get none rather than a
            // zero.
            if (v.Remap)
                d.Attributes.push_back(Attribute("REMAP", 1));
            w.AddPart(d);
        }
        AddDemoShopCarParts(w, name, key);
    }
    for (const DemoPaint &p : sDemoPaints)
    {
        CarPartDesc d;
        d.CarTypeKey = paints;
        d.PartType = p.PartType;
        d.Name = p.Name;
        d.Level = p.Level;
        // The finish is stored as a hash, so "GLOSS", "METAL" and "PEARL" are told apart by key.
        d.Attributes = {Attribute("RED", p.Red), Attribute("GREEN", p.Green), Attribute("BLUE", p.Blue),
                        Attribute("GLOSS", p.Gloss), {ATTRIB_BASE_NAME, bStringHash(p.Finish), ""}};
        w.AddPart(d);
    }
    for (const DemoRim &r : sDemoRims)
    {
        CarPartDesc d;
        d.CarTypeKey = wheels;
        // Rims are registered as part type 28 under the shared wheel key, so one set of them
        // serves all the cars.
        d.PartType = 28;
        d.Name = r.Name;
        d.Level = r.Level;
        d.Kit = r.Group;
        // "SPINNER_STAR" must remain the name of a texture in CARS\TEXTURES.BIN, where
        // BuildDemoCarFiles puts it together with its mask.
        d.Attributes = {{ATTRIB_WHEEL_CLASS, (uint32_t)r.WheelClass, ""},
                        {ATTRIB_RIM_SIZE, (uint32_t)r.Size, ""},
                        Attribute("SPINNER_TEXTURE", bStringHash("SPINNER_STAR")),
                        Attribute("TEXTURE_NAME", bStringHash(r.Name))};
        d.HasModelNames = true;
        d.ModelNameMode = 1;
        // The wheel has three levels of detail ("_A" finest to "_C"), as the car draw's wheels ask.
        for (int lod = 0; lod < DEMO_WHEEL_LEVELS; lod++)
            d.ModelTexts[0][lod] = std::string(r.Name) + "_MODEL";
        w.AddPart(d);
    }
    AddDemoShopSharedParts(w);
    // These decals belong to the shared decal key, which the defaults of slots 97 to 152 point at.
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

// The traffic car types (class code 2), after the racing ones and off the garage lists: per
// traffic type 0..4 how many traffic cars may use one, whether its model stays loaded there,
// its paint variations (skin numbers, its own: see DEMO_DUMMY_SKINS) and its paint.
struct DemoTrafficCarType
{
    const char *Name;
    // Indexed by traffic type, as KeepLoaded is: the van's second value allows five of them in
    // traffic type 1, and its last, zero, none in type 4.
    uint8_t Density[5];
    uint8_t KeepLoaded[5];
    // Each number needs a matching "DUMMY_SKIN" texture, so none may exceed DEMO_DUMMY_SKINS.
    std::vector<uint8_t> Paints;
    const char *Paint;
    const char *ShownName;
};

// The skin numbers continue from one type to the next without overlap: 7 to 9, 10 and 11, then 12
// to 15. A repeated number would make two types share a skin.
static const DemoTrafficCarType sDemoTrafficCars[] = {
    {"TRAFFIC_SEDAN", {6, 4, 3, 2, 1}, {1, 0, 0, 0, 0}, {7, 8, 9}, "GLOSS_L1_COLOR04", "CIVIC METRO SEDAN"},
    {"TRAFFIC_VAN", {4, 5, 2, 1, 0}, {0, 1, 0, 0, 0}, {10, 11}, "METAL_L2_COLOR01", "CIVIC HAULER VAN"},
    {"TRAFFIC_PICKUP", {3, 2, 5, 4, 2}, {0, 0, 1, 0, 0}, {12, 13, 14, 15}, "GLOSS_L2_COLOR02", "CIVIC RANCHER PICKUP"},
};

// Adds the traffic types to the same writer as the racing ones. It runs after them in
// BuildDemoCarChunks, so the racing cars keep the first places.
static void AddDemoTrafficCarTypes(CarDataWriter &w)
{
    for (const DemoTrafficCarType &t : sDemoTrafficCars)
    {
        CarTypeDesc d;
        d.Name = t.Name;
        d.Manufacturer = "CIVIC";
        d.Kind = CAR_TYPE_KIND_TRAFFIC;
        // Traffic cars have no wheel values of their own, so the first racing car's are borrowed.
        d.WheelClass = sDemoCars[0].WheelClass;
        d.MinRimSize = sDemoCars[0].MinRim;
        d.MaxRimSize = sDemoCars[0].MaxRim;
        d.StockPaintKey = bStringHash(t.Paint);
        d.AltStockPaintKey = bStringHash("METAL_L2_COLOR01");
        d.SkinNumbers = t.Paints;
        // All the traffic types drive with the physics data of racing car 0.
        d.PhysicsData = CarPhysicsDataBytes(BuildDemoCarPhysicsData(0));
        for (int k = 0; k < 5; k++)
        {
            d.TrafficDensity[k] = t.Density[k];
            d.TrafficKeepLoaded[k] = t.KeepLoaded[k];
        }
        // BuildDemoTrafficGeometry composes the same path for the file it returns, and the two
        // must stay equal.
        d.FileName = std::string("CARS\\") + t.Name + "\\GEOMETRY.BIN";
        // The shape is dereferenced at once, so each traffic type's name has to be known to
        // FindDemoBodyShape.
        AddDemoCameraTable(&d, 0, BuildDemoBodyMesh(*FindDemoBodyShape(t.Name), 0));
        w.AddCarType(d);
    }
}

// The traffic car types' stock body parts (level 0), named and modelled as the racers' are (the
// body with its four levels); they follow every other part so that the racing cars' parts keep
// their places.
static void AddDemoTrafficParts(CarDataWriter &w)
{
    for (const DemoTrafficCarType &t : sDemoTrafficCars)
        for (const DemoBodyPart &p : sDemoBodyParts)
        {
            // Upgrades are left out, which leaves one choice or a few stock rows per part type.
            if (p.Level != 0)
                continue;
            CarPartDesc d = DemoBodyPartDesc(bStringHash(t.Name), t.Name, p);
            // Just the body, type 5, gets the coarser levels "_B" to "_D"; other parts keep the
            // single text for the finest one.
            if (p.Model[0] != 0)
                for (int lod = 1; lod < 4 && p.PartType == 5; lod++) d.ModelTexts[0][lod] = p.Model;
            w.AddPart(d);
        }
}

// A traffic car type's geometry, read whole as one resident solid list: a plain model for each
// stock part that has one and the body's four levels, shaped as the type's body on its skin.
static DemoFile BuildDemoTrafficGeometry(const std::string &name)
{
    // Must find a shape, since the result is used without a check.
    const DemoBodyShape *shape = FindDemoBodyShape(name);
    std::vector<std::string> models;
    // The body is kept apart because it has a real mesh at four levels; the other stock parts are
    // plain boxes at level "_A". Both name lists are complete before pointers into them are taken.
    for (const DemoBodyPart &p : sDemoBodyParts)
        if (p.Level == 0 && p.Model[0] != 0 && std::string(p.Stem) != "BODY")
            models.push_back(name + p.Model + "_A");
    std::vector<std::string> bodies;
    for (int level = 0; level < 4; level++) bodies.push_back(name + "_BODY_" + (char)('A' + level));
    const std::vector<std::string> textureNames = GetDemoBodyTextureNames(*shape);
    std::vector<const char *> textures;
    for (const std::string &n : textureNames) textures.push_back(n.c_str());
    std::vector<uint32_t> materials;
    for (int i = 0; i < DEMO_BODY_MATERIALS; i++) materials.push_back(bStringHash(GetDemoBodyMaterialNames()[i]));
    // Sized in full before the loop because the solids keep pointers to its elements; growing the
    // vector afterwards could move them and leave those pointers dangling.
    std::vector<SolidPlatformDesc> meshes(bodies.size());
    std::vector<SolidDesc> solids;
    for (const std::string &model : models)
    {
        SolidDesc solid = {model.c_str(), bVector3(-1.0f, -1.0f, -1.0f), bVector3(1.0f, 1.0f, 1.0f),
                           bVector3(0.0f, 0.0f, 0.0f), 1.7320508f};
        solid.MinimumSize = 256;
        solids.push_back(solid);
    }
    bVector3 lo, hi;
    GetDemoBodyBounds(*shape, &lo, &hi);
    for (int level = 0; level < 4; level++)
    {
        meshes[level] = BuildDemoBodyMesh(*shape, level);
        meshes[level].NameHash = bStringHash(bodies[level].c_str());
        SolidDesc solid = {bodies[level].c_str(), lo, hi, bVector3(0.0f, 0.0f, (lo.z + hi.z) * 0.5f), 2.5f};
        solid.Textures = textures.data();
        solid.TextureCount = (int)textures.size();
        solid.LightHashes = materials.data();
        solid.LightCount = (int)materials.size();
        solid.Platform = &meshes[level];
        solids.push_back(solid);
    }
    // The strings, meshes and texture lists behind the descriptors are still alive here, which the
    // write needs since the solids hold just pointers to them.
    ChunkWriter w;
    WriteSolidPackChunk(w, name.c_str(), solids.data(), (int)solids.size());
    return {"CARS\\" + name + "\\GEOMETRY.BIN", w.Bytes().Bytes()};
}

int GetDemoTrafficCarTypeCount()
{
    return (int)(sizeof(sDemoTrafficCars) / sizeof(sDemoTrafficCars[0]));
}

std::vector<std::string> GetDemoCarTypeNames()
{
    std::vector<std::string> names;
    for (const DemoCarType &car : sDemoCars)
        names.push_back(car.Name);
    return names;
}

// Lists the racing cars first and the traffic cars after them, the order in which
// BuildDemoCarChunks adds their types.
std::vector<DemoCarName> GetDemoCarNames()
{
    std::vector<DemoCarName> names;
    for (const DemoCarType &car : sDemoCars)
        names.push_back({car.Name, car.ShownName});
    for (const DemoTrafficCarType &car : sDemoTrafficCars)
        names.push_back({car.Name, car.ShownName});
    return names;
}

std::vector<std::string> GetDemoCarManufacturerNames()
{
    std::vector<std::string> names;
    for (const DemoCarType &car : sDemoCars)
        names.push_back(car.Manufacturer);
    return names;
}

// With a null finish all the paints are listed; otherwise those whose finish matches exactly. The
// swatch paints are appended afterwards with the same filter.
std::vector<std::string> GetDemoPaintNames(const char *finish)
{
    std::vector<std::string> names;
    for (const DemoPaint &paint : sDemoPaints)
        if (finish == nullptr || std::strcmp(paint.Finish, finish) == 0)
            names.push_back(paint.Name);
    AppendDemoSwatchPaintNames(names, finish);
    return names;
}

int GetDemoPresetCount()
{
    return (int)(sizeof(sDemoPresets) / sizeof(sDemoPresets[0]));
}

// Builds the car database: racing types, traffic types, parts and presets, followed by the
// performance chunks. The types and parts are added in this order on purpose, so that the traffic
// entries come behind the racing ones.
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
        d.StockPaintKey = bStringHash(car.StockPaint);
        d.AltStockPaintKey = bStringHash("METAL_L2_COLOR01");
        d.SkinNumbers = {1, 2, 3};
        d.FrontEndFlags = 2; // listed among the garage's stock cars
        // The loop variable refers to the table's own element, so subtracting the table's start
        // gives its index: 1 for "HATCH". A copy in the loop would break this.
        const int index = (int)(&car - sDemoCars);
        d.PhysicsData = CarPhysicsDataBytes(BuildDemoCarPhysicsData(index));
        d.FixedClass = GetDemoFixedClass(index);
        d.TopSpeedBonus = GetDemoTopSpeedBonus(index);
        // The muscle car brakes and corners by the AI's alternative limits.
        d.AlternativeLimits = std::string(car.Name) == "MUSCLE";
        // Uses the finest body mesh, level 0, and dereferences the shape at once, so each racing
        // car needs an entry FindDemoBodyShape knows.
        AddDemoCameraTable(&d, index, BuildDemoBodyMesh(*FindDemoBodyShape(car.Name), 0));
        w.AddCarType(d);
    }
    AddDemoTrafficCarTypes(w);
    AddDemoParts(w);
    AddDemoTrafficParts(w);
    for (const DemoPreset &p : sDemoPresets)
    {
        PresetRideDesc d;
        d.CarTypeName = p.Car;
        d.PresetName = p.Name;
        d.UpgradeLevel = p.UpgradeLevel;
        // Each slot starts with key 1, and the listed parts then overwrite theirs. In
        // DEMO_SPONSOR_1, which lists none, all 170 slots stay at 1.
        for (int s = 0; s < 170; s++)
            d.PartKeys[s] = 1;
        for (const DemoPresetPart &part : p.Parts)
        {
            // Unfilled entries must be skipped: their slot is 0 and their name null, so hashing
            // them would read through a null pointer.
            if (part.Part != nullptr)
                d.PartKeys[part.Slot] = bStringHash(part.Part);
        }
        w.AddPreset(d);
    }
    const std::vector<uint8_t> cars = w.Build();
    // The finished car chunks are copied into a new writer so that the performance chunks follow
    // them in the same tree.
    ChunkWriter chunks;
    chunks.Bytes().WriteBytes(cars.data(), cars.size());
    AppendDemoPerformanceChunks(chunks);
    return chunks.Bytes().Bytes();
}

// A 32-bit texture of one colour (device order 0xAARRGGBB), with optional marker pixels.
static StreamingMemberDesc SolidTexture(const std::string &name, int size, uint32_t texel, bool markers)
{
    static const uint32_t markerColours[7] = {0xBFFF0000, 0xBF00FF00, 0xBF0000FF, 0xBFFF00FF,
                                              0xBF00FFFF, 0xBFFFFF00, 0xBFFFFFFF};
    // Texels are stored row after row, so the one at column x of row y is at size * y + x.
    std::vector<uint32_t> texels(size * size, texel);
    if (markers)
    {
        // Writes the seven colours into the first columns of the last row. For a size of 16 that
        // would be texels 240 to 246; a size below 7 would not hold them.
        for (int k = 0; k < 7; k++)
            texels[size * (size - 1) + k] = markerColours[k];
    }
    return BuildTextureMember(name.c_str(), size, size, 32, texels.data(), nullptr);
}

// A picture the compositor lays over a car's paint (a vinyl or the door line): its texture and
// its mask ("<NAME>_MASK").
static void AddSkinPicture(std::vector<StreamingMemberDesc> &members, const std::string &name,
                           const std::vector<uint32_t> &texels, const std::vector<uint32_t> &mask)
{
    // Both arrays must hold DEMO_SKIN_SIZE squared texels, since a bare pointer is passed on
    // without their length.
    members.push_back(BuildTextureMember(name.c_str(), DEMO_SKIN_SIZE, DEMO_SKIN_SIZE, 32, texels.data(), nullptr));
    members.push_back(BuildTextureMember((name + "_MASK").c_str(), DEMO_SKIN_SIZE, DEMO_SKIN_SIZE, 32, mask.data(), nullptr));
}

// A texture of size x size texels from a function of the texel (device order 0xAARRGGBB).
template <typename F> StreamingMemberDesc PatternMember(const char *name, int width, int height, uint8_t blend, F texel,
                                                        uint32_t hash = 0)
{
    // Calls the function for each texel, left to right and top to bottom, which is the order the
    // texture member expects. The callback sees whole texel numbers and has to add its own
    // half-texel offset where it wants centres.
    std::vector<uint32_t> texels;
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) texels.push_back(texel(x, y));
    return BuildTextureMember(name, width, height, 32, texels.data(), nullptr, blend, hash);
}

// The soft shadow under a car (the ground grid's texture): black, opaque in the middle of the
// car's footprint and fading out toward its edges.
static StreamingMemberDesc ShadowBlob(const std::string &name)
{
    return PatternMember(name.c_str(), 32, 32, 1, [](int x, int y) {
        // Distance of the texel's centre from the middle, scaled so that the picture's border is
        // at 1. The half keeps the shape symmetrical: columns 0 and 31 both give 0.96875.
        const float dx = std::fabs(((float)x + 0.5f) / 16.0f - 1.0f), dy = std::fabs(((float)y + 0.5f) / 16.0f - 1.0f);
        // The shadow is full inside 0.7 across and 0.6 down, then falls off over the remaining 0.3
        // and 0.4. The two falls are added, so corners fade sooner, and the sum is limited below
        // to keep alpha from going negative.
        const float edge = std::max(0.0f, std::max(dx - 0.7f, 0.0f) / 0.3f) + std::max(dy - 0.6f, 0.0f) / 0.4f;
        const float a = std::max(0.0f, 1.0f - edge);
        // Squaring softens the outer part of the fade, and the shift puts the result in the alpha
        // byte over black. At column 0 of a middle row the fade is about 0.104, which gives an
        // alpha of 3.
        return (uint32_t)(a * a * 255.0f + 0.5f) << 24;
    });
}

// A rim's wheel model at a level of detail ("<RIM>_MODEL_A" .. "_C"): the wheel mesh sized to the
// rim, on the rim's wheel texture (which the car draws through its composited wheel skin), the
// rim face bound to the rim paint's material, and the marker where the brake calliper sits.
static StreamingMemberDesc BuildDemoWheelSolid(const DemoRim &r, int level)
{
    static const uint32_t rimMaterial[1] = {0x22719FA9u};
    static const uint32_t brakeMarker[1] = {bStringHash("MARKER_BRAKE")};
    static const float brakeAt[1][3] = {{0.0f, DEMO_WHEEL_BRAKE_Y, 0.0f}};
    // Level 0 of "RIM_SPORT_17" is "RIM_SPORT_17_MODEL_A", the rim part's model text plus the
    // level letter.
    const std::string model = std::string(r.Name) + "_MODEL_" + (char)('A' + level);
    // BuildDemoCarFiles puts a texture of this name into the shared wheel texture pack for each
    // rim.
    const std::string texture = std::string(r.Name) + "_WHEEL";
    const char *textures[1] = {texture.c_str()};
    SolidPlatformDesc mesh = BuildDemoWheelMesh(r.Size, r.Level, level);
    mesh.NameHash = bStringHash(model.c_str());
    // The wheel turns about the y axis and reaches from y 0 to its width, so the centre lies half
    // the width along y. The radius goes to the tyre's edge and not to the box's corner, which is
    // enough because the wheel is round.
    const float tyre = DemoTyreRadius(r.Size), width = DemoWheelModelWidth(r.Size, r.Level);
    SolidDesc solid = {model.c_str(), bVector3(-tyre, 0.0f, -tyre), bVector3(tyre, width, tyre),
                       bVector3(0.0f, 0.5f * width, 0.0f), std::sqrt(tyre * tyre + 0.25f * width * width)};
    solid.Textures = textures;
    solid.TextureCount = 1;
    solid.LightHashes = rimMaterial;
    solid.LightCount = 1;
    solid.MarkerHashes = brakeMarker;
    solid.MarkerCount = 1;
    solid.MarkerPositions = brakeAt;
    solid.Platform = &mesh;
    return BuildSolidStreamingMember(solid);
}

// A brake calliper model: the calliper mesh painted through the car's skin ("GLOBAL_SKIN1", which
// the car draw swaps for it) and bound to the brake's "CALIPER" material.
static StreamingMemberDesc BuildDemoCaliperSolid(const std::string &model)
{
    static const char *const skin[1] = {"GLOBAL_SKIN1"};
    static const uint32_t caliper[1] = {bStringHash("CALIPER")};
    // All the callipers share one mesh; just the model name, and with it the hash, differs between
    // brakes.
    SolidPlatformDesc mesh = BuildDemoCaliperMesh();
    mesh.NameHash = bStringHash(model.c_str());
    const bVector3 lo(DEMO_CALIPER_MIN[0], DEMO_CALIPER_MIN[1], DEMO_CALIPER_MIN[2]);
    const bVector3 hi(DEMO_CALIPER_MAX[0], DEMO_CALIPER_MAX[1], DEMO_CALIPER_MAX[2]);
    // Half the size on each axis: added to the low corner it gives the centre, and its length is
    // the radius of the enclosing sphere.
    const bVector3 half((hi.x - lo.x) * 0.5f, (hi.y - lo.y) * 0.5f, (hi.z - lo.z) * 0.5f);
    SolidDesc solid = {model.c_str(), lo, hi, bVector3(lo.x + half.x, lo.y + half.y, lo.z + half.z),
                       std::sqrt(half.x * half.x + half.y * half.y + half.z * half.z)};
    solid.Textures = skin;
    solid.TextureCount = 1;
    solid.LightHashes = caliper;
    solid.LightCount = 1;
    solid.Platform = &mesh;
    return BuildSolidStreamingMember(solid);
}

// Builds the car files whose names the predicate accepts, or all of them when the predicate is
// empty. It asks about each file exactly once and before adding it; GetDemoCarFileNames depends on
// that, so a new file must go through want as well. Texture packs are built with type 1 and
// geometry packs with type 2.
std::vector<DemoFile> BuildDemoCarFiles(const std::function<bool(const std::string &name)> &wanted)
{
    std::vector<DemoFile> files;
    // Each file is built only when wanted.
    auto want = [&](const std::string &name) { return !wanted || wanted(name); };
    if (want("CARS\\TEXTURES.BIN"))
    {
        std::vector<StreamingMemberDesc> shared;
        // The dummy skins the compositor paints: black with the swatch markers in the last row until
        // then. Skins 1 to 6 are the racers' (by grid slot), the rest the traffic's (by paint number).
        for (int n = 1; n <= DEMO_DUMMY_SKINS; n++)
        {
            // Just these skins carry the marker pixels; the wheel and spinner dummies are small
            // plain squares.
            shared.push_back(SolidTexture("DUMMY_SKIN" + std::to_string(n), DEMO_SKIN_SIZE, 0xFF000000, true));
            // The wheel skin before any rim is composited into it: plain grey, so that a car on the
            // black dummy skin shows its wheels.
            shared.push_back(SolidTexture("DUMMY_WHEEL" + std::to_string(n), 16, 0xFFA0A0A0, false));
            shared.push_back(SolidTexture("DUMMY_SPINNER" + std::to_string(n), 16, 0xFF000000, false));
        }
        // The lights as the car draw swaps them in: headlights pale, brake lights dark red until the
        // car brakes, then bright.
        static const struct
        {
            const char *Name;
            uint32_t Texel;
        } lights[] = {{"HEADLIGHT_LEFT", 0xFFF0F0E0},       {"HEADLIGHT_RIGHT", 0xFFF0F0E0},
                      {"BRAKELIGHT_LEFT", 0xFF700A0A},      {"BRAKELIGHT_RIGHT", 0xFF700A0A},
                      {"BRAKELIGHT_CENTRE", 0xFF700A0A},    {"HEADLIGHT_OFF", 0xFFE8E8D8},
                      {"HEADLIGHT_GLASS_OFF", 0xFFE8E8D8},  {"BRAKELIGHT_OFF", 0xFF700A0A},
                      {"BRAKELIGHT_ON", 0xFFFF2020},        {"BRAKELIGHT_GLASS_OFF", 0xFF700A0A},
                      {"BRAKELIGHT_GLASS_ON", 0xFFFF2020}};
        for (const auto &l : lights)
            shared.push_back(SolidTexture(l.Name, 8, l.Texel, false));
        shared.push_back(SolidTexture("SPINNER_STAR", 16, 0xFFE0E0E0, false));
        // The colour channels hold blue alone and the alpha is zero, as in the wheels' inner masks
        // further down.
        shared.push_back(SolidTexture("SPINNER_STAR_MASK", 16, 0x000000FF, false));
        // The shared textures and the cars' geometry are stored compressed.
        for (StreamingMemberDesc &m : shared)
            m.Compressed = true;
        files.push_back({"CARS\\TEXTURES.BIN", BuildStreamingPack(1, shared)});
    }

    for (const DemoCarType &car : sDemoCars)
    {
        const std::string name = car.Name;
        // The shape is needed for the vinyls and the geometry, and the reference requires that a
        // shape exists for the car's name.
        const DemoBodyShape &shape = *FindDemoBodyShape(name);
        if (want("CARS\\" + name + "\\TEXTURES.BIN"))
        {
            std::vector<StreamingMemberDesc> textures;
            for (const char *stem : {"_SKIN2", "_SKIN3", "_MISC", "_INTERIOR", "_BADGING", "_TIRE", "_RIM", "_LOGO"})
                textures.push_back(SolidTexture(name + stem, 16, 0xFF606060, false));
            textures.push_back(ShadowBlob(name + "_SHADOWFE"));
            textures.push_back(ShadowBlob(name + "_SHADOWIG"));
            // The neon's glow: white, along the middle row and fading to nothing at the edges, blended
            // over what lies under it by its alpha (the neon colour tints it).
            textures.push_back(PatternMember((name + "_NEON").c_str(), 16, 16, 1, [](int, int y) {
                // The centre of row y on a scale from 0 to 1. The next line makes a triangle of
                // it: row 0 gives 0.0625, an alpha of 16, and row 7 gives 0.9375, an alpha of 239.
                const float v = ((float)y + 0.5f) / 16.0f;
                const float a = 1.0f - std::fabs(2.0f * v - 1.0f);
                return (uint32_t)(a * 255.0f + 0.5f) << 24 | 0x00FFFFFFu;
            }));
            files.push_back({"CARS\\" + name + "\\TEXTURES.BIN", BuildStreamingPack(1, textures)});
        }

        if (want("CARS\\" + name + "\\VINYLS.BIN"))
        {
            std::vector<StreamingMemberDesc> vinyls;
            // One pair of buffers is reused for each picture. AddSkinPicture is called before the
            // next fill, so each member is built from its own picture.
            std::vector<uint32_t> texels, mask;
            for (const DemoVinyl &v : sDemoVinyls)
            {
                BuildDemoVinyl(shape, v.Texture, &texels, &mask);
                AddSkinPicture(vinyls, name + "_" + v.Texture, texels, mask);
            }
            // The door line is drawn once and stored under three names, for the plain, kit and
            // wide body doors.
            BuildDemoDoorline(shape, &texels, &mask);
            for (const char *doorline : {"_DOORLINE", "_DOORLINE_KIT", "_DOORLINE_WIDEBODY"})
                AddSkinPicture(vinyls, name + doorline, texels, mask);
            files.push_back({"CARS\\" + name + "\\VINYLS.BIN", BuildStreamingPack(1, vinyls)});
        }

        if (!want("CARS\\" + name + "\\GEOMETRY.BIN"))
            continue;
        std::vector<StreamingMemberDesc> solids;
        for (const DemoBodyPart &p : sDemoBodyParts)
        {
            // Parts without a model would otherwise produce a solid named after the car alone.
            if (p.Model[0] == 0)
                continue;
            // The part database holds "_HOOD" and the pack "COUPE_HOOD_A": the car's name goes in
            // front and the level letter at the end.
            std::string model = name + p.Model + "_A";
            if (strcmp(p.Stem, "BODY") == 0)
            {
                // The body carries the car's shaped mesh at four levels of detail ("_A" finest to
                // "_D"), painted through the car's skin.
                for (int level = 0; level < 4; level++)
                    solids.push_back(BuildDemoBodySolid(name + p.Model + "_" + (char)('A' + level), shape, level));
                continue;
            }
            if (p.PartType == 27)
            {
                solids.push_back(BuildDemoCaliperSolid(model));
                solids.back().Compressed = true;
                // The rear calliper exists for the stock brake alone, the same condition under
                // which AddDemoParts names a rear model.
                if (p.Level == 0)
                {
                    solids.push_back(BuildDemoCaliperSolid(name + p.Model + kDemoRearBrakeModel + "_A"));
                    solids.back().Compressed = true;
                }
                continue;
            }
            // The stem, not the model name, decides which markers the part gets on this car's
            // shape.
            solids.push_back(BuildDemoPartSolid(model, shape, p.Stem));
            solids.back().Compressed = true;
        }
        files.push_back({"CARS\\" + name + "\\GEOMETRY.BIN", BuildStreamingPack(2, solids)});
    }
    for (const DemoTrafficCarType &t : sDemoTrafficCars)
        if (want("CARS\\" + std::string(t.Name) + "\\GEOMETRY.BIN"))
            files.push_back(BuildDemoTrafficGeometry(t.Name));
    // Wheels: one geometry pack per rim, and the rim textures in the wheel texture pack.
    std::vector<StreamingMemberDesc> wheelTextures;
    // A local copy, so that shop rims can be added to it without touching the table the part
    // database reads.
    std::vector<DemoRim> rims(std::begin(sDemoRims), std::end(sDemoRims));
    // The shops' branded rims and spinners: a model of each name, at the name's first size.
    for (int i = 0; i < kDemoShopRimCount; i++)
    {
        const DemoShopRim &shop = kDemoShopRims[i];
        // The search also covers the shop rims already added, so a name listed in several sizes
        // gives one model, at the size that comes first.
        bool known = false;
        for (const DemoRim &r : rims)
            known = known || std::strcmp(r.Name, shop.Name) == 0;
        if (!known)
            rims.push_back({shop.Name, shop.Level, shop.Fit, shop.Size, 0});
    }
    for (const DemoRim &r : rims)
    {
        // Added before the test for the geometry file, because the texture pack after the loop
        // needs the textures of each rim even if that rim's geometry is not wanted.
        wheelTextures.push_back(SolidTexture(std::string(r.Name) + "_WHEEL", 16, 0xFFC0C0C0, false));
        wheelTextures.push_back(SolidTexture(std::string(r.Name) + "_WHEEL_INNER_MASK", 16, 0x000000FF, false));
        const std::string geometry = std::string("CARS\\WHEELS\\GEOMETRY_") + r.Name + ".BIN";
        if (!want(geometry))
            continue;
        std::vector<StreamingMemberDesc> solids;
        for (int level = 0; level < DEMO_WHEEL_LEVELS; level++)
        {
            solids.push_back(BuildDemoWheelSolid(r, level));
            solids.back().Compressed = true;
        }
        files.push_back({geometry, BuildStreamingPack(2, solids)});
    }
    if (want("CARS\\WHEELS\\TEXTURES.BIN"))
        files.push_back({"CARS\\WHEELS\\TEXTURES.BIN", BuildStreamingPack(1, wheelTextures)});

    // The shared car-part geometry packs the front end opens, each with one model.
    static const char *const partPacks[] = {"EXHAUST", "BRAKES", "MIRRORS_POST", "MIRRORS_BODY", "MIRRORS_SUV",
                                            "MIRRORS_TRUCK", "SPOILER", "SPOILER_HATCH", "SPOILER_SUV", "ROOF"};
    for (const char *folder : partPacks)
    {
        if (!want(std::string("CARS\\") + folder + "\\GEOMETRY.BIN"))
            continue;
        // For the folder "SPOILER" the model is "SPOILER_GENERIC_A". The brakes get the real
        // calliper mesh, the others a plain solid.
        std::string model = std::string(folder) + "_GENERIC_A";
        std::vector<StreamingMemberDesc> solid = {strcmp(folder, "BRAKES") == 0 ? BuildDemoCaliperSolid(model)
                                                                                : BuildSolidStreamingMember(model.c_str(), 256)};
        files.push_back({std::string("CARS\\") + folder + "\\GEOMETRY.BIN", BuildStreamingPack(2, solid)});
    }
    // The lower-case extension must match the entry in sDemoMemoryFiles letter for letter, since
    // names are compared with case there.
    if (want("CARS\\AUDIO\\GEOMETRY.bin"))
    {
        std::vector<StreamingMemberDesc> audio = {BuildSolidStreamingMember("AUDIO_COMP_EMPTY_SMALL_A", 256),
                                                  BuildSolidStreamingMember("AUDIO_COMP_EMPTY_MEDIUM_A", 256),
                                                  BuildSolidStreamingMember("AUDIO_COMP_EMPTY_LARGE_A", 256)};
        files.push_back({"CARS\\AUDIO\\GEOMETRY.bin", BuildStreamingPack(2, audio)});
    }

    // Bundles read whole at start-up: brake textures and licence plates (no chunks of their own yet).
    ChunkWriter emptyBundle;
    // One padding chunk, so that the file is a readable chunk tree and not empty. The three files
    // are copies of the same bytes.
    emptyBundle.AddPadding(16);
    for (const char *name : {"CARS\\BRAKES\\TEXTURES.BIN", "CARS\\PLATES\\GEOMETRY.BIN", "CARS\\PLATES\\TEXTURES.BIN"})
        if (want(name))
            files.push_back({name, emptyBundle.Bytes().Bytes()});
    return files;
}

// Runs the builder with a predicate that records each name and refuses it, so no file is returned.
// The names therefore follow the builder's own order and need no list of their own.
std::vector<std::string> GetDemoCarFileNames()
{
    std::vector<std::string> names;
    BuildDemoCarFiles([&](const std::string &name) {
        names.push_back(name);
        return false;
    });
    return names;
}

// ---------------------------------------------------------------------------
// The whole data set: what start-up and the front end load.

// Front-end packages carried by the bundles: the bundle and the package's name.
struct DemoPackageDesc
{
    // Compared exactly with the bundle names in sDemoBundles. A package whose bundle is misspelt
    // here would be left out without a message.
    const char *Bundle;
    const char *Package;
};

// Within a bundle, packages are written in the order of this table.
static const DemoPackageDesc sDemoPackages[] = {
    {"GLOBAL\\GLOBALB.LZC", "PC_Loading.fng"},
    {"GLOBAL\\GLOBALB.LZC", "Loading_Tips.fng"},
    {"GLOBAL\\GLOBALB.LZC", "loading_boot.fng"},
    {"GLOBAL\\GLOBALB.LZC", "HUD_SingleRace.fng"},
    {"GLOBAL\\GLOBALB.LZC", "HUD_Drift.fng"},
    {"GLOBAL\\GLOBALB.LZC", "Chyron_IG.fng"},
    {"GLOBAL\\GLOBALB.LZC", "Chyron_FE.fng"},
    {"GLOBAL\\GLOBALB.LZC", "UI_InGame_WorldMap.fng"},
    {"GLOBAL\\GLOBALB.LZC", "UI_SMS_Mailbox.fng"},
    {"GLOBAL\\GLOBALB.LZC", "UI_EngageMessageDialog.fng"},
    {"GLOBAL\\GLOBALB.LZC", "UI_EngageEventDialog.fng"},
    {"GLOBAL\\GLOBALB.LZC", "UI_EngageShopDialog.fng"},
    {"GLOBAL\\GLOBALB.LZC", "UI_EngageRaceDialog.fng"},
    {"GLOBAL\\GLOBALB.LZC", "DEMO_ShopPreview.fng"},
    {"GLOBAL\\GLOBALB.LZC", "UI_ShowCase_Preview.fng"},
    {"GLOBAL\\GLOBALB.LZC", "UI_Showcase_DPAD.fng"},
    {"GLOBAL\\GLOBALB.LZC", "UI_PC_Help_Bar.fng"},
    {"GLOBAL\\GLOBALB.LZC", "UI_PostRaceResults.fng"},
    {"GLOBAL\\GLOBALB.LZC", "UI_PostRaceStats.fng"},
    {"GLOBAL\\GLOBALB.LZC", "UI_PostRaceReward.fng"},
    {"GLOBAL\\GLOBALB.LZC", "UI_PostRace_TournResults.fng"},
    {"GLOBAL\\GLOBALB.LZC", "UI_PostRace_TournStandings.fng"},
    {"GLOBAL\\GLOBALB.LZC", "UI_PostRace.fng"},
    {"GLOBAL\\GLOBALB.LZC", "UI_Pause.fng"},
    {"GLOBAL\\GLOBALB.LZC", "UI_OLPreRaceStart.fng"},
    {"GLOBAL\\GLOBALB.LZC", "UI_PauseOptionsMain.fng"},
    {"GLOBAL\\GLOBALB.LZC", "UI_PauseOptions.fng"},
    {"GLOBAL\\GLOBALB.LZC", "UI_PC_Customize_Options.fng"},
    {"GLOBAL\\GLOBALB.LZC", "UI_ReplayControl.fng"},
    {"GLOBAL\\GLOBALB.LZC", "UI_InGameDialog.fng"},
    {"GLOBAL\\GLOBALB.LZC", "IG_GenericDialog_SMALL.fng"},
    {"GLOBAL\\GLOBALB.LZC", "IG_PlayMovie.fng"},
    {"GLOBAL\\GLOBALB.LZC", "DiscError.fng"},
    {"GLOBAL\\GLOBALB.LZC", "UI_SponsorPopup.fng"},
    {"GLOBAL\\GLOBALB.LZC", "UI_Sponsorship_new.fng"},
    {"GLOBAL\\GLOBALB.LZC", "UI_Status_Master.fng"},
    {"GLOBAL\\GLOBALB.LZC", "UI_Status_Career.fng"},
    {"GLOBAL\\GLOBALB.LZC", "UI_Status_Region.fng"},
    {"GLOBAL\\GLOBALB.LZC", "UI_Status_DVD.fng"},
    // The closing screen comes up once the front end's files are gone (the quit unloads them first).
    {"GLOBAL\\GLOBALB.LZC", "LS_Demo_Marketing.fng"},
    {"FRONTEND\\FRONTB.LZC", "LS_Demo_Warning.fng"},
    {"FRONTEND\\FRONTB.LZC", "LS_Demo_ESRB.fng"},
    {"FRONTEND\\FRONTB.LZC", "LS_BlankMovie.fng"},
    {"FRONTEND\\FRONTB.LZC", "LS_ZJlogo.fng"},
    {"FRONTEND\\FRONTB.LZC", "LS_Demo_Legal.fng"},
    {"FRONTEND\\FRONTB.LZC", "LS_Demo_PSA.fng"},
    {"FRONTEND\\FRONTB.LZC", "HV_LS_IntroFMV.fng"},
    {"FRONTEND\\FRONTB.LZC", "HV_LS_Splash.fng"},
    {"FRONTEND\\FRONTB.LZC", "UI_Main.fng"},
    {"FRONTEND\\FRONTB.LZC", "GarageMain.fng"},
    {"FRONTEND\\FRONTB.LZC", "UI_OptionsMain.fng"},
    {"FRONTEND\\FRONTB.LZC", "UI_Options.fng"},
    {"FRONTEND\\FRONTB.LZC", "UI_Wheel_Options.fng"},
    {"FRONTEND\\FRONTB.LZC", "UI_QRModeSelect.fng"},
    {"FRONTEND\\FRONTB.LZC", "UI_QRModeOptions.fng"},
    {"FRONTEND\\FRONTB.LZC", "UI_ChooseCustomizeCategory.fng"},
    {"FRONTEND\\FRONTB.LZC", "UI_ChoosePaintCategory.fng"},
    {"FRONTEND\\FRONTB.LZC", "UI_DebugCarCustomize.fng"},
    {"FRONTEND\\FRONTB.LZC", "UI_Menu_Asset_Reputation.fng"},
    {"FRONTEND\\FRONTB.LZC", "2P_PressStart.fng"},
    {"FRONTEND\\FRONTB.LZC", "UI_QRCarSelect.fng"},
    {"FRONTEND\\FRONTB.LZC", "UI_OLCarSelect.fng"},
    {"FRONTEND\\FRONTB.LZC", "UI_OLISPConnect.fng"},
    {"FRONTEND\\FRONTB.LZC", "UI_OLZJLogin.fng"},
    {"FRONTEND\\FRONTB.LZC", "UI_OLUseExisting.fng"},
    {"FRONTEND\\FRONTB.LZC", "UI_OLForgotAccountName.fng"},
    {"FRONTEND\\FRONTB.LZC", "UI_OLSelectPersona.fng"},
    {"FRONTEND\\FRONTB.LZC", "UI_OLPassword.fng"},
    {"FRONTEND\\FRONTB.LZC", "UI_OLCreateUser.fng"},
    {"FRONTEND\\FRONTB.LZC", "UI_OLAgeVerif.fng"},
    {"FRONTEND\\FRONTB.LZC", "UI_OLAgeTooYoung.fng"},
    {"FRONTEND\\FRONTB.LZC", "UI_OL_WebOffer.fng"},
    {"FRONTEND\\FRONTB.LZC", "UI_OL_WebOffer2.fng"},
    {"FRONTEND\\FRONTB.LZC", "UI_OL_News.fng"},
    {"FRONTEND\\FRONTB.LZC", "UI_OL_Disconnect_BG.fng"},
    {"FRONTEND\\FRONTB.LZC", "UI_OL_Disconnect.fng"},
    {"FRONTEND\\FRONTB.LZC", "UI_OLCarLot.fng"},
    {"FRONTEND\\FRONTB.LZC", "UI_OL_ViewCar.fng"},
    {"FRONTEND\\FRONTB.LZC", "UI_OL_ViewTrack.fng"},
    {"FRONTEND\\FRONTB.LZC", "UI_OLMAIN.fng"},
    {"FRONTEND\\FRONTB.LZC", "PC_OL_Lobby.fng"},
    {"FRONTEND\\FRONTB.LZC", "UI_OLLobbyRoom.fng"},
    {"FRONTEND\\FRONTB.LZC", "UI_OLFilters.fng"},
    {"FRONTEND\\FRONTB.LZC", "UI_PC_LAN_ServerSelect.fng"},
    {"FRONTEND\\FRONTB.LZC", "UI_PC_LAN.fng"},
    {"FRONTEND\\FRONTB.LZC", "UI_OLRankings.fng"},
    {"FRONTEND\\FRONTB.LZC", "UI_OLRankings_Personal.fng"},
    {"FRONTEND\\FRONTB.LZC", "UI_OLRankings_Overall.fng"},
    {"FRONTEND\\FRONTB.LZC", "UI_OLRankings_Monthly.fng"},
    {"FRONTEND\\FRONTB.LZC", "UI_OLViewCareer.fng"},
    {"FRONTEND\\FRONTB.LZC", "UI_OLZJMessenger.fng"},
    {"FRONTEND\\FRONTB.LZC", "UI_OL_FriendDialogue.fng"},
    {"FRONTEND\\FRONTB.LZC", "PC_OL_SEARCH.fng"},
    {"FRONTEND\\FRONTB.LZC", "UI_OLX_FindResults.fng"},
    {"FRONTEND\\FRONTB.LZC", "UI_OLX_Message.fng"},
    {"FRONTEND\\FRONTB.LZC", "UI_OL_Feedback.fng"},
    {"FRONTEND\\FRONTB.LZC", "PC_OL_GameRoom.fng"},
    {"FRONTEND\\FRONTB.LZC", "UI_OLGameRoom.fng"},
    {"FRONTEND\\FRONTB.LZC", "UI_OLGameRoom_host.fng"},
    {"FRONTEND\\FRONTB.LZC", "UI_OLGameRoom_client.fng"},
    {"FRONTEND\\FRONTB.LZC", "UI_OL_Challenge.fng"},
    {"FRONTEND\\FRONTB.LZC", "UI_DemoScrollList.fng"},
    {"FRONTEND\\FRONTB.LZC", "UI_VirtualKeyboard.fng"},
    {"FRONTEND\\FRONTB.LZC", "UI_ProfileManager.fng"},
    {"FRONTEND\\FRONTB.LZC", "UI_Deleteprofile.fng"},
    {"FRONTEND\\FRONTB.LZC", "Credits.fng"},
    {"FRONTEND\\FRONTB.LZC", "ZJ_Trax_Jukebox.fng"},
    {"FRONTEND\\FRONTB.LZC", "UI_QRTrackSelect.fng"},
    {"FRONTEND\\FRONTB.LZC", "UI_Options_PC_Controller.fng"},
    {"FRONTEND\\FRONTB.LZC", "UI_Trailers.fng"},
    {"FRONTEND\\FRONTB.LZC", "UI_DateEntry.fng"},
    {"FRONTEND\\FRONTB.LZC", "MC_Main.fng"},
    {"FRONTEND\\FRONTB.LZC", "MC_Bootup.fng"},
    {"FRONTEND\\FRONTB.LZC", "MC_List.fng"},
    {"FRONTEND\\FRONTB.LZC", "MC_Background.fng"},
    {"FRONTEND\\FRONTB.LZC", "UI_GenericParts_Browser.fng"},
    {"FRONTEND\\FRONTB.LZC", "UI_Paint.fng"},
    {"FRONTEND\\FRONTB.LZC", "UI_ChooseVinylLayer.fng"},
    {"FRONTEND\\FRONTB.LZC", "UI_DecalMain.fng"},
    {"FRONTEND\\FRONTB.LZC", "UI_DecalsOverlay.fng"},
    {"FRONTEND\\FRONTB.LZC", "UI_DecalsOverlayInvis.fng"},
    {"FRONTEND\\FRONTB.LZC", "UI_CribRewardOptionsMain.fng"},
    {"FRONTEND\\FRONTB.LZC", "UI_MagazineReward.fng"},
    {"FRONTEND\\FRONTB.LZC", "UI_MagazineBack.fng"},
    {"FRONTEND\\FRONTB.LZC", "UI_MagazineSelect.fng"},
    {"FRONTEND\\FRONTB.LZC", "UI_MagazineView.fng"},
    {"FRONTEND\\FRONTB.LZC", "UI_RewardsSponsor.fng"},
    {"FRONTEND\\FRONTB.LZC", "UI_CareerCarLot.fng"},
    {"FRONTEND\\FRONTB.LZC", "UI_CareerCarSelect.fng"},
    {"FRONTEND\\FRONTB.LZC", "UI_StartCareer.fng"},
    {"FRONTEND\\FRONTB.LZC", "UI_CareerCrib.fng"},
    {"FRONTEND\\FRONTB.LZC", "UI_CareerWorldMap.fng"},
    {"FRONTEND\\FRONTB.LZC", "UI_ChooseRimBrand.fng"},
    {"FRONTEND\\FRONTB.LZC", "UI_Rims_Browser.fng"},
    {"FRONTEND\\FRONTB.LZC", "UI_ChooseSpinner.fng"},
    {"FRONTEND\\FRONTB.LZC", "UI_ChooseUniquePart.fng"},
    {"FRONTEND\\FRONTB.LZC", "UI_CustomNeonMain.fng"},
    {"FRONTEND\\FRONTB.LZC", "UI_NeonPartsOverlay.fng"},
    {"FRONTEND\\FRONTB.LZC", "UI_ICEMAIN.fng"},
    {"FRONTEND\\FRONTB.LZC", "UI_IcePartsOverlay.fng"},
    {"FRONTEND\\FRONTB.LZC", "UI_CustomHUDOverlay.fng"},
    {"FRONTEND\\FRONTB.LZC", "UI_ChooseCustomHUD.fng"},
    {"FRONTEND\\FRONTB.LZC", "UI_ChoosePerformanceCategory.fng"},
    {"FRONTEND\\FRONTB.LZC", "UI_ChoosePerformancePackage.fng"},
    {"FRONTEND\\FRONTB.LZC", "UI_BuyPerformanceParts.fng"},
    {"FRONTEND\\FRONTB.LZC", "UI_PerformanceBrandSelect.fng"},
    {"FRONTEND\\FRONTB.LZC", "UI_PerformanceDyno_MAIN.fng"},
    {"FRONTEND\\FRONTB.LZC", "UI_PerformanceTuning_Setting.fng"},
    {"FRONTEND\\FRONTB.LZC", "UI_PerformanceTuning_Master.fng"},
    {"FRONTEND\\FRONTB.LZC", "UI_PerformanceTuning_Sliders.fng"},
    {"FRONTEND\\FRONTB.LZC", "UI_PerformanceTuning_Drivetrain.fng"},
    {"FRONTEND\\FRONTB.LZC", "UI_PerformanceTuning_Graph.fng"},
    {"FRONTEND\\FRONTB.LZC", "UI_PerformanceTuning_NOS.fng"},
    {"FRONTEND\\FRONTB.LZC", "UI_PerformanceDyno_Results.fng"},
    {"FRONTEND\\FRONTB.LZC", "UI_PerformanceDyno_Chart.fng"},
};

// The bundles: file name, coding, and whether the car data is their content (the others carry
// the packages listed for them above; a bundle with nothing of its own holds one padding chunk).
struct DemoBundleDesc
{
    const char *Name;
    BundleCoding Coding;
    // When set, the bundle gets the global data tree and the package table is not consulted for
    // it.
    bool CarData;
};

// The names serve as the output files' paths and as the keys by which BuildBundle finds the
// packages, extras and platform scene, so renaming one affects all of these.
static const DemoBundleDesc sDemoBundles[] = {
    {"GLOBAL\\GLOBALA.BUN", BUNDLE_PLAIN, true},
    {"GLOBAL\\GLOBALB.LZC", BUNDLE_JDLZ, false},
    {"FRONTEND\\FRONTB.LZC", BUNDLE_COMP, false},
    {"GLOBAL\\GLOBALTEXTURESROW.BIN", BUNDLE_PLAIN, false},
    {"FRONTEND\\PLATFORMS\\SHOWROOM.BIN", BUNDLE_PLAIN, false},
    {"FRONTEND\\PLATFORMS\\CRIB01.BIN", BUNDLE_PLAIN, false},
    {"FRONTEND\\PLATFORMS\\AUDIOSHOP01.BIN", BUNDLE_PLAIN, false},
    {"FRONTEND\\PLATFORMS\\CARLOT01.BIN", BUNDLE_PLAIN, false},
    {"FRONTEND\\PLATFORMS\\MEGALOSHOP01.BIN", BUNDLE_PLAIN, false},
    {"FRONTEND\\PLATFORMS\\PAINTSHOP01.BIN", BUNDLE_PLAIN, false},
    {"FRONTEND\\PLATFORMS\\PARTSSHOP01.BIN", BUNDLE_PLAIN, false},
};

// The dynamic textures ("GLOBAL\\DYNTEX.BIN"): name, name hash (0: the hash of the name), size,
// colour (0xAARRGGBB).
struct DemoTextureDesc
{
    const char *Name;
    // Zero keeps the hash computed from the name; another value replaces it in both the record and
    // the member.
    uint32_t Hash;
    int Size;
    uint32_t Texel;
};

static const DemoTextureDesc sDemoDynamicTextures[] = {
    {"LOADING_SCREEN", 0xAB0E817D, 32, 0xFF182848}, // the loading screen looks it up by this hash
    {"FE_BUTTON", 0, 16, 0xFFC0C0C0},
    {"FE_HIGHLIGHT", 0, 16, 0xFFFFC000},
    {"FE_CURSOR", 0, 8, 0xFFFFFFFF},
    // The messenger status icons of the help bar.
    {"H2_OLX_Mail", 0, 8, 0xFFE0C040},
    {"H2_OLX_Challenge_Request", 0, 8, 0xFFE04040},
    {"H2_OLX_Voice_Request", 0, 8, 0xFF40C0E0},
    {"H2_OLX_FRIEND", 0, 8, 0xFF40E060},
};

// Memory files: the memory file and a file of the data set it holds (the file stays in the
// folder too, for when the memory file is not held).
struct DemoMemoryFileDesc
{
    const char *MemoryFile;
    // Compared with case against the names of the built files, and a file that is not found is
    // left out of the image silently. Note the mixed case of "Global\\InGameRace.bun".
    const char *File;
};

static const DemoMemoryFileDesc sDemoMemoryFiles[] = {
    {"Global\\GlobalMemoryFile.bin", "GLOBAL\\DYNTEX.BIN"},
    {"Global\\GlobalMemoryFile.bin", "GLOBAL\\GLOBALTEXTURESROW.BIN"},
    {"Global\\FrontEndMemoryFile.bin", "FRONTEND\\PLATFORMS\\SHOWROOM.BIN"},
    {"Global\\CarHeadersMemoryFile.bin", "CARS\\EXHAUST\\GEOMETRY.BIN"},
    {"Global\\CarHeadersMemoryFile.bin", "CARS\\BRAKES\\GEOMETRY.BIN"},
    {"Global\\CarHeadersMemoryFile.bin", "CARS\\MIRRORS_POST\\GEOMETRY.BIN"},
    {"Global\\CarHeadersMemoryFile.bin", "CARS\\MIRRORS_BODY\\GEOMETRY.BIN"},
    {"Global\\CarHeadersMemoryFile.bin", "CARS\\MIRRORS_SUV\\GEOMETRY.BIN"},
    {"Global\\CarHeadersMemoryFile.bin", "CARS\\MIRRORS_TRUCK\\GEOMETRY.BIN"},
    {"Global\\CarHeadersMemoryFile.bin", "CARS\\SPOILER\\GEOMETRY.BIN"},
    {"Global\\CarHeadersMemoryFile.bin", "CARS\\SPOILER_HATCH\\GEOMETRY.BIN"},
    {"Global\\CarHeadersMemoryFile.bin", "CARS\\SPOILER_SUV\\GEOMETRY.BIN"},
    {"Global\\CarHeadersMemoryFile.bin", "CARS\\ROOF\\GEOMETRY.BIN"},
    {"Global\\CarHeadersMemoryFile.bin", "CARS\\AUDIO\\GEOMETRY.bin"},
    {"Global\\InGameMemoryFile.bin", "Global\\InGameRace.bun"},
};

// One image is built for each name here. An entry in sDemoMemoryFiles takes effect just when its
// memory file is listed here too.
static const char *const sDemoMemoryFileNames[] = {"Global\\GlobalMemoryFile.bin", "Global\\FrontEndMemoryFile.bin",
                                                    "Global\\CarHeadersMemoryFile.bin", "Global\\InGameMemoryFile.bin"};

// Builds one bundle's chunk tree and encodes it. The tree is finished before the encoding, so the
// coding applies to the whole of it.
static std::vector<uint8_t> BuildBundle(const DemoBundleDesc &bundle)
{
    std::vector<uint8_t> tree;
    if (bundle.CarData)
    {
        // The car data replaces the empty tree and each later call extends it, so this line has to
        // come first. The collision shapes align to the start of the tree and so must be given all
        // that precedes them.
        tree = BuildDemoCarChunks();
        AppendDemoSkeletonChunks(&tree);
        AppendDemoAnimBankChunks(&tree);
        AppendDemoAnimationChunks(&tree);
        AppendDemoTrackInfoChunks(&tree);
        AppendDemoCollisionShapeChunks(&tree);
        AppendDemoAITuningChunks(&tree);
        AppendDemoStyleMomentChunks(&tree);
        AppendDemoGlobalTextureChunks(&tree);
        AppendDemoCameraChunks(&tree);
        AppendDemoDynoModelChunks(&tree);
    }
    else
    {
        ChunkWriter w;
        for (const DemoPackageDesc &p : sDemoPackages)
        {
            if (strcmp(p.Bundle, bundle.Name) == 0)
                AddDemoFrontEndPackage(w, p.Package);
        }
        if (strcmp(bundle.Name, "FRONTEND\\FRONTB.LZC") == 0)
            AddDemoFrontEndExtras(w);
        // sizeof counts the terminating zero, hence the minus one: the prefix is 19 characters
        // long. "FRONTEND\\PLATFORMS\\CRIB01.BIN" has 29, and taking off 19 and the 4 of the
        // extension leaves the 6 of "CRIB01".
        static const char kPlatforms[] = "FRONTEND\\PLATFORMS\\";
        if (strncmp(bundle.Name, kPlatforms, sizeof(kPlatforms) - 1) == 0)
        {
            // The scene's name: the file name without ".BIN".
            const std::string scene(bundle.Name + sizeof(kPlatforms) - 1, strlen(bundle.Name) - (sizeof(kPlatforms) - 1) - 4);
            WriteDemoPlatformScene(w, scene.c_str());
        }
        if (strcmp(bundle.Name, "GLOBAL\\GLOBALB.LZC") == 0)
        {
            AddDemoFrontEndLibrary(w);
            AddDemoGlobalFontsAndHudTextures(w);
            AddDemoAudioDataChunk(w);
        }
        // With the present tables this covers GLOBALTEXTURESROW.BIN, which has no packages and
        // matches none of the cases above.
        if (w.Bytes().Size() == 0)
            w.AddPadding(16);
        tree = w.Bytes().Bytes();
    }
    ByteWriter out;
    WriteBundle(tree.data(), tree.size(), bundle.Coding, &out);
    return out.Bytes();
}

static std::vector<uint8_t> BuildDynamicTextures()
{
    std::vector<StreamingMemberDesc> members;
    for (const DemoTextureDesc &t : sDemoDynamicTextures)
    {
        // The texture is filled with a single colour; its size is the length of one side.
        std::vector<uint32_t> texels(t.Size * t.Size, t.Texel);
        StreamingMemberDesc m = BuildTextureMember(t.Name, t.Size, t.Size, 32, texels.data(), nullptr);
        if (t.Hash != 0)
        {
            // The texture record (its name at +12, its name hash at +36) takes the entry's hash.
            const size_t length = strlen(t.Name);
            // Searches for the record by its name, starting at 12 because the name cannot begin
            // earlier. Relative to the name the hash is at 24 (36 less 12), and the bound of 28
            // keeps its four bytes inside the data.
            for (size_t at = 12; at + 28 <= m.Data.size(); at++)
            {
                // The terminating zero is compared too, so a longer name with the same beginning
                // does not match. The old hash behind it confirms that this is the record and not
                // a chance copy of the name.
                if (memcmp(m.Data.data() + at, t.Name, length + 1) == 0 &&
                    memcmp(m.Data.data() + at + 24, &m.Hash, 4) == 0)
                {
                    memcpy(m.Data.data() + at + 24, &t.Hash, 4);
                    break;
                }
            }
            // The member's own hash is changed along with the record's, so that the pack and the
            // record give the same key.
            m.Hash = t.Hash;
        }
        members.push_back(m);
    }
    // The tip pictures go into the same pack, under the names of kDemoTipPictureNames at the same
    // index.
    for (int i = 0; i < DEMO_TIP_PICTURES; i++)
    {
        const std::vector<uint32_t> picture = DrawDemoTipPicture(i);
        members.push_back(BuildTextureMember(kDemoTipPictureNames[i], DEMO_TIP_PICTURE_WIDTH, DEMO_TIP_PICTURE_HEIGHT, 32,
                                             picture.data(), nullptr));
    }
    return BuildStreamingPack(1, members);
}

// A memory file image: 16-byte header (entry count at offset 12), 20-byte entries {name hash,
// data offset, 0, size, 0}, then the files' data, each on a 128-byte boundary.
static std::vector<uint8_t> BuildMemoryFile(const std::vector<const DemoFile *> &files)
{
    ByteWriter b;
    b.WriteFill(0, 12);
    b.WriteU32((uint32_t)files.size());
    // The data begins after the header and the table. With three files that is 76, which the loop
    // rounds up to 128.
    size_t offset = 16 + 20 * files.size();
    std::vector<size_t> offsets;
    for (const DemoFile *f : files)
    {
        // Rounds up to the next multiple of 128 and leaves an exact multiple alone. If the first
        // file is at 128 and has 200 bytes, it ends at 328 and the next starts at 384.
        offset = (offset + 127) & ~(size_t)127;
        offsets.push_back(offset);
        offset += f->Data.size();
    }
    for (size_t i = 0; i < files.size(); i++)
    {
        // The file is found by the hash of its name, so the name must be the one the game opens it
        // under.
        b.WriteU32(bFileNameHash(files[i]->Name.c_str()));
        b.WriteU32((uint32_t)offsets[i]);
        b.WriteU32(0);
        b.WriteU32((uint32_t)files[i]->Data.size());
        b.WriteU32(0);
    }
    for (size_t i = 0; i < files.size(); i++)
    {
        // Fills the gap up to the offset stored in the table. The offsets rise in file order, so
        // the count is never negative; changing the order of this loop or of the first would break
        // that.
        b.WriteFill(0, offsets[i] - b.Size());
        b.WriteBytes(files[i]->Data.data(), files[i]->Data.size());
    }
    return b.Bytes();
}

// Collects all files of the data set in memory, without writing any. Problems with the language
// files are added to the list passed in; the build goes on regardless.
std::vector<DemoFile> BuildDemoDataFiles(std::vector<std::string> *problems)
{
    std::vector<DemoFile> files;
    for (const DemoBundleDesc &bundle : sDemoBundles)
        files.push_back({bundle.Name, BuildBundle(bundle)});
    files.push_back({"GLOBAL\\DYNTEX.BIN", BuildDynamicTextures()});
    // The builder returns a temporary list, so its files can be moved and their data is not
    // copied.
    for (DemoFile &f : BuildDemoCarFiles())
        files.push_back(std::move(f));
    for (DemoFile &f : BuildDemoTrackFiles())
        files.push_back(std::move(f));
    AppendDemoShopFiles(files);
    AppendDemoMovieFiles(files);
    AppendDemoTrailerMovies(files);
    AppendDemoLanguageFiles(files, problems);
    AppendDemoMagazineFiles(files);
    AppendDemoCreditsFiles(files);
    for (DemoFile &f : BuildDemoRaceFiles())
        files.push_back(std::move(f));
    AppendDemoRegionMapFiles(files);
    AppendDemoReplayFiles(files);
    AppendDemoRaceScript(files);
    AppendDemoFrontEndScript(files);
    AppendDemoCareerScripts(files);
    AppendDemoShopScripts(files);
    AppendDemoOnlineLoginScript(files);
    AppendDemoLanScripts(files);
    AppendDemoOnlineScripts(files);
    for (DemoFile &f : BuildDemoSceneFiles())
        files.push_back(std::move(f));
    files.push_back(BuildDemoSceneEventTrackFile());
    AppendDemoAudioFiles(files);
    AppendDemoSceneSpeechFiles(files);
    AppendDemoEngineFiles(files);
    AppendDemoMixMaps(files);

    // Comes after all other files, since an image can hold just what is already in the list.
    for (const char *memoryFile : sDemoMemoryFileNames)
    {
        // Pointers into files, good until the list next grows. They follow the order of
        // sDemoMemoryFiles, which becomes the order inside the image.
        std::vector<const DemoFile *> held;
        for (const DemoMemoryFileDesc &m : sDemoMemoryFiles)
        {
            if (strcmp(m.MemoryFile, memoryFile) != 0)
                continue;
            for (const DemoFile &f : files)
            {
                if (f.Name == m.File)
                    held.push_back(&f);
            }
        }
        // The image is complete before it is appended: push_back may move the list's elements, and
        // the held pointers would then dangle.
        DemoFile image = {memoryFile, BuildMemoryFile(held)};
        files.push_back(std::move(image));
    }
    return files;
}

// A null bundle lists the packages of all bundles, in table order.
std::vector<std::string> GetDemoFrontEndPackageNames(const char *bundle)
{
    std::vector<std::string> names;
    for (const DemoPackageDesc &p : sDemoPackages)
    {
        if (bundle == nullptr || strcmp(p.Bundle, bundle) == 0)
            names.push_back(p.Package);
    }
    return names;
}

// Turns a data set name into a path under the folder. Directory parts go to upper case and the
// file name keeps its own, so "Global\\InGameRace.bun" under "out" becomes
// "out/GLOBAL/InGameRace.bun". Names starting with "Global" and "GLOBAL" thus share one directory
// on file systems that respect case.
std::string GetDemoDataPath(const char *folder, const char *name)
{
    std::string path = std::string(folder) + "/";
    // The last backslash separates directories from the file name. A name without one gives null,
    // and all its letters are then kept as they are.
    const char *leaf = strrchr(name, '\\');
    for (const char *c = name; *c != 0; c++)
    {
        if (*c == '\\')
            path += '/';
        else if (leaf != nullptr && c < leaf)
            path += (char)toupper((unsigned char)*c);
        else
            path += *c;
    }
    return path;
}

// Returns the number of files written, or -1 on failure. A file that cannot be written ends the
// run at once, and the files before it stay on disk.
int WriteDemoData(const char *folder)
{
    int written = 0;
    std::vector<std::string> problems;
    for (const DemoFile &file : BuildDemoDataFiles(&problems))
    {
        const std::string path = GetDemoDataPath(folder, file.Name.c_str());
        if (!WriteBytesToFile(path, file.Data))
        {
            fprintf(stderr, "vexorun-demodata: cannot write %s\n", path.c_str());
            return -1;
        }
        written++;
    }
    // Every file is written, but a run of the game on data with a refused part would miss it.
    for (const std::string &problem : problems)
        fprintf(stderr, "vexorun-demodata: %s\n", problem.c_str());
    // Reported problems turn the result into -1 even though all the files were written, so a
    // caller sees the run as failed.
    return problems.empty() ? written : -1;
}
