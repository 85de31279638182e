// Device textures made from texture records on the recording device: the
// release queue, palettised textures expanded level by level, animated frames
// and the light materials' alpha ranges.
#include "base/MemoryPool.h"
#include "render/packs/PlatformTexture.h"
#include "render/packs/TextureInfo.h"
#include "render/tests/engine/DisplayTestRig.h"

#include <algorithm>
#include <cstring>

namespace
{

// A run-time texture with its platform record, all in pool memory.
struct PoolTexture
{
    TextureInfo *Info = nullptr;
    ePlatformTexture *Record = nullptr;
    uint8_t *Pixels = nullptr;
    uint32_t *Palette = nullptr;

    // The pixel block holds all levels one after another, and no side goes below 1. For 16 x 4
    // with 5 levels that is 64 + 16 + 4 + 2 + 1 = 87 texels, at 4 bytes each in format 32 and 1
    // byte otherwise. Call it once per object, as it does not free an earlier set.
    void Make(int width, int height, int format, int levels, int paletteEntries)
    {
        int texels = 0;
        for (int l = 0; l < levels; l++)
            texels += std::max(width >> l, 1) * std::max(height >> l, 1);
        Info = (TextureInfo *)bMalloc(sizeof(TextureInfo), 0);
        Record = (ePlatformTexture *)bMalloc(sizeof(ePlatformTexture), 0);
        std::memset(Record, 0, sizeof(*Record));
        Pixels = (uint8_t *)bMalloc(texels * (format == 32 ? 4 : 1), 0);
        Palette = paletteEntries > 0 ? (uint32_t *)bMalloc(paletteEntries * 4, 0) : nullptr;
        Info->Init("TEST", Pixels, width, height, format, Palette, 0, 0, 0);
        // The level count and the sizes are written after Init so that nothing Init stores can
        // replace them.
        Info->MipLevels = (uint8_t)levels;
        Info->ImageSize = (uint32_t)(texels * (format == 32 ? 4 : 1));
        Info->PaletteSize = (uint32_t)paletteEntries * 4;
        eSetPlatformRecord(Info, Record);
    }
    // Only the pool memory goes here. A device texture made from the record must be released by
    // the test before this runs.
    ~PoolTexture()
    {
        for (void *p : {(void *)Info, (void *)Record, (void *)Pixels, (void *)Palette})
            if (p != nullptr)
                bFree(p);
    }
};

using PlatformTextureTest = DisplayTestRig;

TEST_F(PlatformTextureTest, ReBindingQueuesTheOldTextureAndAtMostThreeGoAFrame)
{
    ASSERT_EQ(Start(Recording(RenderRecordConfig())), 0);
    // Clears what earlier tests may have left, since the counts below are absolute.
    eReleaseAllPlatformTextures();
    PoolTexture t;
    t.Make(8, 8, 32, 1, 0);
    for (int i = 0; i < 64; i++)
        std::memcpy(t.Pixels + 4 * i, "\x10\x20\x30\xFF", 4);
    ASSERT_TRUE(eCreatePlatformTexture(t.Info));
    RenderTexture *first = eGetDeviceTexture(t.Record);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(eCountQueuedTextureReleases(), 0);
    // Each new creation queues the texture it replaces. Four of them leave 4 queued and 1 bound, 5
    // in all.
    for (int i = 0; i < 4; i++)
        ASSERT_TRUE(eCreatePlatformTexture(t.Info));
    // The comparison is sound because the first texture is still in the queue and not freed, so
    // its address cannot have been used again.
    EXPECT_NE(eGetDeviceTexture(t.Record), first);
    EXPECT_EQ(eCountQueuedTextureReleases(), 4);
    EXPECT_EQ(eCountPlatformTextures(), 5);
    // One call frees at most three textures: the queue goes from 4 to 1 and the total from 5 to 2.
    // The second call frees the last queued one and leaves the bound texture.
    eServiceTextureReleases();
    EXPECT_EQ(eCountQueuedTextureReleases(), 1);
    EXPECT_EQ(eCountPlatformTextures(), 2);
    eServiceTextureReleases();
    EXPECT_EQ(eCountQueuedTextureReleases(), 0);
    EXPECT_EQ(eCountPlatformTextures(), 1);

    // The texels reached the device as they are.
    RenderLockedRect locked;
    RenderTexture *device = eGetDeviceTexture(t.Record);
    ASSERT_EQ(device->LockRect(0, &locked, nullptr, RENDER_LOCK_READONLY), RENDER_OK);
    EXPECT_EQ(std::memcmp(locked.pBits, "\x10\x20\x30\xFF", 4), 0);
    device->UnlockRect(0);

    // The record's release queues the texture too.
    eReleasePlatformTexture(t.Info);
    EXPECT_EQ(eGetDeviceTexture(t.Record), nullptr);
    EXPECT_EQ(eCountQueuedTextureReleases(), 1);
    eServiceTextureReleases();
    EXPECT_EQ(eCountPlatformTextures(), 0);
}

TEST_F(PlatformTextureTest, PalettisedTexturesExpandEveryLevelAtItsOwnSize)
{
    ASSERT_EQ(Start(Recording(RenderRecordConfig())), 0);
    // The square shape halves evenly down to 1 x 1 in 7 levels. The 16 x 4 one reaches height 1 at
    // level 2 while its width is still 4, so the later levels test the lower limit on a side.
    const struct
    {
        int Width, Height, Levels;
    } shapes[] = {{64, 64, 7}, {16, 4, 5}};
    for (const auto &shape : shapes)
    {
        PoolTexture t;
        t.Make(shape.Width, shape.Height, 8, shape.Levels, 4);
        t.Record->Format = RENDER_FMT_P8;
        // The entries are 0xFF010101 to 0xFF040404. None is zero, so a zero texel can only come
        // from an index past the palette.
        for (int i = 0; i < 4; i++)
            t.Palette[i] = 0xFF000000u | (uint32_t)(i + 1) * 0x010101u;
        // Each level's texels index (level + texel) % 6: indices 4 and 5 lie past the 4 entries.
        uint8_t *p = t.Pixels;
        for (int l = 0; l < shape.Levels; l++)
        {
            const int n = std::max(shape.Width >> l, 1) * std::max(shape.Height >> l, 1);
            for (int i = 0; i < n; i++)
                *p++ = (uint8_t)((l + i) % 6);
        }
        // The size is kept from before the creation, which rewrites it for the expanded texels:
        // one index byte becomes four bytes.
        const uint32_t topBytes = t.Info->TopMipSize;
        ASSERT_EQ(topBytes, (uint32_t)(shape.Width * shape.Height));
        ASSERT_TRUE(eCreatePlatformTexture(t.Info)) << shape.Width;
        EXPECT_EQ(t.Record->Format, (uint32_t)RENDER_FMT_P8) << "the platform record still describes its palettised data";
        EXPECT_EQ(t.Info->Format, TEXTURE_FORMAT_32BIT) << "the texture record describes the expanded texels";
        EXPECT_EQ(t.Info->TopMipSize, 4 * topBytes);
        RenderTexture *device = eGetDeviceTexture(t.Record);
        ASSERT_NE(device, nullptr);
        ASSERT_EQ(device->GetLevelCount(), (uint32_t)shape.Levels);
        for (int l = 0; l < shape.Levels; l++)
        {
            const int w = std::max(shape.Width >> l, 1), h = std::max(shape.Height >> l, 1);
            RenderLockedRect locked;
            ASSERT_EQ(device->LockRect((uint32_t)l, &locked, nullptr, RENDER_LOCK_READONLY), RENDER_OK);
            for (int y = 0; y < h; y++)
                for (int x = 0; x < w; x++)
                {
                    // This repeats the pattern written above, with y * w + x as the texel's place
                    // in its level. For 16 x 4, level 1 is 8 wide, so the texel at 3,1 has index
                    // (1 + 8 + 3) % 6 = 0. Indexes 4 and 5 must come out as zero.
                    const int index = (l + y * w + x) % 6;
                    const uint32_t expected = index < 4 ? t.Palette[index] : 0u;
                    uint32_t texel;
                    // Rows are stepped by the pitch the lock returns, which need not equal w * 4.
                    std::memcpy(&texel, (uint8_t *)locked.pBits + y * locked.Pitch + x * 4, 4);
                    ASSERT_EQ(texel, expected) << shape.Width << " level " << l << " at " << x << "," << y;
                }
            device->UnlockRect((uint32_t)l);
        }
        // Made again from the same data (a re-binding), the texture comes out the same and the
        // record is not grown twice.
        ASSERT_TRUE(eCreatePlatformTexture(t.Info));
        // The size is still 4 times the index data and not 16 times, so the second creation did
        // not take the expanded size as its starting point.
        EXPECT_EQ(t.Info->TopMipSize, 4 * topBytes);
        const uint8_t *bits = t.Info->Lock();
        ASSERT_NE(bits, nullptr);
        uint32_t second;
        std::memcpy(&second, bits + 4, 4);
        t.Info->Unlock();
        EXPECT_EQ(second, t.Palette[1]) << "the lock reads the expanded texels (level 0's second texel indexes entry 1)";
        eReleasePlatformTexture(t.Info);
        // The texture record goes on describing 32-bit texels after the release, but the pixel
        // data holds 8-bit indexes. Handing that out would let a caller run past its end, so the
        // lock gives null.
        EXPECT_EQ(t.Info->Lock(), nullptr) << "without the device texture the data holds indices, not the record's texels";
    }
    eReleaseAllPlatformTextures();
    EXPECT_EQ(eCountPlatformTextures(), 0);
}

// A texture's lock reaches its device texture once one is made: what is written there is what
// draws; before, it is the pixel data.
TEST_F(PlatformTextureTest, TheLockWritesTheDeviceTextureOnceOneIsMade)
{
    ASSERT_EQ(Start(Recording(RenderRecordConfig())), 0);
    PoolTexture t;
    t.Make(4, 2, 32, 1, 0);
    // 4 x 2 texels of 4 bytes make 32 bytes. The zeros let the last check tell the pixel data from
    // the device texture.
    std::memset(t.Pixels, 0, 32);
    EXPECT_EQ(t.Info->Lock(), t.Pixels) << "no device texture: the pixel data";
    t.Info->Unlock();
    ASSERT_TRUE(eCreatePlatformTexture(t.Info));
    uint8_t *bits = t.Info->Lock();
    ASSERT_NE(bits, nullptr);
    EXPECT_NE(bits, t.Pixels);
    for (int i = 0; i < 8; i++) std::memcpy(bits + 4 * i, "\x11\x22\x33\xFF", 4);
    t.Info->Unlock();
    RenderTexture *device = eGetDeviceTexture(t.Record);
    RenderLockedRect locked;
    ASSERT_EQ(device->LockRect(0, &locked, nullptr, RENDER_LOCK_READONLY), RENDER_OK);
    // Pitch + 12 is the last texel of the second row, so the whole write has reached the device
    // and not just its start.
    EXPECT_EQ(std::memcmp((uint8_t *)locked.pBits + locked.Pitch + 12, "\x11\x22\x33\xFF", 4), 0);
    device->UnlockRect(0);
    EXPECT_EQ(t.Pixels[0], 0) << "the pixel data is left as loaded";
    eReleaseAllPlatformTextures();
}

TEST_F(PlatformTextureTest, DataThatDoesNotHoldTheLevelsMakesNoTexture)
{
    PoolTexture t;
    t.Make(8, 8, 32, 1, 0);
    EXPECT_FALSE(eCreatePlatformTexture(t.Info)) << "no device yet";
    ASSERT_EQ(Start(Recording(RenderRecordConfig())), 0);
    // Four levels need 85 texels, or 340 bytes, but the block holds 64 texels, or 256 bytes. The
    // creation must refuse before it reads past the end.
    t.Info->MipLevels = 4; // 64 + 16 + 4 + 1 texels: more than the data holds
    EXPECT_FALSE(eCreatePlatformTexture(t.Info));
    t.Info->MipLevels = 1;
    t.Record->Format = 50; // a format the device does not take
    EXPECT_FALSE(eCreatePlatformTexture(t.Info));
    t.Record->Format = 0; // no code: the texel format decides
    EXPECT_TRUE(eCreatePlatformTexture(t.Info));
    // Only the record's pointer is cleared. The block is still held in t.Pixels, and the
    // destructor frees it from there.
    t.Info->ImageData = nullptr;
    EXPECT_FALSE(eCreatePlatformTexture(t.Info));
    // A creation that fails still lets go of the texture bound before it, so the record is left
    // with none and does not keep a stale one.
    EXPECT_EQ(eGetDeviceTexture(t.Record), nullptr) << "the old texture went to the queue";
    eReleaseAllPlatformTextures();
}

TEST_F(PlatformTextureTest, AnimatedFramesHoldTheirTextures)
{
    ASSERT_EQ(Start(Recording(RenderRecordConfig())), 0);
    PoolTexture a, b;
    a.Make(4, 4, 32, 1, 0);
    b.Make(4, 4, 32, 1, 0);
    ASSERT_TRUE(eCreatePlatformTexture(a.Info));
    ASSERT_TRUE(eCreatePlatformTexture(b.Info));
    RenderTexture *ta = eGetDeviceTexture(a.Record), *tb = eGetDeviceTexture(b.Record);
    eAnimTextureFrame *fa = eAnimTextureNewFrame(a.Record);
    eAnimTextureFrame *fb = eAnimTextureNewFrame(b.Record);
    ASSERT_NE(fa, nullptr);
    // The frames are set crosswise, so each record draws the other's texture. This makes the order
    // of the releases below matter.
    eAnimTextureSetFrame(a.Record, fb);
    eAnimTextureSetFrame(b.Record, fa);
    EXPECT_EQ(eGetDeviceTexture(a.Record), tb);
    EXPECT_EQ(eGetDeviceTexture(b.Record), ta);
    // Switched off, the frames stay where they are.
    TheRenderOptions.AnimatedTextureEnable = 0;
    eAnimTextureSetFrame(a.Record, fa);
    EXPECT_EQ(eGetDeviceTexture(a.Record), tb);
    // The option is global and is put back for whatever runs later in the same process.
    TheRenderOptions.AnimatedTextureEnable = 1;
    // Frames and records let go in either order: every texture is freed exactly once.
    eAnimTextureFreeFrame(fa);
    eAnimTextureFreeFrame(fb);
    // Freeing the frames frees no texture, because each one is still held by the record it was set
    // on.
    EXPECT_EQ(eCountPlatformTextures(), 2);
    eReleasePlatformTexture(a.Info);
    eReleasePlatformTexture(b.Info);
    // Two textures are queued, fewer than the three a call can free, so one call empties the
    // queue.
    eServiceTextureReleases();
    EXPECT_EQ(eCountPlatformTextures(), 0);
}

TEST(eLightMaterialPlatInfo, AlphaRangesByMaterialName)
{
    // This test does not use the display fixture, so it sets up the main pool itself before making
    // the record.
    bInitMainPool();
    eLightMaterialPlatInfo *info = eNewLightMaterialPlatInfo();
    ASSERT_NE(info, nullptr);
    const struct
    {
        uint32_t Hash;
        float Min, Max;
    } cases[] = {{0x12c9453c, 0.3f, 1.0f}, {0x8cb694ed, 0.5f, 1.0f}, {0xa6348ee3, 0.4f, 0.8f},
                 {0xd6ec76d5, 0.4f, 1.0f}, {0x89f23a14, 0.3f, 1.0f}, {0x12345678, 0.25f, 0.75f}};
    for (const auto &c : cases)
    {
        // Both values are set again for each case, or the previous case's range would carry over.
        // The last hash matches no known name and must leave 0.25 and 0.75 untouched.
        info->AlphaMin = 0.25f;
        info->AlphaMax = 0.75f;
        eApplyLightMaterialAlpha(info, c.Hash);
        EXPECT_EQ(info->AlphaMin, c.Min) << std::hex << c.Hash;
        EXPECT_EQ(info->AlphaMax, c.Max) << std::hex << c.Hash;
    }
    eFreeLightMaterialPlatInfo(info);
}

} // namespace
