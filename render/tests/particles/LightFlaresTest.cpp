// Light flares: the frame pools and their reset, the reflection height, the
// fade with distance, the colour word, the wet-road reflection scale, the
// blink of traffic lights, the car-facing rule of the headlight passes, and
// the section flare packs as they load, checked against values worked out by
// hand from the element table.
#include "render/particles/LightFlares.h"

#include "base/MemoryPool.h"
#include "base/files/bChunk.h"
#include "render/packs/PackChunks.h"
#include "render/particles/EffectLinks.h"
#include "render/passes/RenderPassLinks.h"
#include "render/views/ePlatformView.h"
#include "render/views/eView.h"
#include "tools/ChunkWriter.h"
#include "tools/EffectDataWriter.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

namespace
{

// The link callbacks set in SetUp capture nothing and read these four variables at each call, so a
// test changes the world by assigning to them, even between two builds. The height counts for
// nothing while sHasGround is false, so a test that raises that flag sets sGround too.
float sGround = 0.0f;
bool sHasGround = false;
float sWetness = 0.0f;
float sCarForward[3] = {1, 0, 0};

class LightFlaresTest : public ::testing::Test
{
protected:
    eView *View = nullptr;
    // Pool memory behind the chunks from Load. TearDown frees it without unloading, so a test that
    // loads packs has to unload them first, while the chunks can still be read.
    std::vector<void *> Blocks;

    void SetUp() override
    {
        eInitLightFlares();
        View = eGetView(1);
        bMatrix4 identity;
        bIdentity(&identity);
        // The identity camera stands at the origin, so a flare at (d, 0, 0) is d units away and
        // the tests pass the distance as X.
        View->SetCamera(identity, 0x3000);
        // Every plane holds everything: visibility never hides a flare here.
        for (int i = 0; i < 6; i++) View->PlatformView->Planes[i] = bVector4(0, 0, 0, 1e9f);
        sHasGround = false;
        sWetness = 0.0f;
        gEffectLinks.GetGroundHeight = [](const bVector3 &, float *h) {
            *h = sGround;
            return sHasGround;
        };
        gEffectLinks.GetRoadWetness = [](int) { return sWetness; };
        gRenderPassLinks.GetPlayerCarFrame = [](int, float *p, float *f, float *s) {
            for (int i = 0; i < 3; i++) p[i] = s[i] = 0.0f, f[i] = sCarForward[i];
            return true;
        };
        gRenderPassLinks.GetGameFlowState = [] { return (int)RENDER_GAMEFLOW_RACING; };
    }

    void TearDown() override
    {
        // Links and car glow settings are global to the test program, so lambdas or values left
        // here would reach the next test. CarGlowsFollowTheSettingsOfTheView changes the settings
        // and leaves it to this function to put them back.
        ResetEffectLinks();
        ResetRenderPassLinks();
        eSetCarGlowFlareParams(eGetCarGlowFlareBaseParams());
        for (void *b : Blocks) bFree(b);
    }

    // Starts from zeroed memory, asks for the reflection height to be worked out at the first
    // build, and points the flare straight down with a unit vector.
    static eLightFlare Flare(float x, float y, float z, uint8_t type, uint8_t flags = 0)
    {
        eLightFlare f;
        std::memset(&f, 0, sizeof(f));
        f.PositionX = x;
        f.PositionY = y;
        f.PositionZ = z;
        f.ReflectPosZ = LIGHT_FLARE_REFLECT_ON_DEMAND;
        f.DirectionZ = -1.0f;
        f.Type = type;
        f.Flags = flags;
        return f;
    }

    // The type argument picks the pass and is separate from the flare's own Type: 2 builds the
    // reflection, 4 applies the headlight rule. eBuildLightFlareQuads takes groundTest before
    // type, the reverse of this helper, and swapped ints would still compile. The array needs room
    // for two quads, as the street lamp fills both.
    int Build(eLightFlare *f, int type, eLightFlareQuad *quads, int groundTest = 0, uint32_t colour = 0)
    {
        bMatrix4 identity;
        bIdentity(&identity);
        return eBuildLightFlareQuads(View, f, &identity, 1.0f, groundTest, type, 0.0f, colour, quads);
    }

