// The OpenGL backend on the software rasteriser: Direct3D's conventions as the
// renderer relies on them, the test frame against its reference image,
// dynamic buffers, multisampling and the window's close paths.

#include <gtest/gtest.h>

#include "platform/RenderDevice.h"
#include "platform/RenderEffect.h"
#include "platform/RenderGl.h"
#include "platform/RenderGlDrawReport.h"
#include "platform/Window.h"
#include "platform/tests/RenderTestFrame.h"
#include "tools/ImageCompare.h"

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{

// The comma expression calls RenderForceSoftwareGl while the namespace's variables are
// initialised, ahead of the test bodies, and then yields true. The choice has to be made before
// the first OpenGL device is created. A test that asserts kForced also ties itself to this
// initialiser.
const bool kForced = (RenderForceSoftwareGl(), true);

// The red, green and blue bytes differ from one another and from zero, so swapped channels or a
// target that was left black do not pass for the background.
const uint32_t kClear = 0xFF102030;

// Gives a test a device of the size it asks for and the helpers to draw and read pixels back. A
// test calls Open first, then draws between BeginScene and EndScene, reads the image and releases
// what it created; TearDown closes the device and checks that nothing is left.
class RenderGl : public ::testing::Test
{
protected:
    // With the three matrices at identity, vertex positions are clip coordinates: x and y from -1
    // to 1 span the target, with y upwards. Lighting, culling and the depth test are off, so a
    // quad shows its vertex colours whatever its winding or depth. Tests that need one of these
    // turn it on themselves.
    void Open(uint32_t width, uint32_t height, uint32_t multiSample = RENDER_MULTISAMPLE_NONE)
    {
        ASSERT_TRUE(kForced);
        RenderSystem *system = RenderCreateSystemOf(RENDER_BACKEND_GL);
        ASSERT_TRUE(RenderTestOpen(&Context, system, width, height, multiSample))
            << "no OpenGL 3.3 context on the software rasteriser: " << RenderLastMessage();
        Device = Context.Device;
        RenderMatrix identity = RenderTestIdentity();
        Device->SetTransform(RENDER_TS_WORLD, &identity);
        Device->SetTransform(RENDER_TS_VIEW, &identity);
        Device->SetTransform(RENDER_TS_PROJECTION, &identity);
        Device->SetRenderState(RENDER_RS_LIGHTING, 0);
        Device->SetRenderState(RENDER_RS_CULLMODE, RENDER_CULL_NONE);
        Device->SetRenderState(RENDER_RS_ZENABLE, RENDER_ZB_FALSE);
        Device->SetVertexDeclaration(Context.Declaration);
    }

    void TearDown() override
    {
        // The check covers a test whose device could not be opened, where there is nothing to
        // close.
        if (Context.Device)
        {
            // A texture, surface, buffer, shader or effect that a test forgets to release shows up
            // here, not at the place where it was created.
            EXPECT_EQ(RenderTestClose(&Context), 0u) << "objects were left alive";
        }
    }

    // The count is of triangles, not vertices: a strip or fan of 2 reads four vertices, a list of
    // 2 reads six. The vertices are passed from the caller's memory, with no vertex buffer bound.
    void Draw(uint32_t type, uint32_t count, const TestVertex *vertices)
    {
        ASSERT_EQ(Device->DrawPrimitiveUP(type, count, vertices, sizeof(TestVertex)), RENDER_OK);
    }

    // EXPECT is used because a function that returns a value cannot hold an ASSERT; when the read
    // fails the test goes on with whatever the image then holds. Called without a surface, it
    // serves to read the back buffer.
    ImageData ReadBack(RenderSurface *surface = nullptr)
    {
        ImageData image;
        EXPECT_TRUE(RenderTestReadBack(Device, surface, &image));
        return image;
    }

    RenderTestContext Context;
    RenderDevice *Device = nullptr;
};

// OpenGL counts rows from the bottom and Direct3D from the top. The triangle covers the upper left
// corner, so with 64 pixels a side it holds the pixels whose x and y add up to less than about 32:
// (0, 0) and (10, 10) are red and the other three corners keep the clear colour. A missing flip
// would turn up red at (0, 63).
TEST_F(RenderGl, TopLeftTriangleReadsBackTopLeftOnTheBackBufferAndATextureTarget)
{
    Open(64, 64);
    const TestVertex corner[3] = {{-1, 1, 0.5f, 0xFFFF0000, 0, 0},
                                  {0, 1, 0.5f, 0xFFFF0000, 0, 0},
                                  {-1, 0, 0.5f, 0xFFFF0000, 0, 0}};
    RenderTexture *texture = nullptr;
    RenderSurface *level = nullptr, *back = nullptr;
    ASSERT_EQ(Device->CreateTexture(64, 64, 1, RENDER_USAGE_RENDERTARGET, RENDER_FMT_A8R8G8B8, RENDER_POOL_DEFAULT,
                                    &texture),
              RENDER_OK);
    // The surface and the back buffer each come with a reference of their own, which is why both
    // are released at the end beside the texture.
    ASSERT_EQ(texture->GetSurfaceLevel(0, &level), RENDER_OK);
    ASSERT_EQ(Device->GetBackBuffer(0, 0, RENDER_BACKBUFFER_TYPE_MONO, &back), RENDER_OK);

    ASSERT_EQ(Device->BeginScene(), RENDER_OK);
    Device->SetRenderTarget(0, level);
    Device->SetDepthStencilSurface(nullptr);
    Device->Clear(0, nullptr, RENDER_CLEAR_TARGET, kClear, 1.0f, 0);
    Draw(RENDER_PT_TRIANGLELIST, 1, corner);
    // The same clear and draw are now sent to the back buffer, so the two surfaces can be held to
    // the same pixels in the loop below.
    Device->SetRenderTarget(0, back);
    Device->Clear(0, nullptr, RENDER_CLEAR_TARGET, kClear, 1.0f, 0);
    Draw(RENDER_PT_TRIANGLELIST, 1, corner);
    Device->EndScene();

    for (RenderSurface *surface : {back, level})
    {
        ImageData image = ReadBack(surface);
        ASSERT_EQ(image.Width, 64u);
        EXPECT_EQ(RenderTestPixel(image, 0, 0), 0xFFFF0000u);
        EXPECT_EQ(RenderTestPixel(image, 10, 10), 0xFFFF0000u);
        EXPECT_EQ(RenderTestPixel(image, 63, 0), kClear);
        EXPECT_EQ(RenderTestPixel(image, 0, 63), kClear);
        EXPECT_EQ(RenderTestPixel(image, 63, 63), kClear);
    }

    // Sampled as a texture, the target's top-left corner is at (0, 0) too.
    ASSERT_EQ(Device->BeginScene(), RENDER_OK);
    // The back buffer is still the target, so the texture drawn into a moment ago can now be read
    // as a source.
    Device->SetTexture(0, texture);
    Device->Clear(0, nullptr, RENDER_CLEAR_TARGET, 0xFF000000, 1.0f, 0);
    // Texture coordinates run from (0, 0) at the upper left to (1, 1) at the lower right. The
    // white vertex colour leaves the texels unchanged when multiplied with them.
    const TestVertex whole[4] = {{-1, 1, 0.5f, 0xFFFFFFFF, 0, 0},
                                 {1, 1, 0.5f, 0xFFFFFFFF, 1, 0},
                                 {-1, -1, 0.5f, 0xFFFFFFFF, 0, 1},
                                 {1, -1, 0.5f, 0xFFFFFFFF, 1, 1}};
    Draw(RENDER_PT_TRIANGLESTRIP, 2, whole);
    Device->EndScene();
    // The texture is unbound before its release, so the device no longer refers to it.
    Device->SetTexture(0, nullptr);
    ImageData image = ReadBack();
    EXPECT_EQ(RenderTestPixel(image, 2, 2), 0xFFFF0000u);
    // The lower right of the texture was only cleared, so its colour comes through here; the black
    // this pass cleared to would mean that the quad had not covered the pixel.
    EXPECT_EQ(RenderTestPixel(image, 61, 61), kClear);
    back->Release();
    level->Release();
    texture->Release();
}

// A masked clear of the viewport leaves what a quad over the viewport in the clear's colour,
// drawn with that colour write mask and no blending, leaves; the draws after it write the
// channels of the device's own write mask again.
TEST_F(RenderGl, AMaskedClearLeavesWhatAViewportQuadDrawnWithThatWriteMaskLeaves)
{
    Open(64, 64);
    RenderTexture *texture = nullptr;
    RenderSurface *level = nullptr;
    ASSERT_EQ(Device->CreateTexture(64, 64, 1, RENDER_USAGE_RENDERTARGET, RENDER_FMT_A8R8G8B8, RENDER_POOL_DEFAULT,
                                    &texture),
              RENDER_OK);
    ASSERT_EQ(texture->GetSurfaceLevel(0, &level), RENDER_OK);
    Device->SetRenderTarget(0, level);
    Device->SetDepthStencilSurface(nullptr);
    const uint32_t colour = kMaskedClearColour;
    const TestVertex whole[4] = {{-1, 1, 0.5f, colour, 0, 0},
                                 {1, 1, 0.5f, colour, 1, 0},
                                 {-1, -1, 0.5f, colour, 0, 1},
                                 {1, -1, 0.5f, colour, 1, 1}};
    // The whole viewport is kept so that each case can put it back after drawing in the small one.
    RenderViewport all;
    ASSERT_EQ(Device->GetViewport(&all), RENDER_OK);
    // The quad's colour and alpha are its vertices' (no texture in either).
    Device->SetTextureStageState(0, RENDER_TSS_COLOROP, RENDER_TOP_SELECTARG1);
    Device->SetTextureStageState(0, RENDER_TSS_COLORARG1, RENDER_TA_DIFFUSE);
    Device->SetTextureStageState(0, RENDER_TSS_ALPHAOP, RENDER_TOP_SELECTARG1);
    Device->SetTextureStageState(0, RENDER_TSS_ALPHAARG1, RENDER_TA_DIFFUSE);
    for (const MaskedClearCase &c : kMaskedClearCases)
    {
        // This leaves the cleared picture. For the red mask the base 0xC0406080 takes the 0x22 of
        // 0x11223344, which gives 0xC0226080 inside the viewport, while the pixels around it stay
        // at the base.
        ASSERT_TRUE(RenderTestMaskedClear(Device, c.Mask));
        const ImageData cleared = ReadBack(level);
        for (const RenderTestSpot &p : kMaskedClearSpots)
            EXPECT_EQ(RenderTestPixel(cleared, p.X, p.Y), p.Inside ? c.Inside : kMaskedClearBase)
                << "mask " << c.Mask << " at " << p.X << ", " << p.Y;

        ASSERT_EQ(Device->BeginScene(), RENDER_OK);
        // The drawn picture starts from the same base. Clip coordinates from -1 to 1 map onto the
        // viewport in force, so the quad fills x 16 to 47 and y 8 to 31 and nothing beyond.
        Device->Clear(0, nullptr, RENDER_CLEAR_TARGET, kMaskedClearBase, 1.0f, 0);
        Device->SetViewport(&kMaskedClearViewport);
        Device->SetRenderState(RENDER_RS_COLORWRITEENABLE, c.Mask);
        Draw(RENDER_PT_TRIANGLESTRIP, 2, whole);
        // 15 is the mask of all four channels. Setting it here keeps this case's mask from
        // reaching the next one.
        Device->SetRenderState(RENDER_RS_COLORWRITEENABLE, 15);
        Device->SetViewport(&all);
        Device->EndScene();
        const ImageData drawn = ReadBack(level);
        // Comparing the whole images also covers the pixels that the few spots above do not look
        // at.
        EXPECT_TRUE(cleared.Rgba == drawn.Rgba) << "mask " << c.Mask;
    }

    // An alpha-only clear comes last so that a mask left behind by it would show: the draw below
    // would then change alpha alone.
    ASSERT_TRUE(RenderTestMaskedClear(Device, RENDER_COLORWRITEENABLE_ALPHA));
    const TestVertex corner[3] = {{-1, 1, 0.5f, 0xFF00FF00, 0, 0},
                                  {0, 1, 0.5f, 0xFF00FF00, 0, 0},
                                  {-1, 0, 0.5f, 0xFF00FF00, 0, 0}};
    ASSERT_EQ(Device->BeginScene(), RENDER_OK);
    Draw(RENDER_PT_TRIANGLELIST, 1, corner);
    Device->EndScene();
    const ImageData after = ReadBack(level);
    // (17, 9) lies both in the cleared viewport and in the corner triangle, as 17 + 9 is below 32,
    // so it must be fully green. (47, 31) is in the viewport but outside the triangle and keeps
    // what the clear left.
    EXPECT_EQ(RenderTestPixel(after, 17, 9), 0xFF00FF00u) << "the draw after the clear wrote alpha-only";
    EXPECT_EQ(RenderTestPixel(after, 47, 31), kMaskedClearCases[0].Inside); // the alpha case
    level->Release();
    texture->Release();
}

TEST_F(RenderGl, TwoByTwoTextureDrawnOneToOneWithTheHalfTexelRuleReadsBackExactly)
{
    Open(8, 8);
    RenderTexture *texture = nullptr;
    ASSERT_EQ(Device->CreateTexture(2, 2, 1, 0, RENDER_FMT_A8R8G8B8, RENDER_POOL_MANAGED, &texture), RENDER_OK);
    const uint32_t texels[4] = {0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0xFFFFFFFF};
    RenderLockedRect locked;
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), RENDER_OK);
    // Each row of two texels is copied on its own, because Pitch, the distance between rows in the
    // locked memory, may be more than their 8 bytes.
    for (int y = 0; y < 2; y++) std::memcpy((uint8_t *)locked.pBits + y * locked.Pitch, texels + y * 2, 8);
    texture->UnlockRect(0);

    // Filtered linearly: only exact texel centres give the texels back.
    Device->SetSamplerState(0, RENDER_SAMP_MINFILTER, RENDER_TEXF_LINEAR);
    Device->SetSamplerState(0, RENDER_SAMP_MAGFILTER, RENDER_TEXF_LINEAR);
    Device->SetSamplerState(0, RENDER_SAMP_ADDRESSU, RENDER_TADDRESS_CLAMP);
    Device->SetSamplerState(0, RENDER_SAMP_ADDRESSV, RENDER_TADDRESS_CLAMP);
    // From here on positions are in pixels, with y downwards, so the quad can be placed on exact
    // pixel borders.
    RenderMatrix pixels = RenderTestPixelMatrix(8, 8);
    Device->SetTransform(RENDER_TS_PROJECTION, &pixels);
    Device->SetTexture(0, texture);
    // In Direct3D 9 a pixel's centre lies at its whole coordinate. With u running from 0.25 at x 2
    // to 1.25 at x 4, pixel 2 samples 0.25 and pixel 3 samples 0.75, the centres of the two
    // texels. Away from the centres linear filtering would mix neighbours and the exact
    // comparisons below would fail.
    const float h = 0.5f / 2.0f; // half a texel
    const TestVertex quad[4] = {{2, 3, 0.5f, 0xFFFFFFFF, 0 + h, 0 + h},
                                {4, 3, 0.5f, 0xFFFFFFFF, 1 + h, 0 + h},
                                {2, 5, 0.5f, 0xFFFFFFFF, 0 + h, 1 + h},
                                {4, 5, 0.5f, 0xFFFFFFFF, 1 + h, 1 + h}};
    ASSERT_EQ(Device->BeginScene(), RENDER_OK);
    Device->Clear(0, nullptr, RENDER_CLEAR_TARGET, kClear, 1.0f, 0);
    Draw(RENDER_PT_TRIANGLESTRIP, 2, quad);
    Device->EndScene();
    Device->SetTexture(0, nullptr);

    ImageData image = ReadBack();
    EXPECT_EQ(RenderTestPixel(image, 2, 3), 0xFF0000FFu);
    EXPECT_EQ(RenderTestPixel(image, 3, 3), 0xFF00FF00u);
    EXPECT_EQ(RenderTestPixel(image, 2, 4), 0xFFFF0000u);
    EXPECT_EQ(RenderTestPixel(image, 3, 4), 0xFFFFFFFFu);
    // The quad covers exactly those four pixels.
    EXPECT_EQ(RenderTestPixel(image, 1, 3), kClear);
    // One neighbour is checked on each side, so a quad shifted or widened by a pixel is noticed.
    EXPECT_EQ(RenderTestPixel(image, 4, 4), kClear);
    EXPECT_EQ(RenderTestPixel(image, 2, 2), kClear);
    EXPECT_EQ(RenderTestPixel(image, 3, 5), kClear);
    texture->Release();
}

