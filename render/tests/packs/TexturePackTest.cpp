// Texture packs read from their chunks: lookups by name hash across the packs
// and the run-time textures, binding of pixel data, refused packs, aliases,
// the default texture and animated groups.
#include "base/StringHash.h"
#include "base/core/tests/AlertCapture.h"
#include "render/packs/PlatformTexture.h"
#include "render/packs/TexturePack.h"
#include "render/tests/engine/DisplayTestRig.h"
#include "render/tests/packs/PackTestData.h"
#include "runstate/FrameClock.h"
#include "tools/TexturePackWriter.h"

namespace
{

struct TexturePackTest : DisplayTestRig
{
    // Loads the top-level chunks of a tree through the texture-pack loader.
    void Load(PoolTree &tree)
    {
        for (bChunk *c : tree.Chunks())
            ASSERT_EQ(LoadTexturePackChunk(c), 1);
    }
    void Unload(PoolTree &tree)
    {
        std::vector<bChunk *> chunks = tree.Chunks();
        for (auto c = chunks.rbegin(); c != chunks.rend(); ++c)
            ASSERT_EQ(UnloadTexturePackChunk(*c), 1);
    }
    static std::vector<uint8_t> Pack(const char *name, std::vector<TextureDesc> textures, uint32_t key = 7)
    {
        ChunkWriter w;
        WriteTexturePackChunk(w, name, std::move(textures), key);
        return w.Bytes().Bytes();
    }
    static uint32_t Texel(const TextureInfo *t, int i)
    {
        uint32_t v;
        std::memcpy(&v, t->ImageData.Get() + 4 * i, 4);
        return v;
    }
};

TextureDesc Palettised(const char *name)
{
    TextureDesc t;
    t.Name = name;
    t.Width = t.Height = 4;
    t.Format = 8;
    t.Indices.assign(16, 1);
    t.Palette = {0xFF000000, 0xFF00FF00};
    return t;
}

TEST_F(TexturePackTest, TexturesAreFoundByHashOnceTheirPixelsAreBound)
{
    ASSERT_EQ(Start(Recording(RenderRecordConfig())), 0);
    TextureDesc alias = SolidColourTexture("ZZ_ALIAS", 4, 0xFF000001);
    alias.Alias = "AA_FIRST"; // stands for a texture that comes before it
    TextureDesc early = SolidColourTexture("AA_ALIAS", 4, 0xFF000002);
    early.Alias = "ZZ_LAST"; // and one that comes after it in the index
    TextureDesc blended = SolidColourTexture("ZZ_LAST", 2, 0xFF445566);
    blended.AlphaTest = 1;
    blended.BlendMode = 2;
    PoolTree tree(Pack("TEST", {SolidColourTexture("DEFAULTALPHA", 4, 0x80FFFFFF),
                                SolidColourTexture("AA_FIRST", 8, 0xFF112233), blended,
                                alias, early, Palettised("PAL"), SolidColourTexture("ZZ_GONE_ALIAS", 4, 0)}));
    Load(tree);
    EXPECT_EQ(eCountTexturePacks(), 1);
    EXPECT_EQ(eCountAttachedTextures(), 7);
    TextureInfo *first = eFindTextureInfo(bStringHash("AA_FIRST"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Width, 8);
    EXPECT_EQ(Texel(first, 63), 0xFF112233u);
    EXPECT_EQ(first->UsedMark, 1);
    EXPECT_EQ(first->AlphaTest, 0);
    EXPECT_EQ(first->BlendMode, 0);
    EXPECT_EQ(eFindTextureInfo(bStringHash("ZZ_LAST"))->AlphaTest, 1);
    EXPECT_EQ(eFindTextureInfo(bStringHash("ZZ_LAST"))->BlendMode, 2);
    EXPECT_NE(eGetDeviceTexture((ePlatformTexture *)first->PlatformRecord.Get()), nullptr);
    TextureInfo *pal = eFindTextureInfo(bStringHash("PAL"));
    ASSERT_NE(pal, nullptr);
    EXPECT_EQ(pal->ImageData.Get()[0], 1);
    EXPECT_EQ(((const uint32_t *)pal->PaletteData.Get())[1], 0xFF00FF00u);
    EXPECT_EQ(eCountPlatformTextures(), 7);

    // Aliases resolve within the pack, forwards and backwards; no alias is the record itself.
    EXPECT_EQ(eFindTextureInfo(bStringHash("ZZ_ALIAS"))->ResolvedAlias.Get(), first);
    EXPECT_EQ(eFindTextureInfo(bStringHash("AA_ALIAS"))->ResolvedAlias.Get(), eFindTextureInfo(bStringHash("ZZ_LAST")));
    EXPECT_EQ(first->ResolvedAlias.Get(), first);

    // Hash 0 with the default asked for, and a miss with it, give "DEFAULTALPHA".
    TextureInfo *fallback = eFindTextureInfo(0, 1);
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(fallback->NameHash, 0x66994F4Au);
    EXPECT_EQ(eFindTextureInfo(bStringHash("MISSING"), 1), fallback);
    EXPECT_EQ(eFindTextureInfo(bStringHash("MISSING")), nullptr);

    Unload(tree);
    EXPECT_EQ(eCountTexturePacks(), 0);
    EXPECT_EQ(eCountAttachedTextures(), 0);
    EXPECT_EQ(eFindTextureInfo(0, 1), nullptr) << "the default went with its pack";
    EXPECT_EQ(eFindTextureInfo(bStringHash("AA_FIRST"), 0, 1), nullptr);
    EXPECT_EQ(eCountQueuedTextureReleases(), 7);
    for (int i = 0; i < 3; i++)
        eServiceTextureReleases();
    EXPECT_EQ(eCountPlatformTextures(), 0);
}

TEST_F(TexturePackTest, RunTimeTexturesOrderOfEqualHashesAndUnboundData)
{
    // A hash whose count byte is 0 is still found among the run-time textures.
    TextureInfo *runtime = (TextureInfo *)bMalloc(sizeof(TextureInfo), 0);
    uint8_t *pixels = (uint8_t *)bMalloc(16, 0);
    runtime->Init("CAPTURE", pixels, 2, 2, 32, nullptr, 0, 1, 0);
    ASSERT_TRUE(eRegisterRuntimeTexture(runtime->NameHash, runtime));
    EXPECT_FALSE(eRegisterRuntimeTexture(runtime->NameHash, runtime)) << "a present hash is not taken twice";
    EXPECT_EQ(eFindTextureInfo(runtime->NameHash), runtime);

    // Two entries of one hash: the first in the index wins.
    PoolTree twice(Pack("TWICE", {SolidColourTexture("SAME", 4, 0xFF0000AA), SolidColourTexture("SAME", 4, 0xFF0000BB)}));
    Load(twice);
    TextureInfo *same = eFindTextureInfo(bStringHash("SAME"));
    ASSERT_NE(same, nullptr);
    EXPECT_EQ(Texel(same, 0), 0xFF0000AAu);

    // A pack's texture comes before a run-time one of the same name; of two packs the one used last.
    PoolTree shadow(Pack("SHADOW", {SolidColourTexture("CAPTURE", 4, 0xFFCCCCCC), SolidColourTexture("SAME", 4, 0xFF0000CC),
                                    SolidColourTexture("ONLY_HERE", 4, 0)}, 8));
    Load(shadow);
    EXPECT_EQ(Texel(eFindTextureInfo(bStringHash("SAME")), 0), 0xFF0000AAu) << "the pack read first heads the list";
    ASSERT_NE(eFindTextureInfo(bStringHash("ONLY_HERE")), nullptr);
    EXPECT_EQ(Texel(eFindTextureInfo(bStringHash("SAME")), 0), 0xFF0000CCu) << "the pack used last is looked at first";
    EXPECT_NE(eFindTextureInfo(runtime->NameHash), runtime);
    Unload(shadow);
    Unload(twice);

    // A description whose pixel data never came: found only with anyState.
    std::vector<uint8_t> bytes = Pack("NOPIXELS", {SolidColourTexture("NOPIX", 4, 0)});
    PoolTree lone(bytes);
    bChunk *container = lone.Chunks()[0];
    bChunk *description = container->GetFirstChunk();
    while (description->GetID() != BCHUNK_TEXTURE_DESCRIPTION)
        description = description->GetNext();
    // Only the description: the container's size ends after it.
    container->SetSize((uint32_t)((uint8_t *)description->GetNext() - container->GetData()));
    ASSERT_EQ(LoadTexturePackChunk(container), 1);
    EXPECT_EQ(eFindTextureInfo(bStringHash("NOPIX")), nullptr);
    TextureInfo *unbound = eFindTextureInfo(bStringHash("NOPIX"), 0, 1);
    ASSERT_NE(unbound, nullptr);
    EXPECT_TRUE(unbound->ImageData.IsNull());
    ASSERT_EQ(UnloadTexturePackChunk(container), 1);

    eUnregisterRuntimeTexture(runtime->NameHash);
    EXPECT_EQ(eFindTextureInfo(runtime->NameHash), nullptr);
    bFree(runtime);
    bFree(pixels);
}

TEST_F(TexturePackTest, APalettisedTextureHidesUntilBothPartsAreBound)
{
    PoolTree tree(Pack("PAL", {Palettised("PALETTED")}));
    Load(tree);
    TextureInfo *t = eFindTextureInfo(bStringHash("PALETTED"));
    ASSERT_NE(t, nullptr);
    uint8_t *palette = t->PaletteData.Get();
    t->PaletteData = nullptr;
    EXPECT_EQ(eFindTextureInfo(bStringHash("PALETTED")), nullptr);
    EXPECT_EQ(eFindTextureInfo(bStringHash("PALETTED"), 0, 1), t);
    TexturePack *pack = eFindTexturePack("PAL");
    ASSERT_NE(pack, nullptr);
    EXPECT_EQ(pack->FindTexture(bStringHash("PALETTED")), nullptr);
    t->PaletteData = palette;
    EXPECT_EQ(pack->FindTexture(bStringHash("PALETTED")), t);
    // A holder of a texture pointer keeps it while the pack stays bound and
    // looks it up again when the pack lets it go.
    EXPECT_EQ(eUpdateTextureForPack(nullptr, t->NameHash, pack, true), t);
    t->ImageData = nullptr;
    EXPECT_EQ(eUpdateTextureForPack(t, t->NameHash, pack, false), nullptr);
    Unload(tree);
}

TEST_F(TexturePackTest, PixelDataMayArriveBeforeItsDescription)
{
    PoolTree tree(Pack("LATE", {SolidColourTexture("LATE_TEX", 4, 0xFF123456)}, 0x4C415445));
    bChunk *container = tree.Chunks()[0];
    bChunk *pixels = nullptr;
    for (bChunk *c = container->GetFirstChunk(); c < container->GetLastChunk(); c = c->GetNext())
        if (c->GetID() == BCHUNK_TEXTURE_PIXELS)
            pixels = c;
    ASSERT_NE(pixels, nullptr);
    ASSERT_EQ(LoadTexturePackChunk(pixels), 1); // alone: it waits for its pack
    // The container without its own pixel child: the waiting pixels are bound to it.
    pixels->SetID(0);
    ASSERT_EQ(LoadTexturePackChunk(container), 1);
    TextureInfo *t = eFindTextureInfo(bStringHash("LATE_TEX"));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(Texel(t, 0), 0xFF123456u);
    ASSERT_EQ(UnloadTexturePackChunk(container), 1);
    pixels->SetID(BCHUNK_TEXTURE_PIXELS);
    ASSERT_EQ(UnloadTexturePackChunk(pixels), 1);
}

TEST_F(TexturePackTest, DamagedPacksAreRefusedAndNamed)
{
    const std::vector<uint8_t> good = Pack("DAMAGED", {SolidColourTexture("D_ONE", 4, 0), SolidColourTexture("D_TWO", 4, 0)});
    // Offsets of chunks in the good pack.
    auto find = [&](uint32_t id) {
        for (size_t at = 0; at + 8 <= good.size(); at += 4)
        {
            uint32_t v;
            std::memcpy(&v, &good[at], 4);
            if (v == id)
                return at;
        }
        return good.size();
    };
    const size_t records = find(BCHUNK_TEXTURE_RECORDS), platform = find(BCHUNK_TEXTURE_PLATFORM),
                 index = find(BCHUNK_TEXTURE_INDEX);
    struct Patch
    {
        size_t At;
        uint32_t Value;
    };
    // Shortened chunks hand the bytes they give up to a padding chunk, so the tree stays whole.
    const struct
    {
        const char *What;
        std::vector<Patch> Patches;
        const char *Message;
    } cases[] = {
        {"a platform record short", {{platform + 4, 32}, {platform + 8 + 32, 0}, {platform + 8 + 36, 24}},
         "records and platform records differ"},
        {"an index entry short", {{index + 4, 8}, {index + 16, 0}, {index + 20, 0}}, "index and records differ"},
        {"an index naming another texture", {{index + 8, 0x12345678}}, "does not name its records"},
        {"an image past the pixel data", {{records + 8 + 124 + 56, 0x7FFFFF00}}, "runs past its pixel data"},
        {"a palette past the pixel data", {{records + 8 + 52, 64}, {records + 8 + 60, 0x100000}},
         "runs past its pixel data"},
    };
    for (const auto &c : cases)
    {
        std::vector<uint8_t> bytes = good;
        for (const Patch &p : c.Patches)
            std::memcpy(&bytes[p.At], &p.Value, 4);
        ASSERT_EQ(bCheckChunkTree(bytes.data(), (int)bytes.size()), BCHUNK_TREE_OK) << c.What;
        PoolTree tree(bytes);
        AlertCapture alerts;
        Load(tree);
        EXPECT_NE(alerts.Get().find(c.Message), std::string::npos) << c.What << ": " << alerts.Get();
        EXPECT_NE(alerts.Get().find("DAMAGED"), std::string::npos) << c.What;
        EXPECT_EQ(eFindTextureInfo(bStringHash("D_ONE")), nullptr) << c.What;
        EXPECT_EQ(eFindTextureInfo(bStringHash("D_TWO")), nullptr) << c.What;
        Unload(tree);
        EXPECT_EQ(eCountTexturePacks(), 0) << c.What;
        EXPECT_EQ(eCountAttachedTextures(), 0) << c.What;
    }
}

TEST_F(TexturePackTest, AnimatedGroupsCycleTheirFramesTextures)
{
    ASSERT_EQ(Start(Recording(RenderRecordConfig())), 0);
    const char *frames[4] = {"FRAME0", "FRAME1", "FRAME2", "FRAME3"};
    std::vector<TextureDesc> textures;
    for (int i = 0; i < 4; i++)
        textures.push_back(SolidColourTexture(frames[i], 2, 0xFF000000u + (uint32_t)i));
    ChunkWriter w;
    WriteTexturePackChunk(w, "ANIM", textures, 3);
    w.AlignNextChunk(16);
    AnimatedTextureDesc group;
    group.Frames.assign(frames, frames + 4);
    group.FramesPerSecond = 4.0f;
    group.Clock = 1;
    WriteAnimatedTexturesChunk(w, {group});
    PoolTree tree(w.Bytes().Bytes());
    Load(tree);
    RenderTexture *devices[4];
    TextureInfo *records[4];
    for (int i = 0; i < 4; i++)
    {
        records[i] = eFindTextureInfo(bStringHash(frames[i]));
        ASSERT_NE(records[i], nullptr);
        devices[i] = eGetDeviceTexture((ePlatformTexture *)records[i]->PlatformRecord.Get());
    }
    // 4 frames a second on the real-time clock of 60 ticks a second: 15 ticks a frame.
    const int32_t start = TheFrameClock.RealTickCount;
    TheFrameClock.RealTickCount = 0;
    eUpdateAnimatedTextures();
    TheFrameClock.RealTickCount = 31; // frame 2
    eUpdateAnimatedTextures();
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(eGetDeviceTexture((ePlatformTexture *)records[i]->PlatformRecord.Get()), devices[(i + 2) % 4]) << i;
    TheRenderOptions.AnimatedTextureEnable = 0;
    TheFrameClock.RealTickCount = 46; // frame 3, but animation is off
    eUpdateAnimatedTextures();
    EXPECT_EQ(eGetDeviceTexture((ePlatformTexture *)records[0]->PlatformRecord.Get()), devices[2]);
    TheRenderOptions.AnimatedTextureEnable = 1;
    TheFrameClock.RealTickCount = start;
    Unload(tree);
    for (int i = 0; i < 4; i++)
        eServiceTextureReleases();
    EXPECT_EQ(eCountPlatformTextures(), 0) << "every frame's texture freed once";
}

} // namespace
