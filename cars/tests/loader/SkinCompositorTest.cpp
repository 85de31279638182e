/*
 * Tests the skin and wheel compositors and the texture name lists by building small textures in
 * memory, compositing into them and reading the pixels back. TestTexture registers its texture
 * under a name, which is how the code under test finds its target, layers and masks, so a texture
 * must be alive when the composite call runs. The fixture supplies a ride with stock parts and
 * dummy skin 1; a test adds parts, calls CompositeSkin and compares the target with colours
 * computed independently here. The job cache and the composite statistics are shared between
 * calls, so SetUp resets the compositor, and a test that wants the same job composited twice must
 * clear its cache entry in between.
 */
#include "cars/loader/SkinCompositor.h"

#include "cars/tests/CarTestData.h"
#include "base/StringHash.h"
#include "cars/loader/CarTextureNames.h"
#include "cars/ride/RideInfo.h"
#include "render/packs/TextureInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

// A run-time texture in pool memory, registered by name.
struct TestTexture
{
    // These pointers are owned by the object and freed in its destructor, so hand a TestTexture on
    // by reference; a copy would free the same blocks a second time. Palette stays null unless the
    // format is 8.
    TextureInfo *Info = nullptr;
    uint8_t *Pixels = nullptr;
    uint32_t *Palette = nullptr;

    TestTexture(const char *name, int w, int h, int format)
    {
        // bMalloc returns raw memory and no constructor runs, so the record has no usable contents
        // until Init fills it below. NameHash in particular must be set before the texture is
        // registered under it.
        Info = (TextureInfo *)bMalloc(sizeof(TextureInfo), 0);
        Pixels = (uint8_t *)bMalloc(w * h * (format == 32 ? 4 : 1), 0);
        memset(Pixels, 0, w * h * (format == 32 ? 4 : 1));
        if (format == 8)
        {
            // 1024 bytes are 256 palette entries of four bytes. Clearing them means that entries a
            // test does not set hold 0 and not leftover memory.
            Palette = (uint32_t *)bMalloc(1024, 0);
            memset(Palette, 0, 1024);
        }
        Info->Init(name, Pixels, w, h, format, Palette, 0, 0, 0);
        eRegisterRuntimeTexture(Info->NameHash, Info);
    }
    ~TestTexture()
    {
        // Unregistering comes first, while the record and its pixels still exist, so the registry
        // does not keep a pointer to freed memory. Info goes last because NameHash is read from it
        // here.
        eUnregisterRuntimeTexture(Info->NameHash);
        bFree(Pixels);
        if (Palette != nullptr)
            bFree(Palette);
        bFree(Info);
    }
    uint32_t *Texels() { return (uint32_t *)Pixels; }
};

// Extracts byte k of a packed colour, counted from the low end, for k from 0 to 3. For 0xBFFF0000,
// k = 2 gives 0xFF and k = 3 gives 0xBF.
static int Ch(uint32_t c, int k)
{
    return (int)((c >> (8 * k)) & 0xFF);
}

// The expected blend of the compositor: layer x m/128 + pixel x (1 - m/128).
static uint32_t ExpectedBlend(uint32_t layer, uint32_t pixel, int m)
{
    uint32_t out = 0;
    for (int k = 0; k < 4; k++)
    {
        // The weight is a fraction of 128, not of 255, so m = 64 is an even mix: layer 200 over
        // pixel 100 gives 150. Keep m within 0 to 128 here, since above that the pixel's weight
        // turns negative; the tests expect the plain layer colour for a mask of 255 and do not
        // call this for it.
        double v = Ch(layer, k) * (m / 128.0) + Ch(pixel, k) * (1.0 - m / 128.0);
        // The cast drops the fraction, so a compositor that rounds differently can be one step
        // away. That is why the exact comparisons allow a difference of 1.
        out |= (uint32_t)(v > 255 ? 255 : (int)v) << (8 * k);
    }
    return out;
}

// Takes the largest difference over the four channels, alpha included, rather than a sum, so a
// tolerance of 1 means that no channel is off by more than 1.
static int MaxChannelDifference(uint32_t a, uint32_t b)
{
    int d = 0;
    for (int k = 0; k < 4; k++)
        d = std::max(d, abs(Ch(a, k) - Ch(b, k)));
    return d;
}

// Gives each test a ride that is ready to composite. No base paint is set explicitly: it comes
// with the stock parts, and the tests expect it to be GLOSS_L1_COLOR02.
class SkinCompositorTest : public CarDataTest
{
  protected:
    void SetUp() override
    {
        // Drops jobs and state left by an earlier test. The tests reuse the same dummy skin name,
        // so a leftover cached job could otherwise pass for the new one and skip the composite.
        ResetSkinCompositor();
        CarDataTest::SetUp();
        Ride.Init(0, 0, 0, 0);
        Ride.SetStockParts(false);
        Ride.SetDummySkin(1);
        // The engine paint differs from the base paint, so an engine swatch can be told apart from
        // plain bodywork in the result.
        Ride.SetPart(CARSLOT_PAINT_ENGINE, FindTestPart(0, CARSLOT_PAINT_ENGINE, "GLOSS_L1_COLOR07"));
    }
    // Looks the name up among the base paints even when the expected colour belongs to an engine
    // or audio swatch, so it relies on a paint name having the same colour in those slots.
    uint32_t Colour(const char *paint) { return GetPaintColour(FindTestPart(0, CARSLOT_BASE_PAINT, paint)); }
    RideInfo Ride;
};

