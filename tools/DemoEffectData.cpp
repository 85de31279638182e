#include "tools/DemoEffectData.h"

#include "base/StringHash.h"
#include "tools/ChunkWriter.h"
#include "tools/DemoTrack.h"
#include "tools/EffectDataWriter.h"
#include "tools/TexturePackWriter.h"

#include <cmath>

const char *const DemoSmokeDataName = "DEMO_SMOKE";
const char *const DemoSparkDataName = "DEMO_SPARKS";
const char *const DemoFlagGirlFlareName = "XECH_FLAG_GIRL_FLARE";

namespace
{

// Where the lamp heads glow (the DEMO_LAMP scenery: 8 m posts) and where the start light hangs.
struct FlarePlace
{
    float Distance, Lateral, Height;
    uint8_t Type;
};
const FlarePlace kFlares[] = {
    {5.0f, -14.0f, 8.0f, 0},  {900.0f, -14.0f, 8.0f, 0}, {300.0f, 14.0f, 8.0f, 0},
    {800.0f, 14.0f, 8.0f, 0}, {25.0f, -9.0f, 5.0f, 13},
};

// Smoke beside the course, by track distance and side.
const struct
{
    float Distance, Lateral;
} kSmoke[] = {{40.0f, -13.0f}, {560.0f, -18.0f}};

// The car effects' particle groups (named as the cars' effect types) and how they look.
struct DemoCarEffect
{
    const char *Group;
    float Rate, Life, Speed, Spread, Gravity;
    float Colour[4]; // red, green, blue, alpha at birth (the alpha fades to 0)
    float Size, Growth;
};
const DemoCarEffect kCarEffects[] = {
    {"CARFX_SKID_SMOKE", 30.0f, 1.6f, 1.0f, 60.0f, -0.4f, {220, 220, 220, 140}, 0.6f, 2.5f},
    {"CARFX_NITRO", 60.0f, 0.15f, 4.0f, 10.0f, 0.0f, {90, 140, 255, 220}, 0.25f, -0.2f},
    {"CARFX_EXHAUST_SMOKE", 8.0f, 0.8f, 0.6f, 25.0f, -0.2f, {120, 120, 120, 90}, 0.2f, 0.6f},
};

// A white glow fading from the centre: alpha (and, for the spot, brightness) falls off with the radius.
TextureDesc Glow(const char *name, uint32_t hash, int size, float sharpness, uint8_t blendMode)
{
    TextureDesc t;
    t.Name = name;
    t.BlendMode = blendMode;
    t.Width = t.Height = size;
    t.Format = 32;
    t.Hash = hash;
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++)
        {
            const float dx = ((float)x + 0.5f) / (float)size * 2.0f - 1.0f;
            const float dy = ((float)y + 0.5f) / (float)size * 2.0f - 1.0f;
            const float r = std::sqrt(dx * dx + dy * dy);
            const float a = r >= 1.0f ? 0.0f : std::pow(1.0f - r, sharpness);
            const uint32_t alpha = (uint32_t)(a * 255.0f);
            t.Texels.push_back(alpha << 24 | 0x00FFFFFFu);
        }
    return t;
}

} // namespace

std::vector<LightFlareDesc> GetDemoSectionFlares(float minX, float minY, float maxX, float maxY)
{
    std::vector<LightFlareDesc> flares;
    for (const FlarePlace &f : kFlares)
    {
        const bVector2 p = GetDemoTrackPoint(f.Distance, f.Lateral);
        if (p.x < minX || p.x >= maxX || p.y < minY || p.y >= maxY)
            continue;
        LightFlareDesc d;
        d.Position = bVector3(p.x, p.y, f.Height);
        d.Type = f.Type;
        d.Flags = 0x01; // seen from every side
        // The traffic light faces the grid, against the driving direction.
        const bVector2 dir = GetDemoTrackDirection(f.Distance);
        d.Direction = f.Type == 13 ? bVector3(-dir.x, -dir.y, 0.0f) : bVector3(0.0f, 0.0f, -1.0f);
        flares.push_back(d);
    }
    return flares;
}

