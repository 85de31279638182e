// The 23 effects on the recording device: slots, layouts and technique
// choice (the vendor skips and a device that validates only the fixed-function
// techniques), the parameter table, the blend-state block and the headlight
// clip ramp, and the cars' technique twin without the environment term.
#include "render/tests/RenderDeviceFixture.h"

#include "base/bMatrix.h"
#include "render/engine/RenderOptions.h"
#include "render/passes/RenderFrame.h"
#include "render/views/ePlatformView.h"

#include <cmath>
#include <cstring>
#include <string>

class EffectTest : public RenderDeviceFixture
{
protected:
    void SetVendor(uint32_t vendor, uint32_t device)
    {
        Config.HasIdentifier = true;
        Config.Identifier = RenderAdapterIdentifier{};
        Config.Identifier.VendorId = vendor;
        Config.Identifier.DeviceId = device;
    }

    void Refuse(const char *technique)
    {
        std::snprintf(Config.Refused[Config.RefusedCount++], sizeof(Config.Refused[0]), "%s", technique);
    }
};

TEST_F(EffectTest, EverySlotLoadsWithItsLayoutAndFirstTechnique)
{
    ASSERT_TRUE(Open());
    StartRenderer();
    static const int kStrides[NUM_EFFECTS] = {24, 24, 24, 24, 60, 36, 24, 24, 24, 24, 24, 24,
                                              24, 24, 24, 48, 48, 24, 48, 24, 24, 24, 24};
    for (int slot = 0; slot < NUM_EFFECTS; slot++)
    {
        const eEffect *e = eGetEffect(slot);
        ASSERT_NE(e, nullptr);
        EXPECT_TRUE(e->IsValid()) << eGetEffectResourceName(slot);
        EXPECT_EQ(e->TechniqueIndex, 0) << eGetEffectResourceName(slot);
        EXPECT_TRUE(e->IsShader()) << eGetEffectResourceName(slot);
        EXPECT_EQ(e->Stride, kStrides[slot]) << eGetEffectResourceName(slot);
        EXPECT_EQ(eGetEffectStride(slot), kStrides[slot]) << eGetEffectResourceName(slot);
        EXPECT_GE(e->NumPasses, 1);
        uint32_t count = 0;
        ASSERT_EQ(e->Declaration->GetDeclaration(nullptr, &count), RENDER_OK);
        // The elements with the end element.
        EXPECT_EQ((int)count, kStrides[slot] == 24 ? 4 : kStrides[slot] == 36 ? 5 : 7) << eGetEffectResourceName(slot);
        EXPECT_TRUE(e->Has(EPARAM_BLENDSTATE)) << eGetEffectResourceName(slot);
    }
    // The filter effect's passes take one to four taps; the screen filter's first technique has three.
    EXPECT_EQ(eGetEffect(EFFECT_FILTER)->NumPasses, 4);
    EXPECT_EQ(eGetEffect(EFFECT_SCREENFILTER)->NumPasses, 3);
    float focal = 0.0f;
    const eEffect *depth = eGetEffect(EFFECT_DEPTH_WORLD);
    depth->Effect->GetFloat(depth->GetHandle(EPARAM_FOCALRANGE), &focal);
    EXPECT_FLOAT_EQ(focal, 0.009f);
}

// Some adapters draw the first techniques of a few slots wrongly: those are
// not even tried there.
TEST_F(EffectTest, VendorSkipsStartTheChoiceLater)
{
    const struct
    {
        uint32_t Vendor, Device;
        int Reflect, HeadlightReflect, Car, Filter;
    } kCases[] = {
        {0x1039, 0, 3, 3, 0, 1},
        {0x8086, 0x2572, 3, 3, 0, 0},
        {0x8086, 0x2573, 0, 0, 0, 0},
        {0x102B, 0, 0, 0, 1, 0},
        {0x10DE, 0, 0, 0, 0, 0},
    };
    for (const auto &c : kCases)
    {
        SetVendor(c.Vendor, c.Device);
        ASSERT_TRUE(Open());
        StartRenderer();
        EXPECT_EQ(eGetEffect(EFFECT_WORLD_REFLECT)->TechniqueIndex, c.Reflect) << std::hex << c.Vendor;
        EXPECT_EQ(eGetEffect(EFFECT_WORLD_HEADLIGHT_REFLECT)->TechniqueIndex, c.HeadlightReflect) << std::hex << c.Vendor;
        EXPECT_EQ(eGetEffect(EFFECT_CAR)->TechniqueIndex, c.Car) << std::hex << c.Vendor;
        EXPECT_EQ(eGetEffect(EFFECT_FILTER)->TechniqueIndex, c.Filter) << std::hex << c.Vendor;
        EXPECT_EQ(eGetEffect(EFFECT_WORLD)->TechniqueIndex, 0);
        // Technique 3 of the reflection slots is the fixed-function one.
        EXPECT_EQ(eGetEffect(EFFECT_WORLD_REFLECT)->IsShader(), c.Reflect != 3);
        Close();
    }
}