TEST_F(SkinCompositorTest, DummySkinHashes)
{
    // The hashes are written out as numbers because the names differ only in their last digit and
    // hash to consecutive values: 1 gives ...B0 and 6 gives ...B5. The cache lookup below accepts
    // ...B5 and returns null for ...B6, one past the last skin.
    EXPECT_EQ(bStringHash("DUMMY_SKIN1"), 0x530B82B0u);
    EXPECT_EQ(bStringHash("DUMMY_SKIN6"), 0x530B82B5u);
    EXPECT_EQ(Ride.GetDummySkinHash(), 0x530B82B0u);
    EXPECT_NE(GetSkinJobCache(0x530B82B5), nullptr);
    EXPECT_EQ(GetSkinJobCache(0x530B82B6), nullptr);
}

TEST_F(SkinCompositorTest, ThirtyTwoBitSkinMatchesTheExpectedImage)
{
    const int W = 8, H = 8;
    TestTexture skin("DUMMY_SKIN1", W, H, 32);
    // The markers must be in the skin before the composite, which finds them there and then
    // overwrites them. They sit in columns 1 and 2, where the layer has full coverage, so the test
    // also shows that a swatch wins over a vinyl.
    skin.Texels()[1 * W + 1] = 0xBFFF0000; // engine swatch marker
    skin.Texels()[2 * W + 2] = 0xBFFFFFFF; // mirror swatch marker
    TestTexture layer("COUPE_FLAMES", W, H, 32);
    TestTexture mask("COUPE_FLAMES_MASK", W, H, 32);
    for (int i = 0; i < W * H; i++)
    {
        int x = i % W;
        // Two channels change with i, so each texel has its own colour and a layer read at the
        // wrong position shows up. The index stops at 63, which keeps both in a byte: 4 x 63 = 252
        // and 255 - 252 = 3.
        uint32_t colour = (uint32_t)(i * 4) | 100u << 8 | (uint32_t)(255 - i * 4) << 16 | 60u << 24;
        layer.Texels()[i] = eConvertColourToTexel(colour);
        // Three bands cover the three cases: columns 0 to 2 are full, 3 and 4 are half blended,
        // and 5 to 7 are bare. The coverage goes into bits 8 to 15 of the mask texel, the byte the
        // skin compositor reads.
        int m = x < 3 ? 255 : (x < 5 ? 64 : 0);
        mask.Texels()[i] = (uint32_t)m << 8;
    }
    Ride.SetPart(CARSLOT_VINYL_LAYER0, FindTestPart(0, CARSLOT_VINYL_LAYER0, "VINYL_FLAMES"));
    ASSERT_EQ(CompositeSkin(&Ride), 1);

    uint32_t base = Colour("GLOSS_L1_COLOR02");
    uint32_t engine = Colour("GLOSS_L1_COLOR07");
    for (int i = 0; i < W * H; i++)
    {
        int x = i % W;
        // The same conversion turns a colour into a texel and a texel back into a colour.
        // Comparisons are made in colour order, since GetPaintColour returns that order.
        uint32_t layerColour = eConvertColourToTexel(layer.Texels()[i]);
        uint32_t expected = x < 3 ? layerColour : (x < 5 ? ExpectedBlend(layerColour, base, 64) : base);
        if (i == 1 * W + 1)
            expected = engine;
        if (i == 2 * W + 2)
            expected = base; // no mirror paint: the base colour
        EXPECT_LE(MaxChannelDifference(eConvertColourToTexel(skin.Texels()[i]), expected), 1) << i;
    }

    // The same job again is not composited; clearing the cache forces it.
    int composites = GetSkinCompositeStats().Composites;
    // The zeroed texel serves as a tracer. It lies in column 7, where coverage is 0, so a real
    // composite would write the base colour back; it stays 0 as long as the cached job is taken as
    // done.
    skin.Texels()[W * H - 1] = 0;
    EXPECT_EQ(CompositeSkin(&Ride), 1);
    EXPECT_EQ(GetSkinCompositeStats().Composites, composites);
    EXPECT_EQ(skin.Texels()[W * H - 1], 0u);
    ClearSkinJobCache(Ride.GetDummySkinHash());
    EXPECT_EQ(CompositeSkin(&Ride), 1);
    EXPECT_EQ(eConvertColourToTexel(skin.Texels()[W * H - 1]), base);
    // The markers found the first time still take their swatches.
    EXPECT_EQ(eConvertColourToTexel(skin.Texels()[1 * W + 1]), engine);
}

