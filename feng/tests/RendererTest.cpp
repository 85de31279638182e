// The front-end renderer: which objects are drawn and in which order, depth buckets, colours
// through groups, texture coordinates of padded textures, the polygon pools and the limits of
// render items and transform slots.
#include "base/MemoryPool.h"
#include "base/StringHash.h"
#include "feng/FEObject.h"
#include "feng/FEPackage.h"
#include "feng/FEngRender.h"
#include "feng/FEngine.h"
#include "feng/FEngineCore.h"
#include "feng/tests/FEngTestData.h"
#include "race/coordinator/RaceCoordinator.h"
#include "render/packs/TextureInfo.h"
#include "render/RenderEngineLinks.h"
#include "render/passes/RenderPassLinks.h"
#include "runstate/FrameClock.h"
#include "tools/FEngPackageWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{

// Drives the front-end renderer with small packages built in memory and inspects the polygons it
// would send to the screen. The fixture starts the engine and swaps the polygon sink for Record,
// which appends to sDrawn. A test describes a package, Push registers and opens it, Render draws
// one frame, and the checks read sDrawn or the statistics. Textures are registered in a global
// table that outlives the engine, so tests that add one also remove it. The clipping and colour
// tests need no engine and call the functions directly.
struct Drawn
{
    ePoly Poly;
    TextureInfo *Texture;
};
// Global because the sink is a plain function and has no fixture to write to.
std::vector<Drawn> sDrawn;

// The polygon is copied, but the texture is kept as a pointer, so a test's texture must live until
// its checks are done.
void Record(const ePoly &poly, TextureInfo *texture, bool)
{
    sDrawn.push_back({poly, texture});
}

class Renderer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitFrontEndEngine();
        // Replaced after the engine has started, so the recording sink is the one in place when
        // the first package is drawn.
        gFEngPolySink = Record;
        sDrawn.clear();
    }
    void TearDown() override
    {
        // Taken down with the packages first, while their files and the engine still exist, then
        // the files, then the engine.
        FEngPopPackageWithJoy(nullptr);
        Files.Clear();
        ShutdownFrontEndEngine();
        gFEngPolySink = DefaultSink;
    }
    FEPackage *Push(const FEngPackageDesc &p)
    {
        // The file must be registered before the push, which finds it by name. The result is null
        // if the package did not become active, so callers assert on it.
        Files.Add(p);
        EXPECT_TRUE(FEngPushPackage(p.Name.c_str(), nullptr, 1, nullptr));
        return gFEngine->FindActive(p.Name.c_str());
    }
    void Render()
    {
        // Cleared here, so sDrawn holds one frame and not the sum of several.
        sDrawn.clear();
        FEngRenderPackages(gFEngine);
    }
    FEngTestFiles Files;
    // Initialised when the fixture is constructed, which is before SetUp, so it still holds the
    // original sink.
    FEngPolySink DefaultSink = gFEngPolySink;
};

TEST_F(Renderer, DepthDecidesWhatIsDrawnAndInWhichOrder)
{
    FEngPackageDesc p = FEngTestPackage("UI_Depth.fng");
    // The red values 10, 20, 30 and 40 serve as labels that tell the objects apart in the drawn
    // list.
    p.Objects.push_back(FEngTestImage(1, "ZERO", 0, 0, 0, 8, 8, 0xFF0A0000));
    p.Objects.push_back(FEngTestImage(2, "NEAR", 0, 0, 10.2f, 8, 8, 0xFF140000));
    p.Objects.push_back(FEngTestImage(3, "FAR", 0, 0, 10.7f, 8, 8, 0xFF1E0000));
    p.Objects.push_back(FEngTestImage(4, "BACK", 0, 0, 300, 8, 8, 0xFF280000));
    ASSERT_NE(Push(p), nullptr);
    Render();
    ASSERT_EQ(sDrawn.size(), 3u) << "depth 0 is not drawn";
    // Bucket 255 first, then bucket 10 in the order of decreasing depth.
    const uint8_t expected[3] = {40, 30, 20}; // red, halved in the polygon
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(sDrawn[i].Poly.Colours[0][0], expected[i] / 2) << i;
    // The bucket is the depth cut to a whole number and held within 0 to 255, so 10.2 and 10.7
    // share bucket 10 and need the second ordering by depth.
    EXPECT_EQ(FEngDepthBucket(300.0f), 255);
    EXPECT_EQ(FEngDepthBucket(-3.0f), 0);
    EXPECT_EQ(FEngDepthBucket(10.7f), 10);
}

