#include "tools/DemoShopData.h"

#include "base/FEHashFormat.h"
#include "base/StringHash.h"
#include "cars/parts/CarPart.h"
#include "customization/CustomizationLinks.h"
#include "fe/career/CareerShopTables.h"
#include "tools/CarDataWriter.h"
#include "tools/DemoAccessoryShopParts.h"
#include "tools/ChunkWriter.h"

#include <cstring>
#include <string>

const char *const kDemoIntroMovie = "scene01";

// The start second that ends a subtitle table.
static const uint16_t SUBTITLE_TABLE_END = 0xFFFF;

// The first layout of each zone (the car's "<CAR>_DECAL_ZONE_<n>" part, and the wide body's
// "<CAR>_WIDE1_DECAL_..." parts of zones 59..62) and its decal count. A wide body's door and
// quarter zones take other counts than the narrow body's.
static const int sDemoZoneDecals[11] = {3, 2, 2, 4, 4, 2, 2, 5, 5, 3, 3};

// Further layouts: part type, name stem, decal count. The hood and both quarters have a second
// layout (which the decal screen offers); the wide body's door and quarter zones have one each.
struct DemoDecalLayout
{
    int PartType;
    const char *Stem;
    int Decals;
};

static const DemoDecalLayout sDemoDecalLayouts[] = {
    {37, "DECAL_HOOD_LAYOUT2", 5},
    {42, "DECAL_LEFT_QUARTER_LAYOUT2", 4},
    {43, "DECAL_RIGHT_QUARTER_LAYOUT2", 4},
    {44, "WIDE_DECAL_LEFT_DOOR_LAYOUT", 6},
    {45, "WIDE_DECAL_RIGHT_DOOR_LAYOUT", 6},
    {46, "WIDE_DECAL_LEFT_QUARTER_LAYOUT", 3},
    {47, "WIDE_DECAL_RIGHT_QUARTER_LAYOUT", 3},
};

// The HUD colours: name stem, red, green, blue.
struct DemoHudColour
{
    const char *Stem;
    uint8_t Red, Green, Blue;
};

static const DemoHudColour sDemoHudColours[] = {
    {"HUD_COLOUR_RED", 220, 30, 30},
    {"HUD_COLOUR_GREEN", 40, 210, 60},
    {"HUD_COLOUR_BLUE", 30, 90, 230},
};

// Paints of the paintable slots: name, paint kind (the hash of the kind word, or the brake kind
// whose word is not known), level, red, green, blue.
struct DemoSlotPaint
{
    const char *Name;
    uint32_t Kind;
    int Level;
    uint8_t Red, Green, Blue;
};

static const uint32_t BRAKE_PAINT_KIND = 0xD6640DFFu;

static CarPartAttributeDesc Attribute(const char *name, uint32_t value)
{
    return {bStringHash(name), value, ""};
}

int GetDemoDecalZoneCount(int zone)
{
    return zone >= 0 && zone < 11 ? sDemoZoneDecals[zone] : 0;
}

