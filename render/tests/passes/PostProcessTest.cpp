// The post-processing's arithmetic: the exposure follower, motion blur's
// amount and edge offsets, the tint channel, the grade curves and the
// lookup textures they fill, and which passes make which copies.
#include "render/passes/PostProcess.h"

#include "base/bMatrix.h"
#include "base/bVector.h"
#include "render/passes/RenderPassLinks.h"
#include "render/tests/RenderDeviceFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

TEST(PostProcessTest, OneFrameOutsideARaceFromZero)
{
    eResetPostProcessState();
    eUpdateExposure();
    // x = 0.2 + 0.45 x 0.8 = 0.56; e = 0.2 x 0.56.
    EXPECT_NEAR(eGetExposure(), 0.112f, 1e-6f);
    EXPECT_EQ(eGetStreakStrength(), 16);    // 10 + 62 x 0.112 = 16.94
    EXPECT_EQ(eGetOverBrightOffset(), 198); // 216 - 154 x 0.112 = 198.75
    for (int i = 0; i < 200; i++) eUpdateExposure();
    EXPECT_NEAR(eGetExposure(), 0.56f, 1e-4f);
    eResetPostProcessState();
}

TEST(PostProcessTest, RacingWithoutATreatmentExposureFollowsZero)
{
    eResetPostProcessState();
    gRenderPassLinks.GetGameFlowState = [] { return (int)RENDER_GAMEFLOW_RACING; };
    eUpdateExposure();
    EXPECT_NEAR(eGetExposure(), 0.04f, 1e-6f);
    ResetRenderPassLinks();
    eResetPostProcessState();
}

TEST(PostProcessTest, MotionBlurAmount)
{
    const struct
    {
        float Speed, Factor, Expected;
    } kCases[] = {
        {0, 0, 0},  {24.9f, 0, 0},  {25, 0, 0},       {75, 0, 0.5f},  {90, 0, 0.65f},
        {200, 0, 0.65f}, {0, 0.3f, 0.33f}, {0, 1, 0.65f}, {50, 0.1f, 0.36f},
    };
    for (const auto &c : kCases) EXPECT_NEAR(eMotionBlurAmount(c.Speed, c.Factor), c.Expected, 1e-5f) << c.Speed;
    // The factor rises by 0.2 toward 1 and falls by 0.1 toward 0, not clamped.
    EXPECT_FLOAT_EQ(eStepMotionBlurFactor(0.0f, true), 0.2f);
    EXPECT_FLOAT_EQ(eStepMotionBlurFactor(0.9f, true), 1.1f);
    EXPECT_FLOAT_EQ(eStepMotionBlurFactor(1.0f, true), 1.0f);
    EXPECT_FLOAT_EQ(eStepMotionBlurFactor(0.05f, false), 0.05f - 0.1f);
    EXPECT_FLOAT_EQ(eStepMotionBlurFactor(0.003f, false), 0.003f);
}

// Forward motion zooms (opposite left and right edges), sideways motion smears.
TEST(PostProcessTest, MotionBlurEdges)
{
    bMatrix4 view;
    bIdentity(&view);
    float e[4];
    eMotionBlurEdges(bVector3(0, 0, 30), view, e);
    EXPECT_FLOAT_EQ(e[0], 1.0f);
    EXPECT_FLOAT_EQ(e[2], -1.0f);
    EXPECT_FLOAT_EQ(e[1], 1.0f);
    EXPECT_FLOAT_EQ(e[3], -1.0f);
    eMotionBlurEdges(bVector3(30, 0, 0), view, e);
    EXPECT_FLOAT_EQ(e[0], 1.0f);
    EXPECT_FLOAT_EQ(e[2], 1.0f);
    EXPECT_FLOAT_EQ(e[1], 0.0f);
    eMotionBlurEdges(bVector3(0, 0, 0), view, e);
    for (float v : e) EXPECT_EQ(v, 0.0f);
}

