// Glow strengths of a car's lights, the neon's distance fade and alpha, the headlight splash.
#include "carrender/CarLights.h"
#include "carrender/CarPasses.h"
#include "carrender/tests/CarRenderTestData.h"

#include "render/views/eView.h"

namespace
{
// Marker hashes that GetCarFlareIntensity matches to pick which strength a flare reads. A value it
// does not know gives 0, as 0x12345678 does below.
const uint32_t kLeftHead = 0x9DB90133u, kLeftBrake = 0x31A66786u, kCentreBrake = 0xA2A2FC7Cu;

// The four flags of ComputeCarGlowIntensities are, in order, traffic, headlights on, braking and
// trail glow. A car that is not traffic shows its headlights even with the headlight flag off.
TEST(CarLightGlows, TrafficShowsHeadlightsOnlyWhenOnAndBrakingDrivesEveryBrakeLightToFull)
{
    const CarGlowIntensities trafficOff = ComputeCarGlowIntensities(true, false, false, false);
    EXPECT_EQ(GetCarFlareIntensity(trafficOff, kLeftHead, 0.0f), 0.0f);
    EXPECT_EQ(GetCarFlareIntensity(ComputeCarGlowIntensities(true, true, false, false), kLeftHead, 0.0f), 1.0f);
    EXPECT_EQ(GetCarFlareIntensity(ComputeCarGlowIntensities(false, false, false, false), kLeftHead, 0.0f), 1.0f);
    // The struct keeps the raw strength, 2.0 here, and the limit of 1 is applied only when a flare
    // reads it. Code that takes Head directly must expect values above 1.
    const CarGlowIntensities on = ComputeCarGlowIntensities(false, true, false, false);
    EXPECT_EQ(on.Head, 2.0f);
    EXPECT_EQ(GetCarFlareIntensity(on, kLeftHead, 0.0f), 1.0f) << "clamped";
    // Braking adds 16 to the rolling strength of 0.85, giving 16.85, and the centre light gets
    // half of that, 8.425. Both are far above 1, so they read as full.
    const CarGlowIntensities braking = ComputeCarGlowIntensities(false, false, true, false);
    EXPECT_FLOAT_EQ(braking.Brake, 16.85f);
    EXPECT_FLOAT_EQ(braking.Centre, 8.425f);
    EXPECT_EQ(GetCarFlareIntensity(braking, kLeftBrake, 0.0f), 1.0f);
    EXPECT_EQ(GetCarFlareIntensity(braking, kCentreBrake, 0.0f), 1.0f);
    // The centre light is not simply half of the side lights. While rolling that would give 0.425,
    // yet it must stay dark until the car brakes.
    const CarGlowIntensities rolling = ComputeCarGlowIntensities(false, false, false, false);
    EXPECT_FLOAT_EQ(GetCarFlareIntensity(rolling, kLeftBrake, 0.0f), 0.85f);
    EXPECT_EQ(GetCarFlareIntensity(rolling, kCentreBrake, 0.0f), 0.0f);
    EXPECT_EQ(GetCarFlareIntensity(ComputeCarGlowIntensities(false, true, false, true), kLeftHead, 0.0f), 0.0f)
        << "a trail glow has no headlights";
    // The last argument dims the flare after the clamp. Raw 16.85 is first cut to 1 and then
    // halved to 0.5; halving it before the clamp would give 8.4 and still read as 1.
    EXPECT_FLOAT_EQ(GetCarFlareIntensity(braking, kLeftBrake, 0.5f), 0.5f);
    EXPECT_EQ(GetCarFlareIntensity(braking, 0x12345678u, 0.0f), 0.0f) << "other markers";
}

// An upgraded spoiler covers the centre brake light of car types 5, 11, 12, 24, 25 and 30; a stock
// spoiler, no spoiler or another car type leaves it.
TEST(CarLightGlows, AnUpgradedSpoilerCoversTheCentreBrakeLightOfSomeCarTypes)
{
    CarPart stock = {}, upgraded = {};
    stock.PartType = upgraded.PartType = CARSLOT_SPOILER;
    // The level sits above the low five bits, so 2 << 5 stores 64 and leaves those bits zero. The
    // stock part keeps 0 in the whole field.
    upgraded.LevelAndKit = 2 << 5;
    // Running through 32 types also checks the neighbours of the listed ones, such as 10 and 13,
    // which a range test in place of the list would catch wrongly.
    for (int type = 0; type < 32; type++)
    {
        const bool listed = type == 5 || type == 11 || type == 12 || type == 24 || type == 25 || type == 30;
        EXPECT_EQ(SpoilerHidesCentreBrakeLight(type, &upgraded), listed) << type;
        EXPECT_FALSE(SpoilerHidesCentreBrakeLight(type, &stock)) << type;
        EXPECT_FALSE(SpoilerHidesCentreBrakeLight(type, nullptr)) << type;
    }
}

// The ride's extra part filters the lights: a BRAKELIGHT part takes every brake-light glow off
// (left, right and centre), a HEADLIGHT part the headlight glows; any other part neither.
TEST(CarLightGlows, TheRidesExtraPartFiltersTheBrakeOrHeadLights)
{
    const struct
    {
        int PartType;
        bool Heads, Brakes;
    } cases[] = {{CARPART_TYPE_BRAKELIGHT, true, false}, {CARPART_TYPE_HEADLIGHT, false, true}, {CARPART_TYPE_HOOD, true, true}};
    for (const auto &c : cases)
    {
        CarPart extra = {};
        extra.PartType = (int8_t)c.PartType;
        // Headlights and brakes are both lit before the filter runs, so a glow of 0 afterwards can
        // only come from the filter. The strengths are computed anew for each case because
        // ApplyCarLightFilter changes them in place.
        CarGlowIntensities i = ComputeCarGlowIntensities(false, true, true, false);
        ApplyCarLightFilter(&extra, &i);
        EXPECT_EQ(GetCarFlareIntensity(i, kLeftHead, 0.0f) > 0.0f, c.Heads) << c.PartType;
        EXPECT_EQ(GetCarFlareIntensity(i, kLeftBrake, 0.0f) > 0.0f, c.Brakes) << c.PartType;
        EXPECT_EQ(GetCarFlareIntensity(i, kCentreBrake, 0.0f) > 0.0f, c.Brakes) << c.PartType;
    }
    CarGlowIntensities i = ComputeCarGlowIntensities(false, true, true, false);
    ApplyCarLightFilter(nullptr, &i);
    EXPECT_GT(GetCarFlareIntensity(i, kCentreBrake, 0.0f), 0.0f) << "no extra part: no filter";
}

// A car's glows take the filter from its ride's extra part.
TEST(CarLightGlows, ACarsGlowsFollowItsRidesExtraPart)
{
    // This test has no fixture, so it sets up and tears down the car data itself, and the render
    // info made from the ride is destroyed before the data go.
    TestCarData data;
    data.SetUp();
    data.Build({{CARSLOT_BASE, "COUPE_BASE"}});
    CarRenderInfo *info = CreateCarRenderInfo(data.Ride.get(), nullptr);
    ASSERT_NE(info, nullptr);
    EXPECT_FALSE(GetCarGlowIntensities(info, 0).NoBrakeLights);
    CarPart brakelight = {};
    brakelight.PartType = CARPART_TYPE_BRAKELIGHT;
    // The part is set after the render info was created, and the next query already reports it.
    // The glows therefore read the ride's part on each query instead of keeping what they saw at
    // creation.
    data.Ride->SetExtraPart(&brakelight);
    EXPECT_TRUE(GetCarGlowIntensities(info, 0).NoBrakeLights);
    EXPECT_FALSE(GetCarGlowIntensities(info, 0).NoHeadlights);
    RideInfo copy(*data.Ride);
    EXPECT_EQ(copy.GetExtraPart(), &brakelight) << "copied with the ride";
    copy.Init(0, 0, 0, 0);
    EXPECT_EQ(copy.GetExtraPart(), nullptr) << "none after Init";
    // The ride holds the address of the local part, not a copy, so it must let go of it before the
    // part leaves scope.
    data.Ride->SetExtraPart(nullptr);
    DestroyCarRenderInfo(info);
    data.TearDown();
}

// Racing picks strength 1.45 and not racing 2.8. View 3 scales the strength by 0.75, to 1.0875,
// and both sizes by 2.7, while views 4 and 5 replace the base fade with 0.34.
TEST(CarLightGlows, EachViewSetsItsOwnGlowStrengthSizeAndFade)
{
    const eCarGlowFlareParams base = eGetCarGlowFlareBaseParams();
    const struct
    {
        int View;
        bool Racing;
        float Strength, SizeFactor, Fade;
    } cases[] = {
        {1, true, 1.45f, 1.0f, base.Fade},   {1, false, 2.8f, 1.0f, base.Fade},  {3, true, 1.45f * 0.75f, 2.7f, base.Fade},
        {4, true, 1.45f, 1.0f, 0.34f},       {5, false, 2.8f, 1.0f, 0.34f},      {2, true, 1.45f, 1.0f, base.Fade},
    };
    for (const auto &c : cases)
    {
        const eCarGlowFlareParams p = CarGlowFlareParamsForView(c.View, c.Racing);
        EXPECT_FLOAT_EQ(p.Strength, c.Strength) << c.View << " " << c.Racing;
        EXPECT_FLOAT_EQ(p.Size0, base.Size0 * c.SizeFactor) << c.View;
        EXPECT_FLOAT_EQ(p.Size1, base.Size1 * c.SizeFactor) << c.View;
        EXPECT_FLOAT_EQ(p.Fade, c.Fade) << c.View;
    }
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
    // Halfway between near and far: (75 - 42.5) / (75 - 10) = 0.5. The growth runs the other way,
    // from 1 to 20, so here it is 1 + 19 * 0.5 = 10.5.
    GetNeonFade(42.5f, 13018, &fade, &grow);
    EXPECT_FLOAT_EQ(fade, 0.5f);
    EXPECT_FLOAT_EQ(grow, 10.5f);
}

TEST(CarNeon, TheGlowSpreadsAcrossTheTubeAsTheCameraSeesIt)
{
    // With this camera the offset is the tube's direction on screen turned a quarter: (dx, dy)
    // becomes (dy, -dx) times the width. The tube going away runs from x/z = 0.1 to 0.071, which
    // is leftward, so its offset points up.
    bMatrix4 camera;
    bIdentity(&camera); // looking along +z, x right, y up
    const float width = 0.05f;
    const struct
    {
        bVector3 A, B;
        bool Drawn;
        bVector3 W;
    } cases[] = {
        {bVector3(0, 0, 10), bVector3(1, 0, 10), true, bVector3(0, -width, 0)},   // across the view
        {bVector3(0, 0, 10), bVector3(0, 2, 10), true, bVector3(width, 0, 0)},    // upright
        {bVector3(1, 0, 10), bVector3(1, 0, 14), true, bVector3(0, width, 0)},    // going away, to the right
        {bVector3(0, 0, 10), bVector3(0, 0, 12), false, bVector3(0, 0, 0)},       // end on
        {bVector3(0, 0, -10), bVector3(1, 0, -10), true, bVector3(0, -width, 0)}, // behind: its own plane
    };
    for (const auto &c : cases)
    {
        // The odd start value makes a call that reports success without writing the offset fail
        // the checks below.
        bVector3 w(9, 9, 9);
        ASSERT_EQ(NeonSideOffset(c.A, c.B, width, camera, &w), c.Drawn) << c.B.x << " " << c.B.y << " " << c.B.z;
        if (!c.Drawn) continue;
        EXPECT_NEAR(w.x, c.W.x, 1e-6f);
        EXPECT_NEAR(w.y, c.W.y, 1e-6f);
        EXPECT_NEAR(w.z, c.W.z, 1e-6f);
    }
    // A turned camera: the offset stays in its plane and across the tube.
    bMatrix4 turned;
    bIdentity(&turned);
    // A quarter turn about z makes the tube along world x look upright to the camera. The offset
    // must be brought back to world axes; left in camera axes it would run along the tube, and the
    // check on x would fail.
    turned.v0 = bVector4(0, 1, 0, 0);
    turned.v1 = bVector4(-1, 0, 0, 0);
    bVector3 w;
    ASSERT_TRUE(NeonSideOffset(bVector3(0, 0, 10), bVector3(1, 0, 10), width, turned, &w));
    EXPECT_NEAR(std::sqrt(w.x * w.x + w.y * w.y + w.z * w.z), width, 1e-6f);
    EXPECT_NEAR(w.x, 0.0f, 1e-6f) << "across the tube";
    EXPECT_NEAR(w.z, 0.0f, 1e-6f) << "in the camera's plane";
}

TEST(CarNeon, ATubeHasTwoBandsAndACapBeyondEachEnd)
{
    NeonTubeStrips s;
    // The side offset w has length 0.1, so the glow spans y from -0.1 to 0.1 around a tube on the
    // x axis. Side 0 lies towards -w and side 1 towards +w, and both bands meet on the tube line.
    const bVector3 a(0, 0, 0), b(2, 0, 0), w(0, 0.1f, 0);
    BuildNeonTubeStrips(a, b, w, &s);
    for (int side = 0; side < 2; side++)
    {
        const float y = side == 0 ? -0.1f : 0.1f;
        EXPECT_FLOAT_EQ(s.Bands[side][0].y, y) << side;
        EXPECT_FLOAT_EQ(s.Bands[side][2].x, 2.0f) << side;
        EXPECT_FLOAT_EQ(s.Bands[side][2].y, y) << side;
        EXPECT_FLOAT_EQ(s.Bands[side][3].y, 0.0f) << "the tube line " << side;
    }
    EXPECT_EQ(s.BandUVs[1][1], 0.5f);
    EXPECT_EQ(s.BandUVs[0][1], 0.0f);
    // The caps reach one width (0.1) out beyond A and B, across the full glow.
    EXPECT_FLOAT_EQ(s.Caps[0][1].x, -0.1f);
    EXPECT_FLOAT_EQ(s.Caps[0][1].y, -0.1f);
    EXPECT_FLOAT_EQ(s.Caps[1][3].x, 2.1f);
    EXPECT_FLOAT_EQ(s.Caps[1][5].y, 0.1f);
    EXPECT_FLOAT_EQ(s.Caps[1][2].x, 2.0f);
    for (int c = 0; c < 6; c++) EXPECT_GE(s.CapUVs[c][0], 0.5f) << "the right half of the texture";
    EXPECT_EQ(s.CapUVs[1][0], 1.0f);
}

TEST(CarNeon, AlphaDoublesAndTopsAt254)
{
    // Alpha is 2 * fade * strength * the given alpha, cut at 254: 200 would double to 400 and is
    // cut, while 100 gives 200, and 100 again at half fade.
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
    // Only the up row changes between these calls, so the splash is decided by that row and not by
    // where the car points.
    m.v2 = bVector4(0, 0, -1, 0);
    EXPECT_FALSE(DrawHeadlightSplash(info, eGetView(4), m, 0xFFFFFF));
    // This row has length of about 1, so its z of 0.70 means a tilt of just under 46 degrees,
    // barely past the 45 degrees that 0.707 stands for.
    m.v2 = bVector4(0, 0.72f, 0.70f, 0);
    EXPECT_FALSE(DrawHeadlightSplash(info, eGetView(4), m, 0xFFFFFF)) << "up axis below 0.707";
    DestroyCarRenderInfo(info);
}
} // namespace
