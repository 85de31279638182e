#pragma once
// The front end drawn on the OpenGL device under the software rasteriser, 640 x 480: the renderer
// and the front-end engine started, textures registered for the test's life, and one frame of the
// front end's packages drawn over black and read back.
#include "render/tests/MeshFixture.h"

#include "base/StringHash.h"
#include "feng/FEngRender.h"
#include "feng/FEngine.h"
#include "feng/FEngineCore.h"
#include "feng/tests/FEngTestData.h"
#include "render/engine/eMatrices.h"
#include "render/passes/RenderFrame.h"
#include "render/tests/gl/ReferenceImage.h"
#include "render/views/ePlatformView.h"
#include "render/views/eView.h"

#include <vector>

class FEngGlFixture : public MeshFixture
{
protected:
    void SetUp() override
    {
        RenderForceSoftwareGl();
        ASSERT_TRUE(Open(RenderCreateSystemOf(RENDER_BACKEND_GL), 640, 480)) << RenderLastMessage();
        StartRenderer();
        eSetupViews();
        InitFrontEndEngine();
    }
    void TearDown() override
    {
        FEngPopPackageWithJoy(nullptr);
        Files.Clear();
        ShutdownFrontEndEngine();
        for (uint32_t hash : Registered)
            eUnregisterRuntimeTexture(hash);
        MeshFixture::TearDown();
    }
    // A texture of width x height texels (0xAARRGGBB) found by its name's hash; blend 1 draws it by
    // its alpha.
    TextureInfo *RegisterTexture(const char *name, int width, int height, const uint32_t *texels, int blend = 0)
    {
        TextureInfo *t = MakePatternTexture(name, width, height, texels, 0, 0, blend);
        EXPECT_TRUE(eRegisterRuntimeTexture(bStringHash(name), t));
        Registered.push_back(bStringHash(name));
        return t;
    }
    // Textures as the data writes them, each with its own blend mode and alpha test, found by the
    // hash the data gives it.
    void RegisterTextures(const std::vector<TextureDesc> &textures)
    {
        for (const TextureDesc &d : textures)
        {
            TextureInfo *t = MakePatternTexture(d.Name, d.Width, d.Height, d.Texels.data(), 0, 0, d.BlendMode);
            t->AlphaTest = d.AlphaTest;
            const uint32_t hash = TextureDescHash(d);
            EXPECT_TRUE(eRegisterRuntimeTexture(hash, t)) << d.Name;
            Registered.push_back(hash);
        }
    }
    ImageData Draw()
    {
        Context.Device->BeginScene();
        eSetRenderTarget(TARGET_BACK_BUFFER, TARGET_NO_CLEAR);
        Context.Device->Clear(0, nullptr, RENDER_CLEAR_TARGET | RENDER_CLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
        eGetEffect(EFFECT_FE)->Begin();
        bIdentity(&eGetPlatformView(0)->ViewMatrix);
        bIdentity(&eGetPlatformView(0)->ProjectionMatrix);
        bIdentity(&eGetPlatformView(0)->ViewProjectionMatrix);
        eResetDrawCaches();
        eSetWorldMatrix(nullptr, 0);
        Context.Device->SetRenderState(RENDER_RS_ZENABLE, 0);
        eSetBlend(0, RENDER_BLEND_ONE, RENDER_BLEND_ZERO);
        eCommitBlendState();
        FEngRenderFrontEnd();
        eGetEffect(EFFECT_FE)->EndEffect();
        Context.Device->EndScene();
        ImageData image;
        EXPECT_TRUE(RenderTestReadBack(Context.Device, nullptr, &image));
        return image;
    }
    FEngTestFiles Files;
    std::vector<uint32_t> Registered;
};
