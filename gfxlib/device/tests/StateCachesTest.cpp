// The state caches: blend modes, the draw-state flush that sends only
// changed values, culling and shading, texture slots with the filter
// overrides, and the texture-stage block with its defaults.

#include "gfxlib/device/DrawState.h"
#include "gfxlib/device/TextureStages.h"
#include "gfxlib/device/tests/LayerTestFixture.h"

#include <cstring>

using namespace ZJGL;

TEST(DrawStateBlend, ModesZeroToFiveSetTheirFactorsAndOperationAndSixIsRefused)
{
    // Expected factors and operation for each accepted mode. The operation is in the table because
    // mode 5 alone uses REVSUBTRACT; without that column a mode that left it out would still pass
    // on its factors.
    const struct
    {
        int32_t Mode;
        int32_t Source, Dest, Op;
    } cases[] = {
        {0, RENDER_BLEND_ONE, RENDER_BLEND_ZERO, RENDER_BLENDOP_ADD},
        {1, RENDER_BLEND_SRCALPHA, RENDER_BLEND_INVSRCALPHA, RENDER_BLENDOP_ADD},
        {2, RENDER_BLEND_SRCALPHA, RENDER_BLEND_ONE, RENDER_BLENDOP_ADD},
        {3, RENDER_BLEND_SRCALPHA, RENDER_BLEND_ZERO, RENDER_BLENDOP_ADD},
        {4, RENDER_BLEND_DESTCOLOR, RENDER_BLEND_ZERO, RENDER_BLENDOP_ADD},
        {5, RENDER_BLEND_ONE, RENDER_BLEND_ONE, RENDER_BLENDOP_REVSUBTRACT},
    };
    for (const auto &c : cases)
    {
        // A fresh default state for each case, so a mode that failed to set one of its factors
        // could not pass on a value left by the case before.
        DrawState s;
        DrawStateDefaults(&s);
        ASSERT_TRUE(DrawStateSetBlendMode(&s, c.Mode));
        EXPECT_EQ(s.BlendMode, c.Mode);
        EXPECT_EQ(s.SourceBlend, c.Source);
        EXPECT_EQ(s.DestBlend, c.Dest);
        EXPECT_EQ(s.BlendOp, c.Op);
    }
    DrawState s;
    DrawStateDefaults(&s);
    const DrawState before = s;
    EXPECT_FALSE(DrawStateSetBlendMode(&s, 6));
    EXPECT_FALSE(DrawStateSetBlendMode(&s, -1));
    // The whole object is compared byte for byte, so a refused mode may not touch any field,
    // BlendMode included. Both ends of the range are tried: 6 is just past the last mode and -1
    // just below the first.
    EXPECT_EQ(std::memcmp(&s, &before, sizeof(s)), 0);
}

TEST_F(LayerTest, OnlyChangedDrawStatesReachTheDevice)
{
    // Start supplies the device, and the tests read its calls back as log text. Comparing Log()
    // with a full string checks the order of the calls and that nothing else was sent, while
    // Logged() only looks for one call among others.
    Start();
    DrawState s;
    DrawStateDefaults(&s);
    // Forgetting the flushed values makes the next flush send a value even if the device already
    // holds it. Without it the checks below would depend on what had been flushed earlier.
    DrawStateForget();
    ClearLog();
    DrawStateFlush(&s);
    EXPECT_TRUE(Logged("SetRenderState CULLMODE 1")) << "switch 0: no culling";
    EXPECT_TRUE(Logged("SetRenderState ZWRITEENABLE 1")) << "-1 takes the context's";
    EXPECT_TRUE(Logged("SetRenderState SHADEMODE 2"));
    EXPECT_TRUE(Logged("SetRenderState PATCHSEGMENTS 1"));
    EXPECT_TRUE(Logged("SetRenderState ALPHAREF 16"));
    ClearLog();
    DrawStateFlush(&s);
    EXPECT_EQ(Log(), "") << "nothing changed";

    // Culling switches culling on and Winding picks the side: on with winding 0 gives CULLMODE 2,
    // on with winding 1 gives 3, and the switch at 0 gave 1 above.
    s.Culling = 1;
    s.Winding = 0;
    s.AlphaRef = 100;
    DrawStateFlush(&s);
    EXPECT_EQ(Log(), "SetRenderState CULLMODE 2\nSetRenderState ALPHAREF 100\n");
    ClearLog();
    s.Winding = 1;
    // Shading 2 sends a pair, the shade mode and the specular switch. SHADEMODE 2 goes out again
    // although the first flush already sent it, because it is the shading value that is compared,
    // not the device value it leads to.
    s.Shading = 2;
    DrawStateSetBlendMode(&s, 2);
    DrawStateFlush(&s);
    EXPECT_EQ(Log(), "SetRenderState CULLMODE 3\n"
                     "SetRenderState SHADEMODE 2\n"
                     "SetRenderState SPECULARENABLE 1\n"
                     "SetRenderState SRCBLEND 5\n"
                     "SetRenderState DESTBLEND 2\n")
        << "the factors go together when the mode changes; the operation stays ADD";
    ClearLog();
    s.AlphaBlend = 7; // neither on nor off: the device keeps its own
    s.Shading = 0;
    // The state's own depth-write field still has its default of -1, so the flush must look at the
    // context again: ZWRITEENABLE 0 is sent although that field of s did not change.
    Context->DepthWrite = 0;
    DrawStateFlush(&s);
    EXPECT_EQ(Log(), "SetRenderState ZWRITEENABLE 0\n"
                     "SetRenderState SHADEMODE 1\n"
                     "SetRenderState SPECULARENABLE 0\n");
    EXPECT_EQ(FlushedPrimitiveType(), (int32_t)RENDER_PT_TRIANGLELIST);
}