// An effect whose techniques all fail keeps no technique and is not valid.
TEST_F(EffectTest, AnEffectWithoutAValidTechniqueIsNotValid)
{
    Refuse("IDI_RAIN_DROP_FX:*");
    ASSERT_TRUE(Open());
    StartRenderer();
    EXPECT_FALSE(eGetEffect(EFFECT_RAIN_DROP)->IsValid());
    EXPECT_EQ(eGetEffect(EFFECT_RAIN_DROP)->NumPasses, 0);
    EXPECT_TRUE(eGetEffect(EFFECT_HORIZON_FOG)->IsValid());
}

// A device that validates only the fixed-function techniques still gets the
// headlight colour (as the texture factor) and the reflection's projective matrix.
TEST_F(EffectTest, FixedFunctionTechniquesDrawHeadlightsAndReflection)
{
    for (const char *t : {"IDI_WORLDHEADLIGHT_FX:0", "IDI_WORLDREFLECT_FX:0", "IDI_WORLDREFLECT_FX:1",
                          "IDI_WORLDREFLECT_FX:2", "IDI_WORLDHEADLIGHTREFLECT_FX:0", "IDI_WORLDHEADLIGHTREFLECT_FX:1",
                          "IDI_WORLDHEADLIGHTREFLECT_FX:2"})
        Refuse(t);
    TheRenderOptions.RoadReflectionEnable = 1;
    ASSERT_TRUE(Open());
    StartRenderer();
    eEffect *headlight = eGetEffect(EFFECT_WORLD_HEADLIGHT);
    eEffect *reflect = eGetEffect(EFFECT_WORLD_REFLECT);
    ASSERT_TRUE(headlight->IsValid());
    ASSERT_TRUE(reflect->IsValid());
    EXPECT_FALSE(headlight->IsShader());
    EXPECT_FALSE(reflect->IsShader());

    ClearLog();
    headlight->Begin();
    headlight->EndEffect();
    // 178, 204, 229 with alpha 0: 0.7, 0.8 and 0.9 of 255, truncated.
    EXPECT_EQ(eGetHeadlightTextureFactor(), 0x00B2CCE5u);
    EXPECT_NE(Log().find("SetRenderState TEXTUREFACTOR"), std::string::npos) << Log();
    uint32_t factor = 0;
    Context.Device->GetRenderState(RENDER_RS_TEXTUREFACTOR, &factor);
    EXPECT_EQ(factor, 0x00B2CCE5u);

    // The player view's projection; a camera-space point must land where the
    // screen shows it, in 0..1 texture coordinates of the reflection.
    eSetRenderTarget(TARGET_BACK_BUFFER, TARGET_NO_CLEAR);
    bMatrix4 &p = eGetPlatformView(1)->ProjectionMatrix;
    p.v0 = bVector4(1.2f, 0, 0, 0);
    p.v1 = bVector4(0, -1.6f, 0, 0);
    p.v2 = bVector4(0, 0, 1.0001f, 1);
    p.v3 = bVector4(0, 0, -0.5f, 0);
    reflect->Begin();
    RenderMatrix m = {};
    ASSERT_EQ(reflect->Effect->GetMatrix(reflect->GetHandle(EPARAM_REFLECTEDPROJ), &m), RENDER_OK);
    reflect->EndEffect();
    const float point[4] = {3.0f, -2.0f, 10.0f, 1.0f};
    float q[4] = {};
    for (int c = 0; c < 4; c++)
        for (int r = 0; r < 4; r++) q[c] += point[r] * m.m[r][c];
    // By hand: clip x = 3.6, y = 3.2, w = 10; ndc (0.36, 0.32); u = 0.68, v = (1 - 0.32) / 2 = 0.34.
    EXPECT_NEAR(q[0] / q[2], 0.68f, 1e-5f);
    EXPECT_NEAR(q[1] / q[2], 0.34f, 1e-5f);
}

TEST_F(EffectTest, BlendStateIsTheValidationBlockAfterLoading)
{
    ASSERT_TRUE(Open());
    StartRenderer();
    for (int slot = 0; slot < NUM_EFFECTS; slot++)
    {
        const eEffect *e = eGetEffect(slot);
        int32_t block[5] = {-1, -1, -1, -1, -1};
        ASSERT_EQ(e->Effect->GetIntArray(e->GetHandle(EPARAM_BLENDSTATE), block, 5), RENDER_OK);
        const int32_t expected[5] = {0, 0, 0, 5, 6};
        EXPECT_EQ(std::memcmp(block, expected, sizeof(block)), 0) << eGetEffectResourceName(slot);
        if (e->Has(EPARAM_FECOLORWRITEFLAG))
        {
            int32_t flag = 0;
            e->Effect->GetInt(e->GetHandle(EPARAM_FECOLORWRITEFLAG), &flag);
            EXPECT_EQ(flag, 15);
        }
    }
}