void AddDemoShopCarParts(CarDataWriter &w, const std::string &car, uint32_t carKey)
{
    for (const DemoDecalLayout &layout : sDemoDecalLayouts)
    {
        CarPartDesc d;
        d.CarTypeKey = carKey;
        d.PartType = layout.PartType;
        d.Name = car + "_" + layout.Stem;
        d.Attributes.push_back(Attribute("NUM_DECALS", (uint32_t)layout.Decals));
        w.AddPart(d);
    }
    // A vinyl of group 6 whose three colours may be chosen.
    CarPartDesc vinyl;
    vinyl.CarTypeKey = carKey;
    vinyl.PartType = 50;
    vinyl.Name = car + "_VINYL_RACING_STRIPE";
    vinyl.Level = 1;
    vinyl.Kit = 6;
    vinyl.Attributes = {{bStringHash("TEXTURE"), 0, "STRIPES"}, Attribute("NUMCOLOURS", 4),
                        Attribute("REMAP", 1), Attribute("NUMREMAPCOLOURS", 3)};
    w.AddPart(vinyl);
    // Carbon-fibre body parts: a carbon hood (which keeps only the hood-group vinyls) and a full
    // carbon kit; a hood-group vinyl; a stock small audio component for the trunk layouts.
    const struct
    {
        int PartType;
        const char *Stem;
        int Level;
        int Kit;
        bool Carbon;
    } carbon[] = {
        {9, "HOOD_CARBONFIBRE", 2, 0, true},
        {51, "CARBON_KIT_FULL", 2, 0, true},
        {50, "VINYL_HOOD_STRIPE", 1, 20, false},
        {61, "AUDIO_COMP_STOCK_SMALL", 0, 0, false},
    };
    for (const auto &c : carbon)
    {
        CarPartDesc d;
        d.CarTypeKey = carKey;
        d.PartType = c.PartType;
        d.Name = car + "_" + c.Stem;
        d.Level = c.Level;
        d.Kit = c.Kit;
        if (c.Carbon)
            d.Attributes.push_back(Attribute("CARBONFIBRE", 1));
        if (c.PartType == 50)
            d.Attributes = {{bStringHash("TEXTURE"), 0, "STRIPES"}, Attribute("NUMCOLOURS", 4)};
        w.AddPart(d);
    }
    // A custom HUD of its own and the three HUD colours.
    CarPartDesc hud;
    hud.CarTypeKey = carKey;
    hud.PartType = 64;
    hud.Name = car + "_CUSTOM_HUD_SPORT";
    hud.Level = 1;
    hud.Attributes.push_back(Attribute("HUDINDEX", 2));
    w.AddPart(hud);
    for (const DemoHudColour &c : sDemoHudColours)
    {
        CarPartDesc d;
        d.CarTypeKey = carKey;
        d.PartType = 65;
        d.Name = car + "_" + c.Stem;
        d.Level = 1;
        d.Attributes = {Attribute("RED", c.Red), Attribute("GREEN", c.Green), Attribute("BLUE", c.Blue)};
        w.AddPart(d);
    }
    AddDemoAccessoryShopCarParts(w, car, carKey);
}

static void AddDemoBasePaintRows(CarDataWriter &w, uint32_t shared);

void AddDemoShopSharedParts(CarDataWriter &w)
{
    const DemoSlotPaint paints[] = {
        {"HOSE_L1_COLOR01", bStringHash("HOSE"), 1, 200, 20, 20},
        {"HOSE_L2_COLOR02", bStringHash("HOSE"), 2, 20, 20, 200},
        {"CALIPER_L1_COLOR01", BRAKE_PAINT_KIND, 1, 230, 200, 0},
        {"CALIPER_L2_COLOR02", BRAKE_PAINT_KIND, 2, 200, 0, 0},
        {"MUFFLER_L1_COLOR01", bStringHash("MUFFLER"), 1, 180, 180, 190},
        {"MUFFLER_L3_COLOR02", bStringHash("MUFFLER"), 3, 60, 40, 120},
        {"RIM_L1_COLOR01", bStringHash("RIM"), 1, 210, 210, 210},
        {"RIM_L2_COLOR02", bStringHash("RIM"), 2, 20, 20, 20},
    };
    const uint32_t shared = bStringHash("PAINTS");
    for (const DemoSlotPaint &p : paints)
    {
        CarPartDesc d;
        d.CarTypeKey = shared;
        d.PartType = 48;
        d.Name = p.Name;
        d.Level = p.Level;
        d.Attributes = {Attribute("RED", p.Red), Attribute("GREEN", p.Green), Attribute("BLUE", p.Blue),
                        Attribute("GLOSS", 60), {CARPART_ATTRIB_BASE_NAME, p.Kind, ""}};
        w.AddPart(d);
    }
    AddDemoBasePaintRows(w, shared);
    AddDemoRimShopParts(w);
}

// One colour of a swatch row: the hue walks round the wheel across the row, the rows step from
// bright to deep.
static void SwatchColour(int index, int count, uint8_t *rgb)
{
    const int hue = (index * 360) / (count > 0 ? count : 1);
    const int value = 240 - (index / 20) * 50;
    const int low = value / 5;
    const int step = (value - low) * (hue % 60) / 60;
    const int rise = low + step, fall = value - step;
    const int table[6][3] = {{value, rise, low}, {fall, value, low}, {low, value, rise},
                             {low, fall, value}, {rise, low, value}, {value, low, fall}};
    const int sector = hue / 60;
    for (int c = 0; c < 3; c++)
        rgb[c] = (uint8_t)table[sector % 6][c];
}