    // Despite its name this writes the chunk without registering a pack; the caller hands the
    // result to LoadLightFlarePackChunk. The bytes are copied because the writer ends with the
    // function. The description is read at once, so the caller may change and reuse it.
    bChunk *Load(const LightFlarePackDesc &d)
    {
        ChunkWriter w;
        WriteLightFlarePackChunk(w, d);
        void *p = bMalloc((int)w.Bytes().Size(), 0x2000);
        std::memcpy(p, w.Bytes().Data(), w.Bytes().Size());
        Blocks.push_back(p);
        return (bChunk *)p;
    }
};

} // namespace

TEST_F(LightFlaresTest, FramePoolsServeTheirCapacityAFrame)
{
    for (int kind = 0; kind < 2; kind++)
    {
        const int capacity = kind == 0 ? 200 : 50;
        for (int i = 0; i < capacity; i++) ASSERT_NE(eAllocFrameLightFlare(kind, 1), nullptr) << kind << " " << i;
        EXPECT_EQ(eAllocFrameLightFlare(kind, 1), nullptr) << "request " << capacity + 1 << " of kind " << kind;
    }
    EXPECT_EQ(eAllocFrameLightFlare(2, 1), nullptr);
    // Both pools are used up here, so the two allocations below depend on this reset.
    eResetFrameLightFlares(1.0f / 60.0f);
    eLightFlare *f0 = eAllocFrameLightFlare(0, 3), *f1 = eAllocFrameLightFlare(1, 3);
    ASSERT_NE(f0, nullptr);
    ASSERT_NE(f1, nullptr);
    EXPECT_EQ(f0->Flags, LIGHT_FLARE_FRAME_KIND0);
    EXPECT_EQ(f0->ReflectPosZ, 10000.0f);
    EXPECT_EQ(f1->ReflectPosZ, LIGHT_FLARE_REFLECT_ON_DEMAND);
    EXPECT_EQ(f1->DirectionZ, -1.0f);
}

TEST_F(LightFlaresTest, ReflectionHeightFromTheGround)
{
    // The reflection lies as far below the ground as the flare is above it, at 2 x ground - flare:
    // ground 1 and flare 5 give -3. Close to the ground, above or below, there is none; the rows
    // at 0.04, -0.049 and 0.06 stand on both sides of that limit.
    const struct
    {
        bool Ground;
        float GroundHeight, FlareZ, Expected;
    } kCases[] = {
        {false, 0.0f, 5.0f, LIGHT_FLARE_NO_REFLECTION}, // no section holds it
        {true, 0.0f, 0.04f, LIGHT_FLARE_NO_REFLECTION}, // lying on the road
        {true, 0.0f, -0.049f, LIGHT_FLARE_NO_REFLECTION},
        {true, 0.0f, 0.06f, -0.06f},
        {true, 1.0f, 5.0f, -3.0f},
    };
    eLightFlareQuad quads[2];
    for (const auto &c : kCases)
    {
        sHasGround = c.Ground;
        sGround = c.GroundHeight;
        eLightFlare f = Flare(100.0f, 0.0f, c.FlareZ, 13);
        Build(&f, 3, quads);
        EXPECT_FLOAT_EQ(f.ReflectPosZ, c.Expected) << c.FlareZ;
        // A reflection of a flare without one is not drawn.
        f.ReflectPosZ = c.Expected;
        EXPECT_EQ(Build(&f, 2, quads), c.Expected == LIGHT_FLARE_NO_REFLECTION ? 0 : 1) << c.FlareZ;
    }
}