TEST_F(SkinCompositorTest, JobRules)
{
    TestTexture skin("DUMMY_SKIN1", 4, 4, 32);
    TestTexture layer("COUPE_FLAMES", 4, 4, 32);
    TestTexture mask("COUPE_FLAMES_MASK", 4, 4, 32);
    const CarPart *flames = FindTestPart(0, CARSLOT_VINYL_LAYER0, "VINYL_FLAMES");
    Ride.SetPart(CARSLOT_VINYL_LAYER0, flames);
    Ride.SetPart(CARSLOT_VINYL_LAYER0 + 1, flames);
    Ride.SetPart(CARSLOT_PAINT_AUDIO, FindTestPart(0, CARSLOT_PAINT_AUDIO, "METAL_L2_COLOR01"));
    Ride.SetPart(CARSLOT_TRUNK_AUDIO, FindTestPart(0, CARSLOT_TRUNK_AUDIO, "COUPE_TRUNK_AUDIO_L2"));
    ASSERT_EQ(CompositeSkin(&Ride), 1);
    // The pointer is kept across the next CompositeSkin call and read again afterwards, so the
    // test relies on the cache entry being updated in place.
    const SkinCompositeJob *job = GetSkinJobCache(Ride.GetDummySkinHash());
    EXPECT_EQ(job->NumLayers, 1); // a vinyl in two layers is drawn once; no door-line texture
    // Swatch 4 depends on the trunk part as well as on the audio paint. With the L2 trunk it falls
    // back to the base colour although an audio paint is set; with the L3 trunk it takes that
    // paint.
    EXPECT_EQ(job->Swatches[4], Colour("GLOSS_L1_COLOR02"));
    Ride.SetPart(CARSLOT_TRUNK_AUDIO, FindTestPart(0, CARSLOT_TRUNK_AUDIO, "COUPE_TRUNK_AUDIO_L3"));
    ASSERT_EQ(CompositeSkin(&Ride), 1);
    EXPECT_EQ(job->Swatches[4], Colour("METAL_L2_COLOR01"));

    // A vinyl without "NUMCOLOURS" fails the whole call.
    Ride.SetPart(CARSLOT_VINYL_LAYER0 + 2, FindTestPart(0, CARSLOT_VINYL_LAYER0, "VINYL_NOCOUNT"));
    EXPECT_EQ(CompositeSkin(&Ride), 0);
    // Takes the failing vinyl off the ride again, since one such part makes the result 0 even
    // though the other two vinyls are usable.
    Ride.SetPart(CARSLOT_VINYL_LAYER0 + 2, nullptr);

    // Nothing to do without a dummy skin texture or base paint.
    RideInfo plain;
    // This ride gets neither stock parts nor a dummy skin. Having nothing to composite counts as
    // success, so the result is 1 and not 0.
    plain.Init(0, 0, 0, 0);
    EXPECT_EQ(CompositeSkin(&plain), 1);
}

TEST_F(SkinCompositorTest, RemappedLayerTakesItsVinylColours)
{
    TestTexture skin("DUMMY_SKIN1", 4, 4, 32);
    TestTexture layer("COUPE_STRIPES", 4, 4, 32);
    TestTexture mask("COUPE_STRIPES_MASK", 4, 4, 32);
    for (int i = 0; i < 16; i++)
    {
        // The layer's colours act as selectors and not as paint: pure red stands for the first
        // vinyl colour and pure green for the second. Rows 0 and 1 are red, rows 2 and 3 green, so
        // texels 0 and 15 sample one of each.
        layer.Texels()[i] = eConvertColourToTexel(i < 8 ? 0xFF0000FFu : 0xFF00FF00u); // red, then green
        mask.Texels()[i] = 0xFF00;
    }
    Ride.SetPart(CARSLOT_VINYL_LAYER0, FindTestPart(0, CARSLOT_VINYL_LAYER0, "VINYL_STRIPES"));
    ASSERT_EQ(CompositeSkin(&Ride), 1);
    // The test sets no vinyl colours itself, so the expected values are read from the ride's own
    // slots.
    uint32_t colour0 = GetPaintColour(Ride.GetPart(CARSLOT_VINYL_COLOUR0_0));
    uint32_t colour1 = GetPaintColour(Ride.GetPart(CARSLOT_VINYL_COLOUR0_0 + 1));
    EXPECT_LE(MaxChannelDifference(eConvertColourToTexel(skin.Texels()[0]), colour0), 1);
    EXPECT_LE(MaxChannelDifference(eConvertColourToTexel(skin.Texels()[15]), colour1), 1);
}