// A group's colour and a child's compose per channel as (group x child + 128) >> 8, for any channel
// values a track can leave: no overflow, and the result is exact whenever it fits in 32 bits.
TEST(RendererCompose, ChannelsComposeWithoutOverflowForAnyValue)
{
    const struct
    {
        // The shift rounds downwards, also below zero: -255 x 255 + 128 is -64897, and divided by
        // 256 that is -253.5, giving -254.
        int32_t Slot, Object, Expected;
    } cases[] = {
        {255, 128, 128},
        {255, 255, 254},
        {0, 255, 0},
        {-255, 255, -254},
        {1 << 24, 256, 1 << 24},                 // the product needs 33 bits
        {1053609164, 255, 1049493503},           // the bits of 0.4f, as a float track leaves them
        {INT32_MAX, 2, 1 << 24},                 // (2^32 - 2 + 128) >> 8
        {INT32_MIN, INT32_MIN, 0},               // 2^62 >> 8: the low 32 bits are 0
    };
    for (const auto &c : cases)
        EXPECT_EQ(FEngComposeChannel(c.Slot, c.Object), c.Expected) << c.Slot << " x " << c.Object;
}

TEST_F(Renderer, GroupsComposeColoursAndHideWithAlphaZero)
{
    EXPECT_EQ(FEngComposeChannel(255, 128), 128);
    FEngPackageDesc p = FEngTestPackage("UI_Group.fng");
    p.Objects.push_back(FEngTestGroup(10, "GROUP"));
    // All four channels are 128. Under the group's 255 each becomes (255 x 128 + 128) >> 8 = 128,
    // so the child keeps its colour.
    FEngObjectDesc child = FEngTestImage(11, "CHILD", 0, 0, 5, 8, 8, 0x80808080);
    child.Parent = 10;
    p.Objects.push_back(child);
    FEPackage *package = Push(p);
    ASSERT_NE(package, nullptr);
    Render();
    ASSERT_EQ(sDrawn.size(), 1u);
    EXPECT_EQ(sDrawn[0].Poly.Colours[0][0], 128 / 2) << "white over 128 gives 128, halved for the poly";
    // Alpha is passed on whole; the halving applies to the colour channels.
    EXPECT_EQ(sDrawn[0].Poly.Colours[0][3], 128);
    FEObject *g = FEFindObject(package, FEHashUpper("GROUP"));
    // Index 3 is alpha. The child's own alpha is still 128, but composed with 0 it comes to 0 and
    // the child is not drawn.
    g->PropInts(FE_PROP_COLOR, 4)[3] = 0;
    Render();
    EXPECT_TRUE(sDrawn.empty());
}

TEST_F(Renderer, PaddedTexturesScaleTheirCoordinates)
{
    // Static because the texture table keeps the pointer; it is unregistered below so that later
    // tests do not find it.
    static TextureInfo texture = {};
    texture.NameHash = bStringHash("PANEL");
    texture.Width = 100;
    texture.Height = 50;
    ASSERT_TRUE(eRegisterRuntimeTexture(texture.NameHash, &texture));
    FEngPackageDesc p = FEngTestPackage("UI_Tex.fng");
    // The resource is matched by its bare name in upper case: folder and extension are dropped and
    // Panel finds the texture hashed as PANEL.
    p.Resources = {{"ART\\Panel.tga"}};
    p.Objects.push_back(FEngTestImage(1, "IMG", 0, 0, 1, 8, 8));
    p.Objects.back().ResourceIndex = 0;
    ASSERT_NE(Push(p), nullptr);
    Render();
    ASSERT_EQ(sDrawn.size(), 1u);
    EXPECT_EQ(sDrawn[0].Texture, &texture);
    // 100 x 50 pixels sit in a padded 128 x 64 surface, so the far corner must stop where the
    // picture ends and not at 1.
    EXPECT_FLOAT_EQ(sDrawn[0].Poly.UVs[2][0], 100.0f / 128.0f);
    EXPECT_FLOAT_EQ(sDrawn[0].Poly.UVs[2][1], 50.0f / 64.0f);
    EXPECT_EQ(sDrawn[0].Poly.Kind, FE_RENDER_MODE_NORMAL);
    eUnregisterRuntimeTexture(texture.NameHash);
    // A width of 1 is padded to 2, while a size that is already a power of two stays.
    EXPECT_EQ(FEngPaddedSize(1), 2);
    EXPECT_EQ(FEngPaddedSize(64), 64);
}

TEST_F(Renderer, PolygonsOverflowIntoASecondPoolThatGoesWhenEmpty)
{
    // Uses up the whole first pool, so the next request has to open a second one.
    std::vector<FEPolyEntry *> taken;
    for (int i = 0; i < FE_POLY_SLOTS; i++)
        taken.push_back(FEngTakePoly());
    EXPECT_FALSE(FEngGetRenderStats().OverflowExists);
    FEPolyEntry *extra = FEngTakePoly();
    ASSERT_NE(extra, nullptr);
    EXPECT_EQ(extra->Overflow, 1) << "the 901st polygon";
    EXPECT_TRUE(FEngGetRenderStats().OverflowExists);
    // Frees a slot of the first pool. The second must stay, because its one polygon is still in
    // use.
    FEngGivePoly(taken.back());
    taken.pop_back();
    EXPECT_TRUE(FEngGetRenderStats().OverflowExists);
    FEngGivePoly(extra);
    EXPECT_FALSE(FEngGetRenderStats().OverflowExists) << "deleted with its last polygon";
    // Returns the remaining first-pool polygons, so the count in use ends at 0.
    for (FEPolyEntry *p : taken)
        FEngGivePoly(p);
    EXPECT_EQ(FEngGetRenderStats().PolysInUse, 0);
}

