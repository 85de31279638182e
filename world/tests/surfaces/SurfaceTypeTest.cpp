// Road surfaces: lookup by name hash, the bump noise, and the surface effects
// started through the emitter lists.
#include "base/StringHash.h"
#include "base/bVector.h"
#include "world/surfaces/SurfaceType.h"
#include "world/surfaces/TerrainEffectEmitters.h"
#include "world/WorldLinks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
TEST(SurfaceTypeTest, HashesFindTheirRowAndUnknownHashesGiveNone)
{
    EXPECT_EQ(FindSurfaceByHash(bStringHash("GRASS")), SURFACE_GRASS);
    EXPECT_EQ(FindSurfaceByHash(bStringHash("CAR")), SURFACE_CAR);
    EXPECT_EQ(FindSurfaceByHash(bStringHash("NONE")), SURFACE_NONE);
    EXPECT_EQ(FindSurfaceByHash(bStringHash("LAVA")), SURFACE_NONE);
    EXPECT_EQ(GetSurfaceType(29), nullptr);
    EXPECT_EQ(GetSurfaceType(-1), nullptr);
    const SurfaceType *grate = GetSurfaceType(25);
    ASSERT_NE(grate, nullptr);
    EXPECT_STREQ(grate->Name, "METAL_GRATE");
    EXPECT_EQ(grate->Flags, (uint32_t)(SURFACE_FLAG_ROAD | SURFACE_FLAG_OBSTACLE));
    EXPECT_EQ(GetSurfaceType(SURFACE_ROAD)->SkidTextureName, std::string("SKID_ROAD"));
    EXPECT_EQ(GetSurfaceType(SURFACE_SOLID_WALL)->SkidTextureName, nullptr);
}

TEST(SurfaceTypeTest, BumpNoiseInterpolatesFixedCornerValues)
{
    // DIRT: frequency 1, amplitude 0.05. Corner (2, 3): (2*3*-5 - 3*4*3) & 15 = 14, value -0.2.
    EXPECT_FLOAT_EQ(SurfaceBumpNoise(2.0f, 3.0f, 8), 0.05f * -0.2f);
    // Corner (-1, -1): (-1*-1*-5 - 0) & 15 = 11, value -0.3; floor rounds toward minus infinity.
    EXPECT_FLOAT_EQ(SurfaceBumpNoise(-1.0f, -1.0f, 8), 0.05f * -0.3f);
    // Half way between corners (2, 3) and (2, 4): (2*4*-5 - 3*5*3) & 15 = 11, value -0.3.
    EXPECT_FLOAT_EQ(SurfaceBumpNoise(2.0f, 3.5f, 8), 0.05f * (0.5f * -0.2f + 0.5f * -0.3f));
    EXPECT_EQ(SurfaceBumpNoise(2.3f, 3.7f, 8), SurfaceBumpNoise(2.3f, 3.7f, 8));
    // Amplitude 0 (the road) gives no bump anywhere; an unknown surface neither.
    EXPECT_EQ(SurfaceBumpNoise(12.3f, -4.5f, SURFACE_ROAD), 0.0f);
    EXPECT_EQ(SurfaceBumpNoise(1.0f, 1.0f, 99), 0.0f);
    // Far-off and damaged coordinates stay defined.
    EXPECT_EQ(SurfaceBumpNoise(3.0e30f, -3.0e30f, 8), SurfaceBumpNoise(3.0e30f, -3.0e30f, 8));
}