// An 8-bit skin: a palettised layer with 4 colours, full coverage on the left, partial coverage
// elsewhere. partialVaries spreads the coverage so that the blended colours outnumber the free
// palette entries.
static void BuildEightBitScene(TestTexture &skin, TestTexture &layer, TestTexture &mask, bool partialVaries)
{
    // The loop below runs over W x W pixels, so the skin, layer and mask must all be square and of
    // the same width.
    const int W = skin.Info->Width;
    // In an 8-bit skin a marker is a palette colour, found through the pixels that use it. Entry 5
    // is used by the single pixel at (3, 3), inside the fully covered columns, so the swatch again
    // has to win over the layer.
    skin.Palette[5] = 0xBF00FF00; // spoiler marker
    skin.Pixels[3 * W + 3] = 5;
    for (int c = 0; c < 4; c++)
        layer.Palette[c] = eConvertColourToTexel(0x80000000u | (uint32_t)(60 * c) | (uint32_t)(255 - 60 * c) << 8 |
                                                 (uint32_t)(30 * c) << 16);
    // Palette entry m holds coverage m, so a mask pixel's index is its coverage and the tests can
    // pass mask.Pixels[i] straight to ExpectedBlend.
    for (int m = 0; m < 256; m++)
        mask.Palette[m] = (uint32_t)m << 8;
    for (int i = 0; i < W * W; i++)
    {
        int x = i % W;
        layer.Pixels[i] = (uint8_t)((i / 3) % 4);
        // The varying formulas give 1 to 127, so such a pixel is neither bare nor fully covered
        // and always needs a blend. For i = 4, 4 x 37 = 148, 148 % 127 = 21, and the coverage is
        // 22.
        if (x < 4)
            mask.Pixels[i] = 255;
        else if (x < 6)
            mask.Pixels[i] = partialVaries ? (uint8_t)(1 + (i * 37) % 127) : 64;
        else
            mask.Pixels[i] = partialVaries ? (uint8_t)(1 + (i * 53) % 127) : 0;
    }
}

TEST_F(SkinCompositorTest, EightBitSkinWithFewBlendsIsExact)
{
    const int W = 16;
    TestTexture skin("DUMMY_SKIN1", W, W, 8);
    TestTexture layer("COUPE_FLAMES", W, W, 8);
    TestTexture mask("COUPE_FLAMES_MASK", W, W, 8);
    BuildEightBitScene(skin, layer, mask, false);
    Ride.SetPart(CARSLOT_VINYL_LAYER0, FindTestPart(0, CARSLOT_VINYL_LAYER0, "VINYL_FLAMES"));
    ASSERT_EQ(CompositeSkin(&Ride), 1);
    // Columns 4 and 5 are blended over 16 rows, which makes 32 pixels. With four layer colours at
    // one coverage they need at most four distinct colours, so they fit the free palette entries
    // without quantising.
    EXPECT_EQ(GetSkinCompositeStats().BlendedPixels, 2 * W);
    EXPECT_FALSE(GetSkinCompositeStats().Quantised);
    uint32_t base = Colour("GLOSS_L1_COLOR02");
    for (int i = 0; i < W * W; i++)
    {
        int x = i % W;
        uint32_t got = eConvertColourToTexel(skin.Palette[skin.Pixels[i]]);
        uint32_t layerColour = eConvertColourToTexel(layer.Palette[layer.Pixels[i]]);
        uint32_t expected = x < 4 ? layerColour : (x < 6 ? ExpectedBlend(layerColour, base, 64) : base);
        if (i == 3 * W + 3)
        {
            // The spoiler pixel changes from its marker index 5 to swatch index 2, and the layer's
            // full coverage does not replace it.
            EXPECT_EQ(skin.Pixels[i], 2); // the spoiler swatch keeps its index
        }
        else
        {
            EXPECT_LE(MaxChannelDifference(got, expected), 1) << i;
        }
        if (x < 4 && i != 3 * W + 3)
        {
            // The layer's palette is copied in from index 8, behind the swatch entries, so a fully
            // covered pixel needs only an offset: layer index 3 becomes 11.
            EXPECT_EQ(skin.Pixels[i], 8 + layer.Pixels[i]); // full coverage takes the layer's index
        }
    }
    EXPECT_EQ(eConvertColourToTexel(skin.Palette[0]), base);
}