// Direct3D's depth runs from 0 to 1 and OpenGL's clip depth from -1 to 1. A quad at exactly 1 must
// therefore come out equal to the cleared 1 after the conversion: it passes LESSEQUAL and fails
// LESS. The smallest error in either direction breaks one of the two cases.
TEST_F(RenderGl, DepthOnePassesLessEqualAgainstAClearOfOneButNotLess)
{
    Open(16, 16);
    const TestVertex far[4] = {{-1, 1, 1.0f, 0xFF00FF00, 0, 0},
                               {1, 1, 1.0f, 0xFF00FF00, 0, 0},
                               {-1, -1, 1.0f, 0xFF00FF00, 0, 0},
                               {1, -1, 1.0f, 0xFF00FF00, 0, 0}};
    const struct
    {
        uint32_t Func;
        uint32_t Expected;
    } kCases[] = {{RENDER_CMP_LESSEQUAL, 0xFF00FF00}, {RENDER_CMP_LESS, kClear}};
    for (const auto &c : kCases)
    {
        ASSERT_EQ(Device->BeginScene(), RENDER_OK);
        // Depth is cleared again for each case, so the second one does not compare against what
        // the first one wrote.
        Device->Clear(0, nullptr, RENDER_CLEAR_TARGET | RENDER_CLEAR_ZBUFFER, kClear, 1.0f, 0);
        Device->SetRenderState(RENDER_RS_ZENABLE, RENDER_ZB_TRUE);
        Device->SetRenderState(RENDER_RS_ZFUNC, c.Func);
        Draw(RENDER_PT_TRIANGLESTRIP, 2, far);
        Device->EndScene();
        ImageData image = ReadBack();
        EXPECT_EQ(RenderTestPixel(image, 8, 8), c.Expected) << "depth function " << c.Func;
    }
}

// Winding is judged as it looks on the screen. A backend that draws upside down to match
// Direct3D's rows also reverses the winding, and if it did not allow for that, the first two cases
// would come out swapped.
TEST_F(RenderGl, CullingDropsTrianglesByTheirWindingOnTheScreen)
{
    Open(32, 16);
    RenderMatrix pixels = RenderTestPixelMatrix(32, 16);
    Device->SetTransform(RENDER_TS_PROJECTION, &pixels);
    // Left: clockwise on the screen (y grows downwards); right: counter-clockwise.
    const TestVertex triangles[6] = {{2, 2, 0.5f, 0xFFFF0000, 0, 0},  {14, 2, 0.5f, 0xFFFF0000, 0, 0},
                                     {2, 14, 0.5f, 0xFFFF0000, 0, 0}, {18, 2, 0.5f, 0xFF00FF00, 0, 0},
                                     {18, 14, 0.5f, 0xFF00FF00, 0, 0}, {30, 2, 0.5f, 0xFF00FF00, 0, 0}};
    const struct
    {
        uint32_t Cull;
        uint32_t Left, Right;
    } kCases[] = {{RENDER_CULL_CW, kClear, 0xFF00FF00},
                  {RENDER_CULL_CCW, 0xFFFF0000, kClear},
                  {RENDER_CULL_NONE, 0xFFFF0000, 0xFF00FF00}};
    for (const auto &c : kCases)
    {
        ASSERT_EQ(Device->BeginScene(), RENDER_OK);
        Device->Clear(0, nullptr, RENDER_CLEAR_TARGET, kClear, 1.0f, 0);
        Device->SetRenderState(RENDER_RS_CULLMODE, c.Cull);
        Draw(RENDER_PT_TRIANGLELIST, 2, triangles);
        Device->EndScene();
        ImageData image = ReadBack();
        // (5, 5) lies inside the left triangle and (21, 5) inside the right one, so each pixel
        // shows whether its triangle was dropped.
        EXPECT_EQ(RenderTestPixel(image, 5, 5), c.Left) << "cull mode " << c.Cull;
        EXPECT_EQ(RenderTestPixel(image, 21, 5), c.Right) << "cull mode " << c.Cull;
    }
}

