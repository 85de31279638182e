/*
 * Turns small tables into car part records and builds the texture bundle of the custom HUD. The
 * two part functions fill a CarPartDesc per table row and hand it to the caller's CarDataWriter:
 * one for the shared wheels, the other for the car whose name and key it is given.
 * BuildDemoHudTextureBundle is independent of them; it generates texture names, colours them by
 * position and wraps the pack in a bundle returned as bytes.
 */
#include "tools/DemoAccessoryShopParts.h"

#include "base/StringHash.h"
#include "cars/parts/CarPart.h"
#include "tools/BundleWriter.h"
#include "tools/ByteWriter.h"
#include "tools/CarDataWriter.h"
#include "tools/ChunkWriter.h"
#include "tools/TexturePackWriter.h"

#include <cstdio>
#include <string>

// Rims of the shared wheels: three brands (the Hoshiro rims fit no demo car), their sizes, and the
// spinners. The Enkora RS rims stand on both sides of the Mesh rim, so the RS makes two models.
const DemoShopRim kDemoShopRims[] = {
    {"ENKORA_RS", "ENKORA", 1, 16, 1},    {"ENKORA_RS", "ENKORA", 1, 17, 1},   {"ENKORA_MESH", "ENKORA", 1, 17, 2},
    {"ENKORA_RS", "ENKORA", 1, 18, 2},    {"VELOCE_FORGED", "VELOCE", 2, 18, 2}, {"VELOCE_FORGED", "VELOCE", 2, 19, 3},
    {"VELOCE_SPLIT", "VELOCE", 1, 17, 2}, {"HOSHIRO_TWIST", "HOSHIRO", 7, 18, 3}, {"HOSHIRO_TWIST", "HOSHIRO", 7, 19, 3},
    {"SPINNER_BLADE", "SPINNER", 1, 17, 2}, {"SPINNER_BLADE", "SPINNER", 1, 18, 3}, {"SPINNER_CROWN", "SPINNER", 2, 19, 3},
};
// The header declares the array without a size, so other files cannot take its sizeof and need
// this count.
const int kDemoShopRimCount = (int)(sizeof(kDemoShopRims) / sizeof(kDemoShopRims[0]));

void AddDemoRimShopParts(CarDataWriter &w)
{
    const uint32_t wheels = bStringHash("WHEELS");
    for (int i = 0; i < kDemoShopRimCount; i++)
    {
        const DemoShopRim &r = kDemoShopRims[i];
        CarPartDesc d;
        d.CarTypeKey = wheels;
        d.PartType = 28;
        d.Name = r.Name;
        // The name alone repeats across sizes, so the key adds the size: ENKORA_RS at 17 hashes
        // ENKORA_RS_17. Name and size together must stay unique in the table.
        d.Key = bStringHash((std::string(r.Name) + "_" + std::to_string(r.Size)).c_str());
        d.Level = r.Level;
        d.Attributes = {{CARPART_ATTRIB_BASE_NAME, bStringHash(r.Brand), ""},
                        {CARPART_ATTRIB_WHEEL_CLASS, (uint32_t)r.Fit, ""},
                        {CARPART_ATTRIB_RIM_SIZE, (uint32_t)r.Size, ""},
                        {bStringHash("TEXTURE_NAME"), bStringHash(r.Name), ""}};
        // The three lods get the same name, and the sizes of a rim share it: ENKORA_RS_MODEL
        // serves 16, 17 and 18.
        d.HasModelNames = true;
        d.ModelNameMode = 1;
        // Each name has its model (the demo data builds it at the name's first size).
        for (int lod = 0; lod < 3; lod++)
            d.ModelTexts[0][lod] = std::string(r.Name) + "_MODEL";
        w.AddPart(d);
    }
}