void WriteDemoSectionFlarePack(ChunkWriter &w, int section, float minX, float minY, float maxX, float maxY)
{
    LightFlarePackDesc pack;
    pack.SectionId = (uint32_t)section;
    pack.Flares = GetDemoSectionFlares(minX, minY, maxX, maxY);
    if (pack.Flares.empty())
        return;
    pack.BoxMin = bVector3(minX, minY, 0.0f);
    pack.BoxMax = bVector3(maxX, maxY, 12.0f);
    w.AlignNextChunk(16);
    WriteLightFlarePackChunk(w, pack);
}

void AppendDemoEffectTextures(std::vector<TextureDesc> *textures)
{
    // Light adds up (flares, sparks); smoke covers by its alpha.
    textures->push_back(Glow("DEMO_FLARE_GLOW", 0x8868656Fu, 32, 2.0f, 2));
    textures->push_back(Glow("DEMO_FLARE_RING", 0x88D8E8A2u, 32, 0.5f, 2));
    textures->push_back(Glow("DEMO_FLARE_SPOT", 0x3394FE62u, 32, 1.0f, 2));
    textures->push_back(Glow("DEMO_SMOKE", 0, 16, 1.0f, 1));
    textures->push_back(Glow("DEMO_SPARK", 0, 8, 3.0f, 2));
}

