// World lights and view effects: lights fade in with distance and keep their
// factor behind the camera, the glow sums the lights near a screen position,
// and effect slots blend, advance and switch off.
#include "tools/TrackDataWriter.h"
#include "world/scenery/ViewEffects.h"
#include "world/scenery/WorldLights.h"
#include "world/tests/WorldTestData.h"

#include <gtest/gtest.h>

namespace
{
bVector3 gCamera;
bVector3 gDirection;

bool TestView(int, WorldViewInfo *info)
{
    info->CameraX = gCamera.x;
    info->CameraY = gCamera.y;
    info->CameraZ = gCamera.z;
    info->DirectionX = gDirection.x;
    info->DirectionY = gDirection.y;
    info->DirectionZ = gDirection.z;
    info->ProjectionScale = 100.0f;
    return true;
}

// Screen x is the world x, screen y the world z (a flat projection for the test).
bool TestProject(int, const bVector3 *p, float *x, float *y)
{
    *x = p->x;
    *y = p->z;
    return true;
}

bool HalfIntensity(int, float *factor)
{
    *factor = 0.5f;
    return true;
}

class WorldLightsTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ResetWorldLinks();
        gWorldRenderLinks.GetViewInfo = TestView;
        gWorldRenderLinks.ProjectToScreen = TestProject;
        ChunkWriter w;
        // A red light 50 ahead (fades 10..90) and a blue one 200 ahead (fully seen).
        WriteEffectPointChunk(w, {{6, bVector3(0, 50, 0), 1.0f, bVector3(255, 0, 0), 90.0f, 10.0f},
                                  {6, bVector3(300, 200, 0), 1.0f, bVector3(0, 0, 255), 100.0f, 20.0f},
                                  {0, bVector3(0, 0, 0), 1.0f}});
        ASSERT_TRUE(Tree.Load(w));
        gCamera = bVector3(0, 0, 0);
        gDirection = bVector3(0, 1, 0);
    }
    void TearDown() override { ResetWorldLinks(); }
    LoadedTree Tree;
};

TEST_F(WorldLightsTest, LightsFadeWithDistanceAndKeepTheirFactorBehindTheCamera)
{
    UpdateWorldLights(0);
    int count = 0;
    WorldLight *lights = GetWorldLights(&count);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(lights[0].Red, 255.0f) << "nearest first";
    EXPECT_FLOAT_EQ(lights[0].Visibility, 0.5f);
    EXPECT_EQ(lights[1].Visibility, 1.0f);
    EXPECT_EQ(lights[0].GlobalFactor, 1.0f);

    // Turned round: both lights are behind and keep what they had.
    gDirection = bVector3(0, -1, 0);
    gCamera = bVector3(0, 40, 0);
    gWorldRaceLinks.GetViewLightIntensity = HalfIntensity;
    UpdateWorldLights(0);
    lights = GetWorldLights(&count);
    EXPECT_EQ(lights[0].Red, 255.0f);
    EXPECT_FLOAT_EQ(lights[0].Visibility, 0.5f);
    EXPECT_LE(lights[0].Facing, 0.0f);
    EXPECT_EQ(lights[0].GlobalFactor, 0.5f);
}

TEST_F(WorldLightsTest, TheGlowSumsTheLightsNearAScreenPosition)
{
    UpdateWorldLights(0);
    int r, g, b;
    float alpha = 1.0f;
    GetLightGlow(0, 0, 0, &r, &g, &b, &alpha);
    // Only the red light is near: 0.5 x 0.5 x 255 x 1.8 x 1.8.
    EXPECT_EQ(r, (int)(1.8f * 1.8f * 0.25f * 255.0f));
    EXPECT_EQ(g, 0);
    EXPECT_EQ(b, 0);
    EXPECT_FLOAT_EQ(alpha, (float)r / 384.0f);
    alpha = 1.0f;
    GetLightGlow(0, 1000, 0, &r, &g, &b, &alpha);
    EXPECT_EQ(r + g + b, 0);
    EXPECT_EQ(alpha, 0.0f);
}

TEST(ViewEffectsTest, SlotsUnderAHundredthSwitchOffUnlessOfKindThree)
{
    ViewEffects e;
    float block[VIEW_EFFECT_PARAMETERS] = {};
    block[VIEW_EFFECT_STRENGTH] = 0.005f;
    e.SetSlot(2, block, nullptr, true, 2);
    EXPECT_FALSE(e.Slots[2].Active);
    e.SetSlot(6, block, nullptr, true, 3);
    EXPECT_TRUE(e.Slots[6].Active);
    block[VIEW_EFFECT_STRENGTH] = 1.0f;
    e.SetSlot(2, block, nullptr, true, 0);
    EXPECT_TRUE(e.Slots[2].Active);
    e.Advance(1.0f / 30.0f);
    EXPECT_FALSE(e.Slots[2].Active) << "kinds 0 and 2 last one step";
    EXPECT_TRUE(e.Slots[6].Active);
    EXPECT_EQ(e.Slots[6].Steps, 1);
}

TEST(ViewEffectsTest, BlendingKeepsARunningMeanOfTheFirstFiveValues)
{
    ViewEffects e;
    float block[VIEW_EFFECT_PARAMETERS] = {};
    block[0] = 2.0f;
    block[VIEW_EFFECT_STRENGTH] = 1.0f;
    block[10] = 7.0f;
    e.SetSlot(1, block, nullptr, true, 1);
    block[0] = 4.0f;
    block[10] = 9.0f;
    e.SetSlot(1, block, nullptr, false, 1);
    EXPECT_FLOAT_EQ(e.Parameters[1][0], 3.0f);
    EXPECT_EQ(e.Parameters[1][10], 7.0f) << "only the first five blend";
    EXPECT_EQ(e.BlendCounters[1], 2);
}

TEST(ViewEffectsTest, NitrousAppliesItsListAndClearsWithTheLevel)
{
    ViewEffects e;
    ViewEffectInputs in = {};
    in.NitrousLevel = 2;
    in.Boost = 1.0f;
    in.NitrousFraction = 0.85f + 1.15f * 0.5f;
    UpdateViewEffects(&e, in);
    EXPECT_TRUE(e.Slots[1].Active);
    EXPECT_TRUE(e.Slots[4].Active);
    EXPECT_FLOAT_EQ(e.Parameters[4][VIEW_EFFECT_STRENGTH], 0.5f);
    in.NitrousLevel = 0;
    UpdateViewEffects(&e, in);
    EXPECT_FALSE(e.Slots[1].Active);
    EXPECT_FALSE(e.Slots[4].Active);
}
}  // namespace