TEST_F(SkinCompositorTest, EightBitSkinWithManyBlendsIsQuantised)
{
    // The larger size is needed to force quantising. At W = 16 there would be 12 x 16 = 192
    // blended pixels, fewer than the 243 free entries, so they could never outnumber them.
    const int W = 32;
    TestTexture skin("DUMMY_SKIN1", W, W, 8);
    TestTexture layer("COUPE_FLAMES", W, W, 8);
    TestTexture mask("COUPE_FLAMES_MASK", W, W, 8);
    BuildEightBitScene(skin, layer, mask, true);
    Ride.SetPart(CARSLOT_VINYL_LAYER0, FindTestPart(0, CARSLOT_VINYL_LAYER0, "VINYL_FLAMES"));
    ASSERT_EQ(CompositeSkin(&Ride), 1);
    const SkinCompositeStats &stats = GetSkinCompositeStats();
    // Everything right of the four full columns is blended: 1024 - 128 = 896 pixels.
    EXPECT_EQ(stats.BlendedPixels, W * W - 4 * W);
    // The 12 entries taken off are the 8 in front of the layer colours and the layer's own 4.
    EXPECT_EQ(stats.FreeEntries, 255 - 12);
    EXPECT_TRUE(stats.Quantised);
    uint32_t base = Colour("GLOSS_L1_COLOR02");
    // Within a stated tolerance: the quantiser samples every 20th blended colour, so every blended
    // pixel lies within 40 per channel of its true colour and within 10 on average.
    long total = 0;
    int worst = 0;
    int n = 0;
    for (int i = 0; i < W * W; i++)
    {
        int x = i % W;
        // Fully covered columns take layer entries directly and would pull the average error down,
        // so they are left out. That leaves n = 896 for the division below.
        if (x < 4 || i == 3 * W + 3)
            continue;
        uint32_t layerColour = eConvertColourToTexel(layer.Palette[layer.Pixels[i]]);
        uint32_t expected = ExpectedBlend(layerColour, base, mask.Pixels[i]);
        uint32_t got = eConvertColourToTexel(skin.Palette[skin.Pixels[i]]);
        int d = MaxChannelDifference(got, expected);
        worst = std::max(worst, d);
        total += d;
        n++;
        // Entries 0 to 11 belong to the swatches and the layer, so blended colours must not be
        // mapped onto or written over them.
        EXPECT_GE(skin.Pixels[i], 12);
    }
    EXPECT_LE(worst, 40);
    EXPECT_LE(total / n, 10);
}

TEST_F(SkinCompositorTest, EightBitLayerCoveringABlendTakesThePixel)
{
    // Flames blend at m = 64 over the right half; the door line covers its left part in full,
    // so those pixels take the door line's palette index and drop the earlier blend.
    const int W = 16;
    TestTexture skin("DUMMY_SKIN1", W, W, 8);
    TestTexture layer("COUPE_FLAMES", W, W, 8);
    TestTexture mask("COUPE_FLAMES_MASK", W, W, 8);
    TestTexture door("COUPE_DOORLINE", W, W, 8);
    TestTexture doorMask("COUPE_DOORLINE_MASK", W, W, 8);
    BuildEightBitScene(skin, layer, mask, false);
    for (int m = 0; m < 256; m++)
        doorMask.Palette[m] = (uint32_t)m << 8;
    // The door line uses 16 palette entries, and with W = 16 a pixel's index equals its column.
    // Its colours differ from the flames' so that a wrong palette offset is visible.
    for (int c = 0; c < 16; c++)
        door.Palette[c] = eConvertColourToTexel(0xFF000000u | (uint32_t)(16 * c) << 16);
    for (int i = 0; i < W * W; i++)
    {
        door.Pixels[i] = (uint8_t)(i % 16);
        // Only column 4 is covered. Column 5, also blended by the flames, is the control that must
        // keep its blend.
        doorMask.Pixels[i] = i % W == 4 ? 255 : 0;
    }
    Ride.SetPart(CARSLOT_VINYL_LAYER0, FindTestPart(0, CARSLOT_VINYL_LAYER0, "VINYL_FLAMES"));
    ASSERT_EQ(CompositeSkin(&Ride), 1);
    // The flames alone give 32 blended pixels; the 16 in column 4 have to be taken off the count
    // when the door line covers them.
    EXPECT_EQ(GetSkinCompositeStats().BlendedPixels, W); // only column 5 stays blended
    uint32_t base = Colour("GLOSS_L1_COLOR02");
    for (int y = 0; y < W; y++)
    {
        int i = y * W + 4;
        // No part is set for the door line; its registered texture is enough to bring it in. It
        // comes after the flames, whose colours take 8 to 11, so its entries start at 12 and
        // column 4 holds 12 + 4 = 16.
        EXPECT_EQ(skin.Pixels[i], 12 + door.Pixels[i]) << y;
        uint32_t layerColour = eConvertColourToTexel(layer.Palette[layer.Pixels[i + 1]]);
        uint32_t got = eConvertColourToTexel(skin.Palette[skin.Pixels[i + 1]]);
        EXPECT_LE(MaxChannelDifference(got, ExpectedBlend(layerColour, base, 64)), 1) << y;
    }
}

// A failed composite leaves no cached job, so the same job is tried again (and fails again)
// rather than passing as done; a layer whose texture or mask differs in size from the skin is
// left out of the job.
TEST_F(SkinCompositorTest, FailedJobsAreNotCachedAndMismatchedLayersAreLeftOut)
{
    Ride.SetPart(CARSLOT_VINYL_LAYER0, FindTestPart(0, CARSLOT_VINYL_LAYER0, "VINYL_FLAMES"));
    {
        // The inner scope ends this texture's life before another one is registered under the same
        // name.
        TestTexture odd("DUMMY_SKIN1", 4, 4, 16); // a format no compositor takes
        EXPECT_EQ(CompositeSkin(&Ride), 0);
        // A null Target marks the cache entry as empty. The entry itself still exists, which is
        // why the test can read through the pointer.
        EXPECT_EQ(GetSkinJobCache(Ride.GetDummySkinHash())->Target, nullptr);
        EXPECT_EQ(CompositeSkin(&Ride), 0) << "the same job is tried again";
    }
    TestTexture skin("DUMMY_SKIN1", 8, 8, 32);
    // The layer is 4 x 4 against an 8 x 8 skin, while the mask has the right size and full
    // coverage. If the layer were drawn after all, the base colour check at the end would fail.
    TestTexture layer("COUPE_FLAMES", 4, 4, 32);
    TestTexture mask("COUPE_FLAMES_MASK", 8, 8, 32);
    for (int i = 0; i < 64; i++)
        mask.Texels()[i] = 0xFF00;
    ASSERT_EQ(CompositeSkin(&Ride), 1);
    EXPECT_EQ(GetSkinJobCache(Ride.GetDummySkinHash())->NumLayers, 0);
    for (int i = 0; i < 64; i++)
        EXPECT_EQ(eConvertColourToTexel(skin.Texels()[i]), Colour("GLOSS_L1_COLOR02")) << i;
}