TEST_F(Renderer, ItemsAndGroupsBeyondTheirLimitsAreNotDrawn)
{
    FEngPackageDesc p = FEngTestPackage("UI_Lots.fng");
    // One more image than the renderer has items for. They share depth 1, so they also land in a
    // single bucket and run into the limit on its nodes.
    for (uint32_t i = 0; i < 1025; i++)
        p.Objects.push_back(FEngTestImage(i + 1, "IMG", 0, 0, 1.0f, 8, 8));
    // 64 groups, one image in each.
    for (uint32_t g = 0; g < 64; g++)
    {
        FEngObjectDesc group;
        group.Type = 5;
        // Numbered from 5000 to stay clear of the images, which use 1 to 1025.
        group.GUID = 5000 + g;
        group.Start = FEngObjectStart(5, 0, 0, 0, 1, 1, 0xFFFFFFFF);
        group.Scripts.push_back(FEngInitScript());
        p.Objects.push_back(group);
    }
    ASSERT_NE(Push(p), nullptr);
    Render();
    const FEngRenderStats stats = FEngGetRenderStats();
    EXPECT_EQ(stats.ItemsDropped, 1) << "the 1025th item";
    EXPECT_EQ(stats.GroupsDropped, 1) << "the 64th group";
    // Of the 1025 images 1024 become items. All want a node and the buffer holds 512, so the other
    // 512 are dropped at this second limit.
    EXPECT_EQ(stats.BucketDropped, 1024 - FE_BUCKET_NODES) << "the node buffer holds 512";
    EXPECT_EQ(sDrawn.size(), (size_t)FE_RENDER_OBJECT_SLOTS) << "no more render objects than the pool";
}

} // namespace