// Type 13 has one element: alpha 150, colour (110, 75, 0); faded, alpha = min(255, 2 x 150 x fade).
TEST_F(LightFlaresTest, FadeWithDistanceAndTheColourWord)
{
    // The rows fit a fade of (40000 - distance) / 8000, held at 1 nearer than 32000. At 36000 it
    // is 0.5, so alpha is 2 x 150 x 0.5 = 150; at 100 the product is 300 and is cut to 255. At
    // 40000 a quad with alpha 0 is still built.
    const struct
    {
        float Distance;
        int Quads;
        uint32_t Alpha;
    } kCases[] = {
        {100.0f, 1, 255}, {32000.0f, 1, 255}, {36000.0f, 1, 150}, {40000.0f, 1, 0}, {40010.0f, 0, 0},
    };
    eLightFlareQuad quads[2];
    for (const auto &c : kCases)
    {
        eLightFlare f = Flare(c.Distance, 0.0f, 0.0f, 13);
        ASSERT_EQ(Build(&f, 3, quads), c.Quads) << c.Distance;
        if (c.Quads == 0) continue;
        // Red sits in the lowest byte and alpha in the highest: 110 is 0x6E, 75 is 0x4B and blue
        // is 0.
        EXPECT_EQ(quads[0].Colour, c.Alpha << 24 | 0x00004B6Eu) << c.Distance;
        EXPECT_EQ(quads[0].TextureSlot, 2);
    }
    eLightFlare f = Flare(100.0f, 0.0f, 0.0f, 13);
    ASSERT_EQ(Build(&f, 3, quads, 0, 0x77123456u), 1);
    EXPECT_EQ(quads[0].Colour, 0xFF123456u) << "a given colour keeps its low 24 bits under the flare's alpha";
    // The street-lamp type draws both of its elements, the second on its own texture.
    f = Flare(100.0f, 0.0f, 0.0f, 0);
    ASSERT_EQ(Build(&f, 0, quads), 2);
    EXPECT_EQ(quads[0].Colour, 0xA0AA7864u);
    EXPECT_EQ(quads[1].Colour, 0x288C7864u);
    EXPECT_EQ(quads[1].TextureSlot, 1);
}

// A car glow (type 4: one element of colour (128, 64, 64), alpha 128, sizes 30 and 40, pulled
// 1.0 toward the camera) takes the car glow settings of the view; at 1000 units the size scale
// is 0.02.
TEST_F(LightFlaresTest, CarGlowsFollowTheSettingsOfTheView)
{
    eLightFlareQuad quads[2];
    eLightFlare glow = Flare(1000.0f, 0.0f, 0.0f, LIGHT_FLARE_CAR_GLOW), lamp = Flare(1000.0f, 0.0f, 0.0f, 13);
    ASSERT_EQ(Build(&glow, 1, quads), 1);
    EXPECT_NEAR(bLength(quads[0].AxisA), 40.0f * 0.02f * 0.5f, 1e-5f);
    EXPECT_EQ(quads[0].Colour, 0xFF404080u);
    EXPECT_NEAR(quads[0].Centre.x, 1000.0f - 1.0f, 1e-3f);
    ASSERT_EQ(Build(&lamp, 1, quads), 1);
    const eLightFlareQuad lampBefore = quads[0];
    const eCarGlowFlareParams base = eGetCarGlowFlareBaseParams();
    // The fourth setting scales the pull toward the camera, which goes from 1.0 to 1.7. The sizes
    // grow by 2.7 and take the half axis from 0.4 to 1.08.
    eSetCarGlowFlareParams({0.5f, base.Size0 * 2.7f, base.Size1 * 2.7f, base.Fade * 1.7f});
    ASSERT_EQ(Build(&glow, 1, quads), 1);
    EXPECT_NEAR(bLength(quads[0].AxisA), 2.7f * 40.0f * 0.02f * 0.5f, 1e-5f);
    // The strength is applied before alpha is cut to 255: 2 x 128 x 0.5 = 128, which is 0x80.
    // Halving the cut value would give 0x7F.
    EXPECT_EQ(quads[0].Colour, 0x80202040u) << "half strength halves the colour and the alpha";
    EXPECT_NEAR(quads[0].Centre.x, 1000.0f - 1.7f, 1e-3f);
    ASSERT_EQ(Build(&lamp, 1, quads), 1);
    EXPECT_EQ(quads[0].Colour, lampBefore.Colour) << "other flares keep their own element";
    EXPECT_FLOAT_EQ(bLength(quads[0].AxisA), bLength(lampBefore.AxisA));
}