// The 8-bit compositor's work block (a byte and a 16-bit slot a pixel, then 49,152 blended
// colours and their positions) comes from the "Cars" pool when that pool's largest free block
// holds it and 257 bytes more, else from pool 0.
TEST_F(SkinCompositorTest, EightBitWorkMemoryComesFromTheCarsPoolWhenItHasRoom)
{
    const int W = 16;
    TestTexture skin("DUMMY_SKIN1", W, W, 8);
    TestTexture layer("COUPE_FLAMES", W, W, 8);
    TestTexture mask("COUPE_FLAMES_MASK", W, W, 8);
    BuildEightBitScene(skin, layer, mask, false);
    Ride.SetPart(CARSLOT_VINYL_LAYER0, FindTestPart(0, CARSLOT_VINYL_LAYER0, "VINYL_FLAMES"));
    // Three bytes a pixel come to 768 for 256 pixels, and each possible blended pixel adds 8
    // bytes. This must follow the compositor's own layout, or the pool sizes below no longer meet
    // its limit exactly.
    const int workSize = 3 * W * W + SKIN_MAX_BLENDED_PIXELS * 8;
    const int probe = workSize + 4096;
    // One block from pool 0 backs the trial pool and both test pools in turn. The 4096 spare bytes
    // must cover the pool's overhead plus the larger margin of 257.
    void *memory = bMalloc(probe, 0);
    bInitMemoryPool(4, memory, probe, "Cars");
    // Measures how many bytes the pool keeps from its largest block, so that the loop can ask for
    // a pool with an exact largest free block instead of assuming the allocator's header sizes.
    const int overhead = probe - bLargestMalloc(4);
    bDestroyMemoryPool(4);
    // The two margins lie on either side of the limit: 257 spare bytes select pool 4, and 256 fall
    // back to pool 0.
    for (int margin : {257, 256})
    {
        bInitMemoryPool(4, memory, workSize + margin + overhead, "Cars");
        ASSERT_EQ(bLargestMalloc(4), workSize + margin);
        // Without this the second pass would find its job already done, skip the composite and
        // leave WorkPool at the value of the first.
        ClearSkinJobCache(Ride.GetDummySkinHash());
        EXPECT_EQ(CompositeSkin(&Ride), 1);
        EXPECT_EQ(GetSkinCompositeStats().WorkPool, margin >= 257 ? 4 : 0) << margin;
        // The pool has to go before the next pass sets up a new one in the same memory, and before
        // that memory is freed.
        bDestroyMemoryPool(4);
    }
    bFree(memory);
}

TEST_F(SkinCompositorTest, TintedWheel)
{
    const CarPart *rim = TheCarPartDatabase.FindPart(0, CARSLOT_FRONT_WHEEL, 0, nullptr, -1);
    Ride.SetPart(CARSLOT_FRONT_WHEEL, rim);
    Ride.SetPart(CARSLOT_PAINT_RIM, FindTestPart(0, CARSLOT_PAINT_RIM, "GLOSS_L1_COLOR07"));
    EXPECT_EQ(GetWheelTextureHash(&Ride), bStringHash("RIM_0_WHEEL"));
    TestTexture target("DUMMY_WHEEL1", 4, 1, 32);
    TestTexture source("RIM_0_WHEEL", 4, 1, 32);
    TestTexture mask("RIM_0_WHEEL_INNER_MASK", 4, 1, 32);
    // One texel for each case: untouched, fully tinted and half tinted, then untouched again.
    // Wheel masks carry the coverage in the low byte, unlike skin masks, which use the second
    // byte.
    const int masks[4] = {0, 255, 128, 0};
    for (int i = 0; i < 4; i++)
    {
        source.Texels()[i] = 0x4D646464; // grey 100, alpha 77
        mask.Texels()[i] = (uint32_t)masks[i];
    }
    EXPECT_EQ(CompositeTintedTexture(&Ride, Ride.GetDummyWheelHash(), GetWheelTextureHash(&Ride),
                                     GetWheelMaskHash(&Ride), CARSLOT_PAINT_RIM),
              1);
    // With a mask of 0 the source texel is copied unchanged, so the comparison needs no colour
    // conversion.
    EXPECT_EQ(target.Texels()[0], 0x4D646464u);
    // Paint (10, 200, 10): tint of 100 is (3, 78, 3); alpha stays.
    EXPECT_EQ(eConvertColourToTexel(target.Texels()[1]), 0x4D034E03u);
    // A mask of 128 lands about halfway between grey and tint: (100 + 3) / 2 is about 51, or 0x33,
    // and (100 + 78) / 2 = 89, or 0x59.
    EXPECT_LE(MaxChannelDifference(eConvertColourToTexel(target.Texels()[2]), 0x4D335933u), 1);

    TestTexture small("RIM_0_WHEEL_INNER_MASK_SMALL", 2, 1, 32);
    // A mask of another size than the texture fails the call. Of the two calls after it, a missing
    // target counts as nothing to do and gives 1, while a missing source with a target present
    // gives 0.
    EXPECT_EQ(CompositeTintedTexture(&Ride, Ride.GetDummyWheelHash(), GetWheelTextureHash(&Ride),
                                     small.Info->NameHash, CARSLOT_PAINT_RIM),
              0);
    EXPECT_EQ(CompositeTintedTexture(&Ride, bStringHash("NO_TARGET"), 0, 0, CARSLOT_PAINT_RIM), 1);
    EXPECT_EQ(CompositeTintedTexture(&Ride, Ride.GetDummyWheelHash(), bStringHash("NONE"), 0, CARSLOT_PAINT_RIM), 0);
}