// Two overlapping quads from caller memory, the second drawn after a change
// (or none): drawn one after the other, the second over the first, each with
// the states it was drawn with, whether the backend joins them into one draw
// or not. The first is a fan over x 0..16, the second over x 8..24.
TEST_F(RenderGl, QuadsFromCallerMemoryKeepTheirOrderAndEachItsOwnStates)
{
    Open(32, 16);
    RenderMatrix pixels = RenderTestPixelMatrix(32, 16);
    Device->SetTransform(RENDER_TS_PROJECTION, &pixels);
    const uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00;
    const TestVertex first[4] = {{0, 0, 0.5f, kRed, 0, 0}, {16, 0, 0.5f, kRed, 0, 0},
                                 {16, 16, 0.5f, kRed, 0, 0}, {0, 16, 0.5f, kRed, 0, 0}};
    // The second as a fan, a strip and an indexed list (clockwise on the screen, as the first).
    const TestVertex fan[4] = {{8, 0, 0.5f, kGreen, 0, 0}, {24, 0, 0.5f, kGreen, 0, 0},
                               {24, 16, 0.5f, kGreen, 0, 0}, {8, 16, 0.5f, kGreen, 0, 0}};
    // A strip takes its corners in zigzag order, so the last two of the fan are exchanged. The
    // first triangle then runs upper left, upper right, lower left, which is clockwise and
    // survives the culling of counter-clockwise faces.
    const TestVertex strip[4] = {fan[0], fan[1], fan[3], fan[2]};
    // The two triangles share the diagonal from corner 0 to corner 2, the same split the fan
    // makes.
    const uint16_t listIndices[6] = {0, 1, 2, 0, 2, 3};
    enum Shape
    {
        FAN,
        STRIP,
        INDEXED
    };
    RenderMatrix down = RenderTestIdentity();
    // Vectors are rows, so the fourth row holds the translation. With the pixel projection it
    // moves the second quad 8 pixels down, onto rows 8 to 15 of the 16 that are visible.
    down.m[3][1] = 8.0f;
    const RenderMatrix identity = RenderTestIdentity();
    const struct
    {
        const char *Name;
        Shape Second;
        uint32_t Cull;
        int Change; // 0 none, 1 the same state set again, 2 additive blending, 3 world moved 8 down, 4 texture factor
        // What five pixels must show: the first quad alone, the overlap near the top, the second
        // quad alone near the top, the overlap near the bottom, and the second alone near the
        // bottom.
        uint32_t Left, Middle, Right, MiddleLow, RightLow;
    } kCases[] = {
        {"fan after fan", FAN, RENDER_CULL_NONE, 0, kRed, kGreen, kGreen, kGreen, kGreen},
        {"strip after fan, back faces culled", STRIP, RENDER_CULL_CCW, 0, kRed, kGreen, kGreen, kGreen, kGreen},
        {"indexed list after fan", INDEXED, RENDER_CULL_NONE, 0, kRed, kGreen, kGreen, kGreen, kGreen},
        {"a state set again to its value", STRIP, RENDER_CULL_CCW, 1, kRed, kGreen, kGreen, kGreen, kGreen},
        {"additive blending for the second", FAN, RENDER_CULL_NONE, 2, kRed, 0xFFFFFF00, 0xFF10FF30, 0xFFFFFF00,
         0xFF10FF30},
        {"the second moved down", FAN, RENDER_CULL_NONE, 3, kRed, kRed, kClear, kGreen, kGreen},
        {"the second coloured by the texture factor", STRIP, RENDER_CULL_NONE, 4, kRed, 0xFF0000FF, 0xFF0000FF,
         0xFF0000FF, 0xFF0000FF},
    };
    for (const auto &c : kCases)
    {
        ASSERT_EQ(Device->BeginScene(), RENDER_OK);
        Device->Clear(0, nullptr, RENDER_CLEAR_TARGET, kClear, 1.0f, 0);
        Device->SetRenderState(RENDER_RS_CULLMODE, c.Cull);
        Draw(RENDER_PT_TRIANGLEFAN, 2, first);
        // Setting the value already in force changes nothing on the screen. A backend that holds
        // draws back to join them may go on doing so across this call.
        if (c.Change == 1) Device->SetRenderState(RENDER_RS_CULLMODE, c.Cull);
        // The second quad is now added to what is there. Over red, green gives 0xFFFFFF00; over
        // the clear colour 0xFF102030 it gives 0xFF10FF30, with green held at its maximum. If the
        // first quad were drawn with these states too, red would also be added to the clear colour
        // and the left pixel would differ.
        if (c.Change == 2)
        {
            Device->SetRenderState(RENDER_RS_ALPHABLENDENABLE, 1);
            Device->SetRenderState(RENDER_RS_SRCBLEND, RENDER_BLEND_ONE);
            Device->SetRenderState(RENDER_RS_DESTBLEND, RENDER_BLEND_ONE);
        }
        // The first quad must already have its own matrix at this point. If both were drawn with
        // the moved one, the left pixel on row 4 would show the clear colour instead of red.
        if (c.Change == 3) Device->SetTransform(RENDER_TS_WORLD, &down);
        // The second quad takes its colour from the texture factor, so its green vertices no
        // longer count, while the first must stay red although it may still be waiting to be
        // drawn.
        if (c.Change == 4)
        {
            Device->SetRenderState(RENDER_RS_TEXTUREFACTOR, 0xFF0000FF);
            Device->SetTextureStageState(0, RENDER_TSS_COLOROP, RENDER_TOP_SELECTARG1);
            Device->SetTextureStageState(0, RENDER_TSS_COLORARG1, RENDER_TA_TFACTOR);
        }
        if (c.Second == FAN) Draw(RENDER_PT_TRIANGLEFAN, 2, fan);
        if (c.Second == STRIP) Draw(RENDER_PT_TRIANGLESTRIP, 2, strip);
        if (c.Second == INDEXED)
            ASSERT_EQ(Device->DrawIndexedPrimitiveUP(RENDER_PT_TRIANGLELIST, 0, 4, 2, listIndices, RENDER_FMT_INDEX16,
                                                     fan, sizeof(TestVertex)),
                      RENDER_OK);
        Device->EndScene();
        const ImageData image = ReadBack();
        EXPECT_EQ(RenderTestPixel(image, 4, 4), c.Left) << c.Name;
        EXPECT_EQ(RenderTestPixel(image, 12, 4), c.Middle) << c.Name;
        EXPECT_EQ(RenderTestPixel(image, 22, 2), c.Right) << c.Name;   // the second's upper triangle
        EXPECT_EQ(RenderTestPixel(image, 9, 14), c.MiddleLow) << c.Name; // its lower triangle over the first
        EXPECT_EQ(RenderTestPixel(image, 20, 12), c.RightLow) << c.Name;
        // Back to the fixture's states for the next case.
        Device->SetRenderState(RENDER_RS_ALPHABLENDENABLE, 0);
        // The blend factors and the texture factor keep their last values. They have no effect
        // while blending is off and no stage argument selects the factor.
        Device->SetTransform(RENDER_TS_WORLD, &identity);
        Device->SetTextureStageState(0, RENDER_TSS_COLOROP, RENDER_TOP_MODULATE);
        Device->SetTextureStageState(0, RENDER_TSS_COLORARG1, RENDER_TA_TEXTURE);
    }
}

// A texture stage setup as Direct3D defines it, worked out on the processor
// from the same 8-bit inputs: the reference for the device's stages.
struct StageSetup
{
    // Argument 0 is read by the two operations with three operands, MULTIPLYADD and LERP; for the
    // others its value does not matter.
    uint32_t ColorOp, ColorArg1, ColorArg2, ColorArg0;
    uint32_t AlphaOp, AlphaArg1, AlphaArg2, AlphaArg0;
    // Sends the result to the temporary register instead of the current one, where a later stage
    // can pick it up with RENDER_TA_TEMP.
    bool ToTemp;
};

// Channels in the order red, green, blue, alpha, each from 0 to 1. Index 3 is alpha throughout the
// reference code.
struct Rgba
{
    float V[4];
};

// Splits a packed colour into fractions of 255: 0xC0406080 becomes 64/255 red, 96/255 green,
// 128/255 blue and 192/255 alpha.
Rgba RgbaOf(uint32_t argb)
{
    return {{(float)((argb >> 16) & 255) / 255.0f, (float)((argb >> 8) & 255) / 255.0f, (float)(argb & 255) / 255.0f,
             (float)(argb >> 24) / 255.0f}};
}

// What a stage can read for one pixel. Diffuse, Texture and Factor stay the same from stage to
// stage; Current and Temp carry the results onwards.
struct StageInputs
{
    Rgba Diffuse, Texture, Factor, Current, Temp;
};

// Picks the source named by the select bits and then applies the modifiers. RENDER_TA_CURRENT
// needs no case, as the value starts from the current register.
Rgba StageArgument(uint32_t arg, const StageInputs &in)
{
    Rgba v = in.Current;
    switch (arg & RENDER_TA_SELECTMASK)
    {
    case RENDER_TA_DIFFUSE: v = in.Diffuse; break;
    case RENDER_TA_TEXTURE: v = in.Texture; break;
    case RENDER_TA_TFACTOR: v = in.Factor; break;
    case RENDER_TA_TEMP: v = in.Temp; break;
    default: break;
    }
    // The complement comes before the alpha is spread. With both flags set, all four channels
    // become one minus alpha.
    if (arg & RENDER_TA_COMPLEMENT)
        for (float &c : v.V) c = 1.0f - c;
    if (arg & RENDER_TA_ALPHAREPLICATE) v = {{v.V[3], v.V[3], v.V[3], v.V[3]}};
    return v;
}

// One channel of an operation (the dot product gives every channel the same).
float StageOperation(uint32_t op, const Rgba &a1, const Rgba &a2, const Rgba &a0, const StageInputs &in, int c)
{
    // The three operands for channel c. Operations that need a whole colour or an alpha, such as
    // the dot product, go back to the full arguments.
    const float x = a1.V[c], y = a2.V[c], z = a0.V[c];
    switch (op)
    {
    case RENDER_TOP_SELECTARG1: return x;
    case RENDER_TOP_SELECTARG2: return y;
    case RENDER_TOP_MODULATE: return x * y;
    case RENDER_TOP_MODULATE2X: return x * y * 2.0f;
    case RENDER_TOP_ADD: return x + y;
    case RENDER_TOP_ADDSIGNED: return x + y - 0.5f;
    case RENDER_TOP_SUBTRACT: return x - y;
    // The texture's alpha weighs the arguments: at 1 the result is argument 1, at 0 it is argument
    // 2.
    case RENDER_TOP_BLENDTEXTUREALPHA: return y + (x - y) * in.Texture.V[3];
    case RENDER_TOP_MODULATEALPHA_ADDCOLOR: return x + a1.V[3] * y;
    case RENDER_TOP_DOTPRODUCT3:
    {
        // Each channel is moved from 0..1 to -0.5..0.5 before multiplying, which makes every
        // product a quarter of that of the signed -1..1 values; the factor of 4 makes up for it.
        // Alpha takes no part in the sum.
        float d = 0.0f;
        for (int i = 0; i < 3; i++) d += (a1.V[i] - 0.5f) * (a2.V[i] - 0.5f);
        return std::clamp(4.0f * d, 0.0f, 1.0f);
    }
    case RENDER_TOP_MULTIPLYADD: return z + x * y;
    // Argument 0 is the weight here: at 1 the result is argument 1, at 0 it is argument 2.
    case RENDER_TOP_LERP: return z * x + (1.0f - z) * y;
    default: return in.Current.V[c];
    }
}

// The colour the stages give: up to the first disabled stage, each into the current or the temporary register.
uint32_t ExpectedStages(const std::vector<StageSetup> &stages, uint32_t diffuse, uint32_t texel, uint32_t factor)
{
    // By Direct3D's rule the current register starts as the diffuse colour and the temporary
    // register as zero, so a first stage that reads CURRENT sees the vertex colour.
    StageInputs in{RgbaOf(diffuse), RgbaOf(texel), RgbaOf(factor), RgbaOf(diffuse), {{0, 0, 0, 0}}};
    for (const StageSetup &s : stages)
    {
        if (s.ColorOp == RENDER_TOP_DISABLE) break;
        // Starting from the current register keeps its alpha for a stage whose alpha operation is
        // disabled, also when the result goes to the temporary register.
        Rgba out = in.Current;
        const Rgba c1 = StageArgument(s.ColorArg1, in), c2 = StageArgument(s.ColorArg2, in),
                   c0 = StageArgument(s.ColorArg0, in);
        // Results are held to 0..1 after every stage. A later stage that halves a doubled colour
        // therefore does not get back what was cut off here.
        for (int c = 0; c < 3; c++) out.V[c] = std::clamp(StageOperation(s.ColorOp, c1, c2, c0, in, c), 0.0f, 1.0f);
        if (s.AlphaOp != RENDER_TOP_DISABLE)
        {
            const Rgba a1 = StageArgument(s.AlphaArg1, in), a2 = StageArgument(s.AlphaArg2, in),
                       a0 = StageArgument(s.AlphaArg0, in);
            out.V[3] = std::clamp(StageOperation(s.AlphaOp, a1, a2, a0, in, 3), 0.0f, 1.0f);
        }
        (s.ToTemp ? in.Temp : in.Current) = out;
    }
    uint32_t argb = 0;
    const int shifts[4] = {16, 8, 0, 24};
    // Rounds to the nearest byte and puts red, green, blue and alpha at bits 16, 8, 0 and 24, the
    // reverse of RgbaOf.
    for (int c = 0; c < 4; c++) argb |= (uint32_t)std::lround(in.Current.V[c] * 255.0f) << shifts[c];
    return argb;
}

