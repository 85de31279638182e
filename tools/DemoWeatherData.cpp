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

static uint32_t Mix(uint32_t a, uint32_t b, float f)
{
    uint32_t c = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8)
    {
        const float x = (float)((a >> shift) & 0xFF), y = (float)((b >> shift) & 0xFF);
        c |= (uint32_t)std::lround(x + (y - x) * f) << shift;
    }
    return c;
}

// A sky texture, 4 texels across, its rows' colours by where they fall (0 at the top, 1 at the bottom).
template <typename Colour> static TextureDesc SkyTexture(const char *name, int height, Colour colour)
{
    TextureDesc t;
    t.Name = name;
    t.Width = 4;
    t.Height = height;
    t.Format = 32;
    for (int y = 0; y < t.Height; y++)
    {
        const uint32_t c = colour((float)y / (float)(t.Height - 1));
        for (int x = 0; x < t.Width; x++) t.Texels.push_back(c);
    }
    return t;
}

void AppendDemoWeatherTextures(std::vector<TextureDesc> *textures)
{
    // Each time of day's sky: the cap's gradient from the zenith down to the seam's colour, the
    // walls' on from the seam down to the horizon's and, below the horizon, a haze turning to the
    // ground's colour, darker straight down.
    const struct
    {
        const char *Sky, *Cap;
        uint32_t Zenith, Seam, Horizon, Ground;
    } kSkies[3] = {
        {"SKY_SUNRISE_A", "SKY_SUNRISE_A_CAP", 0xFF4870B0u, 0xFF80A0D0u, 0xFFF0B080u, 0xFF403828u},
        {"SKY_NIGHT_A", "SKY_NIGHT_A_CAP", 0xFF04071Au, 0xFF0C1430u, 0xFF2A3C66u, 0xFF0E120Eu},
        {"SKY_SUNSET_A", "SKY_SUNSET_A_CAP", 0xFF302050u, 0xFF603868u, 0xFFE07050u, 0xFF382420u},
    };
    for (const auto &k : kSkies)
    {
        textures->push_back(SkyTexture(k.Sky, DEMO_SKY_TEXTURE_HEIGHT, [&](float t) {
            const float h = DEMO_SKY_HORIZON_SHARE;
            if (t <= h) return Mix(k.Seam, k.Horizon, t / h);
            const float below = (t - h) / (1.0f - h); // 0 at the horizon, 1 at the nadir
            const float haze = std::fmin(below * 3.0f, 1.0f);
            return Mix(Mix(k.Horizon, k.Ground, haze), Mix(k.Ground, 0xFF000000u, 0.3f), std::fmax(below - 0.2f, 0.0f));
        }));
        textures->push_back(SkyTexture(k.Cap, DEMO_SKY_CAP_TEXTURE_HEIGHT, [&](float t) { return Mix(k.Zenith, k.Seam, t); }));
    }
    // A streak bright in the middle, and a soft flake.
    textures->push_back(Gradient("RAINDROP", 0x40C0D0E0u, 0xFFE0F0FFu));
    textures->push_back(SolidColourTexture("SNOWFLAKE", 8, 0xC0FFFFFFu));
}

void AppendDemoSkySolids(std::vector<SolidDesc> *solids)
{
    static const char *const kTextures[2] = {"SKY_SUNRISE_A", "SKY_SUNRISE_A_CAP"};
    // Well inside the cameras' far plane.
    static const float kRadius = 1900.0f;
    static const SolidPlatformDesc kDomes[2] = {BuildDemoSkyDomeMesh(0xBE43EDBBu, kRadius),
                                                BuildDemoSkyDomeMesh(0x72923C81u, kRadius)};
    static const char *const kNames[2] = {"DEMO_SKY_DOME", "DEMO_SKY_DOME_ENVMAP"};
    for (int i = 0; i < 2; i++)
    {
        SolidDesc s = {kNames[i], bVector3(-kRadius, -kRadius, -kRadius), bVector3(kRadius, kRadius, kRadius),
                       bVector3(0, 0, 0), kRadius};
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