TEST_F(SkinCompositorTest, TextureNameSet)
{
    Ride.SetPart(CARSLOT_VINYL_LAYER0, FindTestPart(0, CARSLOT_VINYL_LAYER0, "VINYL_FLAMES"));
    CarTextureNameSet set;
    int sources = BuildTextureNameSet(&set, &Ride, true, 0);
    EXPECT_EQ(sources, set.GetNumSourceTextures());
    EXPECT_EQ(set.Words[CAR_TEXTURE_SET_SKIN1], bStringHash("COUPE_SKIN1"));
    EXPECT_EQ(set.Words[CAR_TEXTURE_SET_SHADOW], bStringHash("COUPE_SHADOWFE"));
    EXPECT_EQ(set.GetPerCarTextures()[0], Ride.GetDummySkinHash());
    // The order matters here: a layer is followed directly by its mask, and the door line comes
    // after the vinyl.
    EXPECT_EQ(set.GetSourceTextures()[0], bStringHash("COUPE_FLAMES"));
    EXPECT_EQ(set.GetSourceTextures()[1], bStringHash("COUPE_FLAMES_MASK"));
    EXPECT_EQ(set.GetSourceTextures()[2], bStringHash("COUPE_DOORLINE"));
    // The per-car list must hold neither empty entries nor duplicates, so each hash is compared
    // with those before it.
    for (int i = 0; i < set.GetNumPerCarTextures(); i++)
    {
        EXPECT_NE(set.GetPerCarTextures()[i], 0u);
        for (int j = 0; j < i; j++)
            EXPECT_NE(set.GetPerCarTextures()[i], set.GetPerCarTextures()[j]);
    }
    // A zero hash is not added, a hash already listed is not added twice, and a full list refuses
    // a new one. The last two entries are filled by hand to reach the limit of 3.
    uint32_t list[3] = {};
    EXPECT_EQ(AddUniqueHash(list, 0, 3, 0), 0);
    EXPECT_EQ(AddUniqueHash(list, 0, 3, 7), 1);
    EXPECT_EQ(AddUniqueHash(list, 1, 3, 7), 0);
    list[1] = 8;
    list[2] = 9;
    EXPECT_EQ(AddUniqueHash(list, 3, 3, 10), 3);
}