// Allows a difference of 1 in each channel, because the device and the reference may round
// differently. The bytes are made signed before the subtraction, so a smaller minus a larger one
// does not wrap round.
bool NearColour(uint32_t a, uint32_t b)
{
    for (int shift = 0; shift < 32; shift += 8)
        if (std::abs((int)((a >> shift) & 255) - (int)((b >> shift) & 255)) > 1) return false;
    return true;
}

// Texture stage setups side by side in one frame, each drawn as its own quad: every setup's colour and
// alpha as the reference works them out; a setup drawn again after others gives its colour again, and
// the stages after a disabled one change nothing.
TEST_F(RenderGl, TextureStageSetupsDrawnInTurnEachGiveTheirOwnOperations)
{
    const uint32_t kDiffuse = 0xC0406080, kTexel = 0x80E0A020, kFactor = 0x60308040;
    const uint32_t T = RENDER_TA_TEXTURE, D = RENDER_TA_DIFFUSE, F = RENDER_TA_TFACTOR, C = RENDER_TA_CURRENT,
                   M = RENDER_TA_TEMP, INV = RENDER_TA_COMPLEMENT, REP = RENDER_TA_ALPHAREPLICATE;
    // Colour is texture times diffuse and alpha is the texture's alone. With the values above red
    // is 64 * 224 / 255 = 56, green 96 * 160 / 255 = 60 and blue 128 * 32 / 255 = 16, so the
    // expected colour is 0x80383C10.
    const StageSetup kModulate = {RENDER_TOP_MODULATE, T, D, C, RENDER_TOP_SELECTARG1, T, D, C, false};
    // A disabled colour operation ends the chain. Each case has one after its working stages, so
    // stages left over from a longer case before it have no say.
    const StageSetup kOff = {RENDER_TOP_DISABLE, T, C, C, RENDER_TOP_DISABLE, T, C, C, false};
    const struct
    {
        const char *Name;
        std::vector<StageSetup> Stages;
    } kCases[] = {
        {"texture times diffuse", {kModulate, kOff}},
        {"factor to temp, then diffuse plus temp",
         {{RENDER_TOP_SELECTARG1, F, C, C, RENDER_TOP_MODULATE, D, F, C, true},
          {RENDER_TOP_ADD, C, M, C, RENDER_TOP_SELECTARG1, C, C, C, false},
          kOff}},
        {"complemented texture doubled; alpha factor less complemented texture",
         {{RENDER_TOP_MODULATE2X, T | INV, D, C, RENDER_TOP_SUBTRACT, F, T | INV, C, false}, kOff}},
        {"factor over diffuse by the texture's alpha, alpha off",
         {{RENDER_TOP_BLENDTEXTUREALPHA, F, D, C, RENDER_TOP_DISABLE, T, C, C, false}, kOff}},
        {"lerp by the texture's alpha, then multiply-add",
         {{RENDER_TOP_LERP, F, D, T | REP, RENDER_TOP_SELECTARG2, T, D, C, false},
          {RENDER_TOP_MULTIPLYADD, T, F, C, RENDER_TOP_ADDSIGNED, T, F, C, false},
          kOff}},
        {"stages after a disabled one change nothing",
         {kModulate, kOff, {RENDER_TOP_SELECTARG1, F, C, C, RENDER_TOP_SELECTARG1, F, C, C, false}}},
        {"dot product, then alpha times diffuse added",
         {{RENDER_TOP_DOTPRODUCT3, T, F, C, RENDER_TOP_SELECTARG1, D, C, C, false},
          {RENDER_TOP_MODULATEALPHA_ADDCOLOR, F, C, C, RENDER_TOP_SELECTARG1, C, C, C, false},
          kOff}},
        {"texture times diffuse again", {kModulate, kOff}},
    };
    // The width follows from the table: eight cases of 4 pixels make a target of 32 by 4. A case
    // added to the table gets its own strip without further changes.
    const uint32_t kCount = sizeof(kCases) / sizeof(kCases[0]);
    Open(kCount * 4, 4);
    RenderTexture *texture = nullptr;
    ASSERT_EQ(Device->CreateTexture(1, 1, 1, 0, RENDER_FMT_A8R8G8B8, RENDER_POOL_MANAGED, &texture), RENDER_OK);
    RenderLockedRect locked;
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), RENDER_OK);
    std::memcpy(locked.pBits, &kTexel, 4);
    texture->UnlockRect(0);
    RenderMatrix pixels = RenderTestPixelMatrix(kCount * 4, 4);
    Device->SetTransform(RENDER_TS_PROJECTION, &pixels);
    // Some cases read the texture in their second stage as well, so it is bound to all three
    // stages that the longest lists touch.
    for (uint32_t stage = 0; stage < 3; stage++) Device->SetTexture(stage, texture);
    Device->SetRenderState(RENDER_RS_TEXTUREFACTOR, kFactor);
    const uint32_t kStates[8] = {RENDER_TSS_COLOROP, RENDER_TSS_COLORARG1, RENDER_TSS_COLORARG2,
                                 RENDER_TSS_COLORARG0, RENDER_TSS_ALPHAOP, RENDER_TSS_ALPHAARG1,
                                 RENDER_TSS_ALPHAARG2, RENDER_TSS_ALPHAARG0};
    ASSERT_EQ(Device->BeginScene(), RENDER_OK);
    Device->Clear(0, nullptr, RENDER_CLEAR_TARGET, kClear, 1.0f, 0);
    // All the setups are drawn within one scene and read back afterwards. A draw that is held back
    // and sent with the stages of a later one would show that later setup's colour in its own
    // strip.
    for (uint32_t i = 0; i < kCount; i++)
    {
        for (uint32_t stage = 0; stage < kCases[i].Stages.size(); stage++)
        {
            const StageSetup &s = kCases[i].Stages[stage];
            const uint32_t values[8] = {s.ColorOp, s.ColorArg1, s.ColorArg2, s.ColorArg0,
                                        s.AlphaOp, s.AlphaArg1, s.AlphaArg2, s.AlphaArg0};
            for (int k = 0; k < 8; k++) Device->SetTextureStageState(stage, kStates[k], values[k]);
            // The target register has to be set each time: the case that writes stage 0 to the
            // temporary register would otherwise pass that on to the cases after it.
            Device->SetTextureStageState(stage, RENDER_TSS_RESULTARG, s.ToTemp ? RENDER_TA_TEMP : RENDER_TA_CURRENT);
        }
        const float x0 = (float)(i * 4), x1 = x0 + 4;
        // All corners use the middle of the single texel, so filtering and addressing cannot alter
        // the sampled value.
        const TestVertex quad[4] = {{x0, 0, 0.5f, kDiffuse, 0.5f, 0.5f}, {x1, 0, 0.5f, kDiffuse, 0.5f, 0.5f},
                                    {x1, 4, 0.5f, kDiffuse, 0.5f, 0.5f}, {x0, 4, 0.5f, kDiffuse, 0.5f, 0.5f}};
        Draw(RENDER_PT_TRIANGLEFAN, 2, quad);
    }
    Device->EndScene();
    for (uint32_t stage = 0; stage < 3; stage++) Device->SetTexture(stage, nullptr);
    texture->Release();
    const ImageData image = ReadBack();
    for (uint32_t i = 0; i < kCount; i++)
    {
        const uint32_t expected = ExpectedStages(kCases[i].Stages, kDiffuse, kTexel, kFactor);
        // The sample is taken two pixels into the 4 pixel strip, away from its borders with the
        // neighbours.
        const uint32_t drawn = RenderTestPixel(image, i * 4 + 2, 2);
        EXPECT_TRUE(NearColour(drawn, expected))
            << kCases[i].Name << ": drawn " << std::hex << drawn << ", expected " << expected;
    }
}

// The draw report counts the samples each kind of draw wrote: a whole-target quad, half of it behind the
// depth already there, and the same quad once the depth test is off, each under its own kind.
TEST_F(RenderGl, TheDrawReportCountsTheSamplesEachKindOfDrawWrote)
{
    const uint32_t kSize = 32;
    Open(kSize, kSize);
    // The report is started ahead of the first draw so that all three draws of the frame are in
    // it.
    GlDrawReportStart("");
    ASSERT_EQ(Device->BeginScene(), RENDER_OK);
    Device->Clear(0, nullptr, RENDER_CLEAR_TARGET | RENDER_CLEAR_ZBUFFER, kClear, 1.0f, 0);
    // The near quad covers the left 16 columns, 16 * 32 = 512 samples. The far one behind it then
    // passes the depth test only in the right half, another 512. With the test off it writes all
    // 32 * 32 = 1024.
    const TestVertex nearLeft[4] = {{-1, 1, 0.2f, 0xFFFF0000, 0, 0}, {0, 1, 0.2f, 0xFFFF0000, 0, 0},
                                    {-1, -1, 0.2f, 0xFFFF0000, 0, 0}, {0, -1, 0.2f, 0xFFFF0000, 0, 0}};
    const TestVertex farWhole[4] = {{-1, 1, 0.6f, 0xFF00FF00, 0, 0}, {1, 1, 0.6f, 0xFF00FF00, 0, 0},
                                    {-1, -1, 0.6f, 0xFF00FF00, 0, 0}, {1, -1, 0.6f, 0xFF00FF00, 0, 0}};
    Device->SetRenderState(RENDER_RS_ZENABLE, RENDER_ZB_TRUE);
    // Depth writes are needed for the near quad to leave the depth that hides the left half of the
    // far one.
    Device->SetRenderState(RENDER_RS_ZWRITEENABLE, 1);
    Draw(RENDER_PT_TRIANGLESTRIP, 2, nearLeft);
    Draw(RENDER_PT_TRIANGLESTRIP, 2, farWhole);
    Device->SetRenderState(RENDER_RS_ZENABLE, RENDER_ZB_FALSE);
    Draw(RENDER_PT_TRIANGLESTRIP, 2, farWhole);
    Device->EndScene();
    EXPECT_EQ(Device->Present(), RENDER_OK);
    // The rows are copied while the report is still on; GlDrawReportFinish then ends it, as the
    // next check confirms.
    const std::vector<GlDrawReportRow> rows = GlDrawReportRows();
    GlDrawReportFinish();
    EXPECT_FALSE(GlDrawReportOn());
    long long tested = 0, untested = 0, draws = 0;
    for (const GlDrawReportRow &row : rows)
    {
        draws += row.Draws;
        // The two texts tell the depth states set above apart: the test on for the first two draws
        // and off for the third, with depth writes on in both.
        if (row.Kind.find("depth 1/1") != std::string::npos) tested += row.Samples;
        if (row.Kind.find("depth 0/1") != std::string::npos) untested += row.Samples;
    }
    EXPECT_GE(draws, 2) << "the first two draws may go as one";
    EXPECT_EQ(tested, (long long)(kSize * kSize / 2 + kSize * kSize / 2)) << "the far quad writes only the right half";
    EXPECT_EQ(untested, (long long)(kSize * kSize));
}