namespace
{

// A String is drawn in its font, one quad per glyph, through the object's transform; without its
// font's texture it draws nothing.
TEST_F(Renderer, StringsAreDrawnGlyphByGlyphInTheirFont)
{
    ChunkWriter w;
    // The font is stored as REF_FONT_ENGLISH but the package asks for Ref_Font, so the lookup has
    // to bridge the language ending as well as the case.
    AddFEngFontChunk(w, FEngAsciiFont("REF_FONT_ENGLISH", "REF_FONT_TEX", 16));
    Files.Register(w);
    FEngPackageDesc p = FEngTestPackage("UI_Text.fng");
    p.Resources = {{"FONTS\\Ref_Font.ffn"}};
    FEngObjectDesc text;
    text.Type = 2;
    text.GUID = 1;
    text.Name = "TEXT";
    text.Flags = 0x2;
    text.ResourceIndex = 0;
    text.Start = FEngObjectStart(2, 10, 20, 5, 1, 1, 0xFFFFFFFF);
    text.Extra.Wide(0x7453, "Hi!");
    text.Scripts.push_back(FEngInitScript());
    p.Objects.push_back(text);
    ASSERT_NE(Push(p), nullptr);
    Render();
    EXPECT_TRUE(sDrawn.empty()) << "no font texture: nothing drawn";

    static TextureInfo texture = {};
    texture.NameHash = bStringHash("REF_FONT_TEX");
    texture.Width = 256;
    texture.Height = 128;
    ASSERT_TRUE(eRegisterRuntimeTexture(texture.NameHash, &texture));
    // The first frame was built without a texture. The flag makes the renderer build the string
    // again instead of reusing that empty result.
    gFEngine->FindActive("UI_Text.fng")->FirstObject->Flags |= FE_OBJ_REBUILD;
    Render();
    // One quad for each of the three characters of the text.
    ASSERT_EQ(sDrawn.size(), 3u);
    float left = 1e9f;
    for (const Drawn &d : sDrawn)
    {
        EXPECT_EQ(d.Texture, &texture);
        // Takes the smallest left edge, so the check does not depend on the order in which the
        // glyphs are sent.
        left = std::min(left, d.Poly.Corners[0][0]);
    }
    // Package positions count from the middle of the 640-wide screen, so x = 10 appears at 330.
    EXPECT_FLOAT_EQ(left, 320.0f + 10.0f) << "the first glyph starts at the object's position on screen";
    eUnregisterRuntimeTexture(texture.NameHash);
}

TEST_F(Renderer, TheGateAndTheBackgroundPassChooseWhatIsDrawn)
{
    FEngPackageDesc back = FEngTestPackage("UI_MagazineBack.fng");
    back.Objects.push_back(FEngTestImage(1, "PAGE", 0, 0, 5, 8, 8, 0xFF0A0000));
    back.Objects.push_back(FEngTestGroup(10, "GROUP"));
    FEngObjectDesc child = FEngTestImage(11, "CHILD", 0, 0, 5, 8, 8, 0xFF140000);
    child.Parent = 10;
    back.Objects.push_back(child);
    ASSERT_NE(Push(back), nullptr);
    // A second, ordinary package above the background one, so each pass has something to draw and
    // something to leave out.
    FEngPackageDesc over = FEngTestPackage("UI_Over.fng");
    over.Objects.push_back(FEngTestImage(1, "OVER", 0, 0, 5, 8, 8, 0xFF1E0000));
    ASSERT_NE(Push(over), nullptr);

    // Red of the drawn polygons, halved.
    auto reds = [] {
        // Undoes the halving. The reds used here, 10, 20 and 30, are even, so nothing is lost by
        // it.
        std::vector<int> r;
        for (const Drawn &d : sDrawn)
            r.push_back(d.Poly.Colours[0][0] * 2);
        return r;
    };
    Render();
    EXPECT_EQ(reds(), std::vector<int>{30}) << "the pass over the world leaves the background out";
    // Cleared by hand because the background pass is called directly and not through Render.
    sDrawn.clear();
    FEngRenderMagazineBack(gFEngine);
    EXPECT_EQ(reds(), std::vector<int>{10}) << "the background pass draws its top-level objects, no groups";
    EXPECT_FALSE(FEngIsRerenderingMagazineBack());

    struct Case
    {
        // Single mode without a name draws nothing. A name lets through the package that matches
        // it, whatever the case of its letters. With the package's own RenderEnable at 0 nothing
        // is drawn although the gate is open.
        bool Single;
        const char *Only;
        uint8_t Visible;
        std::vector<int> Reds;
    } cases[] = {
        {false, nullptr, 1, {30}},
        {true, nullptr, 1, {}},
        {false, "ui_over.FNG", 1, {30}},
        {false, "UI_Other.fng", 1, {}},
        {false, nullptr, 0, {}},
    };
    FEPackageData *data = FEPackageList::FindByName("UI_Over.fng");
    ASSERT_NE(data, nullptr);
    for (const Case &c : cases)
    {
        FEngSetRenderGateModes(c.Single, c.Only);
        data->RenderEnable = c.Visible;
        Render();
        EXPECT_EQ(reds(), c.Reds) << c.Single << " " << (c.Only ? c.Only : "-") << " " << (int)c.Visible;
    }
    // The gate is not part of the fixture, so the test has to open it again for the next one.
    FEngSetRenderGateModes(false, nullptr);
}

TEST_F(Renderer, TheCursorHidesOutOfTheFrontEndAfterTwoSecondsAtRest)
{
    static TextureInfo texture = {};
    texture.NameHash = FE_CURSOR_TEXTURE_HASH;
    texture.Width = 32;
    texture.Height = 16;
    const int32_t savedTime = TheFrameClock.RealTime4000;
    TheFrameClock.RealTime4000 = 1000;
    FEngDrawCursor(100, 50);
    EXPECT_TRUE(sDrawn.empty()) << "no cursor texture: nothing drawn";
    ASSERT_TRUE(eRegisterRuntimeTexture(texture.NameHash, &texture));
    FEngDrawCursor(100, 50);
    ASSERT_EQ(sDrawn.size(), 1u);
    const ePoly &p = sDrawn[0].Poly;
    EXPECT_EQ(sDrawn[0].Texture, &texture);
    // The picture starts 12 pixels left of and 6 above the pointer: 100 - 12 = 88 and 50 - 6 = 44.
    // With the 32 x 16 texture it ends at 120 and 60.
    EXPECT_FLOAT_EQ(p.Corners[0][0], 88.0f);
    EXPECT_FLOAT_EQ(p.Corners[0][1], 44.0f);
    EXPECT_FLOAT_EQ(p.Corners[2][0], 120.0f);
    EXPECT_FLOAT_EQ(p.Corners[2][1], 60.0f);
    EXPECT_FLOAT_EQ(p.UVs[2][0], 1.0f);
    const uint8_t grey[4] = {0x80, 0x80, 0x80, 0xFF};
    EXPECT_EQ(std::memcmp(p.Colours[3], grey, 4), 0);

    struct Case
    {
        // The clock runs at 4000 per second, so 8000 is two seconds. The rows depend on their
        // order: the cursor rests from 1000 until the move at 9002, and the limit then counts from
        // there to 17002.
        int32_t Time;
        int X;
        int State;
        bool Drawn;
    } cases[] = {
        {1000 + 8000, 100, 0, true},                           // exactly two seconds at rest
        {1000 + 8001, 100, 0, false},                          // longer, out of the front end
        {1000 + 8001, 100, RENDER_GAMEFLOW_IN_FRONTEND, true}, // the front end always shows it
        {1000 + 8002, 101, 0, true},                           // a move wakes it
        {1000 + 16002, 101, 0, true},                          // two seconds after the move
        {1000 + 16003, 101, 0, false},
    };
    // Static so that the lambda below needs no capture; one with a capture would not convert to a
    // plain function pointer.
    static int sState;
    for (const Case &c : cases)
    {
        TheFrameClock.RealTime4000 = c.Time;
        sState = c.State;
        gRenderPassLinks.GetGameFlowState = [] { return sState; };
        sDrawn.clear();
        FEngDrawCursor(c.X, 50);
        EXPECT_EQ(sDrawn.size(), c.Drawn ? 1u : 0u) << c.Time << " " << c.X << " " << c.State;
    }
    // The link would otherwise go on answering with this test's state.
    ResetRenderPassLinks();
    eUnregisterRuntimeTexture(texture.NameHash);
    TheFrameClock.RealTime4000 = savedTime;
}

TEST_F(Renderer, StatisticsCountReusedAndRebuiltObjectsDuringARace)
{
    FEngPackageDesc p = FEngTestPackage("UI_Stats.fng");
    p.Objects.push_back(FEngTestImage(1, "A", 0, 0, 5, 8, 8));
    p.Objects.push_back(FEngTestImage(2, "B", 0, 0, 6, 8, 8));
    FEPackage *package = Push(p);
    ASSERT_NE(package, nullptr);
    Render();
    EXPECT_EQ(FEngGetRenderStats().Rendered, 0) << "counted only while a race is in progress";
    // Clears the marks by hand, so that in the next frame an object counts as changed only if the
    // test says so.
    for (FEObject *o = package->FirstObject; o != nullptr; o = o->Next)
        o->Flags &= ~(FE_OBJ_REBUILD | FE_OBJ_CHANGED_BITS); // nothing changed since that frame
    RaceCoordinator coordinator;
    coordinator.State = RCSTATE_RACE_IN_PROGRESS;
    // Points at a local object, so it is set back to null below, before the test can return.
    TheRaceCoordinator = &coordinator;
    // B is rebuilt and A is reused: two objects rendered, both with a render object, one reused
    // and one rebuilt.
    FEFindObject(package, FEHashUpper("B"))->Flags |= FE_OBJ_REBUILD;
    Render();
    const FEngRenderStats s = FEngGetRenderStats();
    TheRaceCoordinator = nullptr;
    EXPECT_EQ(s.Rendered, 2);
    EXPECT_EQ(s.WithRenderObject, 2);
    EXPECT_EQ(s.Reused, 1);
    EXPECT_EQ(s.RebuiltForTransform, 1);
}

TEST_F(Renderer, AFontLooksItsTextureUpAgainWhenTheTexturesPackGoes)
{
    ChunkWriter w;
    AddFEngFontChunk(w, FEngAsciiFont("REF_FONT_ENGLISH", "REF_FONT_TEX", 16));
    Files.Register(w);
    FEFont *font = FEngFindFont(FEHashUpper("REF_FONT"));
    ASSERT_NE(font, nullptr);
    // The font loads without its texture and keeps a null pointer until a refresh finds one.
    EXPECT_EQ(font->Texture, nullptr);
    static TextureInfo first = {}, second = {};
    // Two blocks of pool memory stand for the pack of `first` and another pack.
    TexturePack *pack = (TexturePack *)bMalloc(16, 0), *other = (TexturePack *)bMalloc(16, 0);
    ASSERT_TRUE(pack != nullptr && other != nullptr);
    // Both textures carry the same name, so which one a lookup finds depends on which is
    // registered at that moment.
    first.NameHash = second.NameHash = bStringHash("REF_FONT_TEX");
    // Ties the first texture to a pack. The second has none, which the last check relies on.
    first.Pack = (void *)pack;
    ASSERT_TRUE(eRegisterRuntimeTexture(first.NameHash, &first));
    RefreshFontTextures(nullptr, true);
    EXPECT_EQ(font->Texture, &first) << "a newly loaded texture is taken";
    eUnregisterRuntimeTexture(first.NameHash);
    // The table now answers with the second texture, but the font holds on to the first until a
    // refresh decides that it must look again.
    ASSERT_TRUE(eRegisterRuntimeTexture(second.NameHash, &second));
    RefreshFontTextures(other, false);
    EXPECT_EQ(font->Texture, &first) << "another pack went: the font keeps its texture";
    RefreshFontTextures(pack, false);
    EXPECT_EQ(font->Texture, &second) << "its pack went: found among the others";
    eUnregisterRuntimeTexture(second.NameHash);
    // The second texture is no longer registered, so a lookup here would find nothing. Its pack is
    // null, which does not match the released one, and the font keeps it.
    RefreshFontTextures(pack, false);
    EXPECT_EQ(font->Texture, &second) << "a texture of no pack is not dropped by a pack's release";
    // The two blocks served as addresses to compare, so they can go once the last refresh has run.
    bFree(pack);
    bFree(other);
}

TEST_F(Renderer, AnImageDrawnBeforeItsTextureArrivedDrawsWithItOnceItHas)
{
    // Saved before the install call, so the last line can put the earlier handler back.
    const auto keep = gTexturePackLinks.RefreshFrontEndTextures;
    InstallFEngRenderPassLinks();
    FEngPackageDesc p = FEngTestPackage("UI_LateTexture.fng");
    p.Resources = {{"FRONTEND\\LATE_TEX.tga"}};
    p.Objects.push_back(FEngTestImage(1, "IMG", 0, 0, 10, 8, 8, 0xFFFFFFFF));
    p.Objects.back().ResourceIndex = 0;
    ASSERT_NE(Push(p), nullptr);
    Render();
    ASSERT_EQ(sDrawn.size(), 1u);
    // The image is still drawn, just without a texture, so a missing picture does not remove the
    // object from the frame.
    EXPECT_EQ(sDrawn[0].Texture, nullptr);
    static TextureInfo late = {};
    late.NameHash = bStringHash("LATE_TEX");
    ASSERT_TRUE(eRegisterRuntimeTexture(late.NameHash, &late));
    // The pack's pixels arrived: the texture links say so.
    gTexturePackLinks.RefreshFrontEndTextures(nullptr, true);
    Render();
    ASSERT_EQ(sDrawn.size(), 1u);
    EXPECT_EQ(sDrawn[0].Texture, &late);
    eUnregisterRuntimeTexture(late.NameHash);
    // The texture is unregistered before the release is announced, so the renewed lookup finds
    // nothing and the image falls back to no texture.
    gTexturePackLinks.RefreshFrontEndTextures(nullptr, false);
    Render();
    ASSERT_EQ(sDrawn.size(), 1u);
    EXPECT_EQ(sDrawn[0].Texture, nullptr) << "a texture that went is not drawn with";
    gTexturePackLinks.RefreshFrontEndTextures = keep;
}

FEClipVertex Corner(float x, float y, float u, float v, float red)
{
    // The third value is fixed at 1, as are full alpha and no green or blue. Red is the one colour
    // channel that varies, which is enough to check its interpolation.
    return FEClipVertex{x, y, 1.0f, u, v, {red, 0.0f, 0.0f, 1.0f}};
}

// Twice the signed area of a polygon (shoelace).
float Area(const FEClipVertex *v, int n)
{
    // The modulo closes the outline from the last corner to the first. A 10 x 10 square sums to
    // 200 or -200 depending on its direction; the absolute value and the half turn both into 100.
    float a = 0.0f;
    for (int i = 0; i < n; i++)
        a += v[i].X * v[(i + 1) % n].Y - v[(i + 1) % n].X * v[i].Y;
    return std::fabs(a) * 0.5f;
}

TEST(ClipRegions, RectanglesAndPlanesComeFromTheOutline)
{
    FEClipRegion r;
    const float mirrored[4][2] = {{100, 80}, {20, 80}, {20, 10}, {100, 10}}; // flipped both ways
    // The first corner is the bottom right one, so the edges have to come from the smallest and
    // largest coordinates and not from the order of the corners.
    FEngComputeClipRegion(mirrored, &r);
    ASSERT_EQ(r.Flags & FE_CLIP_RECTANGLE, 1u);
    EXPECT_FLOAT_EQ(r.Distances[0], 10.0f); // top
    EXPECT_FLOAT_EQ(r.Distances[1], 100.0f); // right
    EXPECT_FLOAT_EQ(r.Distances[2], 80.0f); // bottom
    EXPECT_FLOAT_EQ(r.Distances[3], 20.0f); // left
    const float diamond[4][2] = {{50, 0}, {100, 50}, {50, 100}, {0, 50}};
    FEngComputeClipRegion(diamond, &r);
    ASSERT_EQ(r.Flags & FE_CLIP_RECTANGLE, 0u);
    for (int k = 0; k < 4; k++)
    {
        // The signed distance of the centre from edge k. It is about 35.36 for all four edges, and
        // a normal pointing outwards would make it negative.
        const float inside = r.Planes[k][0] * 50 + r.Planes[k][1] * 50 + r.Distances[k];
        EXPECT_NEAR(inside, 50.0f / std::sqrt(2.0f), 1e-3f) << "normal " << k << " points inwards";
    }
}

TEST(ClipRegions, PolygonsAreCutAtTheEdgesWithTheirAttributes)
{
    FEClipRegion rect;
    const float box[4][2] = {{5, 0}, {20, 0}, {20, 20}, {5, 20}};
    FEngComputeClipRegion(box, &rect);
    const FEClipVertex quad[4] = {Corner(0, 0, 0, 0, 0), Corner(10, 0, 1, 0, 1), Corner(10, 10, 1, 1, 1),
                                  Corner(0, 10, 0, 1, 0)};
    FEClipVertex out[FE_CLIP_MAX_VERTICES];
    ASSERT_EQ(FEngClipPolygon(rect, quad, 4, out), 4);
    // The left edge at x = 5 halves the 10 x 10 quad, leaving 5 x 10.
    EXPECT_FLOAT_EQ(Area(out, 4), 50.0f);
    for (int i = 0; i < 4; i++)
    {
        EXPECT_GE(out[i].X, 5.0f);
        // Picks the corners made by the cut. They lie halfway along edges that run from 0 to 1, so
        // u and red are both 0.5.
        if (out[i].X == 5.0f)
        {
            EXPECT_FLOAT_EQ(out[i].U, 0.5f) << "texture coordinates follow the crossing";
            EXPECT_FLOAT_EQ(out[i].Colour[0], 0.5f) << "and so do colours";
        }
    }

    const FEClipVertex away[4] = {Corner(30, 30, 0, 0, 0), Corner(40, 30, 0, 0, 0), Corner(40, 40, 0, 0, 0),
                                  Corner(30, 40, 0, 0, 0)};
    EXPECT_EQ(FEngClipPolygon(rect, away, 4, out), 0) << "wholly outside: nothing left";

    // A diamond cut by a smaller square leaves an octagon, the most a quad can become.
    FEClipRegion inner;
    // Cuts 10 off each tip of the diamond. Such a tip is a triangle 20 wide and 10 high with an
    // area of 100, so 5000 - 400 = 4600 is left.
    const float innerBox[4][2] = {{10, 10}, {90, 10}, {90, 90}, {10, 90}};
    FEngComputeClipRegion(innerBox, &inner);
    const FEClipVertex diamond[4] = {Corner(50, 0, 0, 0, 0), Corner(100, 50, 0, 0, 0), Corner(50, 100, 0, 0, 0),
                                     Corner(0, 50, 0, 0, 0)};
    ASSERT_EQ(FEngClipPolygon(inner, diamond, 4, out), 8);
    EXPECT_NEAR(Area(out, 8), 5000.0f - 4 * 100.0f, 1e-2f) << "four tips of 10 cut off";

    // Against planes a vertex up to half a pixel outside is kept.
    FEClipRegion planes;
    const float turned[4][2] = {{50, 0}, {100, 50}, {50, 100}, {0, 50}};
    FEngComputeClipRegion(turned, &planes);
    // Moves the corner equally in x and y by about 0.283, which is 0.4 pixels straight out through
    // the slanted edge and so within the half pixel allowed.
    const float off = 0.4f * std::sqrt(2.0f) / 2.0f;
    const FEClipVertex nearEdge[4] = {Corner(25 - off, 25 - off, 0, 0, 0), Corner(50, 25, 0, 0, 0),
                                      Corner(50, 50, 0, 0, 0), Corner(25, 50, 0, 0, 0)};
    EXPECT_EQ(FEngClipPolygon(planes, nearEdge, 4, out), 4);
    // The sum of the x values shows that the corner was kept where it was and not pulled onto the
    // edge: 25 + 50 + 50 + 25 less the offset.
    EXPECT_FLOAT_EQ(out[0].X + out[1].X + out[2].X + out[3].X, 150.0f - off);
    const FEClipVertex square[4] = {Corner(0, 0, 0, 0, 0), Corner(100, 0, 0, 0, 0), Corner(100, 100, 0, 0, 0),
                                    Corner(0, 100, 0, 0, 0)};
    const int n = FEngClipPolygon(planes, square, 4, out);
    // The square's corners lie about 35 pixels outside the planes, far beyond the half pixel, so
    // they are cut and half of the 10000 remains.
    EXPECT_NEAR(Area(out, n), 5000.0f, 1.0f) << "the square is cut to the diamond";
}

} // namespace