// Full swatch rows of base paints beside the few the cars use: the finish, how many there are in
// all (the cars' own included), how many of those the cars' own paints already give, the gloss,
// and every seventh a level 3 paint that the career unlocks late.
static const struct
{
    const char *Finish;
    int Total;
    int Given;
    uint32_t Gloss;
} sBasePaintRows[] = {{"GLOSS", 42, 8, 80}, {"METAL", 26, 2, 200}, {"PEARL", 26, 1, 255}};

static std::string SwatchPaintName(const char *finish, int i)
{
    return std::string(finish) + "_SWATCH_" + std::to_string(i + 1);
}

void AppendDemoSwatchPaintNames(std::vector<std::string> &names, const char *finish)
{
    for (const auto &row : sBasePaintRows)
        if (finish == nullptr || std::strcmp(row.Finish, finish) == 0)
            for (int i = 0; i < row.Total - row.Given; i++)
                names.push_back(SwatchPaintName(row.Finish, i));
}

static void AddDemoBasePaintRows(CarDataWriter &w, uint32_t shared)
{
    for (const auto &row : sBasePaintRows)
    {
        for (int i = 0; i < row.Total - row.Given; i++)
        {
            uint8_t rgb[3];
            SwatchColour(i, row.Total - row.Given, rgb);
            CarPartDesc d;
            d.CarTypeKey = shared;
            d.PartType = 48;
            d.Name = SwatchPaintName(row.Finish, i);
            d.Level = i % 7 == 6 ? 3 : 1 + i % 2;
            d.Attributes = {Attribute("RED", rgb[0]), Attribute("GREEN", rgb[1]), Attribute("BLUE", rgb[2]),
                            Attribute("GLOSS", row.Gloss), {CARPART_ATTRIB_BASE_NAME, bStringHash(row.Finish), ""}};
            w.AddPart(d);
        }
    }
}

// Magazines: name (16 characters at most), id, kind (1 or 3 reward, 2 or 4 to pick), page stem.
struct DemoMagazine
{
    const char *Name;
    int Id;
    int Kind;
};

static const DemoMagazine sDemoMagazines[] = {
    {"MAG_TUNER_01", 101, 1}, {"MAG_TUNER_02", 102, 3}, {"MAG_STREET_01", 201, 2}, {"MAG_STREET_02", 202, 4},
    {"MAG_DEFAULT", 0, 0}, // the default record ends the table
};

void AppendDemoCareerMagazines(ChunkWriter &w)
{
    std::vector<MagazinePageRecord> records;
    for (const DemoMagazine &m : sDemoMagazines)
    {
        MagazinePageRecord r;
        memset(&r, 0, sizeof(r));
        for (int page = 0; page < 4; page++)
            r.TextureKeys[page] = FEHashFormat("%s_PAGE%d", m.Name, page + 1);
        // The name field holds 16 characters without a terminator when the name fills it.
        memcpy(r.Name, m.Name, strnlen(m.Name, sizeof(r.Name)));
        r.Id = m.Id;
        r.Kind = (uint8_t)m.Kind;
        records.push_back(r);
    }
    w.AlignNextPayload(16);
    w.AddChunk(BCHUNK_CAREER_MAGAZINES, records.data(), records.size() * sizeof(MagazinePageRecord));
}

std::vector<DemoSubtitleLine> GetDemoIntroSubtitles()
{
    return {{0, FEHashFormat("SUBTITLE_INTRO_1")}, {3, FEHashFormat("SUBTITLE_INTRO_2")},
            {7, FEHashFormat("SUBTITLE_INTRO_3")}};
}

void AppendDemoShopFiles(std::vector<DemoFile> &files)
{
    std::vector<uint8_t> table;
    auto add = [&table](uint16_t start, uint32_t label) {
        const uint8_t bytes[8] = {(uint8_t)start,        (uint8_t)(start >> 8),  0, 0, (uint8_t)label,
                                  (uint8_t)(label >> 8), (uint8_t)(label >> 16), (uint8_t)(label >> 24)};
        table.insert(table.end(), bytes, bytes + 8);
    };
    for (const DemoSubtitleLine &line : GetDemoIntroSubtitles())
        add(line.Start, line.Label);
    add(SUBTITLE_TABLE_END, 0);
    files.push_back({std::string("SUBTITLES\\") + kDemoIntroMovie, table});
    files.push_back({kDemoHudTextureFile, BuildDemoHudTextureBundle()});
}