// A smooth surface is flat with a plain +0 wherever the noise itself would be
// negative or positive, and a coordinate that is no number stays no number.
TEST(SurfaceTypeTest, ASmoothSurfaceGivesPlusZeroAndPassesNoNumberOn)
{
    ASSERT_EQ(GetSurfaceType(SURFACE_ROAD)->GetBumpAmplitude(), 0.0f);
    // On dirt the first two places have noise below and above zero.
    const struct
    {
        float X, Y;
    } places[] = {{2.0f, 3.0f}, {1.0f, 1.0f}, {-7.25f, 11.5f}, {1.0e6f, -2.5e6f}};
    EXPECT_LT(SurfaceBumpNoise(2.0f, 3.0f, 8), 0.0f);
    EXPECT_GT(SurfaceBumpNoise(1.0f, 1.0f, 8), 0.0f);
    for (const auto &p : places)
    {
        const float h = SurfaceBumpNoise(p.X, p.Y, SURFACE_ROAD);
        EXPECT_EQ(h, 0.0f) << p.X << " " << p.Y;
        EXPECT_FALSE(std::signbit(h)) << p.X << " " << p.Y;
    }
    EXPECT_TRUE(std::isnan(SurfaceBumpNoise(NAN, 1.0f, SURFACE_ROAD)));
    EXPECT_TRUE(std::isnan(SurfaceBumpNoise(1.0f, INFINITY, SURFACE_ROAD)));
}

struct Spawned
{
    void *List;
    float Strength;
};
std::vector<Spawned> sSpawned;
std::vector<uint32_t> sCloned;
std::vector<void *> sDeleted;
int sListMarker[SURFACE_EFFECT_SLOTS * SURFACE_TYPE_COUNT];

void *CloneEmitters(uint32_t key)
{
    sCloned.push_back(key);
    return &sListMarker[sCloned.size() - 1];
}

void DeleteEmitterList(void *list)
{
    sDeleted.push_back(list);
}

int SpawnEmitterList(void *list, const bVector3 *, const bVector3 *, float strength)
{
    sSpawned.push_back({list, strength});
    return 1;
}

TEST(SurfaceTypeTest, EffectsStartTheEmittersOfTheirSlotAndSurface)
{
    ResetWorldLinks();
    sSpawned.clear();
    sCloned.clear();
    sDeleted.clear();
    gWorldRenderLinks.CloneEmitters = CloneEmitters;
    gWorldRenderLinks.DeleteEmitterList = DeleteEmitterList;
    gWorldCarRenderLinks.SpawnEmitterList = SpawnEmitterList;
    const bVector3 at(1.0f, 2.0f, 0.0f), velocity(0.0f, 3.0f, 0.0f);
    EXPECT_EQ(SpawnSurfaceEffect(0, SURFACE_ROAD, 0.5f, at, velocity), 0) << "no table yet";
    CreateTerrainEffectEmitters();
    CreateTerrainEffectEmitters();  // made once
    // Every named slot of every row is cloned once, by the name hash of its effect.
    int named = 0;
    for (int kind = 0; kind < SURFACE_EFFECT_SLOTS; kind++)
        for (int s = 0; s < SURFACE_TYPE_COUNT; s++)
            named += GetSurfaceType(s)->Effects[kind].EffectName != nullptr ? 1 : 0;
    EXPECT_EQ((int)sCloned.size(), named);
    EXPECT_EQ(sCloned.front(), bStringHash("XETT_ROAD_DR"));
    // Row 0 names no effect: its lists stay empty.
    for (int kind = 0; kind < SURFACE_EFFECT_SLOTS; kind++)
        EXPECT_EQ(GetTerrainEffectEmitters(kind, SURFACE_NONE), nullptr);
    EXPECT_EQ(GetTerrainEffectEmitters(7, SURFACE_ROAD), nullptr);
    EXPECT_EQ(SpawnSurfaceEffect(0, SURFACE_ROAD, 0.5f, at, velocity), 1);
    ASSERT_EQ(sSpawned.size(), 1u);
    EXPECT_EQ(sSpawned[0].List, GetTerrainEffectEmitters(0, SURFACE_ROAD));
    EXPECT_EQ(sSpawned[0].Strength, -0.5f);
    EXPECT_EQ(SpawnSurfaceEffect(1, SURFACE_ROAD, 0.5f, at, velocity), 0) << "slot 2 of ROAD names none";
    DestroyTerrainEffectEmitters();
    EXPECT_EQ((int)sDeleted.size(), named);
    EXPECT_FALSE(HasTerrainEffectEmitters());
    ResetWorldLinks();
}
}  // namespace