// Only the frames presented while counting is on count, with their draws: a run measures one window
// of frames (the frame report's), and a figure a frame is over those frames alone.
TEST_F(RenderGl, TheDrawReportCountsOnlyTheFramesAndDrawsWhileCounting)
{
    const uint32_t kSize = 16;
    Open(kSize, kSize);
    GlDrawReportStart("");
    const TestVertex whole[4] = {{-1, 1, 0.5f, 0xFF00FF00, 0, 0}, {1, 1, 0.5f, 0xFF00FF00, 0, 0},
                                 {-1, -1, 0.5f, 0xFF00FF00, 0, 0}, {1, -1, 0.5f, 0xFF00FF00, 0, 0}};
    // Frames 0 and 1 before the window, 2 to 4 in it, 5 after it.
    for (int frame = 0; frame < 6; frame++)
    {
        // Counting is switched before the scene begins and stays unchanged up to the present, so a
        // frame counts as a whole or not at all. Frames 2, 3 and 4 make three.
        GlDrawReportCount(frame >= 2 && frame <= 4);
        ASSERT_EQ(Device->BeginScene(), RENDER_OK);
        Device->Clear(0, nullptr, RENDER_CLEAR_TARGET | RENDER_CLEAR_ZBUFFER, kClear, 1.0f, 0);
        Device->SetRenderState(RENDER_RS_ZENABLE, RENDER_ZB_FALSE);
        Draw(RENDER_PT_TRIANGLESTRIP, 2, whole);
        Device->EndScene();
        ASSERT_EQ(Device->Present(), RENDER_OK);
    }
    // Frames and rows are read before the report is finished, while it still holds the figures.
    const long long frames = GlDrawReportFrames();
    const std::vector<GlDrawReportRow> rows = GlDrawReportRows();
    GlDrawReportFinish();
    // The clears and the present have rows of their own beside the draws'.
    long long draws = 0, samples = 0, shaded = 0, vertices = 0, clears = 0, presents = 0;
    for (const GlDrawReportRow &row : rows)
    {
        // rfind with position 0 asks whether the text starts with the given words. Clears and the
        // copy of the back buffer get their own sums, other rows of the present are passed over,
        // and what remains are the test's own draws.
        if (row.Kind.rfind("clear ", 0) == 0)
            clears += row.Draws;
        else if (row.Kind.rfind("present: the back buffer copied", 0) == 0)
            presents += row.Draws;
        else if (row.Kind.rfind("present: ", 0) != 0)
            draws += row.Draws, samples += row.Samples, shaded += row.Shaded, vertices += row.Vertices;
        EXPECT_GE(row.WallMilliseconds, 0.0) << row.Kind;
    }
    EXPECT_EQ(frames, 3);
    EXPECT_EQ(draws, 3);
    EXPECT_EQ(clears, 3);
    EXPECT_EQ(presents, 3);
    // One quad a frame covers the whole 16 by 16 target, so three frames write 768 samples. Had
    // the uncounted frames slipped in, it would be 1536.
    EXPECT_EQ(samples, 3LL * kSize * kSize);
    // Where the driver counts its shader runs, each written pixel was shaded and each quad's corners ran.
    if (shaded > 0)
    {
        // These are lower bounds, since a rasteriser may shade more pixels or run more vertices
        // than strictly needed. Three quads of four corners need at least 12 vertex runs.
        EXPECT_GE(shaded, samples);
        EXPECT_GE(vertices, 3LL * 4);
    }
}

// More draws from caller memory in a frame than the stream buffer holds at
// once: 12,000 one-pixel quads, each in its own colour and each after a state
// change that keeps it a draw of its own, every one reaching its pixel.
TEST_F(RenderGl, ManyDrawsFromCallerMemoryEachReachTheirPixel)
{
    const uint32_t kWidth = 120, kHeight = 100;
    Open(kWidth, kHeight);
    RenderMatrix pixels = RenderTestPixelMatrix(kWidth, kHeight);
    Device->SetTransform(RENDER_TS_PROJECTION, &pixels);
    ASSERT_EQ(Device->BeginScene(), RENDER_OK);
    Device->Clear(0, nullptr, RENDER_CLEAR_TARGET, kClear, 1.0f, 0);
    // The product wraps at 32 bits and its low 24 bits become the colour. As the multiplier is
    // odd, indices below 2 to the 24th give different colours, so a quad that ends up on another's
    // pixel is noticed. For example, 0 gives 0xFF000000 and 1 gives 0xFF3779B1.
    auto colourOf = [](uint32_t k) { return 0xFF000000u | (k * 2654435761u & 0x00FFFFFFu); };
    for (uint32_t k = 0; k < kWidth * kHeight; k++)
    {
        // Index k goes to column k % 120 and row k / 120, so k 121 is the pixel at (1, 1); the
        // check below uses the same mapping.
        const float x = (float)(k % kWidth), y = (float)(k / kWidth);
        const uint32_t colour = colourOf(k);
        const TestVertex quad[4] = {{x, y, 0.5f, colour, 0, 0}, {x + 1, y, 0.5f, colour, 0, 0},
                                    {x + 1, y + 1, 0.5f, colour, 0, 0}, {x, y + 1, 0.5f, colour, 0, 0}};
        Device->SetRenderState(RENDER_RS_ALPHAREF, k & 1); // the alpha test is off: changes nothing drawn
        // The vertices live in a local array that is gone after this turn of the loop, so the
        // device must have taken what it needs by the time the call returns.
        Draw(RENDER_PT_TRIANGLEFAN, 2, quad);
    }
    Device->EndScene();
    const ImageData image = ReadBack();
    uint32_t wrong = 0;
    // Wrong pixels are counted instead of being reported singly, so a broken buffer gives one
    // figure and not thousands of failures.
    for (uint32_t k = 0; k < kWidth * kHeight; k++)
        if (RenderTestPixel(image, k % kWidth, k / kWidth) != colourOf(k)) wrong++;
    EXPECT_EQ(wrong, 0u);
}

// Each comparison of the alpha test against vertex alphas of 100 with a
// reference of 100: the pixels it keeps are drawn, the others left; with the
// test off even NEVER draws. (A draw whose test passes everything goes through
// the program's twin without the test.)
TEST_F(RenderGl, AlphaTestKeepsThePixelsItsComparisonPassesAndOffKeepsThemAll)
{
    Open(40, 8);
    RenderMatrix pixels = RenderTestPixelMatrix(40, 8);
    Device->SetTransform(RENDER_TS_PROJECTION, &pixels);
    // Alpha is taken from the vertices alone, so the value tested is the one in kColour whatever
    // the texture stage would otherwise bring in.
    Device->SetTextureStageState(0, RENDER_TSS_ALPHAOP, RENDER_TOP_SELECTARG1);
    Device->SetTextureStageState(0, RENDER_TSS_ALPHAARG1, RENDER_TA_DIFFUSE);
    Device->SetRenderState(RENDER_RS_ALPHAREF, 100);
    const struct
    {
        uint32_t Enable, Func;
        bool Drawn;
    } kCases[] = {
        {1, RENDER_CMP_NEVER, false},     {1, RENDER_CMP_LESS, false},         {1, RENDER_CMP_EQUAL, true},
        {1, RENDER_CMP_LESSEQUAL, true},  {1, RENDER_CMP_GREATER, false},      {1, RENDER_CMP_NOTEQUAL, false},
        {1, RENDER_CMP_GREATEREQUAL, true}, {1, RENDER_CMP_ALWAYS, true},      {0, RENDER_CMP_NEVER, true},
        {0, RENDER_CMP_GREATER, true},
    };
    // The alpha byte is 0x64, which is 100, the same as the reference. Equality is the case that
    // separates LESS from LESSEQUAL and GREATER from GREATEREQUAL.
    const uint32_t kColour = 0x64C08040;
    ASSERT_EQ(Device->BeginScene(), RENDER_OK);
    Device->Clear(0, nullptr, RENDER_CLEAR_TARGET, kClear, 1.0f, 0);
    for (uint32_t i = 0; i < 10; i++)
    {
        const float x0 = (float)(i * 4), x1 = x0 + 4;
        const TestVertex quad[4] = {{x0, 0, 0.5f, kColour, 0, 0}, {x1, 0, 0.5f, kColour, 0, 0},
                                    {x1, 8, 0.5f, kColour, 0, 0}, {x0, 8, 0.5f, kColour, 0, 0}};
        // Both states are set for each quad, so a case does not depend on the one before it. The
        // last two turn the test off while a comparison that would drop the quad is still set.
        Device->SetRenderState(RENDER_RS_ALPHATESTENABLE, kCases[i].Enable);
        Device->SetRenderState(RENDER_RS_ALPHAFUNC, kCases[i].Func);
        Draw(RENDER_PT_TRIANGLEFAN, 2, quad);
    }
    Device->EndScene();
    const ImageData image = ReadBack();
    // Only red, green and blue are compared. A dropped quad leaves the clear colour in its strip,
    // a kept one shows kColour.
    for (uint32_t i = 0; i < 10; i++)
        EXPECT_EQ(RenderTestPixel(image, i * 4 + 2, 4) & 0x00FFFFFFu,
                  (kCases[i].Drawn ? kColour : kClear) & 0x00FFFFFFu)
            << "case " << i << ": func " << kCases[i].Func << ", test " << (kCases[i].Enable ? "on" : "off");
}

