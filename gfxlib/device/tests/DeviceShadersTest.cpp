// The layer's vertex shaders: declarations from their tokens, equal shaders
// sharing one device shader until the last release, shaders made before the
// device getting theirs with it, and pixel shaders stopping the stages.

#include "gfxlib/device/DeviceShaders.h"
#include "gfxlib/device/RenderMethod.h"
#include "gfxlib/device/TextureStages.h"
#include "gfxlib/device/tests/LayerTestFixture.h"

#include <cstring>

using namespace ZJGL;

namespace
{

// The top three bits hold a token's kind; kind 1 picks a stream whose number sits in the low bits,
// so this is stream 0 and `1u << 29 | 1` is stream 1.
const uint32_t kStream0 = 1u << 29;

// Packs a kind 2 token, with the data type from bit 16 up and the input register in the low bits:
// Register(7, 0) gives 0x40070000.
uint32_t Register(uint32_t type, uint32_t reg)
{
    return 2u << 29 | type << 16 | reg;
}

// The tokens of the built-in "Gouraud" shader, taken from its method.
const ShaderEntry &Gouraud()
{
    // The lookup result is dereferenced without a check, so the tests call this after Start().
    return FindRenderMethod("Gouraud")->Shaders[0];
}

} // namespace

TEST(ShaderDeclaration, TokensBecomeElementsOfTheirStreamsAndRegisters)
{
    // Offsets add up within a stream: the two FLOAT3 take bytes 0 to 23, the skipped word 24 to
    // 27, and the colour lands at 28. Choosing stream 1 starts again at offset 0.
    const uint32_t tokens[] = {kStream0,
                               Register(RENDER_DECLTYPE_FLOAT3, 0),
                               Register(RENDER_DECLTYPE_FLOAT3, 3),
                               2u << 29 | 1u << 28 | 1u << 16, // skip one word
                               Register(RENDER_DECLTYPE_D3DCOLOR, 5),
                               1u << 29 | 1,
                               Register(RENDER_DECLTYPE_FLOAT2, 8),
                               0xFFFFFFFF};
    RenderVertexElement e[8];
    ASSERT_TRUE(DeclarationFromTokens(tokens, 8, e, 8));
    EXPECT_EQ(e[0].Usage, RENDER_DECLUSAGE_POSITION);
    EXPECT_EQ(e[1].Usage, RENDER_DECLUSAGE_NORMAL);
    EXPECT_EQ(e[1].Offset, 12u);
    EXPECT_EQ(e[2].Usage, RENDER_DECLUSAGE_COLOR);
    EXPECT_EQ(e[2].Offset, 28u) << "after the skipped word";
    EXPECT_EQ(e[3].Stream, 1u);
    EXPECT_EQ(e[3].Offset, 0u);
    EXPECT_EQ(e[3].Usage, RENDER_DECLUSAGE_TEXCOORD);
    EXPECT_EQ(e[3].UsageIndex, 1u);
    // The four elements are followed by an end element with stream 0xFF, which takes a place in
    // the output array too.
    EXPECT_EQ(e[4].Stream, 0xFF);

    // The token count bounds the reading: a list that runs out before its 0xFFFFFFFF end token is
    // refused.
    const uint32_t noEnd[] = {kStream0, Register(RENDER_DECLTYPE_FLOAT3, 0)};
    EXPECT_FALSE(DeclarationFromTokens(noEnd, 2, e, 8));
    const uint32_t badStream[] = {1u << 29 | 9, 0xFFFFFFFF};
    EXPECT_FALSE(DeclarationFromTokens(badStream, 2, e, 8));
    const uint32_t badType[] = {kStream0, Register(7, 0), 0xFFFFFFFF};
    EXPECT_FALSE(DeclarationFromTokens(badType, 3, e, 8));
    const uint32_t pointSize[] = {kStream0, Register(RENDER_DECLTYPE_FLOAT1, 4), 0xFFFFFFFF};
    EXPECT_FALSE(DeclarationFromTokens(pointSize, 3, e, 8));
    EXPECT_FALSE(DeclarationFromTokens(tokens, 8, e, 3)) << "more elements than room";
}