// The named entries 143..186 as the car renderer reads them: the rim textures, the light
// textures and their glass, the skin substitutions and the light states.
TEST_F(SkinCompositorTest, TextureNameSetNamedEntries)
{
    const CarPart *rim = FindTestPart(0, CARSLOT_FRONT_WHEEL, "RIM_1");
    ASSERT_NE(rim, nullptr);
    for (bool dummy : {true, false})
    {
        // A fresh ride is built for each pass because the fixture's ride already has a dummy skin,
        // which would spoil the pass without one.
        RideInfo ride;
        ride.Init(0, 0, 0, 0);
        ride.SetStockParts(false);
        if (dummy)
            ride.SetDummySkin(3);
        ride.SetPart(CARSLOT_FRONT_WHEEL, rim);
        // With a dummy skin, body, wheel and spinner each get their own texture carrying the
        // skin's number. Without one, all three fall back to the car's shared skin. Number 3
        // differs from the fixture's 1, which shows that the number is passed through.
        uint32_t body = dummy ? bStringHash("DUMMY_SKIN3") : bStringHash("COUPE_SKIN1");
        uint32_t wheel = dummy ? bStringHash("DUMMY_WHEEL3") : bStringHash("COUPE_SKIN1");
        uint32_t spinner = dummy ? bStringHash("DUMMY_SPINNER3") : bStringHash("COUPE_SKIN1");
        struct Entry
        {
            int Index;
            uint32_t Hash;
        };
        // The positions are plain numbers because the renderer reads them by position; shifting an
        // entry breaks it even if the hashes are right. A hash of 0 means that the entry names no
        // texture.
        const Entry expected[] = {
            {143, bStringHash("RIM_1_WHEEL")},
            {144, 0}, // the rim names no spinner texture
            {145, bStringHash("COUPE_BADGING")},
            {146, bStringHash("SPOILER_SKIN")},
            {147, bStringHash("ROOF_SKIN")},
            {148, 0},
            {149, bStringHash("HEADLIGHT_LEFT")},
            {150, bStringHash("HEADLIGHT_RIGHT")},
            {151, bStringHash("BRAKELIGHT_LEFT")},
            {152, bStringHash("BRAKELIGHT_RIGHT")},
            {153, bStringHash("BRAKELIGHT_CENTRE")},
            {154, bStringHash("HEADLIGHT_GLASS_LEFT")},
            {155, bStringHash("HEADLIGHT_GLASS_RIGHT")},
            {156, bStringHash("BRAKELIGHT_GLASS_LEFT")},
            {157, bStringHash("BRAKELIGHT_GLASS_RIGHT")},
            {158, bStringHash("BRAKELIGHT_GLASS_CENTRE")},
            {159, 0},
            {160, bStringHash("COUPE_TIRE")},
            {161, bStringHash("COUPE_RIM")},
            {162, bStringHash("COUPE_RIM_BLUR")},
            {163, bStringHash("COUPE_LICENSE_PLATE")},
            {164, body},
            {165, 0},
            {166, body},
            {167, wheel},
            {168, spinner},
            {169, body},
            {170, body},
            {171, 0},
            {172, 0},
            {173, bStringHash("HEADLIGHT_OFF")},
            {174, 0},
            {175, 0},
            {176, bStringHash("HEADLIGHT_GLASS_OFF")},
            {177, bStringHash("HEADLIGHT_GLASS_DAMAGE0")},
            {178, bStringHash("BRAKELIGHT_OFF")},
            {179, bStringHash("BRAKELIGHT_ON")},
            {180, 0},
            {181, bStringHash("BRAKELIGHT_GLASS_OFF")},
            {182, bStringHash("BRAKELIGHT_GLASS_ON")},
            {183, bStringHash("BRAKELIGHT_GLASS_DAMAGE0")},
            {184, bStringHash("COUPE_CENTRE_BRAKELIGHT")},
            {185, bStringHash("COUPE_CENTRE_BRAKELIGHT_OFF")},
            {186, 0},
        };
        CarTextureNameSet set;
        BuildTextureNameSet(&set, &ride, false, 0);
        for (const Entry &e : expected)
            EXPECT_EQ(set.Words[e.Index], e.Hash) << "entry " << e.Index << (dummy ? " with" : " without")
                                                  << " a dummy skin";
        // Every texture the renderer may swap in is one the car loads.
        const uint32_t *perCar = set.GetPerCarTextures();
        const uint32_t *end = perCar + set.GetNumPerCarTextures();
        for (const Entry &e : expected)
        {
            // Covers the light textures and their glass, then the skin substitutions and light
            // states. Entries with hash 0 are skipped, since the per-car list holds no zeros.
            bool swapped = (e.Index >= 149 && e.Index <= 158) || (e.Index >= 164 && e.Index <= 186);
            if (swapped && e.Hash != 0)
                EXPECT_NE(std::find(perCar, end, e.Hash), end) << "entry " << e.Index;
        }
    }
}

// A rim without a "TEXTURE_NAME" names its texture from 0, as the car renderer does; the part's
// key is not a texture name.
TEST_F(SkinCompositorTest, RimWithoutTextureName)
{
    const CarPart *rim = FindTestPart(0, CARSLOT_FRONT_WHEEL, "RIM_2");
    ASSERT_NE(rim, nullptr);
    EXPECT_EQ(GetPartTextureHash(rim), 0u);
    EXPECT_EQ(GetPartTextureHash(FindTestPart(0, CARSLOT_FRONT_WHEEL, "RIM_0")), bStringHash("RIM_0"));
    Ride.SetPart(CARSLOT_FRONT_WHEEL, rim);
    // The suffix is hashed onto a starting value of 0, so the result is a hash of the suffix alone
    // and not 0. Treating a missing name as "no texture" here would give a different value from
    // the renderer's.
    EXPECT_EQ(GetWheelTextureHash(&Ride), bStringHashAppend("_WHEEL", 0));
    EXPECT_EQ(GetWheelMaskHash(&Ride), bStringHashAppend("_WHEEL_INNER_MASK", 0));
    CarTextureNameSet set;
    BuildTextureNameSet(&set, &Ride, false, 0);
    EXPECT_EQ(set.Words[CAR_TEXTURE_SET_WHEEL], bStringHashAppend("_WHEEL", 0));
}