TEST_F(LightFlaresTest, ReflectionScaleFollowsTheWetRoad)
{
    sHasGround = true;
    sGround = 0.0f;
    // The stretch is 1.2 + 8.8 x wetness: 0 gives 1.2, 0.5 gives 5.6 and 1 gives 10. The flare 1
    // unit above the road gets half of 10.
    const struct
    {
        float Wetness, Height, Stretch;
    } kCases[] = {
        {0.0f, 5.0f, 1.2f}, {1.0f, 5.0f, 10.0f}, {0.5f, 5.0f, 5.6f}, {1.0f, 1.0f, 5.0f}, // under 4 units: half
    };
    eLightFlareQuad quads[2];
    for (const auto &c : kCases)
    {
        sWetness = c.Wetness;
        eLightFlare f = Flare(50.0f, 0.0f, c.Height, 13);
        ASSERT_EQ(Build(&f, 2, quads, 1), 1) << c.Wetness;
        EXPECT_FLOAT_EQ(f.ReflectPosZ, -c.Height);
        // Both axes scale alike with distance, so their ratio leaves the stretch alone.
        EXPECT_NEAR(bLength(quads[0].AxisB) / bLength(quads[0].AxisA), c.Stretch, 1e-4f) << c.Wetness;
        EXPECT_EQ(quads[0].TextureSlot, 2) << "reflections use the third texture";
        // Drawn at the mirror point, pulled toward the camera by the element's offset of 4.
        EXPECT_NEAR(bLength(quads[0].Centre - bVector3(50.0f, 0.0f, -c.Height)), 4.0f, 1e-4f);
    }
    sWetness = 0.0f;
    eLightFlare f = Flare(50.0f, 0.0f, 5.0f, 13);
    Build(&f, 2, quads, 1);
    EXPECT_FLOAT_EQ(eGetLightFlareReflectionScale(), 1.2f);
}

TEST_F(LightFlaresTest, TrafficLightsBlinkAboutOnceAWorldSecond)
{
    int toggles = 0, drawnFrames = 0;
    bool was = eIsLightFlareBlinkOn();
    // 600 frames of 1/60 s are the ten seconds. Each frame takes two flares from kind 1, whose
    // pool holds 50, so without the reset in the loop the allocation would fail after 25 frames.
    for (int frame = 0; frame < 600; frame++)
    {
        eLightFlare *light = eAllocFrameLightFlare(1, 1);
        ASSERT_NE(light, nullptr);
        *light = Flare(100.0f, 0.0f, 3.0f, LIGHT_FLARE_TRAFFIC_LIGHT);
        eLightFlare *lamp = eAllocFrameLightFlare(1, 1);
        *lamp = Flare(100.0f, 0.0f, 3.0f, 14);
        const int drawn = eDrawFrameLightFlares(View, 0, 0);
        EXPECT_EQ(drawn, eIsLightFlareBlinkOn() ? 2 : 1) << "other types never blink";
        drawnFrames += drawn == 2;
        eResetFrameLightFlares(1.0f / 60.0f);
        if (eIsLightFlareBlinkOn() != was) toggles++;
        was = eIsLightFlareBlinkOn();
    }
    // Ten world seconds: a toggle after each half second and a little more.
    EXPECT_GE(toggles, 18);
    // If a toggle comes every 31 frames, 600 / 31 gives 19, the middle of the range.
    EXPECT_LE(toggles, 20);
    EXPECT_NEAR(drawnFrames, 300, 20);
}