TEST(PostProcessTest, TintOf128LeavesTheImage)
{
    for (float strength : {0.0f, 0.3f, 1.0f, 2.5f}) EXPECT_FLOAT_EQ(eTintChannel(128, strength), 127.5f);
    EXPECT_FLOAT_EQ(eTintChannel(255, 1.0f), 254.00390625f);
    EXPECT_FLOAT_EQ(eTintChannel(0, 0.5f), 63.75f);
}

// The gain curve passes through the pivot and the ends; the ramp lifts low values.
TEST(PostProcessTest, GradeCurves)
{
    for (float p : {0.2f, 0.35f, 0.5f})
    {
        EXPECT_FLOAT_EQ(eGradeGain(0.0f, p, 0.4f), 0.0f);
        EXPECT_FLOAT_EQ(eGradeGain(-1.0f, p, 0.4f), 0.0f);
        EXPECT_FLOAT_EQ(eGradeGain(1.5f, p, 0.4f), 1.0f);
        EXPECT_NEAR(eGradeGain(0.4f, p, 0.4f), 0.4f, 1e-6f);
        EXPECT_NEAR(eGradeGain(1.0f, p, 0.4f), 1.0f, 1e-6f);
    }
    // p = 0.5 is the identity.
    EXPECT_NEAR(eGradeGain(0.7f, 0.5f, 0.4f), 0.7f, 1e-6f);
    // p = 0.2 below the pivot: e = (1 - 0.2 / 0.4) x 3 = 1.5, g = 0.2 / 2.5.
    EXPECT_NEAR(eGradeGain(0.2f, 0.2f, 0.4f), 0.08f, 1e-6f);
    // Above: c = 0.7, e = (1 - 1.75) x 3 = -2.25, g = (-2.25 - 0.7) / -3.25.
    EXPECT_NEAR(eGradeGain(0.7f, 0.2f, 0.4f), 2.95f / 3.25f, 1e-6f);
    EXPECT_FLOAT_EQ(eGradeRamp(0.0f), 0.0f);
    EXPECT_FLOAT_EQ(eGradeRamp(1.0f), 1.0f);
    EXPECT_NEAR(eGradeRamp(0.5f), 0.5f / ((1.0f / 0.45f - 2.0f) * 0.5f + 1.0f), 1e-6f);
}

class PostProcessDeviceTest : public RenderDeviceFixture
{
};

// The gain map's texels: red and blue follow v, green and alpha u, each its own curve.
TEST_F(PostProcessDeviceTest, TheLookupTexturesHoldTheCurves)
{
    ASSERT_TRUE(Open());
    StartRenderer();
    RenderLockedRect locked = {};
    ASSERT_EQ(eGetGainMap()->LockRect(0, &locked, nullptr, RENDER_LOCK_READONLY), RENDER_OK);
    const int x = 22, y = 9;
    const uint8_t *t = (const uint8_t *)locked.pBits + y * locked.Pitch + x * 4;
    const float u = x / 31.0f, v = y / 31.0f;
    EXPECT_EQ(t[2], (uint8_t)(int)(eGradeGain(v, 0.2f, 0.4f) * 255.0f)); // red
    EXPECT_EQ(t[1], (uint8_t)(int)(eGradeGain(u, 0.2f, 0.4f) * 255.0f)); // green
    EXPECT_EQ(t[0], (uint8_t)(int)(eGradeGain(v, 0.2f, 0.4f) * 255.0f)); // blue
    EXPECT_EQ(t[3], (uint8_t)(int)(eGradeGain(u, 0.25f, 0.4f) * 255.0f)); // alpha
    eGetGainMap()->UnlockRect(0);
    ASSERT_EQ(eGetRampMap()->LockRect(0, &locked, nullptr, RENDER_LOCK_READONLY), RENDER_OK);
    const uint8_t *r = (const uint8_t *)locked.pBits + 100 * 4;
    EXPECT_EQ(r[2], 100);
    EXPECT_EQ(r[3], 100);
    EXPECT_EQ(r[0], (uint8_t)(int)(eGradeRamp(100 / 255.0f) * 255.0f));
    eGetRampMap()->UnlockRect(0);
}
