// Checks of the renderer's drawing on the software rasteriser against values
// worked out by hand: the pixels a screen polygon covers and the texels it
// shows, the fog of the player view at a known distance and along a strip of
// changing distance, the mirror image's
// place and orientation, a tint of 128 that leaves the image as it was, the car effect's diffuse
// light and its highlight pixel by pixel, and screen quads drawn as one batch (also joined past
// quads of other textures they do not overlap) that give the pixels of each drawn alone.
#include "render/tests/MeshFixture.h"

#include "render/engine/eMatrices.h"
#include "render/engine/ePoly.h"
#include "render/lighting/Lighting.h"
#include "render/lighting/eLightContext.h"
#include "render/passes/PostProcess.h"
#include "render/passes/RenderFrame.h"
#include "render/passes/WorldPass.h"
#include "render/views/ePlatformView.h"
#include "render/views/eView.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{

uint32_t Channel(uint32_t argb, int shift) { return (argb >> shift) & 0xFF; }

const eLightMaterial kZeroMaterial = {};
const eLightContext kZeroContext = {};

// Channels within tolerance of each other.
bool Near(uint32_t a, uint32_t b, int tolerance)
{
    for (int shift : {0, 8, 16})
        if (std::abs((int)Channel(a, shift) - (int)Channel(b, shift)) > tolerance) return false;
    return true;
}

} // namespace

class RenderChecksGlTest : public MeshFixture
{
protected:
    void SetUp() override
    {
        RenderForceSoftwareGl();
        ASSERT_TRUE(Open(RenderCreateSystemOf(RENDER_BACKEND_GL), 640, 480)) << RenderLastMessage();
        StartRenderer();
        eSetupViews();
        eSetupCubeViews();
    }

    ImageData ReadBack()
    {
        ImageData image;
        EXPECT_TRUE(RenderTestReadBack(Context.Device, nullptr, &image));
        return image;
    }

    // The 2D pass's set-up: the back buffer, effect 8 with identity matrices, no depth.
    void Begin2D(uint32_t clear)
    {
        Context.Device->BeginScene();
        eSetRenderTarget(TARGET_BACK_BUFFER, TARGET_NO_CLEAR);
        Context.Device->Clear(0, nullptr, RENDER_CLEAR_TARGET | RENDER_CLEAR_ZBUFFER, clear, 1.0f, 0);
        eGetEffect(EFFECT_FE)->Begin();
        bIdentity(&eGetPlatformView(0)->ViewMatrix);
        bIdentity(&eGetPlatformView(0)->ProjectionMatrix);
        bIdentity(&eGetPlatformView(0)->ViewProjectionMatrix);
        eResetDrawCaches();
        eSetWorldMatrix(nullptr, 0);
        Context.Device->SetRenderState(RENDER_RS_ZENABLE, 0);
    }

