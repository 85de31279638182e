#include "tools/DemoWeatherData.h"

#include "tools/DemoSceneMeshes.h"
#include "tools/DemoTrack.h"
#include "world/paths/TrackPathRecords.h"

#include <cmath>

static TextureDesc Gradient(const char *name, uint32_t top, uint32_t bottom)
{
    TextureDesc t;
    t.Name = name;
    t.Width = t.Height = 16;
    t.Format = 32;
    for (int y = 0; y < 16; y++)
    {
        const float f = (float)y / 15.0f;
        uint32_t c = 0xFF000000u;
        for (int shift = 0; shift < 24; shift += 8)
        {
            const float a = (float)((top >> shift) & 0xFF), b = (float)((bottom >> shift) & 0xFF);
            c |= (uint32_t)std::lround(a + (b - a) * f) << shift;
        }
        for (int x = 0; x < 16; x++) t.Texels.push_back(c);
    }
    return t;
}

void AppendDemoWeatherTextures(std::vector<TextureDesc> *textures)
{
    // Solid colours, so that a pixel of the dome tells which texture it shows.
    textures->push_back(SolidColourTexture("SKY_SUNRISE_A", 16, 0xFFE09060u));
    textures->push_back(SolidColourTexture("SKY_SUNRISE_A_CAP", 16, 0xFF80A0D0u));
    textures->push_back(SolidColourTexture("SKY_NIGHT_A", 16, 0xFF182040u));
    textures->push_back(SolidColourTexture("SKY_NIGHT_A_CAP", 16, 0xFF080C20u));
    textures->push_back(SolidColourTexture("SKY_SUNSET_A", 16, 0xFFC05070u));
    textures->push_back(SolidColourTexture("SKY_SUNSET_A_CAP", 16, 0xFF403060u));
    // A streak bright in the middle, and a soft flake.
    textures->push_back(Gradient("RAINDROP", 0x40C0D0E0u, 0xFFE0F0FFu));
    textures->push_back(SolidColourTexture("SNOWFLAKE", 8, 0xC0FFFFFFu));
}

void AppendDemoSkySolids(std::vector<SolidDesc> *solids)
{
    static const char *const kTextures[2] = {"SKY_SUNRISE_A", "SKY_SUNRISE_A_CAP"};
    // Well inside the cameras' far plane.
    static const float kHalf = 2000.0f, kHeight = 800.0f;
    static const SolidPlatformDesc kDomes[2] = {BuildDemoSkyDomeMesh(0xBE43EDBBu, kHalf, kHeight),
                                                BuildDemoSkyDomeMesh(0x72923C81u, kHalf, kHeight)};
    static const char *const kNames[2] = {"DEMO_SKY_DOME", "DEMO_SKY_DOME_ENVMAP"};
    for (int i = 0; i < 2; i++)
    {
        SolidDesc s = {kNames[i], bVector3(-kHalf, -kHalf, -kHeight), bVector3(kHalf, kHalf, kHeight), bVector3(0, 0, 0),
                       kHalf * 1.5f};
        s.NameHash = kDomes[i].NameHash;
        s.Textures = kTextures;
        s.TextureCount = 2;
        s.Platform = &kDomes[i];
        solids->push_back(s);
    }
}

static AttributeTableDesc FloatTable(const char *name, float minX, float minY, float maxX, float maxY,
                                     const std::vector<std::vector<float>> &records)
{
    AttributeTableDesc d;
    d.Name = name;
    d.MinX = minX, d.MinY = minY, d.MaxX = maxX, d.MaxY = maxY;
    for (size_t i = 0; i < records[0].size(); i++)
    {
        d.Types.push_back(0);
        d.Offsets.push_back((int32_t)(4 * i));
    }
    d.RecordSize = (int32_t)(4 * records[0].size());
    for (const auto &r : records)
    {
        std::vector<AttributeValue> values;
        for (float f : r) values.push_back(AttrFloat(f));
        d.Records.push_back(AttributeRecord(values));
    }
    // Record 1 in the north-east quarter, record 0 elsewhere.
    d.Tree = {AttributeInner(1, 1, 1, 2), AttributeLeaf(0), AttributeLeaf(records.size() > 1 ? 1 : 0)};
    return d;
}

void AppendDemoWeatherTables(std::vector<AttributeTableDesc> *tables, float minX, float minY, float maxX, float maxY)
{
    // Rain: amount, and the threshold the time of day's factor (0..1) must not exceed: above 1 it
    // rains at every hour.
    tables->push_back(FloatTable("Rain", minX, minY, maxX, maxY, {{0.0f, 0.0f}, {1.0f, 2.0f}}));
    // Fog: strength, start, red, green, blue and three more; the same in both quarters but for the rain.
    tables->push_back(FloatTable("Normal Fog", minX, minY, maxX, maxY,
                                 {{0.55f, 120.0f, 150.0f, 170.0f, 190.0f, 0, 0, 0}}));
    tables->push_back(FloatTable("Night Normal Fog", minX, minY, maxX, maxY,
                                 {{0.6f, 60.0f, 30.0f, 40.0f, 70.0f, 0, 0, 0}}));
    tables->push_back(FloatTable("Night Raining Fog", minX, minY, maxX, maxY,
                                 {{0.45f, 40.0f, 90.0f, 100.0f, 110.0f, 0, 0, 0}}));
    tables->push_back(FloatTable("Fog Blend Distance", minX, minY, maxX, maxY, {{50.0f}}));
}