// An effect's values reach the program whether a draw is alpha-tested or not:
// the tint set before each draw colours it, with the test turned on and off
// between the draws of one effect.
TEST_F(RenderGl, AnEffectsValuesReachItsDrawsWithTheAlphaTestOnAndOff)
{
    Open(40, 8);
    RenderTestRegisterEffects();
    ID3DXEffect *effect = nullptr;
    ASSERT_EQ(D3DXCreateEffectFromResourceA(Device, nullptr, "IDT_TEST_FX", nullptr, nullptr, 0, nullptr, &effect,
                                            nullptr),
              RENDER_OK)
        << RenderLastMessage();
    RenderTexture *texture = nullptr;
    ASSERT_EQ(Device->CreateTexture(1, 1, 1, 0, RENDER_FMT_A8R8G8B8, RENDER_POOL_MANAGED, &texture), RENDER_OK);
    RenderLockedRect locked;
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), RENDER_OK);
    // White texels leave the colour to the tint, and the alpha of 100 is what the references 150,
    // 50 and 99 are chosen around.
    const uint32_t kTexel = 0x64FFFFFF; // white, alpha 100
    std::memcpy(locked.pBits, &kTexel, 4);
    texture->UnlockRect(0);
    RenderMatrix pixels = RenderTestPixelMatrix(40, 8);
    // Parameters are found by their semantic, not by name. The matrix, the texture and the
    // technique are set once and hold for all six draws; the loop changes only the tint and the
    // blend values.
    effect->SetMatrix(effect->GetParameterBySemantic(0, "WORLDVIEWPROJECTION"), &pixels);
    effect->SetTexture(effect->GetParameterBySemantic(0, "DiffuseMap"), texture);
    ASSERT_EQ(effect->SetTechnique(effect->GetTechniqueByName("Shaded")), RENDER_OK);
    const struct
    {
        // The switch of the alpha test and its reference, which become the first two values of the
        // effect's BLENDSTATE array.
        int32_t Test, Reference;
        float Tint[4];
        uint32_t Expected;
    } kCases[] = {
        {0, 0, {1, 0, 0, 1}, 0xFF0000},   // untested, red
        {1, 150, {0, 1, 0, 1}, kClear},   // alpha 100 is not above 150: dropped
        {1, 50, {0, 0, 1, 1}, 0x0000FF},  // kept, blue
        {0, 0, {1, 1, 0, 1}, 0xFFFF00},   // untested again: the yellow set since reaches it
        {1, 99, {0, 1, 1, 1}, 0x00FFFF},  // tested again: so does cyan
        {0, 0, {0, 1, 1, 1}, 0x00FFFF},   // and the same value, sent once, to the untested draw
    };
    ASSERT_EQ(Device->BeginScene(), RENDER_OK);
    Device->Clear(0, nullptr, RENDER_CLEAR_TARGET, kClear, 1.0f, 0);
    for (uint32_t i = 0; i < 6; i++)
    {
        const int32_t blend[5] = {kCases[i].Test, kCases[i].Reference, 0, RENDER_BLEND_SRCALPHA,
                                  RENDER_BLEND_INVSRCALPHA};
        // The values are set before Begin and BeginPass, so the pass starts with those of its own
        // case.
        effect->SetIntArray(effect->GetParameterBySemantic(0, "BLENDSTATE"), blend, 5);
        effect->SetVector(effect->GetParameterBySemantic(0, "TINTCOLOR"), kCases[i].Tint);
        const float x0 = (float)(i * 4), x1 = x0 + 4;
        const TestVertex quad[4] = {{x0, 0, 0.5f, 0xFFFFFFFF, 0, 0}, {x1, 0, 0.5f, 0xFFFFFFFF, 1, 0},
                                    {x1, 8, 0.5f, 0xFFFFFFFF, 1, 1}, {x0, 8, 0.5f, 0xFFFFFFFF, 0, 1}};
        uint32_t passes = 0;
        // Begin, BeginPass, the draw, EndPass and End keep D3DX's order; the draw has to lie
        // between BeginPass and EndPass to use the technique.
        ASSERT_EQ(effect->Begin(&passes, 0), RENDER_OK);
        ASSERT_EQ(effect->BeginPass(0), RENDER_OK);
        Draw(RENDER_PT_TRIANGLEFAN, 2, quad);
        effect->EndPass();
        effect->End();
    }
    Device->EndScene();
    const ImageData image = ReadBack();
    // Alpha is masked out of the comparison, so the expected values of the table need only their
    // colour part.
    for (uint32_t i = 0; i < 6; i++)
        EXPECT_EQ(RenderTestPixel(image, i * 4 + 2, 4) & 0x00FFFFFFu, kCases[i].Expected & 0x00FFFFFFu)
            << "case " << i;
    effect->Release();
    texture->Release();
}

TEST_F(RenderGl, DiscardBufferRefilledEveryFrameNeverDrawsAnOlderFramesVertices)
{
    // 1,000 quads of 2 x 2 pixels tile an 80 x 50 target; each frame fills the
    // buffer anew in its own colour and draws fewer of them.
    const uint32_t kQuads = 1000, kColumns = 40;
    // 40 columns of 2 pixels make the width of 80, and 1,000 quads fill 25 rows of 2 pixels, the
    // height of 50.
    Open(80, 50);
    RenderVertexBuffer *vertices = nullptr;
    RenderIndexBuffer *indices = nullptr;
    // 24 is the size of one vertex in bytes, the same stride that is given to SetStreamSource
    // below. The buffer holds the largest frame, 1,000 quads of four vertices.
    ASSERT_EQ(Device->CreateVertexBuffer(kQuads * 4 * 24, RENDER_USAGE_DYNAMIC | RENDER_USAGE_WRITEONLY, 0,
                                         RENDER_POOL_DEFAULT, &vertices),
              RENDER_OK);
    ASSERT_EQ(Device->CreateIndexBuffer(kQuads * 6 * 2, RENDER_USAGE_WRITEONLY, RENDER_FMT_INDEX16,
                                        RENDER_POOL_MANAGED, &indices),
              RENDER_OK);
    uint16_t *index = nullptr;
    // A size of zero locks the whole buffer. The indices are written once and serve all frames,
    // since only the vertices change.
    ASSERT_EQ(indices->Lock(0, 0, (void **)&index, 0), RENDER_OK);
    for (uint32_t k = 0; k < kQuads; k++)
    {
        // Each quad becomes the triangles 3, 0, 1 and 1, 2, 3 of its four vertices. The highest
        // index is 4 * 999 + 3 = 3999, well within 16 bits.
        const uint16_t quad[6] = {(uint16_t)(4 * k + 3), (uint16_t)(4 * k), (uint16_t)(4 * k + 1),
                                  (uint16_t)(4 * k + 1), (uint16_t)(4 * k + 2), (uint16_t)(4 * k + 3)};
        std::memcpy(index + 6 * k, quad, sizeof(quad));
    }
    indices->Unlock();
    RenderMatrix pixels = RenderTestPixelMatrix(80, 50);
    Device->SetTransform(RENDER_TS_PROJECTION, &pixels);
    for (uint32_t frame = 0; frame < 6; frame++)
    {
        // The frames draw 1000, 850, 700, 550, 400 and 250 quads. As the number falls, the end of
        // the buffer may still hold vertices of earlier frames.
        uint32_t drawn = kQuads - frame * 150;
        // Red grows and green falls by 30 a frame, so no two frames share a colour: the first is
        // 0xFF28C840, the last 0xFFBE3240.
        uint32_t color = 0xFF000000u | (40 + frame * 30) << 16 | (200 - frame * 30) << 8 | 0x40;
        TestVertex *v = nullptr;
        // DISCARD tells the device that the old contents are no longer needed, so it may hand out
        // other memory while an earlier draw still reads the old. All that is drawn must therefore
        // be written again after this lock, as the loop does.
        ASSERT_EQ(vertices->Lock(0, drawn * 4 * 24, (void **)&v, RENDER_LOCK_DISCARD | RENDER_LOCK_NOSYSLOCK),
                  RENDER_OK);
        for (uint32_t k = 0; k < drawn; k++)
        {
            float x = (float)(k % kColumns) * 2.0f, y = (float)(k / kColumns) * 2.0f;
            v[4 * k + 0] = {x, y, 0.5f, color, 0, 0};
            v[4 * k + 1] = {x + 2, y, 0.5f, color, 0, 0};
            v[4 * k + 2] = {x + 2, y + 2, 0.5f, color, 0, 0};
            v[4 * k + 3] = {x, y + 2, 0.5f, color, 0, 0};
        }
        vertices->Unlock();
        ASSERT_EQ(Device->BeginScene(), RENDER_OK);
        Device->Clear(0, nullptr, RENDER_CLEAR_TARGET, 0xFF000000, 1.0f, 0);
        Device->SetStreamSource(0, vertices, 0, 24);
        Device->SetIndices(indices);
        ASSERT_EQ(Device->DrawIndexedPrimitive(RENDER_PT_TRIANGLELIST, 0, 0, drawn * 4, 0, drawn * 2), RENDER_OK);
        Device->EndScene();
        ASSERT_EQ(Device->Present(), RENDER_OK);
        ImageData image = ReadBack();
        uint32_t wrong = 0;
        for (uint32_t k = 0; k < kQuads; k++)
        {
            // Quads beyond the number drawn must be black. Any other colour there means that
            // vertices of an older frame were drawn.
            uint32_t expected = k < drawn ? color : 0xFF000000u;
            uint32_t x = (k % kColumns) * 2, y = (k / kColumns) * 2;
            // All four pixels of each quad are checked, which makes up the whole target.
            for (uint32_t dy = 0; dy < 2; dy++)
                for (uint32_t dx = 0; dx < 2; dx++) wrong += RenderTestPixel(image, x + dx, y + dy) != expected;
        }
        EXPECT_EQ(wrong, 0u) << "frame " << frame;
    }
    // The buffers are taken off the device before they are released, so it does not keep pointing
    // at them.
    Device->SetStreamSource(0, nullptr, 0, 0);
    Device->SetIndices(nullptr);
    vertices->Release();
    indices->Release();
}