TEST_F(LayerTest, TexturesOffUnbindsTheBoundTextures)
{
    Start();
    RenderTexture *texture = nullptr;
    ASSERT_EQ(gDevice.Device->CreateTexture(4, 4, 1, 0, RENDER_FMT_A8R8G8B8, RENDER_POOL_MANAGED, &texture),
              RENDER_OK);
    TextureObject object = {texture, -1};
    TextureSlot slot;
    TextureSlotDefaults(&slot, 2);
    // The slot points at the texture through a TextureObject on the stack, so object must stay
    // alive for as long as the slot is flushed.
    slot.Texture = &object;
    TextureSlotFlush(&slot);
    EXPECT_TRUE(Logged("SetTexture 2 #"));
    DrawState s;
    DrawStateDefaults(&s);
    // Switching textures off in the draw state has to reach stage 2, which was bound through a
    // texture slot. The draw-state flush therefore relies on knowing what the slots have bound.
    s.Textures = 0;
    ClearLog();
    DrawStateFlush(&s);
    EXPECT_TRUE(Logged("SetTexture 2 null"));
    EXPECT_FALSE(Logged("SetTexture 1 null")) << "only what is bound";
    // The test gives up its own reference last, after the flush has taken the texture off stage 2.
    texture->Release();
}

TEST_F(LayerTest, TextureSlotsSendChangedSamplerStatesAndHonourTheOverrides)
{
    Start();
    TextureSlot slot;
    TextureSlotDefaults(&slot, 1);
    ClearLog();
    TextureSlotFlush(&slot);
    EXPECT_TRUE(Logged("SetSamplerState 1 MAGFILTER 2"));
    EXPECT_TRUE(Logged("SetSamplerState 1 MINFILTER 2"));
    ClearLog();
    // An unchanged slot must send nothing, which also clears the way for the exact log comparison
    // after the next change.
    TextureSlotFlush(&slot);
    EXPECT_EQ(Log(), "");
    slot.AddressU = RENDER_TADDRESS_CLAMP;
    slot.MipBias = -0.5f;
    TextureSlotFlush(&slot);
    EXPECT_EQ(Log(), "SetSamplerState 1 ADDRESSU 3\nSetSamplerState 1 MIPMAPLODBIAS -0.5\n");
    ClearLog();
    // The first override replaces both the MAG and MIN filters (1 is point) and the second
    // replaces the MIP filter (2 is linear). The slot's own fields stay as they were, and the
    // slot's bias of -0.5 is not sent again.
    gTextureOverrides = {RENDER_TEXF_POINT, RENDER_TEXF_LINEAR, 0.0f};
    TextureSlotFlush(&slot);
    // The overrides are global, so they go back to -1 here; otherwise later slot flushes would
    // still get the forced filters.
    gTextureOverrides = {-1, -1, 0.0f};
    EXPECT_EQ(Log(), "SetSamplerState 1 MAGFILTER 1\nSetSamplerState 1 MINFILTER 1\n"
                     "SetSamplerState 1 MIPFILTER 2\n");
}