// The world under the front end is left out only while a package will draw an opaque picture over
// the whole 640 x 480 screen: unblended (or blended at full alpha with a small texture whose every
// texel is opaque), not alpha-tested, upright, shown, and drawn before.
TEST_F(Renderer, OnlyAnOpaquePictureOverTheWholeScreenHidesTheWorld)
{
    // Copied whole, because the install call changes links that other tests use.
    const RenderPassLinks keep = gRenderPassLinks;
    InstallFEngRenderPassLinks();
    static TextureInfo backdrop = {};
    backdrop.NameHash = bStringHash("BACKDROP");
    // Its texels: 4 x 4, opaque but where a case clears one.
    const int side = 4;
    uint8_t *texels = (uint8_t *)bMalloc(side * side * 4, 0);
    ASSERT_NE(texels, nullptr);
    // Fills colour and alpha of all 16 texels, 64 bytes in all, the same count as ImageSize.
    std::memset(texels, 0xFF, side * side * 4);
    backdrop.Width = backdrop.Height = side;
    backdrop.Format = TEXTURE_FORMAT_32BIT;
    backdrop.ImageSize = side * side * 4;
    backdrop.ImageData = texels;
    ASSERT_TRUE(eRegisterRuntimeTexture(backdrop.NameHash, &backdrop));
    FEngPackageDesc p = FEngTestPackage("UI_Backdrop.fng");
    p.Resources = {{"FRONTEND\\BACKDROP.tga"}};
    p.Objects.push_back(FEngTestImage(1, "BACK", 0, 0, 10, 640, 480));
    p.Objects.back().ResourceIndex = 0;
    FEPackage *package = Push(p);
    ASSERT_NE(package, nullptr);
    // Opening the package is not enough. Until it has been rendered once there is no picture to
    // hide the world behind.
    EXPECT_FALSE(gRenderPassLinks.FEngCoversScreen()) << "not drawn yet";
    Render();
    ASSERT_EQ(sDrawn.size(), 1u);
    EXPECT_TRUE(gRenderPassLinks.FEngCoversScreen());
    FEObject *back = FEFindObject(package, FEHashUpper("BACK"));
    ASSERT_NE(back, nullptr);
    const struct
    {
        // Most rows differ from the first in one property, named in the text. Alpha matters just
        // when blending: 0xFE spoils the blended picture, while 0xC0 does no harm to the unblended
        // one.
        const char *What;
        uint8_t BlendMode, AlphaTest;
        float Width, X;
        uint32_t Flags;
        float Rotation;
        uint8_t TexelAlpha, Alpha;
    } cases[] = {
        {"opaque, whole screen", 0, 0, 640, 0, 0, 0, 0xFF, 0xFF},
        {"blended, every texel opaque", 1, 0, 640, 0, 0, 0, 0xFF, 0xFF},
        {"blended, a texel see-through", 1, 0, 640, 0, 0, 0, 0xFE, 0xFF},
        {"blended, the picture below full alpha", 1, 0, 640, 0, 0, 0, 0xFF, 0xFE},
        {"unblended, the picture below full alpha", 0, 0, 640, 0, 0, 0, 0xFF, 0xC0},
        {"added", 2, 0, 640, 0, 0, 0, 0xFF, 0xFF},
        {"alpha-tested", 0, 1, 640, 0, 0, 0, 0xFF, 0xFF},
        {"a pixel narrower", 0, 0, 639, 0, 0, 0, 0xFF, 0xFF},
        {"moved a pixel", 0, 0, 640, 1, 0, 0, 0xFF, 0xFF},
        {"hidden", 0, 0, 640, 0, FE_OBJ_HIDDEN, 0, 0xFF, 0xFF},
        {"turned", 0, 0, 640, 0, 0, 0.1f, 0xFF, 0xFF},
    };
    // Matched to the rows above by position, so a row added or moved there needs the same change
    // here.
    const bool expected[] = {true, true, false, false, true, false, false, false, false, false, false};
    // These point into the object's own properties, so the loop changes the live object and not a
    // copy.
    float *size = back->PropFloats(FE_PROP_SIZE, 3);
    float *position = back->PropFloats(FE_PROP_POSITION, 3);
    float *rotation = back->PropFloats(FE_PROP_ROTATION, 4);
    int32_t *colour = back->PropInts(FE_PROP_COLOR, 4);
    ASSERT_NE(colour, nullptr);
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); i++)
    {
        const auto &c = cases[i];
        // The alpha byte of the last of the 16 texels, at 15 x 4 + 3 = 63, so a scan that stops
        // early would miss it.
        texels[(side * side - 1) * 4 + 3] = c.TexelAlpha;
        colour[3] = c.Alpha;
        backdrop.BlendMode = c.BlendMode;
        backdrop.AlphaTest = c.AlphaTest;
        size[0] = c.Width;
        position[0] = c.X;
        // The hidden bit is taken out before the row's flags go in; without that the row after the
        // hidden one would fail for the wrong reason.
        back->Flags = (back->Flags & ~(uint32_t)FE_OBJ_HIDDEN) | c.Flags;
        // A rotation of 0 writes 0 and 1, which is upright. The last row's 0.1 makes the sine
        // non-zero and tilts the picture.
        rotation[2] = std::sin(c.Rotation);
        rotation[3] = std::cos(c.Rotation);
        // No frame is rendered between the rows, so the answer has to follow the present state of
        // object and texture and not that of the last frame.
        EXPECT_EQ(gRenderPassLinks.FEngCoversScreen(), expected[i]) << c.What;
    }
    eUnregisterRuntimeTexture(backdrop.NameHash);
    // The static texture outlives the test, so it must not keep a pointer to the pixels freed
    // next.
    backdrop.ImageData = nullptr;
    bFree(texels);
    gRenderPassLinks = keep;
}