// Indexed lists from one vertex and index buffer drawn one after another with nothing changed
// between them go to the rasteriser as one draw, each with its own index range and base vertex,
// in their order (a later one covers an earlier one where they overlap); a state, matrix or index
// buffer changed between them sends the held ones first.
TEST_F(RenderGl, IndexedDrawsOfOneBufferWithNothingChangedGoAsOneDrawInTheirOrder)
{
    Open(32, 16);
    RenderMatrix pixels = RenderTestPixelMatrix(32, 16);
    Device->SetTransform(RENDER_TS_PROJECTION, &pixels);
    const uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF;
    // Three quads of 16 x 16: red at x 0, green at x 8, blue at x 16.
    const float lefts[3] = {0, 8, 16};
    const uint32_t colours[3] = {kRed, kGreen, kBlue};
    RenderVertexBuffer *vertices = nullptr;
    RenderIndexBuffer *indices[2] = {};
    ASSERT_EQ(Device->CreateVertexBuffer(12 * 24, RENDER_USAGE_WRITEONLY, 0, RENDER_POOL_MANAGED, &vertices), RENDER_OK);
    TestVertex *v = nullptr;
    ASSERT_EQ(vertices->Lock(0, 0, (void **)&v, 0), RENDER_OK);
    // Quad q owns the vertices 4 * q to 4 * q + 3. The overlaps, green over red and blue over
    // green, are what makes the order of the draws visible.
    for (int q = 0; q < 3; q++)
    {
        const float x = lefts[q];
        v[4 * q + 0] = {x, 0, 0.5f, colours[q], 0, 0};
        v[4 * q + 1] = {x + 16, 0, 0.5f, colours[q], 0, 0};
        v[4 * q + 2] = {x + 16, 16, 0.5f, colours[q], 0, 0};
        v[4 * q + 3] = {x, 16, 0.5f, colours[q], 0, 0};
    }
    vertices->Unlock();
    // Indices 0..5 make a quad of the base vertex's four; 6..11 name the blue quad's vertices.
    const uint16_t list[12] = {0, 1, 2, 0, 2, 3, 8, 9, 10, 8, 10, 11};
    // Both buffers get the same indices, so that changing from one to the other alters the number
    // of draws but not the picture.
    for (RenderIndexBuffer *&ib : indices)
    {
        ASSERT_EQ(Device->CreateIndexBuffer(sizeof(list), RENDER_USAGE_WRITEONLY, RENDER_FMT_INDEX16,
                                            RENDER_POOL_MANAGED, &ib),
                  RENDER_OK);
        uint16_t *to = nullptr;
        ASSERT_EQ(ib->Lock(0, 0, (void **)&to, 0), RENDER_OK);
        std::memcpy(to, list, sizeof(list));
        ib->Unlock();
    }
    RenderMatrix down = RenderTestIdentity();
    // The fourth row holds the translation of a row vector, here 8 pixels down under the pixel
    // projection.
    down.m[3][1] = 8.0f;
    const RenderMatrix identity = RenderTestIdentity();
    const struct
    {
        const char *Name;
        int Change; // before the second: 0 none, 1 the state set again, 2 world 8 down, 3 texture factor, 4 index buffer
        // How many draws must reach the rasteriser. With no real change the three calls go as one.
        // A matrix or factor changed before the second leaves the first alone and joins the other
        // two, which makes 2. The index buffer is changed before the second and back before the
        // third, which makes 3.
        int Draws;
        uint32_t Upper[4], Lower[4]; // pixels at x 4, 12, 20, 28 on rows 4 and 12
    } kCases[] = {
        {"nothing changed", 0, 1, {kRed, kGreen, kBlue, kBlue}, {kRed, kGreen, kBlue, kBlue}},
        {"a state set again to its value", 1, 1, {kRed, kGreen, kBlue, kBlue}, {kRed, kGreen, kBlue, kBlue}},
        {"the world moved down", 2, 2, {kRed, kRed, kClear, kClear}, {kRed, kGreen, kBlue, kBlue}},
        {"the texture factor", 3, 2, {kRed, 0xFF0000FF, 0xFF0000FF, 0xFF0000FF}, {kRed, 0xFF0000FF, 0xFF0000FF, 0xFF0000FF}},
        {"another index buffer", 4, 3, {kRed, kGreen, kBlue, kBlue}, {kRed, kGreen, kBlue, kBlue}},
    };
    for (const auto &c : kCases)
    {
        SCOPED_TRACE(c.Name);
        ASSERT_EQ(Device->BeginScene(), RENDER_OK);
        Device->Clear(0, nullptr, RENDER_CLEAR_TARGET, kClear, 1.0f, 0);
        // The report is started afresh for each case, so the number of draws belongs to this case
        // alone.
        GlDrawReportStart("");
        Device->SetStreamSource(0, vertices, 0, 24);
        Device->SetIndices(indices[0]);
        // Base vertex 0 and indices 0 to 5 give the red quad.
        ASSERT_EQ(Device->DrawIndexedPrimitive(RENDER_PT_TRIANGLELIST, 0, 0, 4, 0, 2), RENDER_OK);
        if (c.Change == 1) Device->SetRenderState(RENDER_RS_CULLMODE, RENDER_CULL_NONE);
        if (c.Change == 2) Device->SetTransform(RENDER_TS_WORLD, &down);
        if (c.Change == 3)
        {
            Device->SetRenderState(RENDER_RS_TEXTUREFACTOR, 0xFF0000FF);
            Device->SetTextureStageState(0, RENDER_TSS_COLOROP, RENDER_TOP_SELECTARG1);
            Device->SetTextureStageState(0, RENDER_TSS_COLORARG1, RENDER_TA_TFACTOR);
        }
        if (c.Change == 4) Device->SetIndices(indices[1]);
        // The same six indices with base vertex 4 reach vertices 4 to 7, the green quad. When
        // joined with the first draw it still needs this offset of its own, or red would be drawn
        // twice.
        ASSERT_EQ(Device->DrawIndexedPrimitive(RENDER_PT_TRIANGLELIST, 4, 0, 4, 0, 2), RENDER_OK);
        if (c.Change == 4) Device->SetIndices(indices[0]);
        // Starting at index 6 with base vertex 0, the indices name vertices 8 to 11 themselves,
        // which is the blue quad. It comes last and covers the right half of the green one.
        ASSERT_EQ(Device->DrawIndexedPrimitive(RENDER_PT_TRIANGLELIST, 0, 8, 4, 6, 2), RENDER_OK);
        Device->EndScene();
        // The image is read before the rows are taken, so the read-back can have a row of its own.
        // The test for the leading word keeps it out of the sum.
        const ImageData image = ReadBack();
        const std::vector<GlDrawReportRow> rows = GlDrawReportRows();
        GlDrawReportFinish();
        long long draws = 0;
        for (const GlDrawReportRow &row : rows)
            if (row.Kind.rfind("fixed-function", 0) == 0) draws += row.Draws; // not the read-back's copy
        EXPECT_EQ(draws, c.Draws);
        for (int i = 0; i < 4; i++)
        {
            // x 4 lies in red alone, 12 where green covers red, 20 where blue covers green and 28
            // in blue alone. Row 4 is left empty by quads moved 8 down, row 12 is not.
            EXPECT_EQ(RenderTestPixel(image, 4 + 8 * i, 4), c.Upper[i]) << "x " << 4 + 8 * i;
            EXPECT_EQ(RenderTestPixel(image, 4 + 8 * i, 12), c.Lower[i]) << "x " << 4 + 8 * i;
        }
        // The matrix and the stage states go back to the fixture's values, so the next case begins
        // with nothing changed. The texture factor stays set but is no longer read.
        Device->SetTransform(RENDER_TS_WORLD, &identity);
        Device->SetTextureStageState(0, RENDER_TSS_COLOROP, RENDER_TOP_MODULATE);
        Device->SetTextureStageState(0, RENDER_TSS_COLORARG1, RENDER_TA_TEXTURE);
    }
    Device->SetStreamSource(0, nullptr, 0, 0);
    Device->SetIndices(nullptr);
    vertices->Release();
    for (RenderIndexBuffer *ib : indices) ib->Release();
}

TEST_F(RenderGl, ResetResizesTheBackBufferAndDrawingGoesOn)
{
    Open(32, 32);
    // Width, height and multisampling all differ from what Open asked for, so a reset that keeps
    // the old back buffer shows in the image's size.
    RenderPresentParameters p = {};
    p.BackBufferWidth = 48;
    p.BackBufferHeight = 24;
    p.BackBufferFormat = RENDER_FMT_A8R8G8B8;
    p.EnableAutoDepthStencil = 1;
    p.AutoDepthStencilFormat = RENDER_FMT_D16;
    p.MultiSampleType = RENDER_MULTISAMPLE_NONMASKABLE;
    ASSERT_EQ(Device->Reset(&p), RENDER_OK);
    EXPECT_EQ(Device->TestCooperativeLevel(), RENDER_OK);
    // The reset brought back Direct3D's start states.
    Device->SetRenderState(RENDER_RS_LIGHTING, 0);
    Device->SetRenderState(RENDER_RS_CULLMODE, RENDER_CULL_NONE);
    // The declaration and the states have to be set again after a reset. The matrices do not:
    // Direct3D starts them at identity, which is what the clip coordinates below need.
    Device->SetVertexDeclaration(Context.Declaration);
    const TestVertex left[4] = {{-1, 1, 0.5f, 0xFF00FF00, 0, 0},
                                {0, 1, 0.5f, 0xFF00FF00, 0, 0},
                                {-1, -1, 0.5f, 0xFF00FF00, 0, 0},
                                {0, -1, 0.5f, 0xFF00FF00, 0, 0}};
    ASSERT_EQ(Device->BeginScene(), RENDER_OK);
    // With an automatic depth buffer Direct3D starts with the depth test on. Depth is therefore
    // cleared to 1, so the quad at 0.5 passes.
    Device->Clear(0, nullptr, RENDER_CLEAR_TARGET | RENDER_CLEAR_ZBUFFER, kClear, 1.0f, 0);
    Draw(RENDER_PT_TRIANGLESTRIP, 2, left);
    Device->EndScene();
    ASSERT_EQ(Device->Present(), RENDER_OK);
    ImageData image = ReadBack();
    ASSERT_EQ(image.Width, 48u);
    ASSERT_EQ(image.Height, 24u);
    // Half of the new width of 48 is 24, so x 10 lies in the quad and x 40 in the background.
    EXPECT_EQ(RenderTestPixel(image, 10, 12), 0xFF00FF00u);
    EXPECT_EQ(RenderTestPixel(image, 40, 12), kClear);
}

// A state set after a reset to the value it had before the reset (not the
// start value the reset brought back) takes effect: culling none again lets a
// counter-clockwise triangle through after a draw with the start state's culling.
TEST_F(RenderGl, AStateSetAfterAResetToItsValueBeforeTakesEffect)
{
    Open(32, 16); // culling none
    RenderPresentParameters p = {};
    p.BackBufferWidth = 32;
    p.BackBufferHeight = 16;
    p.BackBufferFormat = RENDER_FMT_A8R8G8B8;
    // The device now culls counter-clockwise triangles again, Direct3D's start value, although the
    // last value set by a call was no culling.
    ASSERT_EQ(Device->Reset(&p), RENDER_OK);
    Device->SetRenderState(RENDER_RS_LIGHTING, 0);
    Device->SetVertexDeclaration(Context.Declaration);
    RenderMatrix pixels = RenderTestPixelMatrix(32, 16);
    const RenderMatrix identity = RenderTestIdentity();
    Device->SetTransform(RENDER_TS_WORLD, &identity);
    Device->SetTransform(RENDER_TS_VIEW, &identity);
    // All three matrices are given explicitly, with the projection in pixels, so that the winding
    // of the triangles can be read straight from their coordinates.
    Device->SetTransform(RENDER_TS_PROJECTION, &pixels);
    const TestVertex clockwise[3] = {{2, 2, 0.5f, 0xFFFF0000, 0, 0}, {14, 2, 0.5f, 0xFFFF0000, 0, 0},
                                     {2, 14, 0.5f, 0xFFFF0000, 0, 0}};
    const TestVertex counter[3] = {{18, 2, 0.5f, 0xFF00FF00, 0, 0}, {18, 14, 0.5f, 0xFF00FF00, 0, 0},
                                   {30, 2, 0.5f, 0xFF00FF00, 0, 0}};
    ASSERT_EQ(Device->BeginScene(), RENDER_OK);
    Device->Clear(0, nullptr, RENDER_CLEAR_TARGET, kClear, 1.0f, 0);
    Draw(RENDER_PT_TRIANGLELIST, 1, clockwise); // the start state culls counter-clockwise triangles
    // This is the value set before the reset. A backend that compared it with a remembered value
    // from then would take it for no change, and the second triangle would be culled.
    Device->SetRenderState(RENDER_RS_CULLMODE, RENDER_CULL_NONE);
    Draw(RENDER_PT_TRIANGLELIST, 1, counter);
    Device->EndScene();
    const ImageData image = ReadBack();
    // The clockwise triangle is there to be drawn with the start state's culling; without that
    // draw the start value might never reach OpenGL before it is replaced.
    EXPECT_EQ(RenderTestPixel(image, 5, 5), 0xFFFF0000u);
    EXPECT_EQ(RenderTestPixel(image, 21, 5), 0xFF00FF00u);
}