TEST(TextureStageBlock, DefaultsModulateOnStageZeroAndSwitchTheOthersOff)
{
    TextureStageBlock b;
    TextureStageBlockDefaults(&b);
    EXPECT_EQ(b.Count, 1u);
    for (uint32_t stage = 0; stage < TEXTURE_STAGES; stage++)
    {
        // A stage's values are found by index. The flush test below shows two of them by name:
        // index 0 is sent as COLOROP and index 13 as TEXCOORDINDEX.
        const uint32_t *v = b.Values[stage];
        EXPECT_EQ(v[0], stage == 0 ? (uint32_t)RENDER_TOP_MODULATE : (uint32_t)RENDER_TOP_DISABLE);
        EXPECT_EQ(v[1], (uint32_t)RENDER_TA_CURRENT);
        EXPECT_EQ(v[2], (uint32_t)RENDER_TA_TEXTURE);
        EXPECT_EQ(v[3], (uint32_t)RENDER_TA_CURRENT);
        EXPECT_EQ(v[4], stage == 0 ? (uint32_t)RENDER_TOP_SELECTARG1 : (uint32_t)RENDER_TOP_DISABLE);
        EXPECT_EQ(v[8], (uint32_t)RENDER_TA_CURRENT);
        // The OR is zero only if each of these values is zero, so one check covers all seven.
        EXPECT_EQ(v[9] | v[10] | v[11] | v[12] | v[14] | v[15] | v[16], 0u);
        // By default each stage reads the texture coordinates of its own number, stage 3 taking
        // set 3. This is the one default that differs from stage to stage beyond stage zero.
        EXPECT_EQ(v[13], stage);
    }
}

TEST_F(LayerTest, StageBlocksSendChangesForStagesInUseAndSwitchOffTheRest)
{
    Start();
    // The device was given the defaults when it was made.
    EXPECT_TRUE(Logged("SetTextureStageState 0 COLOROP 4"));
    EXPECT_TRUE(Logged("SetTextureStageState 7 TEXCOORDINDEX 7"));
    TextureStageBlock b;
    TextureStageBlockDefaults(&b);
    // The block still holds the defaults the device got when it was made, so the flush has nothing
    // to send.
    ClearLog();
    TextureStageBlockFlush(&b);
    EXPECT_EQ(Log(), "");
    b.Count = 2;
    b.Values[1][0] = RENDER_TOP_ADD;
    // Stage 1 now shares coordinate set 0 with stage 0. The other values of the stage equal what
    // the device already holds, so two calls are enough to bring it into use.
    b.Values[1][13] = 0;
    TextureStageBlockFlush(&b);
    EXPECT_EQ(Log(), "SetTextureStageState 1 COLOROP 7\nSetTextureStageState 1 TEXCOORDINDEX 0\n");
    ClearLog();
    // The block still holds ADD and set 0 for stage 1, but with the count at 1 they no longer
    // apply. The flush sends the stage's defaults instead, COLOROP 1 (disable) and TEXCOORDINDEX
    // 1, so nothing is left behind from its earlier use.
    b.Count = 1;
    TextureStageBlockFlush(&b);
    EXPECT_EQ(Log(), "SetTextureStageState 1 COLOROP 1\nSetTextureStageState 1 TEXCOORDINDEX 1\n")
        << "a stage beyond the count goes off";

    // A stage that selects its diffuse colour has no use for its texture.
    RenderTexture *texture = nullptr;
    gDevice.Device->CreateTexture(4, 4, 1, 0, RENDER_FMT_A8R8G8B8, RENDER_POOL_MANAGED, &texture);
    // A texture has to be bound first, or the flush would have nothing to take off stage 0.
    BindStageTexture(0, texture);
    ClearLog();
    b.Values[0][0] = RENDER_TOP_SELECTARG1;
    // Index 2 holds the first argument, TEXTURE by default. With SELECTARG1 and DIFFUSE the
    // stage's colour no longer depends on the texture, so the flush unbinds it.
    b.Values[0][2] = RENDER_TA_DIFFUSE;
    TextureStageBlockFlush(&b);
    EXPECT_TRUE(Logged("SetTexture 0 null"));
    texture->Release();
}