TEST_F(LayerTest, EqualShadersShareOneHandleUntilTheLastRelease)
{
    Start();
    const ShaderEntry &g = Gouraud();
    ASSERT_NE(g.Handle, nullptr);
    ASSERT_NE(g.Handle->DeviceShader, nullptr) << "made with the device";
    const uint32_t before = LayerVertexShaderCount();
    ClearLog();
    VertexShaderRecord *a = CreateLayerVertexShader(g.Declaration, g.DeclarationCount, g.Function, g.FunctionCount);
    // The copy has the same words at another address, so getting the same record back shows that
    // tokens are compared by content and not by pointer.
    std::vector<uint32_t> copy(g.Function, g.Function + g.FunctionCount);
    VertexShaderRecord *b = CreateLayerVertexShader(g.Declaration, g.DeclarationCount, copy.data(), g.FunctionCount);
    EXPECT_EQ(a, g.Handle);
    EXPECT_EQ(b, g.Handle);
    // One reference belongs to the method and one to each of the two calls above; each create
    // therefore needs its own release.
    EXPECT_EQ(a->RefCount, 3);
    EXPECT_EQ(Count("create vertexshader"), 0u);
    ReleaseLayerVertexShader(a);
    ReleaseLayerVertexShader(b);
    EXPECT_EQ(LayerVertexShaderCount(), before);
    EXPECT_EQ(Count("release #"), 0u) << "the method still holds it";

    // Other function tokens make another shader; its last release frees it.
    copy[copy.size() - 2] ^= 0x01000000; // "_FX" becomes "_FX\1": no such effect
    // The changed tokens match no existing record, so a new shader is tried and fails. The count
    // of `before + 1` further down also shows that the failed try leaves no record behind.
    EXPECT_EQ(CreateLayerVertexShader(g.Declaration, g.DeclarationCount, copy.data(), g.FunctionCount), nullptr);
    const ShaderEntry &t = FindRenderMethod("Texture")->Shaders[0];
    // Pairs the declaration of "Gouraud" with the function of "Texture". Sharing needs both to be
    // equal, so this makes a record of its own with one reference, and a single release frees it.
    VertexShaderRecord *c = CreateLayerVertexShader(g.Declaration, g.DeclarationCount, t.Function, t.FunctionCount);
    ASSERT_NE(c, nullptr);
    EXPECT_NE(c, t.Handle) << "the declarations differ";
    EXPECT_EQ(LayerVertexShaderCount(), before + 1);
    ClearLog();
    ReleaseLayerVertexShader(c);
    EXPECT_EQ(Count("release #"), 2u) << "its shader and its declaration";
    EXPECT_EQ(LayerVertexShaderCount(), before);
}

TEST_F(LayerTest, ShadersSurviveAResetAndSoftwareOnesSwitchVertexProcessing)
{
    RenderRecordConfig config;
    config.HasIdentifier = true;
    config.Identifier.VendorId = 0x1002;
    config.Identifier.DeviceId = 0x4C57; // runs its vertex shaders on the processor
    Start(config);
    const ShaderEntry &g = Gouraud();
    ClearLog();
    // The context is already open, so this resets the device. The record in g.Handle stays where
    // it is while the device shader inside it is made anew.
    ASSERT_EQ(ContextOpen(Context, true, false), 1);
    EXPECT_TRUE(Logged("create vertexshader"));
    ASSERT_NE(g.Handle->DeviceShader, nullptr);
    EXPECT_EQ(g.Handle->Software, 1);
    ClearLog();
    // The log was cleared after the reset, so the two calls checked below come from the binding
    // itself.
    ASSERT_TRUE(BindLayerVertexShader(g.Handle));
    EXPECT_TRUE(Logged("SetProgram IDI_ZJGL_GOURAUD_FX"));
    EXPECT_TRUE(Logged("SetSoftwareVertexProcessing 1"));
}

TEST_F(LayerTest, ABoundPixelShaderStopsTheTextureStages)
{
    Start();
    const uint32_t tokens[] = {RENDER_PS_VERSION_1_1, 0x0000FFFF};
    PixelShaderRecord *p = CreateLayerPixelShader(tokens, 2);
    // Equal tokens give the same record with one more reference, which is why the test ends with
    // two releases.
    EXPECT_EQ(CreateLayerPixelShader(tokens, 2), p);
    BindLayerPixelShader(p);
    TextureStageBlock b;
    TextureStageBlockDefaults(&b);
    b.Values[0][0] = RENDER_TOP_ADD;
    ClearLog();
    // With a pixel shader bound, the flush sends nothing and leaves the changed value pending; the
    // same block flushed after unbinding still sends COLOROP.
    TextureStageBlockFlush(&b);
    EXPECT_EQ(Log(), "");
    BindLayerPixelShader(nullptr);
    TextureStageBlockFlush(&b);
    EXPECT_TRUE(Logged("SetTextureStageState 0 COLOROP 7"));
    ReleaseLayerPixelShader(p);
    ReleaseLayerPixelShader(p);
}
