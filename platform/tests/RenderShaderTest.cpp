// The device calls of the graphics library's own layer on the recording
// backend: vertex shaders made from token streams, shader constants, vertex
// declarations from flexible vertex formats, the configured format answers,
// the creation parameters and the conditions a test can put the device in.

#include <gtest/gtest.h>

#include "platform/RenderDevice.h"
#include "platform/RenderRecord.h"
#include "platform/tests/RenderTestFrame.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{

// The tokens of a vertex shader naming an effect file: version, a comment
// with "VXFX" and the name, the end token.
std::vector<uint32_t> ShaderTokens(const char *resource)
{
    std::vector<uint32_t> tokens = {RENDER_VS_VERSION_1_1};
    // Adding 4 before dividing leaves room for at least one zero byte. "IDT_TEST_FX" has 11
    // characters, so (11 + 4) / 4 gives 3 words, 12 bytes; a name of 8 characters also takes 3
    // words, not 2.
    uint32_t nameWords = (uint32_t)(std::strlen(resource) + 4) / 4;
    // The low half marks a comment and the high half is its length in words, not counting this
    // token. The extra 1 is the "VXFX" word, so "IDT_TEST_FX" gives 0x0004FFFE.
    tokens.push_back(0xFFFE | ((1 + nameWords) << 16));
    tokens.push_back(RENDER_FOURCC('V', 'X', 'F', 'X'));
    // The words start as zeros because the copy below leaves out the terminator; the leftover
    // bytes end the string.
    std::vector<uint32_t> name(nameWords, 0);
    std::memcpy(name.data(), resource, std::strlen(resource));
    tokens.insert(tokens.end(), name.begin(), name.end());
    tokens.push_back(0x0000FFFF);
    return tokens;
}

// Fixture for the tests that need a recording device. Each test calls Open itself instead of
// relying on SetUp, since the configuration may differ and has to be given when the system is
// created. TearDown then closes the context and fails the test if objects are still alive, so a
// test must release what it creates.
class RenderShader : public ::testing::Test
{
protected:
    void Open(const RenderRecordConfig &config = RenderRecordConfig())
    {
        // The effects are registered before any shader is made, because CreateVertexShader is
        // expected to refuse a name it cannot find, as "NO_SUCH_FX" shows.
        RenderTestRegisterEffects();
        ASSERT_TRUE(RenderTestOpen(&Context, RenderCreateRecordSystem(config), 64, 64)) << RenderLastMessage();
        Device = Context.Device;
    }

    void TearDown() override
    {
        // A test whose Open left no device has nothing to close.
        if (Context.Device)
        {
            EXPECT_EQ(RenderTestClose(&Context), 0u) << "objects were left alive";
        }
    }

    // The tests search the whole returned text, so a check that something is absent has to run
    // before the call that would log it.
    std::string Log() { return RenderRecordLog(Context.System); }

    RenderTestContext Context;
    RenderDevice *Device = nullptr;
};

