// Light flares and particles as the software rasteriser draws them, against
// pixels worked out by hand from the flare element table, the emitter
// definition and the player view's projection:
//   view 1 on a 640 x 480 screen: x scale 1 / tan(fov x 1.1 / 2), y scale
//   1 / tan(fov x 0.75 x 1.1 / 0.8695652 / 2) (angles in 65536ths of a turn,
//   cut to whole units); a point (X, Y, Z) seen from the origin looking along
//   +y with +z up lands on column 320 + 320 xs X / Y, row 240 - 240 ys Z / Y.
// A pixel is covered when its centre (i + 0.5) lies inside; the edges are
// allowed one pixel either way (the rasteriser's tie rule and the sine
// table's rounding), the colours two units of 255.
#include "render/tests/MeshFixture.h"

#include "render/engine/eMatrices.h"
#include "render/passes/RenderFrame.h"
#include "render/packs/QuadBatch.h"
#include "render/particles/LightFlares.h"
#include "render/particles/Particles.h"
#include "render/views/Camera.h"
#include "render/views/eView.h"
#include "tools/EffectDataWriter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>

namespace
{

const uint32_t kParticleTextureHash = 0x5A1E0001u;
const uint32_t kBackground = 0xFF204060u; // red 32, green 64, blue 96

int Red(uint32_t argb) { return (int)(argb >> 16 & 0xFF); }
int Green(uint32_t argb) { return (int)(argb >> 8 & 0xFF); }
int Blue(uint32_t argb) { return (int)(argb & 0xFF); }

::testing::AssertionResult ColourNear(uint32_t got, int r, int g, int b, int tolerance = 2)
{
    if (std::abs(Red(got) - r) <= tolerance && std::abs(Green(got) - g) <= tolerance &&
        std::abs(Blue(got) - b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << Red(got) << ", " << Green(got) << ", " << Blue(got)
                                         << "), want (" << r << ", " << g << ", " << b << ")";
}

// The pixels that differ from the background: their bounding box and count.
struct Footprint
{
    int X0 = 1 << 30, Y0 = 1 << 30, X1 = -1, Y1 = -1, Count = 0;
};

Footprint FootprintOf(const ImageData &image, uint32_t background)
{
    Footprint f;
    for (int y = 0; y < 480; y++)
        for (int x = 0; x < 640; x++)
        {
            if (ColourNear(RenderTestPixel(image, (uint32_t)x, (uint32_t)y), Red(background), Green(background),
                           Blue(background), 0))
                continue;
            f.X0 = std::min(f.X0, x);
            f.Y0 = std::min(f.Y0, y);
            f.X1 = std::max(f.X1, x);
            f.Y1 = std::max(f.Y1, y);
            f.Count++;
        }
    return f;
}

} // namespace

class GlowsAndParticlesGlTest : public MeshFixture
{
protected:
    std::vector<bChunk *> Loaded;
    std::vector<uint32_t> Registered;

    void SetUp() override
    {
        RenderForceSoftwareGl();
        ASSERT_TRUE(Open(RenderCreateSystemOf(RENDER_BACKEND_GL), 640, 480)) << RenderLastMessage();
        StartRenderer();
        ASSERT_TRUE(eQuadBatchCreate(1000));
        eSetupViews();
        eInitLightFlares();
        InitParticlePools();
        InitAcidParticlePool();
        AcidResetGroups();
        TheRenderOptions.ParticleSystemEnable = 1;
    }

    void TearDown() override
    {
        for (auto it = Loaded.rbegin(); it != Loaded.rend(); ++it) UnloadAcidEmitterChunk(*it);
        AcidResetGroups();
        ReleaseAcidParticlePool();
        for (uint32_t hash : Registered) eUnregisterRuntimeTexture(hash);
        eFindLightFlareTextures();
        eGetView(1)->Active = 0;
        eQuadBatchRelease();
        MeshFixture::TearDown();
    }

    // A texture the loaders find by its hash, as a pack's would be.
    TextureInfo *Register(uint32_t hash, const uint32_t *texels, int blend)
    {
        TextureInfo *t = MakePatternTexture("SPRITE", 4, 4, texels, 0, 0, blend);
        t->NameHash = hash;
        EXPECT_TRUE(eRegisterRuntimeTexture(hash, t));
        Registered.push_back(hash);
        return t;
    }

    // View 1's camera at the origin looking along +y, +z up.
    static eView *LookAlongY(int fov)
    {
        eView *view = eGetView(1);
        Camera *camera = view->GetCamera();
        bMatrix4 m;
        eCreateLookAtMatrix(&m, bVector3(0, 0, 0), bVector3(0, 1, 0), bVector3(0, 0, 1));
        camera->SetCameraMatrix(m, 0.0f);
        camera->fov = (uint16_t)fov;
        camera->nearClip = 1.0f;
        view->Active = 1;
        view->SetupMatrices(0.0f, 0.0f);
        return view;
    }

    // One frame of the world pass's glow and particle drawing: effect 13 over a cleared back buffer.
    ImageData DrawGlows(uint32_t background, const std::function<void()> &draw)
    {
        Context.Device->BeginScene();
        eSetRenderTarget(TARGET_BACK_BUFFER, TARGET_NO_CLEAR);
        Context.Device->Clear(0, nullptr, RENDER_CLEAR_TARGET | RENDER_CLEAR_ZBUFFER, background, 1.0f, 0);
        eSetFrameDefaultStates();
        eResetDrawCaches();
        eEffect *effect = eGetEffect(EFFECT_WORLD_NODEPTH);
        effect->SetInt(EPARAM_FOGON, 0);
        effect->Begin();
        draw();
        effect->EndEffect();
        Context.Device->EndScene();
        ImageData image;
        EXPECT_TRUE(RenderTestReadBack(Context.Device, nullptr, &image));
        return image;
    }
};

// A traffic light (type 13: element E13, size 30 at any intensity, colour
// (110, 75, 0), alpha 150, pulled 4 units toward the camera, depth factor
// clamped to [0.001, 0.1], texture slot 2) taken as a kind-1 frame flare at
// (10, 100, 5), drawn by the player view's pass with fov 0x2000:
//   xs = 1 / tan(4505 units) = 2.16950, ys = 1 / tan(3886 units) = 2.55874;
//   d = |(10, 100, 5)| = 100.623: depth factor min(0.100623, 0.1) = 0.1, so a
//   quad 30 x 0.1 = 3 units square, its centre at (10, 100, 5) x (1 - 4 / d),
//   depth 96.0248;
//   centre: column 320 + 320 xs 10 / 100 = 389.42, row 240 - 240 ys 5 / 100 = 209.30;
//   columns 389.42 -+ 320 xs 1.5 / 96.0248 = 378.58 .. 400.27: pixels 379 .. 399 (21);
//   rows 209.30 -+ 240 ys 1.5 / 96.0248 = 199.70 .. 218.89: pixels 200 .. 218 (19);
//   colour word alpha min(255, 2 x 150) = 255, blue 0, green 75, red 110.
// The texture's four 2 x 2 blocks (red, green / white, grey 128) show in the
// quad's quarters, each times (110, 75, 0) / 255 and added to the black screen
// (the glow's blend: source alpha, one): red (110, 0, 0), green (0, 75, 0),
// white (110, 75, 0), grey (55, 38, 0).
TEST_F(GlowsAndParticlesGlTest, AFlareDrawsItsTextureWhereAndAsLargeAsTheTableSays)
{
    const uint32_t R = 0xFFFF0000u, G = 0xFF00FF00u, W = 0xFFFFFFFFu, H = 0xFF808080u;
    const uint32_t texels[16] = {R, R, G, G, R, R, G, G, W, W, H, H, W, W, H, H};
    Register(LIGHT_FLARE_TEXTURE_HASHES[2], texels, 2);
    eFindLightFlareTextures();
    ASSERT_NE(eGetLightFlareTexture(2), nullptr);
    eView *view = LookAlongY(0x2000);
    eLightFlare *flare = eAllocFrameLightFlare(1, 1);
    ASSERT_NE(flare, nullptr);
    flare->PositionX = 10.0f;
    flare->PositionY = 100.0f;
    flare->PositionZ = 5.0f;
    flare->Type = LIGHT_FLARE_TRAFFIC_LIGHT;
    int drawn = 0;
    const ImageData image = DrawGlows(0xFF000000u, [&] { drawn = eDrawFrameLightFlares(view, 0, 0); });
    EXPECT_EQ(drawn, 1);

    const Footprint f = FootprintOf(image, 0xFF000000u);
    EXPECT_NEAR(f.X0, 379, 1);
    EXPECT_NEAR(f.X1, 399, 1);
    EXPECT_NEAR(f.Y0, 200, 1);
    EXPECT_NEAR(f.Y1, 218, 1);
    EXPECT_NEAR(f.Count, 21 * 19, 21 + 19);
    // The quarters' centres: columns 389.42 -+ 5.42, rows 209.30 -+ 4.80. Each
    // row of quarters shows one row of blocks, left to right as in the texture.
    const uint32_t topLeft = RenderTestPixel(image, 384, 204), topRight = RenderTestPixel(image, 394, 204);
    const uint32_t lowLeft = RenderTestPixel(image, 384, 214), lowRight = RenderTestPixel(image, 394, 214);
    const bool redRowOnTop = ColourNear(topLeft, 110, 0, 0);
    const uint32_t redLeft = redRowOnTop ? topLeft : lowLeft, greenRight = redRowOnTop ? topRight : lowRight;
    const uint32_t whiteLeft = redRowOnTop ? lowLeft : topLeft, greyRight = redRowOnTop ? lowRight : topRight;
    EXPECT_TRUE(ColourNear(redLeft, 110, 0, 0)) << "red";
    EXPECT_TRUE(ColourNear(greenRight, 0, 75, 0)) << "green";
    EXPECT_TRUE(ColourNear(whiteLeft, 110, 75, 0)) << "white";
    EXPECT_TRUE(ColourNear(greyRight, 55, 38, 0)) << "grey";
}

// The fade with distance of the on-demand pass (type 1: full to 3900 units,
// nothing beyond 4000): the same traffic light straight ahead on a telephoto
// view (fov 410: xs = 1 / tan(225 units) = 46.350, ys = 1 / tan(194 units) =
// 53.759), a quad of about 11 x 10 pixels round the screen centre; its centre
// pixel shows white x (110, 75, 0) x alpha / 255 with alpha = min(255, 2 x 150 x fade):
//   3850: fade 1, alpha 255: (110, 75, 0);
//   3925: fade 0.75, alpha 225: (97, 66, 0);
//   3975: fade 0.25, alpha 75: (32, 22, 0);
//   4010: beyond the far distance, nothing drawn.
TEST_F(GlowsAndParticlesGlTest, AFlareFadesWithDistanceInPixels)
{
    uint32_t white[16];
    for (uint32_t &t : white) t = 0xFFFFFFFFu;
    Register(LIGHT_FLARE_TEXTURE_HASHES[2], white, 2);
    eFindLightFlareTextures();
    eView *view = LookAlongY(410);
    const struct
    {
        float Distance;
        int Red, Green;
    } cases[] = {{3850, 110, 75}, {3925, 97, 66}, {3975, 32, 22}, {4010, 0, 0}};
    for (const auto &c : cases)
    {
        eLightFlare flare;
        std::memset(&flare, 0, sizeof(flare));
        flare.PositionY = c.Distance;
        flare.ReflectPosZ = LIGHT_FLARE_NO_REFLECTION;
        flare.DirectionZ = -1.0f;
        flare.Type = LIGHT_FLARE_TRAFFIC_LIGHT;
        bMatrix4 identity;
        bIdentity(&identity);
        const ImageData image = DrawGlows(0xFF000000u, [&] {
            eDrawLightFlare(view, &flare, &identity, 1.0f, 0, 1, 0.0f, 0);
        });
        EXPECT_TRUE(ColourNear(RenderTestPixel(image, 320, 240), c.Red, c.Green, 0)) << "at " << c.Distance;
        if (c.Red == 0) continue;
        const Footprint f = FootprintOf(image, 0xFF000000u);
        EXPECT_NEAR(f.X1 - f.X0 + 1, 11, 1) << "at " << c.Distance;
        EXPECT_NEAR(f.Y1 - f.Y0 + 1, 10, 1) << "at " << c.Distance;
    }
}

// One particle of a definition of size 2 and colour (200, 100, 50, 128) all
// its life, on the first frame of a texture of two frames side by side
// (white | red) that blends by its alpha (blend mode 1), at (-4, 50, 3), seen
// with fov 0x2000 (xs 2.16950, ys 2.55874):
//   a camera-facing square of side 2 at depth 50;
//   columns 320 + 320 xs (-5 .. -3) / 50 = 250.58 .. 278.35: pixel centres 251 .. 278 (28);
//   rows 240 - 240 ys (4 .. 2) / 50 = 190.87 .. 215.44: pixel centres 191 .. 215 (25);
//   at the centre (264.46, 203.15) the first frame's middle, white; blended by
//   its alpha over the background (32, 64, 96):
//   (200 x 128 + 32 x 127) / 255 = 116.3, (100 x 128 + 64 x 127) / 255 = 82.1,
//   (50 x 128 + 96 x 127) / 255 = 72.9.
// (The particle batch once set the device's transform and texture, which the
// effect's shaded technique does not read: the particle landed where the
// previous draw's matrix put it, and black.)
TEST_F(GlowsAndParticlesGlTest, AParticleCoversItsSquareInItsBlendedColour)
{
    const uint32_t W = 0xFFFFFFFFu, R = 0xFFFF0000u;
    const uint32_t texels[16] = {W, W, R, R, W, W, R, R, W, W, R, R, W, W, R, R};
    Register(kParticleTextureHash, texels, 1);
    AcidEmitterDataDesc data;
    data.Name = "GLSMOKE";
    data.GroupKey = 0;
    data.TextureHash = kParticleTextureHash;
    data.Log2Columns = 1;
    data.Rate = 1.0f;
    data.Life = 2.0f;
    data.Speed = 0.0f;
    data.SizeCurve[3][0] = 2.0f;
    data.ColourCurve[3][0] = 200.0f;
    data.ColourCurve[3][1] = 100.0f;
    data.ColourCurve[3][2] = 50.0f;
    data.ColourCurve[3][3] = 128.0f;
    AcidEmitterDesc emitter;
    emitter.Name = "GLSMOKE1";
    emitter.DataKey = bStringHash("GLSMOKE");
    emitter.State = ACID_WAITING;
    emitter.Matrix.v3 = bVector4(-4.0f, 50.0f, 3.0f, 1.0f);
    AcidParticleDataDesc desc;
    desc.Definitions.push_back(data);
    desc.Emitters.push_back(emitter);
    ChunkWriter w;
    WriteAcidParticleChunk(w, desc);
    bChunk *chunk = (bChunk *)PoolCopy(w.Bytes().Data(), w.Bytes().Size());
    ASSERT_EQ(LoadAcidEmitterChunk(chunk), 1);
    Loaded.push_back(chunk);

    eView *view = LookAlongY(0x2000);
    AcidEmitterGroup *group = AcidGetWorldGroup();
    group->Update(0.0f); // the group learns where the cameras are
    AcidEmitter *e = group->Active.First;
    ASSERT_NE(e, nullptr);
    ASSERT_NE(e->Data.Get(), nullptr);
    ASSERT_EQ(e->Data.Get()->Texture.Get(), Textures.back());
    group->UpdateEmitter(e, -0.5f, nullptr); // a burst of half a second at one a second: one particle
    ASSERT_EQ(group->CountParticles(), 1);

    const ImageData image = DrawGlows(kBackground, [&] { group->Render(view); });
    EXPECT_EQ(group->ParticlesDrawn, 1);
    const Footprint f = FootprintOf(image, kBackground);
    EXPECT_EQ(f.X0, 251);
    EXPECT_EQ(f.X1, 278);
    EXPECT_EQ(f.Y0, 191);
    EXPECT_EQ(f.Y1, 215);
    EXPECT_EQ(f.Count, 28 * 25);
    EXPECT_TRUE(ColourNear(RenderTestPixel(image, 264, 203), 116, 82, 73)) << "centre";
    EXPECT_TRUE(ColourNear(RenderTestPixel(image, 257, 197), 116, 82, 73)) << "a quarter in";
}

// Forty overlapping flares of three types (elements on all three flare textures, the first type
// two quads a flare on two textures) over a grey screen, drawn one quad a draw and then through
// the light polygon batch: the same pixels to the byte, in far fewer draws. Added light gives the
// same sum in any order, also where it saturates; a texture that blends by its alpha (the second
// slot in the second case) is drawn where it came, so the quads after it still cover it.
TEST_F(GlowsAndParticlesGlTest, BatchedFlaresGiveTheSamePixelsInFewerDraws)
{
    const uint32_t R = 0xFFFF4020u, G = 0xC020FF40u, W = 0xFFFFFFFFu, H = 0x80808080u;
    const uint32_t pattern[16] = {R, R, G, G, R, W, W, G, H, W, W, H, H, H, H, H};
    uint32_t white[16];
    for (uint32_t &t : white) t = W;
    eView *view = LookAlongY(0x2000);
    for (const int secondBlend : {2, 1})
    {
        SCOPED_TRACE(secondBlend);
        for (uint32_t hash : Registered) eUnregisterRuntimeTexture(hash);
        Registered.clear();
        Register(LIGHT_FLARE_TEXTURE_HASHES[0], white, 2);
        Register(LIGHT_FLARE_TEXTURE_HASHES[1], pattern, secondBlend);
        Register(LIGHT_FLARE_TEXTURE_HASHES[2], pattern, 2);
        eFindLightFlareTextures();
        bMatrix4 identity;
        bIdentity(&identity);
        const uint8_t types[3] = {0, 13, 1};
        auto drawAll = [&] {
            for (int i = 0; i < 40; i++)
            {
                eLightFlare flare;
                std::memset(&flare, 0, sizeof(flare));
                flare.PositionX = -6.0f + (float)(i % 8) * 1.7f;
                flare.PositionY = 30.0f + (float)(i % 3);
                flare.PositionZ = -3.0f + (float)(i / 8) * 1.4f;
                flare.ReflectPosZ = LIGHT_FLARE_NO_REFLECTION;
                flare.DirectionZ = -1.0f;
                flare.Type = types[i % 3];
                eDrawLightFlare(view, &flare, &identity, 1.0f, 0, 1, 0.0f, 0);
            }
        };
        eClearRenderStats();
        const ImageData single = DrawGlows(0xFF606060u, drawAll);
        const int singleDraws = gRenderStats.DrawCalls;
        eClearRenderStats();
        int waiting = 0;
        const ImageData batched = DrawGlows(0xFF606060u, [&] {
            eBeginLightPolyBatch();
            drawAll();
            waiting = eCountBatchedLightPolys();
            eEndLightPolyBatch();
        });
        const int batchedDraws = gRenderStats.DrawCalls;
        EXPECT_EQ(eCountBatchedLightPolys(), 0);
        const Footprint f = FootprintOf(single, 0xFF606060u);
        EXPECT_GT(f.Count, 20000) << "the flares cover much of the screen";
        int saturated = 0;
        for (uint32_t y = 0; y < 480; y++)
            for (uint32_t x = 0; x < 640; x++) saturated += Red(RenderTestPixel(single, x, y)) == 255 ? 1 : 0;
        EXPECT_GT(saturated, 100) << "overlaps add up beyond white";
        ASSERT_EQ(single.Rgba.size(), batched.Rgba.size());
        size_t differ = 0;
        for (size_t i = 0; i < single.Rgba.size(); i++) differ += single.Rgba[i] != batched.Rgba[i] ? 1 : 0;
        EXPECT_EQ(differ, 0u);
        EXPECT_GE(singleDraws, 50);
        if (secondBlend == 2)
        {
            EXPECT_GE(waiting, 50) << "every quad waited";
            EXPECT_EQ(batchedDraws, 3) << "one draw a texture";
        }
        else
        {
            EXPECT_LT(waiting, singleDraws);
            EXPECT_LT(batchedDraws, singleDraws);
            EXPECT_GT(batchedDraws, 3) << "the alpha-blended quads keep their places";
        }
    }
}