void WriteDemoParticleChunk(ChunkWriter &w)
{
    AcidParticleDataDesc data;
    // Grey smoke rising and spreading, growing from 1 to 4 m and fading over its 3 s.
    AcidEmitterDataDesc smoke;
    smoke.Name = DemoSmokeDataName;
    smoke.TextureHash = bStringHash("DEMO_SMOKE");
    smoke.GroupKey = bStringHash(DemoSmokeDataName);
    smoke.Rate = 12.0f;
    smoke.RateVariance = 0.3f;
    smoke.Life = 3.0f;
    smoke.LifeVariance = 0.2f;
    smoke.Speed = 1.5f;
    smoke.SpeedVariance = 0.4f;
    smoke.Spread = 40.0f;
    smoke.RotationRange = 360.0f;
    smoke.RandomSpin = 1;
    smoke.Gravity = -0.3f;
    smoke.Drag = 0.1f;
    smoke.BoxSize[0] = smoke.BoxSize[1] = 1.0f;
    smoke.ActivationRange = 400.0f;
    // Colour: a constant grey (row 3) whose alpha falls from 160 to 0 over the life (row 2).
    smoke.ColourCurve[3][0] = smoke.ColourCurve[3][1] = smoke.ColourCurve[3][2] = 150.0f;
    smoke.ColourCurve[3][3] = 160.0f;
    smoke.ColourCurve[2][3] = -160.0f;
    smoke.SizeCurve[3][0] = 1.0f;
    smoke.SizeCurve[2][0] = 3.0f;
    // Sparks: bursts of fast yellow points falling under gravity, half a second each.
    AcidEmitterDataDesc sparks;
    sparks.Name = DemoSparkDataName;
    sparks.TextureHash = bStringHash("DEMO_SPARK");
    sparks.GroupKey = bStringHash(DemoSparkDataName);
    sparks.Rate = 60.0f;
    sparks.Life = 0.5f;
    sparks.LifeVariance = 0.5f;
    sparks.Speed = 6.0f;
    sparks.SpeedVariance = 0.5f;
    sparks.Spread = 120.0f;
    sparks.Gravity = 9.8f;
    sparks.ActivationRange = 200.0f;
    sparks.OnTime = 0.0f;
    sparks.ColourCurve[3][0] = 255.0f;
    sparks.ColourCurve[3][1] = 220.0f;
    sparks.ColourCurve[3][2] = 90.0f;
    sparks.ColourCurve[3][3] = 255.0f;
    sparks.SizeCurve[3][0] = 0.15f;
    // The flag girl's hand flares: short-lived red-orange embers thrown up and falling back, a
    // group the intro's flare effect clones for each hand.
    AcidEmitterDataDesc flare;
    flare.Name = DemoFlagGirlFlareName;
    flare.TextureHash = bStringHash("DEMO_SPARK");
    flare.GroupKey = bStringHash(DemoFlagGirlFlareName);
    flare.Rate = 40.0f;
    flare.RateVariance = 0.2f;
    flare.Life = 0.8f;
    flare.LifeVariance = 0.3f;
    flare.Speed = 2.0f;
    flare.SpeedVariance = 0.5f;
    flare.Spread = 30.0f;
    flare.Gravity = 4.0f;
    flare.ActivationRange = 150.0f;
    flare.OnTime = 0.0f;
    flare.ColourCurve[3][0] = 255.0f;
    flare.ColourCurve[3][1] = 90.0f;
    flare.ColourCurve[3][2] = 40.0f;
    flare.ColourCurve[3][3] = 255.0f;
    flare.ColourCurve[2][3] = -255.0f;
    flare.SizeCurve[3][0] = 0.25f;
    data.Definitions = {smoke, sparks, flare};
    // The cars' effects, grouped by effect name: every car's render data clones the waiting
    // templates of these groups and fires them at its emitter positions.
    for (const DemoCarEffect &fx : kCarEffects)
    {
        AcidEmitterDataDesc d;
        d.Name = std::string("DEMO_") + fx.Group;
        d.TextureHash = bStringHash("DEMO_SMOKE");
        d.GroupKey = bStringHash(fx.Group);
        d.Rate = fx.Rate;
        d.Life = fx.Life;
        d.LifeVariance = 0.3f;
        d.Speed = fx.Speed;
        d.SpeedVariance = 0.4f;
        d.Spread = fx.Spread;
        d.RotationRange = 360.0f;
        d.RandomSpin = 1;
        d.Gravity = fx.Gravity;
        d.Drag = 0.2f;
        d.ActivationRange = 300.0f;
        d.OnTime = 0.0f;
        for (int c = 0; c < 3; c++) d.ColourCurve[3][c] = fx.Colour[c];
        d.ColourCurve[3][3] = fx.Colour[3];
        d.ColourCurve[2][3] = -fx.Colour[3];
        d.SizeCurve[3][0] = fx.Size;
        d.SizeCurve[2][0] = fx.Growth;
        data.Definitions.push_back(d);
        AcidEmitterDesc e;
        e.Name = std::string("DEMO_") + fx.Group + "_TEMPLATE";
        e.DataKey = bStringHash(d.Name.c_str());
        e.State = 0;
        data.Emitters.push_back(e);
    }
    for (const auto &s : kSmoke)
    {
        AcidEmitterDesc e;
        e.Name = std::string("DEMO_SMOKE_") + std::to_string((int)s.Distance);
        e.DataKey = bStringHash(DemoSmokeDataName);
        e.State = 1;
        const bVector2 p = GetDemoTrackPoint(s.Distance, s.Lateral);
        e.Matrix.v3 = bVector4(p.x, p.y, 0.0f, 1.0f);
        data.Emitters.push_back(e);
    }
    // The sparks' template: waiting (its off time 0 keeps it so), started in bursts by its clones.
    AcidEmitterDesc spark;
    spark.Name = "DEMO_SPARKS_TEMPLATE";
    spark.DataKey = bStringHash(DemoSparkDataName);
    spark.State = 0;
    data.Emitters.push_back(spark);
    // The flare's template, waiting: the flare effect's clones emit while a hand holds a flare.
    AcidEmitterDesc flareTemplate;
    flareTemplate.Name = "XECH_FLAG_GIRL_FLARE_TEMPLATE";
    flareTemplate.DataKey = bStringHash(DemoFlagGirlFlareName);
    flareTemplate.State = 0;
    data.Emitters.push_back(flareTemplate);
    w.AlignNextChunk(16);
    WriteAcidParticleChunk(w, data);
}