TEST_F(RenderShader, TokensNamingAnEffectMakeAShaderWhoseProgramDrawsWithTheConstants)
{
    Open();
    std::vector<uint32_t> tokens = ShaderTokens("IDT_TEST_FX");
    RenderVertexShader *shader = nullptr;
    ASSERT_EQ(Device->CreateVertexShader(tokens.data(), (uint32_t)tokens.size(), &shader), RENDER_OK)
        << RenderLastMessage();
    EXPECT_STREQ(shader->Resource, "IDT_TEST_FX");
    EXPECT_NE(Log().find("create vertexshader #"), std::string::npos);
    ASSERT_EQ(Device->SetVertexShader(shader), RENDER_OK);
    EXPECT_NE(Log().find("SetProgram IDT_TEST_FX"), std::string::npos);

    const float values[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // A register holds four floats, so eight values fill registers 254 and 255, the last two the
    // device accepts.
    ASSERT_EQ(Device->SetVertexShaderConstantF(254, values, 2), RENDER_OK);
    EXPECT_NE(Log().find("SetVertexShaderConstantF 254 2 = 1 2 3 4 5 6 7 8"), std::string::npos);
    float back[8] = {};
    ASSERT_EQ(Device->GetVertexShaderConstantF(254, back, 2), RENDER_OK);
    EXPECT_EQ(std::memcmp(back, values, sizeof(values)), 0);
    // Register 31 is the last one accepted for pixel shaders; the same start with a count of 2 is
    // refused below.
    ASSERT_EQ(Device->SetPixelShaderConstantF(31, values, 1), RENDER_OK);

    // Registers past the device's are refused and change nothing.
    const float other[8] = {};
    // Register 255 is valid by itself, but a count of 2 also reaches 256. The call has to fail as
    // a whole and not write the part that fits.
    EXPECT_EQ(Device->SetVertexShaderConstantF(255, other, 2), RENDER_ERR_INVALIDCALL);
    EXPECT_EQ(Device->SetPixelShaderConstantF(31, other, 2), RENDER_ERR_INVALIDCALL);
    // Reading both registers again shows that 255 kept 5 6 7 8 and was not overwritten with the
    // zeros of the refused call.
    Device->GetVertexShaderConstantF(254, back, 2);
    EXPECT_EQ(std::memcmp(back, values, sizeof(values)), 0);

    // Released while set, the shader lives until it is unbound.
    shader->Release();
    EXPECT_EQ(Log().find("release #"), std::string::npos);
    // Unbinding drops the device's hold on the shader, which is the last one, so the release is
    // logged only now. The program falls back to fixed-function in the same step.
    Device->SetVertexShader(nullptr);
    EXPECT_NE(Log().find("release #"), std::string::npos);
    EXPECT_NE(Log().find("SetProgram fixed-function"), std::string::npos);
}

TEST_F(RenderShader, TokensOfTheWrongShapeAreRefused)
{
    Open();
    std::vector<uint32_t> good = ShaderTokens("IDT_TEST_FX");
    // Each bad stream breaks one thing: a missing end token, a wrong version, a comment that is
    // too long, an unregistered effect name, or no comment at all.
    std::vector<uint32_t> noEnd(good.begin(), good.end() - 1);
    std::vector<uint32_t> badVersion = good;
    badVersion[0] = 0x12345678;
    std::vector<uint32_t> longComment = good;
    // The comment claims 200 words although the whole stream has 7 tokens, so following its length
    // without checking the size passed in would read past the end.
    longComment[1] = 0xFFFE | (200u << 16);
    std::vector<uint32_t> unknown = ShaderTokens("NO_SUCH_FX");
    std::vector<uint32_t> noComment = {RENDER_VS_VERSION_1_1, 0x0000FFFF};
    const std::vector<uint32_t> *cases[] = {&noEnd, &badVersion, &longComment, &unknown, &noComment};
    for (const std::vector<uint32_t> *tokens : cases)
    {
        // The pointer starts as a non-null dummy that is never dereferenced, so the null check
        // below proves that a refused call clears its output.
        RenderVertexShader *shader = reinterpret_cast<RenderVertexShader *>(1);
        EXPECT_EQ(Device->CreateVertexShader(tokens->data(), (uint32_t)tokens->size(), &shader),
                  RENDER_ERR_INVALIDCALL);
        EXPECT_EQ(shader, nullptr);
    }
    // No creation was logged, so the streams were refused before any shader was recorded.
    EXPECT_EQ(Log().find("create vertexshader"), std::string::npos);
}

TEST(RenderFVF, FlexibleFormatsBecomeDeclarations)
{
    RenderVertexElement e[RENDER_MAX_FVF_DECL_SIZE];
    // The position takes three floats, 12 bytes, which puts the colour at offset 12. The element
    // after the last real one has stream 0xFF and ends the declaration.
    ASSERT_EQ(D3DXDeclaratorFromFVF(RENDER_FVF_XYZ | RENDER_FVF_DIFFUSE, e), RENDER_OK);
    EXPECT_EQ(e[0].Usage, RENDER_DECLUSAGE_POSITION);
    EXPECT_EQ(e[0].Type, RENDER_DECLTYPE_FLOAT3);
    EXPECT_EQ(e[1].Usage, RENDER_DECLUSAGE_COLOR);
    EXPECT_EQ(e[1].Offset, 12u);
    EXPECT_EQ(e[2].Stream, 0xFF);

    // 0x200 asks for two texture sets. Offsets add up in order: position 0, normal 12, specular
    // colour 24, first set 28, second set 36, each set being two floats. The specular colour
    // shares its usage with diffuse and is told apart by usage index 1, even when diffuse is
    // absent.
    ASSERT_EQ(D3DXDeclaratorFromFVF(RENDER_FVF_XYZ | RENDER_FVF_NORMAL | RENDER_FVF_SPECULAR | 0x200, e), RENDER_OK);
    EXPECT_EQ(e[1].Usage, RENDER_DECLUSAGE_NORMAL);
    EXPECT_EQ(e[2].Usage, RENDER_DECLUSAGE_COLOR);
    EXPECT_EQ(e[2].UsageIndex, 1u);
    EXPECT_EQ(e[3].Offset, 28u);
    EXPECT_EQ(e[4].UsageIndex, 1u);
    EXPECT_EQ(e[4].Offset, 36u);
    EXPECT_EQ(e[5].Stream, 0xFF);

    EXPECT_EQ(D3DXDeclaratorFromFVF(0x004, e), RENDER_ERR_INVALIDCALL) << "pre-transformed vertices";
    EXPECT_EQ(D3DXDeclaratorFromFVF(0x900, e), RENDER_ERR_INVALIDCALL) << "nine texture sets";
}

TEST_F(RenderShader, ConfiguredFormatAnswersAndVideoMemory)
{
    // Each count says how many entries of the array beside it are filled in. The lists replace the
    // default answers, so a format left out is reported as not available.
    RenderRecordConfig config;
    config.TextureFormatCount = 2;
    config.TextureFormats[0] = RENDER_FMT_R5G6B5;
    config.TextureFormats[1] = RENDER_FOURCC('D', 'X', 'T', '1');
    config.DepthFormatCount = 3;
    config.DepthFormats[0] = RENDER_FMT_D16;
    config.DepthFormats[1] = RENDER_FMT_D24X4S4;
    config.DepthFormats[2] = RENDER_FMT_D24S8;
    // D24X4S4 is listed as a depth format and also as unmatched: it can be created as a surface
    // but is refused for pairing with a colour target. This keeps the two queries apart.
    config.UnmatchedDepthCount = 1;
    config.UnmatchedDepthFormats[0] = RENDER_FMT_D24X4S4;
    config.DisplayFormatCount = 2;
    config.DisplayFormats[0] = RENDER_FMT_X8R8G8B8;
    config.DisplayFormats[1] = RENDER_FMT_R5G6B5;
    // 64 shifted left by 20 is 67108864 bytes, 64 MB.
    config.VideoMemory = 64u << 20;
    Open(config);
    RenderSystem *s = Context.System;
    const uint32_t hal = RENDER_DEVTYPE_HAL, display = RENDER_FMT_X8R8G8B8;
    EXPECT_EQ(s->CheckDeviceFormat(0, hal, display, 0, RENDER_RTYPE_TEXTURE, RENDER_FMT_R5G6B5), RENDER_OK);
    EXPECT_EQ(s->CheckDeviceFormat(0, hal, display, 0, RENDER_RTYPE_TEXTURE, RENDER_FOURCC('D', 'X', 'T', '1')),
              RENDER_OK);
    EXPECT_EQ(s->CheckDeviceFormat(0, hal, display, 0, RENDER_RTYPE_TEXTURE, RENDER_FMT_A8R8G8B8),
              RENDER_ERR_NOTAVAILABLE);
    EXPECT_EQ(s->CheckDeviceFormat(0, hal, display, RENDER_USAGE_DEPTHSTENCIL, RENDER_RTYPE_SURFACE,
                                   RENDER_FMT_D24X4S4),
              RENDER_OK);
    EXPECT_EQ(s->CheckDepthStencilMatch(0, hal, display, display, RENDER_FMT_D24X4S4), RENDER_ERR_NOTAVAILABLE);
    EXPECT_EQ(s->CheckDepthStencilMatch(0, hal, display, display, RENDER_FMT_D16), RENDER_OK);
    // D32 fails for another reason than D24X4S4: it is not in the depth list at all.
    EXPECT_EQ(s->CheckDepthStencilMatch(0, hal, display, display, RENDER_FMT_D32), RENDER_ERR_NOTAVAILABLE);
    EXPECT_EQ(s->CheckDeviceType(0, hal, RENDER_FMT_R5G6B5, RENDER_FMT_R5G6B5, false), RENDER_OK);
    // A8R8G8B8 is not among the display formats configured here. The plain system below accepts it
    // as a back buffer format, but over an X8R8G8B8 display.
    EXPECT_EQ(s->CheckDeviceType(0, hal, RENDER_FMT_A8R8G8B8, RENDER_FMT_A8R8G8B8, false), RENDER_ERR_NOTAVAILABLE);
    EXPECT_EQ(s->GetTotalVideoMemory(), 64u << 20);

    // Without a list the device answers as the OpenGL one does.
    RenderSystem *plain = RenderCreateRecordSystem(RenderRecordConfig());
    EXPECT_EQ(plain->CheckDeviceType(0, hal, display, RENDER_FMT_A8R8G8B8, false), RENDER_OK);
    EXPECT_EQ(plain->CheckDeviceType(0, hal, RENDER_FMT_R5G6B5, RENDER_FMT_R5G6B5, false), RENDER_ERR_NOTAVAILABLE);
    EXPECT_EQ(plain->CheckDepthStencilMatch(0, hal, display, display, RENDER_FMT_D24S8), RENDER_OK);
    EXPECT_EQ(plain->GetTotalVideoMemory(), 0u);
    // The fixture closes only the system in Context, so this second one is released by hand.
    plain->Release();
}

TEST_F(RenderShader, CreationParametersAndConditionsSetByTheTest)
{
    Open();
    RenderCreationParameters p = {};
    ASSERT_EQ(Device->GetCreationParameters(&p), RENDER_OK);
    EXPECT_EQ(p.DeviceType, (uint32_t)RENDER_DEVTYPE_HAL);
    EXPECT_EQ(p.hFocusWindow, Context.Window);
    EXPECT_FALSE(Device->GetSoftwareVertexProcessing());
    Device->SetSoftwareVertexProcessing(true);
    EXPECT_TRUE(Device->GetSoftwareVertexProcessing());
    EXPECT_NE(Log().find("SetSoftwareVertexProcessing 1"), std::string::npos);

    // The condition stays in force over repeated calls, so both presents fail alike. It ends when
    // the test sets another one or resets the device.
    RenderRecordSetCondition(Context.System, RENDER_ERR_DEVICELOST);
    EXPECT_EQ(Device->TestCooperativeLevel(), RENDER_ERR_DEVICELOST);
    EXPECT_EQ(Device->Present(), RENDER_ERR_DEVICELOST);
    EXPECT_EQ(Device->Present(), RENDER_ERR_DEVICELOST) << "a loss set by the test lasts";
    RenderRecordSetCondition(Context.System, RENDER_ERR_DEVICENOTRESET);
    EXPECT_EQ(Device->TestCooperativeLevel(), RENDER_ERR_DEVICENOTRESET);
    RenderPresentParameters reset = {};
    reset.BackBufferWidth = 64;
    reset.BackBufferHeight = 64;
    reset.BackBufferFormat = RENDER_FMT_A8R8G8B8;
    reset.EnableAutoDepthStencil = 1;
    reset.AutoDepthStencilFormat = RENDER_FMT_D24S8;
    // A successful reset clears the condition, and the cooperative level is OK again without
    // another call to RenderRecordSetCondition.
    ASSERT_EQ(Device->Reset(&reset), RENDER_OK);
    EXPECT_EQ(Device->TestCooperativeLevel(), RENDER_OK);
}

} // namespace