TEST_F(RenderGl, MultisampledBackBufferResolvesWhenCopied)
{
    // A multisampled surface holds several samples a pixel and has to be resolved into single ones
    // before it can be read.
    Open(32, 32, RENDER_MULTISAMPLE_NONMASKABLE);
    const TestVertex whole[4] = {{-1, 1, 0.5f, 0xFF4080C0, 0, 0},
                                 {1, 1, 0.5f, 0xFF4080C0, 0, 0},
                                 {-1, -1, 0.5f, 0xFF4080C0, 0, 0},
                                 {1, -1, 0.5f, 0xFF4080C0, 0, 0}};
    ASSERT_EQ(Device->BeginScene(), RENDER_OK);
    Device->Clear(0, nullptr, RENDER_CLEAR_TARGET | RENDER_CLEAR_ZBUFFER, kClear, 1.0f, 0);
    Draw(RENDER_PT_TRIANGLESTRIP, 2, whole);
    Device->EndScene();
    ASSERT_EQ(Device->Present(), RENDER_OK);
    ImageData image = ReadBack();
    // The quad covers the whole target, so all samples of a pixel agree and their average is
    // exactly the vertex colour.
    EXPECT_EQ(RenderTestPixel(image, 16, 16), 0xFF4080C0u);
}

// A vertex shader made from tokens draws with the constants set on the
// device: the left half moved right by the matrix in registers 0-3, in the
// colour of pixel register 0; changed constants reach the next draw.
TEST_F(RenderGl, VertexShaderFromTokensDrawsWithTheDevicesConstants)
{
    Open(32, 32);
    RenderTestRegisterEffects();
    const char name[] = "IDT_CONSTANTS_FX";
    // The tokens are a version, a comment token whose upper half gives its length of 6 words, the
    // four-character mark, five words for the name and the end token: nine in all. The comment's 6
    // words are the mark and the name.
    uint32_t tokens[3 + 5 + 1] = {RENDER_VS_VERSION_1_1, 0xFFFE | (6u << 16), RENDER_FOURCC('V', 'X', 'F', 'X')};
    // The name has 16 characters and a closing zero, 17 bytes, so it needs five words; the 3 bytes
    // left over stay zero from the initialiser.
    std::memcpy(&tokens[3], name, sizeof(name));
    tokens[8] = 0x0000FFFF;
    RenderVertexShader *shader = nullptr;
    ASSERT_EQ(Device->CreateVertexShader(tokens, 9, &shader), RENDER_OK) << RenderLastMessage();
    // Columns of the row-vector matrix that moves x by one (half the target).
    const float shift[16] = {1, 0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const float green[4] = {0, 1, 0, 1}, red[4] = {1, 0, 0, 1};
    // The vertex colours are zero, so the green and red that appear can come only from the pixel
    // constant.
    const TestVertex left[4] = {{-1, 1, 0.5f, 0, 0, 0}, {0, 1, 0.5f, 0, 0, 0}, {-1, -1, 0.5f, 0, 0, 0},
                                {0, -1, 0.5f, 0, 0, 0}};
    ASSERT_EQ(Device->BeginScene(), RENDER_OK);
    Device->Clear(0, nullptr, RENDER_CLEAR_TARGET, kClear, 1.0f, 0);
    Device->SetVertexShader(shader);
    // The 4 counts registers of four floats, so all 16 values are sent; the pixel constant below
    // is a single register.
    Device->SetVertexShaderConstantF(0, shift, 4);
    Device->SetPixelShaderConstantF(0, green, 1);
    Draw(RENDER_PT_TRIANGLESTRIP, 2, left);
    Device->EndScene();
    ImageData image = ReadBack();
    EXPECT_EQ(RenderTestPixel(image, 8, 16), kClear);
    EXPECT_EQ(RenderTestPixel(image, 24, 16), 0xFF00FF00u);

    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // This scene has no clear, so the green half of the first draw stays on the right while the
    // unmoved quad turns the left half red. Constants kept from before would colour the right half
    // red instead.
    ASSERT_EQ(Device->BeginScene(), RENDER_OK);
    Device->SetVertexShaderConstantF(0, identity, 4);
    Device->SetPixelShaderConstantF(0, red, 1);
    Draw(RENDER_PT_TRIANGLESTRIP, 2, left);
    Device->EndScene();
    // The shader is taken off the device before it is released.
    Device->SetVertexShader(nullptr);
    shader->Release();
    image = ReadBack();
    EXPECT_EQ(RenderTestPixel(image, 8, 16), 0xFFFF0000u);
    EXPECT_EQ(RenderTestPixel(image, 24, 16), 0xFF00FF00u);
}

TEST_F(RenderGl, TestFrameMatchesItsReferenceImage)
{
    Open(TEST_FRAME_WIDTH, TEST_FRAME_HEIGHT);
    ASSERT_TRUE(RenderTestDrawFrame(&Context)) << RenderLastMessage();
    ASSERT_EQ(Device->Present(), RENDER_OK);
    ImageData image = ReadBack();
    std::string reference = std::string(VX_PLATFORM_TEST_DATA) + "/testframe.png";
    std::string error;
    // With VX_WRITE_REFERENCES set, the image is written to that folder as a new testframe.png and
    // the test ends without comparing anything. A normal run must leave the variable unset.
    if (const char *folder = std::getenv("VX_WRITE_REFERENCES"))
    {
        ASSERT_TRUE(WritePngFile((std::string(folder) + "/testframe.png").c_str(), image, &error)) << error;
        return;
    }
    ImageData expected;
    ASSERT_TRUE(ReadImageFile(reference.c_str(), &expected, &error)) << error;
    ImageComparison comparison;
    CompareImages(image, expected, 2, 0.1, &comparison);
    // On a mismatch the drawn image and the difference go to the working directory for inspection;
    // the test still fails on the check below.
    if (!comparison.Matches)
    {
        WritePngFile("testframe-actual.png", image, &error);
        WritePngFile("testframe-difference.png", comparison.Difference, &error);
    }
    EXPECT_TRUE(comparison.Matches) << DescribeComparison(comparison)
                                    << " (testframe-actual.png and testframe-difference.png written)";
}

// The window of a GL device still closes on SIGTERM and after
// VX_EXIT_AFTER_FRAMES polled frames; each case runs in a child process so
// that the signal and the frame count stay its own.
int64_t CloseCountingProc(PlatformWindow window, uint32_t message, uint64_t param1, int64_t param2)
{
    // The child process ends with 0 from inside the close message, which is how the parent test
    // learns that the window was really asked to close.
    if (message == PLATFORM_MSG_CLOSE) std::exit(0);
    return PlatformDefaultWindowProc(window, message, param1, param2);
}

// Runs in the child process and does not return. It ends with 0 through CloseCountingProc, with 3
// when no device could be created, or with 4 when the frames ran out without a close message; the
// parent accepts 0 alone.
void RunUntilClosed(bool signal)
{
    RenderSystem *system = RenderCreateSystemOf(RENDER_BACKEND_GL);
    PlatformWindow window = PlatformCreateWindow("GameFrame", "close test", 64, 64, CloseCountingProc);
    RenderPresentParameters p = {};
    p.BackBufferWidth = 64;
    p.BackBufferHeight = 64;
    p.BackBufferFormat = RENDER_FMT_A8R8G8B8;
    p.hDeviceWindow = window;
    RenderDevice *device = nullptr;
    if (RENDER_FAILED(system->CreateDevice(0, RENDER_DEVTYPE_HAL, window, 0, &p, &device))) std::exit(3);
    // The signal is raised after the window and the device exist, so the loop below can find the
    // close message it leads to.
    if (signal) std::raise(SIGTERM);
    // Twenty frames are well above the five that the scripted case asks for, and they also bound
    // the run when no close ever comes.
    for (int frame = 0; frame < 20; frame++)
    {
        // Polling comes before the queue is emptied, so a close found by this poll is dispatched
        // in the same turn.
        PlatformPollEvents();
        PlatformMessage m;
        while (PlatformPeekMessage(&m, true)) PlatformDispatchMessage(&m);
        device->Present();
    }
    std::exit(4);
}

TEST(RenderGlWindow, ClosesOnSigterm)
{
    ASSERT_TRUE(kForced);
    // In this style googletest starts the test program anew for the child instead of going on from
    // a plain fork. The child thus sets up OpenGL itself, and kForced is initialised in it again.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RunUntilClosed(true), ::testing::ExitedWithCode(0), "");
}

TEST(RenderGlWindow, ClosesAfterTheScriptedFrames)
{
    ASSERT_TRUE(kForced);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The variable is set inside the tested statement, which runs in the child, so the parent's
    // environment and the other tests keep theirs.
    EXPECT_EXIT((setenv("VX_EXIT_AFTER_FRAMES", "5", 1), RunUntilClosed(false)), ::testing::ExitedWithCode(0), "");
}

} // namespace

// The software rasteriser's anisotropic path is many times slower than its
// trilinear one: the device says it has none, so the options pick trilinear.
TEST_F(RenderGl, SoftwareRasteriserReportsNoAnisotropicFiltering)
{
    Open(64, 64);
    RenderCaps caps;
    ASSERT_EQ(Device->GetDeviceCaps(&caps), RENDER_OK);
    // 1 is the value for no anisotropy at all, not 0.
    EXPECT_EQ(caps.MaxAnisotropy, 1u);
    EXPECT_EQ(caps.TextureFilterCaps & (RENDER_PTFILTERCAPS_MINFANISOTROPIC | RENDER_PTFILTERCAPS_MAGFANISOTROPIC), 0u);
    EXPECT_EQ(caps.RasterCaps & RENDER_PRASTERCAPS_ANISOTROPY, 0u);
    const uint32_t trilinear =
        RENDER_PTFILTERCAPS_MINFLINEAR | RENDER_PTFILTERCAPS_MAGFLINEAR | RENDER_PTFILTERCAPS_MIPFLINEAR;
    // Comparing with the whole mask demands all three linear filters; a test for non-zero would be
    // content with one of them.
    EXPECT_EQ(caps.TextureFilterCaps & trilinear, trilinear);
}

TEST(RenderGlNames, SoftwareRasterisersAreKnownByTheirRendererNames)
{
    // The names carry versions and hardware details around the telling part, so they have to be
    // recognised by what they contain. A null name, when the driver gives none, counts as
    // software.
    const struct
    {
        const char *Renderer;
        bool Software;
    } cases[] = {{"llvmpipe (LLVM 15.0.6, 256 bits)", true},
                 {"softpipe", true},
                 {"Google SwiftShader", true},
                 {"Mesa DRI Intel(R) UHD Graphics 620 (KBL GT2)", false},
                 {"NVIDIA GeForce RTX 3060/PCIe/SSE2", false},
                 {nullptr, true}};
    for (const auto &c : cases) EXPECT_EQ(GlIsSoftwareRenderer(c.Renderer), c.Software) << (c.Renderer ? c.Renderer : "null");
}