// The headlight types need the flare to point along the player's car: intensity (dot - 0.96) / 0.04.
TEST_F(LightFlaresTest, HeadlightPassesFollowThePlayersCar)
{
    // The dot product is cos(Angle): 1 gives intensity 1 and alpha 240, 0.98 gives 0.5 and 120,
    // and 0.95 gives a negative intensity and no quad. Even 240 stays under the cap of 255, so a
    // wrong intensity cannot hide behind it.
    const struct
    {
        float Angle;  // between the flare and the car, radians
        int Quads;
        float Alpha;  // type 1 (one element, alpha 120): 2 x 120 x intensity
    } kCases[] = {
        {0.0f, 1, 240.0f}, {std::acos(0.98f), 1, 120.0f}, {std::acos(0.95f), 0, 0.0f},
    };
    eLightFlareQuad quads[2];
    for (const auto &c : kCases)
    {
        eLightFlare f = Flare(10.0f, 0.0f, 1.0f, 1);
        f.DirectionX = std::cos(c.Angle);
        f.DirectionY = std::sin(c.Angle);
        // Clears the downward default from Flare, which would spoil the unit length that the dot
        // product needs.
        f.DirectionZ = 0.0f;
        ASSERT_EQ(Build(&f, 4, quads), c.Quads) << c.Angle;
        if (c.Quads > 0) EXPECT_NEAR((float)(quads[0].Colour >> 24), c.Alpha, 1.0f) << c.Angle;
    }
}

TEST_F(LightFlaresTest, SectionPacksLoadTheirFlares)
{
    LightFlarePackDesc d;
    d.SectionId = 101;
    d.BoxMin = bVector3(0, -10, 0);
    d.BoxMax = bVector3(200, 10, 10);
    for (float x : {20.0f, 60.0f, 100.0f}) d.Flares.push_back({bVector3(x, 0.0f, 8.0f)});
    d.Flares[1].Type = 9;
    bChunk *good = Load(d);
    d.SectionId = 102;
    // The header claims seven flares while the chunk carries three.
    d.CountOverride = 7; // more than its array holds
    bChunk *longCount = Load(d);
    d.SectionId = 103;
    d.CountOverride = -1;
    d.Version = 2;
    bChunk *oldVersion = Load(d);

    const int before = eCountLightFlarePacks();
    // The loader returns 1 for the version it refuses as well: the result says that the chunk is
    // of its kind, not that a pack was added, so the pack count is checked separately. The foreign
    // id at the end gets 0.
    for (bChunk *c : {good, longCount, oldVersion}) EXPECT_EQ(LoadLightFlarePackChunk(c), 1);
    EXPECT_EQ(eCountLightFlarePacks(), before + 2);
    eLightFlarePackHeader *pack = eFindLightFlarePack(101);
    ASSERT_NE(pack, nullptr);
    EXPECT_EQ(pack->NumFlares, 3);
    EXPECT_EQ(pack->Loaded, 1);
    eLightFlare *flares = eGetLightFlarePackFlares(pack);
    ASSERT_NE(flares, nullptr);
    EXPECT_EQ(flares[1].Type, 9);
    EXPECT_EQ(pack->FirstFlare.Get(), &flares[0]);
    EXPECT_EQ(flares[0].Next.Get(), &flares[1]);
    EXPECT_EQ(pack->LastFlare.Get(), &flares[2]);
    ASSERT_NE(eFindLightFlarePack(102), nullptr);
    EXPECT_EQ(eFindLightFlarePack(102)->NumFlares, 3) << "a count beyond the array is cut to it";
    EXPECT_EQ(eFindLightFlarePack(103), nullptr) << "only version 3 is read";

    // Both packs' flares are drawn while racing; none in the front end.
    EXPECT_EQ(eDrawSectionLightFlares(View, 0), 6);
    gRenderPassLinks.GetGameFlowState = [] { return (int)RENDER_GAMEFLOW_IN_FRONTEND; };
    EXPECT_EQ(eDrawSectionLightFlares(View, 0), 0);

    for (bChunk *c : {good, longCount, oldVersion}) EXPECT_EQ(UnloadLightFlarePackChunk(c), 1);
    EXPECT_EQ(eCountLightFlarePacks(), before);
    EXPECT_EQ(eFindLightFlarePack(101), nullptr);
    bChunk other;
    other.SetID(0x80135200u);
    other.SetSize(0);
    EXPECT_EQ(LoadLightFlarePackChunk(&other), 0);
}