// Blend and alpha-test changes go into the block while an effect is current,
// straight to the device otherwise; a parameter an effect lacks is ignored.
TEST_F(EffectTest, BlendChangesFollowTheCurrentEffect)
{
    ASSERT_TRUE(Open());
    StartRenderer();
    eEffect *world = eGetEffect(EFFECT_WORLD);
    world->Begin();
    eSetBlend(1, RENDER_BLEND_SRCALPHA, RENDER_BLEND_ONE);
    eSetAlphaTest(1, 95);
    eCommitBlendState();
    int32_t block[5] = {};
    world->Effect->GetIntArray(world->GetHandle(EPARAM_BLENDSTATE), block, 5);
    const int32_t expected[5] = {1, 95, 1, RENDER_BLEND_SRCALPHA, RENDER_BLEND_ONE};
    EXPECT_EQ(std::memcmp(block, expected, sizeof(block)), 0);
    world->EndEffect();
    EXPECT_EQ(eGetCurrentEffect(), nullptr);

    eSetBlend(1, RENDER_BLEND_DESTALPHA, RENDER_BLEND_INVDESTALPHA);
    uint32_t source = 0, dest = 0;
    Context.Device->GetRenderState(RENDER_RS_SRCBLEND, &source);
    Context.Device->GetRenderState(RENDER_RS_DESTBLEND, &dest);
    EXPECT_EQ(source, (uint32_t)RENDER_BLEND_DESTALPHA);
    EXPECT_EQ(dest, (uint32_t)RENDER_BLEND_INVDESTALPHA);

    eEffect *minimal = eGetEffect(EFFECT_WORLD_MIN);
    EXPECT_FALSE(minimal->Has(EPARAM_FOGVALUE));
    ClearLog();
    const float fog[4] = {1, 2, 3, 4};
    minimal->SetVector(EPARAM_FOGVALUE, fog);
    minimal->SetTexture(EPARAM_HEADLIGHTTEX, eGetHeadlightClipRamp());
    EXPECT_EQ(Log(), "");
}

TEST_F(EffectTest, TheClipRampFadesFromTexel33)
{
    ASSERT_TRUE(Open());
    StartRenderer();
    RenderTexture *ramp = eGetHeadlightClipRamp();
    ASSERT_NE(ramp, nullptr);
    EXPECT_EQ(ramp->GetLevelCount(), 7u); // 64 x 1 with its full chain
    RenderLockedRect locked = {};
    ASSERT_EQ(ramp->LockRect(0, &locked, nullptr, 0), RENDER_OK);
    const uint8_t *t = (const uint8_t *)locked.pBits;
    const struct
    {
        int Texel;
        uint8_t Value;
    } kTexels[] = {{0, 0}, {32, 0}, {33, 255}, {40, (uint8_t)(int)(255 * std::sqrt(1 - 7 / 15.0))}, {47, 65}, {48, 0}, {63, 0}};
    for (const auto &k : kTexels)
        for (int c = 0; c < 4; c++) EXPECT_EQ(t[k.Texel * 4 + c], k.Value) << "texel " << k.Texel << " channel " << c;
    ramp->UnlockRect(0);
}

// The cars' shaded technique has a twin without the environment term: a frame with the environment
// map off draws with it, a frame with it on with the chosen technique; an effect whose chosen
// technique has no valid twin keeps it.
TEST_F(EffectTest, TheCarsShadedTechniqueGoesToItsTwinWhileTheEnvironmentMapIsOff)
{
    const struct
    {
        const char *Refused;   // a technique the device refuses, by its index (none when null)
        const char *Chosen;    // the car effect's technique
        const char *WhenOff;   // its current technique with the environment term off
    } kCases[] = {
        {nullptr, "Shaded", "ShadedNoEnvironment"},
        {"IDI_CAR_FX:3", "Shaded", "Shaded"}, // the twin, kept last
        {"IDI_CAR_FX:0", "Plain", "Plain"},
    };
    for (const auto &c : kCases)
    {
        Config.RefusedCount = 0;
        if (c.Refused != nullptr) Refuse(c.Refused);
        ASSERT_TRUE(Open());
        StartRenderer();
        eEffect *car = eGetEffect(EFFECT_CAR);
        ASSERT_TRUE(car->IsValid());
        const auto current = [&] {
            RenderEffectTechniqueDesc desc = {};
            car->Effect->GetTechniqueDesc(car->Effect->GetCurrentTechnique(), &desc);
            return std::string(desc.Name != nullptr ? desc.Name : "");
        };
        EXPECT_EQ(current(), c.Chosen);
        const int passes = car->NumPasses;
        const int saved = TheRenderOptions.CarEnvironmentMapEnable;
        TheRenderOptions.CarEnvironmentMapEnable = 0;
        ePrepareFrame();
        EXPECT_EQ(current(), c.WhenOff) << (c.Refused ? c.Refused : "none refused");
        EXPECT_EQ(car->NumPasses, passes);
        TheRenderOptions.CarEnvironmentMapEnable = 1;
        ePrepareFrame();
        EXPECT_EQ(current(), c.Chosen);
        TheRenderOptions.CarEnvironmentMapEnable = saved;
        Close();
    }
}