    // A white polygon over a rectangle of the virtual screen, drawn unblended.
    static void DrawRectangle(TextureInfo *texture, float x0, float y0, float x1, float y1)
    {
        ePoly poly;
        poly.Init();
        const float corners[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
        for (int i = 0; i < 4; i++)
        {
            poly.Corners[i][0] = corners[i][0];
            poly.Corners[i][1] = corners[i][1];
            for (int c = 0; c < 4; c++) poly.Colours[i][c] = 0xFF;
        }
        eSetBlend(0, RENDER_BLEND_ONE, RENDER_BLEND_ZERO);
        eCommitBlendState();
        eDrawPoly(poly, texture, 'x');
    }

    void End2D()
    {
        eGetEffect(EFFECT_FE)->EndEffect();
        Context.Device->EndScene();
    }
    ePlatformSolid *MakeCarQuad();
    ImageData DrawCarQuad(ePlatformSolid *car, const eLightMaterial &material, const eLightContext &light);
};

// A polygon from (100, 100) to (400, 400) of the 640 x 480 screen covers
// pixels 100..399 both ways: 90,000 of them; a 4 x 4 texture's texel centres
// fall on every 100th pixel, where the texel's colour shows unblended.
TEST_F(RenderChecksGlTest, AScreenPolygonCoversTheHandComputedPixels)
{
    uint32_t texels[16];
    for (int i = 0; i < 16; i++) texels[i] = 0xFF000000u | (uint32_t)(i * 16) << 16 | (uint32_t)(255 - i * 16) << 8 | 0x40;
    TextureInfo *t = MakePatternTexture("CHECK", 4, 4, texels);
    Begin2D(0xFF000000u);
    DrawRectangle(t, 100, 100, 400, 400);
    End2D();
    const ImageData image = ReadBack();
    int covered = 0;
    for (uint32_t y = 0; y < 480; y++)
        for (uint32_t x = 0; x < 640; x++)
            if ((RenderTestPixel(image, x, y) & 0x00FFFFFF) != 0) covered++;
    EXPECT_EQ(covered, 300 * 300);
    EXPECT_NE(RenderTestPixel(image, 100, 100) & 0xFFFFFF, 0u);
    EXPECT_EQ(RenderTestPixel(image, 99, 100) & 0xFFFFFF, 0u);
    EXPECT_NE(RenderTestPixel(image, 399, 399) & 0xFFFFFF, 0u);
    EXPECT_EQ(RenderTestPixel(image, 400, 399) & 0xFFFFFF, 0u);
    for (int j = 0; j < 3; j++)
        for (int k = 0; k < 3; k++)
        {
            const uint32_t got = RenderTestPixel(image, 100 + 100 * k, 100 + 100 * j);
            EXPECT_TRUE(Near(got, texels[j * 4 + k], 1)) << "texel " << k << ", " << j << ": " << std::hex << got;
        }
    // The last texels' centres fall on the excluded edge; the last pixel is a hundredth short of them.
    EXPECT_TRUE(Near(RenderTestPixel(image, 399, 399), texels[15], 3));
}

namespace
{
// The player view's scene of the fog test: one black quad facing the camera 200 m ahead.
ePlatformSolid *sFogQuad;
const eSolidTextureEntry *sFogTable;
bMatrix4 sFogMatrix;
} // namespace

// The fog of a surface d ahead: "FOGVALUE" = (250, 1 / (250 - start), min(1 - density, 0.6)),
// the amount (1 - (250 - d) / (250 - start)) x min(1 - density, 0.6) of three quarters of the colour.
TEST_F(RenderChecksGlTest, FogAtAKnownDistance)
{
    TextureInfo *white = MakeTexture("WHITE");
    sFogQuad = MakeSolid(0, 1, 400.0f);
    sFogTable = Table({white});
    // The quad's plane x-z, 400 m square, centred ahead at y = 200.
    bIdentity(&sFogMatrix);
    sFogMatrix.v1 = bVector4(0, 0, 1, 0);
    sFogMatrix.v2 = bVector4(0, 1, 0, 0);
    sFogMatrix.v3 = bVector4(-200, 200, -200, 1);
    gRenderPassLinks.GetGameFlowState = [] { return (int)RENDER_GAMEFLOW_RACING; };
    gRenderPassLinks.GetViewFogState = [](int, eViewFogState *f) { *f = eViewFogState{50.0f, 0.55f, 0xC8C8C8}; };
    gRenderPassLinks.RenderRaceCars = [](eView *view) {
        eModelDraw draw = {sFogQuad, sFogTable, 1, nullptr, 0, 0};
        eRenderSolid(view, draw, &sFogMatrix, nullptr, 0, DRAW_EXTRA_NO_CULL);
    };
    int mover = 0;
    eGetView(1)->AttachMover((CameraMover *)&mover);
    Camera *camera = eGetView(1)->GetCamera();
    bMatrix4 view;
    eCreateLookAtMatrix(&view, bVector3(0, 0, 0), bVector3(0, 1, 0), bVector3(0, 0, 1));
    camera->SetCameraMatrix(view, 0.0f);
    camera->fov = 0x2000;
    camera->nearClip = 1.0f;
    const float amount = (1.0f - (250.0f - 200.0f) / (250.0f - 50.0f)) * 0.45f;
    const int expected = (int)std::lround(150.0f * amount); // 0xC8 x 0.75 = 150
    for (int fog : {1, 0})
    {
        TheRenderOptions.FogEnable = fog;
        // As the previous frame's end would have left it.
        Context.Device->Clear(0, nullptr, RENDER_CLEAR_TARGET | RENDER_CLEAR_ZBUFFER | RENDER_CLEAR_STENCIL, 0, 1.0f, 0);
        ePrepareFrame();
        eDrawFrameScene();
        const uint32_t centre = RenderTestPixel(ReadBack(), 320, 240);
        const int want = fog ? expected : 0;
        EXPECT_NEAR((int)Channel(centre, 16), want, 1) << "fog " << fog << " " << std::hex << centre;
        EXPECT_NEAR((int)Channel(centre, 0), want, 1) << "fog " << fog;
    }
    eGetView(1)->DetachMover((CameraMover *)&mover);
}

// The world effect fogs each pixel by its own distance: a strip across the screen whose distance
// runs from 0 at the left edge to 500 at the right (the matrices keep w at 1, so it changes
// evenly along the screen) has no fog up to the fog's start, the fog's full share beyond 250,
// and between them the share of the pixel's distance; a share clamped at the vertices instead
// would rise evenly from edge to edge. With the fog off the vertex colour shows unchanged.
TEST_F(RenderChecksGlTest, TheWorldEffectFogsEachPixelByItsOwnDistance)
{
    TextureInfo *white = MakeTexture("WHITE");
    eEffect *world = eGetEffect(EFFECT_WORLD);
    ASSERT_TRUE(world != nullptr && world->IsShader());
    struct Vertex
    {
        float X, Y, Z;
        uint32_t Colour;
        float U, V;
    };
    const uint32_t base = 0xFF400000u; // red 64
    const Vertex strip[4] = {{-1, -0.5f, 0.5f, base, 0, 0}, {1, -0.5f, 0.5f, base, 1, 0},
                             {-1, 0.5f, 0.5f, base, 0, 1}, {1, 0.5f, 0.5f, base, 1, 1}};
    bMatrix4 identity, toDistance;
    bIdentity(&identity);
    bIdentity(&toDistance);
    toDistance.v0.z = 250.0f; // the distance: 250 x + 250
    toDistance.v2.z = 0.0f;
    toDistance.v3.z = 250.0f;
    const float fogValue[4] = {250.0f, 1.0f / 200.0f, 0.6f, 0.0f}; // the fog starts at 50
    for (int fog : {1, 0})
    {
        Context.Device->BeginScene();
        eSetRenderTarget(TARGET_BACK_BUFFER, TARGET_NO_CLEAR);
        Context.Device->Clear(0, nullptr, RENDER_CLEAR_TARGET | RENDER_CLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
        world->Begin();
        world->SetMatrix(EPARAM_WORLDVIEWPROJECTION, identity);
        world->SetMatrix(EPARAM_WORLDVIEW, toDistance);
        world->SetMatrix(EPARAM_TEXTUREOFFSETMATRIX, identity);
        world->SetTexture(EPARAM_DIFFUSEMAP, eGetDeviceTexture(white));
        world->SetVector(EPARAM_FOGVALUE, fogValue);
        world->SetInt(EPARAM_FOGON, fog);
        world->SetInt(EPARAM_FOGCOLOR, (int32_t)0xFF00C800u); // green 200
        world->BeginPass(0);
        Context.Device->SetRenderState(RENDER_RS_ZENABLE, 0);
        Context.Device->SetRenderState(RENDER_RS_CULLMODE, RENDER_CULL_NONE);
        world->CommitChanges();
        Context.Device->DrawPrimitiveUP(RENDER_PT_TRIANGLESTRIP, 2, strip, sizeof(Vertex));
        world->EndPass();
        world->EndEffect();
        Context.Device->EndScene();
        const ImageData image = ReadBack();
        for (int column : {8, 48, 96, 128, 160, 192, 256, 300, 340, 480, 632})
        {
            // Pixel centres on whole coordinates: the column's x is column / 320 - 1.
            const float distance = 250.0f * ((float)column / 320.0f - 1.0f) + 250.0f;
            const float share = fog ? std::fmin(std::fmax(1.0f - (250.0f - distance) / 200.0f, 0.0f), 1.0f) * 0.6f : 0.0f;
            const uint32_t got = RenderTestPixel(image, (uint32_t)column, 240);
            EXPECT_NEAR((int)Channel(got, 8), (int)std::lround(200.0f * share), 2)
                << "fog " << fog << " column " << column << " " << std::hex << got;
            EXPECT_NEAR((int)Channel(got, 16), (int)std::lround(64.0f * (1.0f - share)), 2)
                << "fog " << fog << " column " << column << " " << std::hex << got;
            EXPECT_EQ(Channel(got, 0), 0u) << "fog " << fog << " column " << column;
        }
    }
}

// The mirror image sits at x 200..439, y 15..94 of the 640 x 480 screen, left
// and right swapped: the mirror's left half (black) shows on the right.
TEST_F(RenderChecksGlTest, TheMirrorImageIsReversedInItsPlace)
{
    int player = 0, mirror = 0;
    gRenderPassLinks.IsMirrorHidden = [](CameraMover *) { return false; };
    eGetView(1)->AttachMover((CameraMover *)&player);
    eGetView(3)->AttachMover((CameraMover *)&mirror);
    ePrepareFrame();
    ASSERT_TRUE(eGetView(3)->Active);
    Context.Device->BeginScene();
    Context.Device->SetRenderTarget(0, eGetRenderTarget(TARGET_MIRROR)->Color);
    Context.Device->SetDepthStencilSurface(nullptr);
    const RenderRect left = {0, 0, 128, 256}, right = {128, 0, 256, 256};
    Context.Device->Clear(1, &left, RENDER_CLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    Context.Device->Clear(1, &right, RENDER_CLEAR_TARGET, 0xFFFFFFFFu, 1.0f, 0);
    eSetRenderTarget(TARGET_BACK_BUFFER, TARGET_NO_CLEAR);
    Context.Device->Clear(0, nullptr, RENDER_CLEAR_TARGET, 0xFF0000FFu, 1.0f, 0);
    eRender2D(false);
    Context.Device->EndScene();
    const ImageData image = ReadBack();
    EXPECT_EQ(RenderTestPixel(image, 205, 55) & 0xFFFFFF, 0xFFFFFFu) << "the mirror's right half on the left";
    EXPECT_EQ(RenderTestPixel(image, 435, 55) & 0xFFFFFF, 0x000000u);
    EXPECT_EQ(RenderTestPixel(image, 200, 15) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(RenderTestPixel(image, 439, 94) & 0xFFFFFF, 0x000000u);
    for (auto p : {std::pair<int, int>{199, 55}, {440, 55}, {300, 14}, {300, 95}})
        EXPECT_EQ(RenderTestPixel(image, p.first, p.second) & 0xFFFFFF, 0x0000FFu) << p.first << ", " << p.second;
    eGetView(1)->DetachMover((CameraMover *)&player);
    eGetView(3)->DetachMover((CameraMover *)&mirror);
}

// Twice the product with 127.5 / 255 (bytes 128) gives back the image, to a unit.
TEST_F(RenderChecksGlTest, ATintOf128LeavesTheImage)
{
    uint32_t texels[16 * 16];
    for (int i = 0; i < 256; i++) texels[i] = 0xFF000000u | (uint32_t)i << 16 | (uint32_t)(255 - i) << 8 | (uint32_t)(i * 7 & 255);
    TextureInfo *t = MakePatternTexture("GRADIENT", 16, 16, texels);
    Begin2D(0xFF000000u);
    DrawRectangle(t, 0, 0, 640, 480);
    End2D();
    const ImageData before = ReadBack();
    const int c = (int)std::lround(eTintChannel(128, 0.7f));
    Context.Device->BeginScene();
    eFullScreenColourQuad(eGetRenderTarget(TARGET_BACK_BUFFER)->Color, nullptr,
                          0xFF000000u | (uint32_t)c << 16 | (uint32_t)c << 8 | (uint32_t)c, true,
                          RENDER_BLEND_DESTCOLOR, RENDER_BLEND_SRCCOLOR, true);
    Context.Device->EndScene();
    const ImageData after = ReadBack();
    int changed = 0;
    for (uint32_t y = 0; y < 480; y += 3)
        for (uint32_t x = 0; x < 640; x += 3)
            if (!Near(RenderTestPixel(before, x, y), RenderTestPixel(after, x, y), 1)) changed++;
    EXPECT_EQ(changed, 0);
}

// A car quad of 10 x 10 at y = 0 facing the camera, which looks along +y from (0, -10, 0).
ePlatformSolid *RenderChecksGlTest::MakeCarQuad()
{
    SolidPlatformDesc d;
    d.NameHash = 0xCA4;
    d.SolidFlags = SOLID_PLATFORM_FLAG_CAR;
    d.VertexStride = 36;
    const float corners[4][2] = {{-5, -5}, {5, -5}, {5, 5}, {-5, 5}};
    for (const auto &c : corners)
    {
        const float v[8] = {c[0], 0.0f, c[1], 0.0f, -1.0f, 0.0f, 0.0f, 0.0f};
        uint8_t bytes[36] = {};
        std::memcpy(bytes, v, 24);
        const uint32_t colour = 0xFFFFFFFFu;
        std::memcpy(bytes + 24, &colour, 4);
        d.Vertices.insert(d.Vertices.end(), bytes, bytes + 36);
    }
    d.Indices = {0, 1, 2, 0, 2, 3};
    const float lo[3] = {-5, -1, -5}, hi[3] = {5, 1, 5};
    d.Meshes.push_back(MakeSolidMesh(lo, hi, 0, 0, 0, 6, 0, 4));
    ChunkWriter w;
    WriteSolidPlatformChunk(w, d);
    ePlatformSolid *car = eLoadSolidPlatformData(nullptr, (bChunk *)PoolCopy(w.Bytes().Data(), w.Bytes().Size()));
    if (car != nullptr) Solids.push_back(car);
    return car;
}

// The car quad drawn white in the player view with a material and a light context; the image read back.
ImageData RenderChecksGlTest::DrawCarQuad(ePlatformSolid *car, const eLightMaterial &material,
                                          const eLightContext &light)
{
    TextureInfo *white = MakeTexture("CARWHITE");
    eSolidLightEntry lights = {0, {}};
    lights.Material = (eLightMaterial *)PoolCopy(&material, sizeof(eLightMaterial));
    const eSolidLightEntry *lightTable = (const eSolidLightEntry *)PoolCopy(&lights, sizeof(lights));
    eLightContext *context = (eLightContext *)PoolCopy(&light, sizeof(eLightContext));
    Camera *camera = eGetView(1)->GetCamera();
    bMatrix4 view;
    eCreateLookAtMatrix(&view, bVector3(0, -10, 0), bVector3(0, 0, 0), bVector3(0, 0, 1));
    camera->SetCameraMatrix(view, 0.0f);
    camera->fov = 0x3000;
    eGetView(1)->Active = 1;
    eGetView(1)->SetupMatrices(0.0f, 0.0f);
    bMatrix4 model;
    bIdentity(&model);
    Context.Device->BeginScene();
    eSetRenderTarget(TARGET_BACK_BUFFER, TARGET_CLEAR);
    eSetFrameDefaultStates();
    // The loader validated with fog on; the world pass starts without it.
    eGetEffect(EFFECT_WORLD)->SetInt(EPARAM_FOGON, 0);
    eModelDraw draw = {car, Table({white}), 1, lightTable, 1, 0};
    eRenderSolid(eGetView(1), draw, &model, context, 0, DRAW_EXTRA_NO_CULL);
    eFlushBuckets();
    Context.Device->EndScene();
    return ReadBack();
}

// A car surface facing the camera lit by a light context of two irradiance
// groups: E(n) = g0 + g8 n.y, so with n = (0, -1, 0) the colour is
// white x (diffuse minimum + diffuse range x (0.3 + 0.2)) = 0.6 of full.
TEST_F(RenderChecksGlTest, TheCarEffectLightsByTheIrradianceForm)
{
    ePlatformSolid *car = MakeCarQuad();
    ASSERT_NE(car, nullptr);
    ASSERT_EQ(car->Effect, EFFECT_CAR);
    eLightMaterial material = kZeroMaterial;
    material.DiffuseMinScale = 0.1f;
    material.DiffuseMaxScale = 1.1f;
    for (int c = 0; c < 3; c++) material.DiffuseColour[c] = material.DiffuseColour2[c] = 1.0f;
    eLightContext context = kZeroContext;
    context.Harmonic[0] = bVector4(0.3f, 0.3f, 0.3f, 0.3f);
    context.Harmonic[8] = bVector4(-0.2f, -0.2f, -0.2f, -0.2f);
    context.EyePosition = bVector4(0, -3, 0, 1);
    const uint32_t centre = RenderTestPixel(DrawCarQuad(car, material, context), 320, 240);
    // 0.1 + (1.1 - 0.1) x 0.5 = 0.6 of 255.
    EXPECT_NEAR((int)Channel(centre, 16), 153, 1) << std::hex << centre;
    EXPECT_NEAR((int)Channel(centre, 8), 153, 1);
}

// The highlight is worked out at each pixel from its own way to the eye: with the eye off the
// quad's middle at (1, -3, 0.5) and the light's mean direction (0, -1, 0), the highlight of power 8
// is (3 / |eye - p|)^8, about 0.9 in front of the eye and under 0.002 at every corner. Along the middle
// row each pixel has the value of its own place (it fails with the highlight worked out at the
// corners, or with the way to the eye made unit length there: the corners' ways differ in length).
TEST_F(RenderChecksGlTest, TheCarHighlightFollowsEachPixelsWayToTheEye)
{
    ePlatformSolid *car = MakeCarQuad();
    ASSERT_NE(car, nullptr);
    eLightMaterial material = kZeroMaterial;
    material.SpecularMaxScale = 1.0f;
    for (int c = 0; c < 3; c++) material.SpecularColour2[c] = 1.0f;
    material.Shininess = 8.0f / 1.1f;
    eLightContext context = kZeroContext;
    context.Harmonic[8] = bVector4(0.0f, 0.0f, 0.0f, -1.0f);
    const bVector3 eye(1.0f, -3.0f, 0.5f);
    context.EyePosition = bVector4(eye.x, eye.y, eye.z, 1.0f);
    const ImageData image = DrawCarQuad(car, material, context);
    // The quad's x at a column of the middle row: the plane y = 0 lies square to the view, so
    // the column moves with x alone.
    const bMatrix4 &m = eGetPlatformView(1)->ViewProjectionMatrix;
    auto column = [&m](float x) {
        const float clipX = x * m(0, 0) + m(3, 0), clipW = x * m(0, 3) + m(3, 3);
        return (clipX / clipW + 1.0f) * 320.0f;
    };
    const float c0 = column(0.0f), perUnit = column(1.0f) - c0;
    ASSERT_GT(perUnit, 20.0f);
    int checked = 0;
    for (int col = 150; col <= 490; col += 20)
    {
        const float x = ((float)col + 0.5f - c0) / perUnit;
        if (x < -4.5f || x > 4.5f) continue;
        const bVector3 toEye = eye - bVector3(x, 0.0f, 0.0f);
        const float highlight = std::pow(3.0f / bLength(toEye), 8.0f);
        const uint32_t got = RenderTestPixel(image, (uint32_t)col, 240);
        for (int shift : {0, 8, 16})
            EXPECT_NEAR((int)Channel(got, shift), (int)std::lround(255.0f * highlight), 3)
                << "column " << col << " x " << x << " " << std::hex << got;
        checked++;
    }
    EXPECT_GE(checked, 10);
}

// The device drawing each draw as it comes (no joining of its own), so that quads drawn one by one
// are fans on the rasteriser.
struct ScreenQuad;
class PlainDrawsGlTest : public RenderChecksGlTest
{
protected:
    void SetUp() override
    {
        setenv("VX_GL_DRAWS", "plain", 1);
        RenderChecksGlTest::SetUp();
        unsetenv("VX_GL_DRAWS");
    }
    ImageData DrawScreenQuads(const std::vector<ScreenQuad> &quads, bool batched, int *draws);
};

// A screen quad of a texture: its corners on the virtual screen and their colours (red, green,
// blue, alpha).
struct ScreenQuad
{
    TextureInfo *Texture;
    float Corners[4][2];
    uint8_t Colours[4][4];
};

// The quads drawn blended over a cleared screen, one by one or through the screen quad batch; the
// draws they took and the pixels.
ImageData PlainDrawsGlTest::DrawScreenQuads(const std::vector<ScreenQuad> &quads, bool batched, int *draws)
{
    Begin2D(0xFF203040u);
    eClearRenderStats();
    if (batched) eBeginScreenQuadBatch();
    for (const ScreenQuad &q : quads)
    {
        ePoly poly;
        poly.Init();
        for (int i = 0; i < 4; i++)
        {
            poly.Corners[i][0] = q.Corners[i][0];
            poly.Corners[i][1] = q.Corners[i][1];
            std::memcpy(poly.Colours[i], q.Colours[i], 4);
        }
        eDrawPoly(poly, q.Texture, 'x');
    }
    if (batched) eEndScreenQuadBatch();
    *draws = gRenderStats.DrawCalls;
    End2D();
    return ReadBack();
}

// The pixels (colour and alpha) where two frames differ, and those of the first the quads cover.
void CompareFrames(const ImageData &one, const ImageData &other, int *covered, int *differing)
{
    *covered = *differing = 0;
    ASSERT_EQ(one.Width, other.Width);
    ASSERT_EQ(one.Height, other.Height);
    for (uint32_t y = 0; y < one.Height; y++)
        for (uint32_t x = 0; x < one.Width; x++)
        {
            const uint32_t p = RenderTestPixel(one, x, y);
            *covered += (p & 0xFFFFFF) != 0x203040u;
            *differing += p != RenderTestPixel(other, x, y);
        }
}

// Overlapping blended quads of two textures, each with four corner colours that no plane holds and
// tilted corners, come to the same pixels drawn one by one as fans and drawn from the screen quad
// batch as one triangle list a run of one texture.
TEST_F(PlainDrawsGlTest, BatchedScreenQuadsGiveThePixelsOfEachDrawnAlone)
{
    uint32_t texels[2][16];
    for (int i = 0; i < 16; i++)
    {
        texels[0][i] = (uint32_t)(0x60 + i * 9) << 24 | (uint32_t)(i * 16) << 16 | 0x80 << 8 | (uint32_t)(255 - i * 12);
        texels[1][i] = (uint32_t)(0xF0 - i * 7) << 24 | 0x30 << 16 | (uint32_t)(i * 15) << 8 | 0x90;
    }
    TextureInfo *a = MakePatternTexture("BATCH_A", 4, 4, texels[0], 0, 0, 1);
    TextureInfo *b = MakePatternTexture("BATCH_B", 4, 4, texels[1], 0, 0, 1);
    TextureInfo *order[] = {a, a, a, b, b, a, a};
    std::vector<ScreenQuad> quads;
    for (int q = 0; q < 7; q++)
    {
        const float x = 60.0f + 70.0f * q, y = 80.0f + 25.0f * q;
        ScreenQuad quad = {order[q], {{x, y}, {x + 190.0f, y + 30.0f}, {x + 150.0f, y + 230.0f}, {x - 20.0f, y + 170.0f}}, {}};
        for (int i = 0; i < 4; i++)
        {
            const uint8_t c[4] = {(uint8_t)(i == 0 ? 0xFF : 0x20 + 40 * q), (uint8_t)(i == 2 ? 0xFF : 0x10),
                                  (uint8_t)(i == 1 ? 0xF0 : 0x40), (uint8_t)(0x90 + 0x18 * i)};
            std::memcpy(quad.Colours[i], c, 4);
        }
        quads.push_back(quad);
    }
    int alone = 0, batched = 0;
    const ImageData one = DrawScreenQuads(quads, false, &alone);
    const ImageData together = DrawScreenQuads(quads, true, &batched);
    EXPECT_EQ(alone, 7);
    EXPECT_EQ(batched, 3);
    int covered = 0, differing = 0;
    CompareFrames(one, together, &covered, &differing);
    EXPECT_GT(covered, 60000) << "the quads cover much of the screen";
    EXPECT_EQ(differing, 0);
}

// A HUD's layout: panels with labels on them, one after the other, an icon over two panels and a
// panel laid over the label before it. The batch joins each texture's quads past the others they
// share no pixel with (one run of panels, of labels, of icons) and draws the late panel in a run
// after the labels; the pixels are those of each quad drawn alone in the order it came.
TEST_F(PlainDrawsGlTest, ScreenQuadsJoinedPastQuadsTheyDoNotOverlapGiveThePixelsOfEachDrawnAlone)
{
    uint32_t texels[3][16];
    for (int i = 0; i < 16; i++)
    {
        texels[0][i] = 0xA0u << 24 | (uint32_t)(0x20 + i * 8) << 16 | 0x60 << 8 | 0x30;
        texels[1][i] = (uint32_t)(0x80 + i * 8) << 24 | 0xF0 << 16 | (uint32_t)(i * 15) << 8 | 0xE0;
        texels[2][i] = (uint32_t)(0xC0 + i * 3) << 24 | (uint32_t)(i * 12) << 16 | 0xD0 << 8 | (uint32_t)(0xFF - i * 9);
    }
    TextureInfo *panel = MakePatternTexture("HUD_PANEL", 4, 4, texels[0], 0, 0, 1);
    TextureInfo *label = MakePatternTexture("HUD_LABEL", 4, 4, texels[1], 0, 0, 1);
    TextureInfo *icon = MakePatternTexture("HUD_ICON", 4, 4, texels[2], 0, 0, 1);
    std::vector<ScreenQuad> quads;
    auto add = [&](TextureInfo *t, float x0, float y0, float x1, float y1, uint8_t alpha) {
        ScreenQuad q = {t, {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, {}};
        for (int i = 0; i < 4; i++)
        {
            const uint8_t c[4] = {(uint8_t)(0x60 + 0x30 * i), 0x80, (uint8_t)(0xF0 - 0x28 * i), alpha};
            std::memcpy(q.Colours[i], c, 4);
        }
        quads.push_back(q);
    };
    for (int p = 0; p < 4; p++)
    {
        const float x = 20.0f + 150.0f * p;
        add(panel, x, 40.0f, x + 130.0f, 160.0f, 0xC0);
        add(label, x + 10.0f, 60.0f, x + 70.0f, 90.0f, 0xE0);
        add(label, x + 60.0f, 100.0f, x + 120.0f, 130.0f, 0x90);
        if (p == 1) add(icon, 120.0f, 120.0f, 200.0f, 200.0f, 0xFF);
    }
    add(panel, 40.0f, 80.0f, 110.0f, 140.0f, 0x70);
    add(label, 30.0f, 300.0f, 300.0f, 340.0f, 0xB0);
    int alone = 0, batched = 0;
    const ImageData one = DrawScreenQuads(quads, false, &alone);
    const ImageData together = DrawScreenQuads(quads, true, &batched);
    EXPECT_EQ(alone, (int)quads.size());
    EXPECT_EQ(batched, 4) << "panels, labels, the icon, the panel over a label";
    int covered = 0, differing = 0;
    CompareFrames(one, together, &covered, &differing);
    EXPECT_GT(covered, 60000) << "the quads cover much of the screen";
    EXPECT_EQ(differing, 0);
}