void AddDemoAccessoryShopCarParts(CarDataWriter &w, const std::string &car, uint32_t carKey)
{
    const struct
    {
        int PartType;
        const char *Stem;
        int Level;
    } parts[] = {
        {54, "NEON_RED", 2},           {54, "NEON_GREEN", 3},          {60, "TRUNK_AUDIO_L2", 2},
        {61, "AUDIO_COMP_SMALL_L2", 2}, {62, "AUDIO_COMP_MEDIUM_L3", 3}, {63, "AUDIO_COMP_LARGE_L3", 3},
    };
    for (const auto &p : parts)
    {
        CarPartDesc d;
        d.CarTypeKey = carKey;
        d.PartType = p.PartType;
        // The car's name goes in front, so the same stems can serve several cars. Unlike the rims,
        // no Key is set here.
        d.Name = car + "_" + p.Stem;
        d.Level = p.Level;
        w.AddPart(d);
    }
    // Ten more HUD colours beside the three of the shop data: thirteen swatches in all.
    const struct
    {
        const char *Stem;
        uint8_t Red, Green, Blue;
        int Level;
    } colours[] = {
        {"HUD_COLOUR_ORANGE", 240, 120, 20, 1}, {"HUD_COLOUR_YELLOW", 240, 220, 40, 1},
        {"HUD_COLOUR_WHITE", 240, 240, 240, 1}, {"HUD_COLOUR_CYAN", 40, 210, 230, 2},
        {"HUD_COLOUR_PURPLE", 140, 40, 200, 2}, {"HUD_COLOUR_PINK", 240, 80, 160, 2},
        {"HUD_COLOUR_LIME", 160, 240, 40, 2},   {"HUD_COLOUR_SILVER", 180, 180, 190, 3},
        {"HUD_COLOUR_GOLD", 210, 170, 50, 3},   {"HUD_COLOUR_BLACK", 20, 20, 24, 3},
    };
    for (const auto &c : colours)
    {
        CarPartDesc d;
        d.CarTypeKey = carKey;
        d.PartType = 65;
        d.Name = car + "_" + c.Stem;
        d.Level = c.Level;
        d.Attributes = {{bStringHash("RED"), c.Red, ""}, {bStringHash("GREEN"), c.Green, ""},
                        {bStringHash("BLUE"), c.Blue, ""}};
        w.AddPart(d);
    }
}

// External linkage comes from the extern declaration in the header; a const at namespace scope
// would otherwise be private to this file.
const char *const kDemoHudTextureFile = "GLOBAL\\HUD_CustomTextures_ALL.bin";

std::vector<uint8_t> BuildDemoHudTextureBundle()
{
    static const char *const kFormats[] = {
        "3RDPERSON_TURBOFILL_CUSTOM_%02d",  "3RDPERSON_TURBODIAL_CUSTOM_%02d", "3RDPERSON_TURBOLINES_CUSTOM_%02d",
        "TACH_FILL_CUSTOM_%02d",            "3RDPERSON_RPMDIAL_CUSTOM_%02d",   "3RDPERSON_10500LINES_CUSTOM_%02d",
        "3RDPERSON_9500LINES_CUSTOM_%02d",  "3RDPERSON_8500LINES_CUSTOM_%02d", "3RDPERSON_7500LINES_CUSTOM_%02d",
    };
    // Each style a tint of its own: the stock grey, a blue and a red.
    static const uint32_t kStyleTints[3] = {0xFFB0B0B0u, 0xFF3070E0u, 0xFFE03030u};
    std::vector<std::string> names;
    // Names must stay grouped by style, nine to a style, because the colour below is worked out
    // from the position in this list.
    for (int style = 0; style < 3; style++)
        for (const char *format : kFormats)
        {
            char name[48];
            std::snprintf(name, sizeof(name), format, style);
            names.push_back(name);
        }
    // Eight redline names, 5500 to 9000 in steps of 500, follow the 27 styled ones and bring the
    // list to 35.
    for (int rpm = 5500; rpm <= 9000; rpm += 500)
        names.push_back("3RDPERSON_REDLINE_" + std::to_string(rpm));
    std::vector<TextureDesc> textures;
    const size_t perStyle = sizeof(kFormats) / sizeof(kFormats[0]);
    for (size_t i = 0; i < names.size(); i++)
    {
        // Position 10 gives 10 / 9 = 1, the blue. From position 27 on the redline red applies,
        // which also keeps the index into the three tints in range.
        const uint32_t colour = i < 3 * perStyle ? kStyleTints[i / perStyle] : 0xFFE02020u;
        TextureDesc t = SolidColourTexture(names[i].c_str(), 16, colour);
        t.BlendMode = 1;
        textures.push_back(t);
    }
    ChunkWriter w;
    w.AlignNextChunk(16);
    WriteTexturePackChunk(w, "HUD_CUSTOMTEXTURES", textures, 0x44554843u);
    ByteWriter out;
    WriteBundle(w.Bytes().Data(), w.Bytes().Size(), BUNDLE_PLAIN, &out);
    return out.Bytes();
}
