// Glow strengths of a car's lights, the neon's distance fade and alpha, the headlight splash.
#include "carrender/CarLights.h"
#include "carrender/tests/CarRenderTestData.h"

#include "render/views/eView.h"

namespace
{
const uint32_t kLeftHead = 0x9DB90133u, kLeftBrake = 0x31A66786u, kCentreBrake = 0xA2A2FC7Cu;

TEST(CarLightGlows, TrafficShowsHeadlightsOnlyWhenOnAndBrakingDrivesEveryBrakeLightToFull)
{
    const CarGlowIntensities trafficOff = ComputeCarGlowIntensities(true, false, false, false);
    EXPECT_EQ(GetCarFlareIntensity(trafficOff, kLeftHead, 0.0f), 0.0f);
    EXPECT_EQ(GetCarFlareIntensity(ComputeCarGlowIntensities(true, true, false, false), kLeftHead, 0.0f), 1.0f);
    EXPECT_EQ(GetCarFlareIntensity(ComputeCarGlowIntensities(false, false, false, false), kLeftHead, 0.0f), 1.0f);
    const CarGlowIntensities on = ComputeCarGlowIntensities(false, true, false, false);
    EXPECT_EQ(on.Head, 2.0f);
    EXPECT_EQ(GetCarFlareIntensity(on, kLeftHead, 0.0f), 1.0f) << "clamped";
    const CarGlowIntensities braking = ComputeCarGlowIntensities(false, false, true, false);
    EXPECT_FLOAT_EQ(braking.Brake, 16.85f);
    EXPECT_FLOAT_EQ(braking.Centre, 8.425f);
    EXPECT_EQ(GetCarFlareIntensity(braking, kLeftBrake, 0.0f), 1.0f);
    EXPECT_EQ(GetCarFlareIntensity(braking, kCentreBrake, 0.0f), 1.0f);
    const CarGlowIntensities rolling = ComputeCarGlowIntensities(false, false, false, false);
    EXPECT_FLOAT_EQ(GetCarFlareIntensity(rolling, kLeftBrake, 0.0f), 0.85f);
    EXPECT_EQ(GetCarFlareIntensity(rolling, kCentreBrake, 0.0f), 0.0f);
    EXPECT_EQ(GetCarFlareIntensity(ComputeCarGlowIntensities(false, true, false, true), kLeftHead, 0.0f), 0.0f)
        << "a trail glow has no headlights";
    EXPECT_FLOAT_EQ(GetCarFlareIntensity(braking, kLeftBrake, 0.5f), 0.5f);
    EXPECT_EQ(GetCarFlareIntensity(braking, 0x12345678u, 0.0f), 0.0f) << "other markers";
}

TEST(CarNeon, FullAtTheNearDistanceAbsentAtTheFar)
{
    // Field of view 13018: r = 1, near 10, far 75.
    float fade, grow;
    GetNeonFade(10.0f, 13018, &fade, &grow);
    EXPECT_EQ(fade, 1.0f);
    EXPECT_EQ(grow, 1.0f);
    GetNeonFade(74.99f, 13018, &fade, &grow);
    EXPECT_NEAR(fade, 0.0f, 0.001f);
    EXPECT_NEAR(grow, 20.0f, 0.01f);
    GetNeonFade(75.0f, 13018, &fade, &grow);
    EXPECT_EQ(fade, 0.0f);
    EXPECT_EQ(GetNeonAlpha(fade, 1.0f, 255), 0) << "not drawn";
    GetNeonFade(42.5f, 13018, &fade, &grow);
    EXPECT_FLOAT_EQ(fade, 0.5f);
    EXPECT_FLOAT_EQ(grow, 10.5f);
}

TEST(CarNeon, AlphaDoublesAndTopsAt254)
{
    EXPECT_EQ(GetNeonAlpha(1.0f, 1.0f, 200), 254);
    EXPECT_EQ(GetNeonAlpha(1.0f, 1.0f, 100), 200);
    EXPECT_EQ(GetNeonAlpha(0.5f, 1.0f, 100), 100);
    EXPECT_EQ(GetNeonAlpha(1.0f, 0.0f, 200), 0) << "a closed hood's strength";
}

class CarNeonTest : public CarRenderTest
{
};

TEST_F(CarNeonTest, AnUpsideDownCarThrowsNoHeadlightSplash)
{
    Build({{CARSLOT_BASE, "COUPE_BASE"}});
    CarRenderInfo *info = CreateCarRenderInfo(Ride.get(), nullptr);
    bMatrix4 m;
    bIdentity(&m);
    EXPECT_TRUE(DrawHeadlightSplash(info, eGetView(4), m, 0xFFFFFF));
    m.v2 = bVector4(0, 0, -1, 0);
    EXPECT_FALSE(DrawHeadlightSplash(info, eGetView(4), m, 0xFFFFFF));
    m.v2 = bVector4(0, 0.72f, 0.70f, 0);
    EXPECT_FALSE(DrawHeadlightSplash(info, eGetView(4), m, 0xFFFFFF)) << "up axis below 0.707";
    DestroyCarRenderInfo(info);
}
} // namespace
