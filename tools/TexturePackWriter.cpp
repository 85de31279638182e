/*
 * Writes texture packs and animation tables as nested chunks. WriteTexturePackChunk sorts the
 * textures by hash, gathers the images and palettes in a separate buffer while noting their
 * offsets, then writes the descriptions that quote those offsets and finally the buffer itself.
 * Index, records and platform entries run in the same sorted order, so entry i of each belongs to
 * the same texture. TextureDescHash supplies the hash for sorting and for writing, which keeps the
 * two in agreement.
 */
#include "tools/TexturePackWriter.h"

#include "base/StringHash.h"
#include "render/packs/TexturePack.h"
#include "tools/ChunkWriter.h"

#include <algorithm>

static const size_t kRecordSize = 124;
static const uint32_t kPixelHeaderChunk = 0x33320001;
static const uint32_t kPixelDataChunk = 0x33320002;

// The smallest n with 2^n at least v: 100 and 128 both give 7, and values up to 1 give 0. The
// limit of 30 keeps the shift within an int.
static int Log2Ceil(int v)
{
    int n = 0;
    while ((1 << n) < v && n < 30)
        n++;
    return n;
}

// Halves once per level but never drops below 1: a width of 4 at level 3 is 1.
static int LevelSize(int size, int level)
{
    const int s = size >> level;
    return s > 0 ? s : 1;
}

// The texels of every level, level after level (bytes per texel of the format).
static std::vector<uint8_t> LevelBytes(const TextureDesc &t)
{
    const int bytes = t.Format == 32 ? 4 : 1;
    std::vector<uint8_t> out;
    for (int level = 0; level < t.MipLevels; level++)
    {
        // Smaller levels pick single texels without averaging: at level 2 the step is 4, so x = 3
        // reads column 12.
        const int step = 1 << level;
        for (int y = 0; y < LevelSize(t.Height, level); y++)
        {
            for (int x = 0; x < LevelSize(t.Width, level); x++)
            {
                const int sx = std::min(x * step, t.Width - 1), sy = std::min(y * step, t.Height - 1);
                const size_t i = (size_t)sy * t.Width + sx;
                if (bytes == 4)
                {
                    // Texels missing from a short list are written as 0.
                    const uint32_t v = i < t.Texels.size() ? t.Texels[i] : 0;
                    for (int b = 0; b < 4; b++)
                        out.push_back((uint8_t)(v >> (8 * b)));
                }
                else
                    out.push_back(i < t.Indices.size() ? t.Indices[i] : 0);
            }
        }
    }
    return out;
}

static void PadTo(ByteWriter &b, size_t start, size_t offset)
{
    // Fills with zeros up to an offset counted from start. The writer must not be past that
    // offset, as the unsigned subtraction would wrap.
    b.WriteFill(0, offset - (b.Size() - start));
}

void WriteTexturePackChunk(ChunkWriter &w, const char *packName, std::vector<TextureDesc> textures, uint32_t pixelKey)
{
    // Sorting has to come before the offsets are collected, since these are matched to textures by
    // index. Equal hashes keep the caller's order.
    std::stable_sort(textures.begin(), textures.end(),
              [](const TextureDesc &a, const TextureDesc &b) { return TextureDescHash(a) < TextureDescHash(b); });
    // Pixel data: each image on a 128-byte boundary of the data, its palette after it.
    ByteWriter pixels;
    std::vector<int32_t> imageAt, paletteAt, imageSize;
    for (const TextureDesc &t : textures)
    {
        pixels.AlignTo(128);
        const std::vector<uint8_t> levels = LevelBytes(t);
        imageAt.push_back((int32_t)pixels.Size());
        imageSize.push_back((int32_t)levels.size());
        pixels.WriteBytes(levels.data(), levels.size());
        pixels.AlignTo(4);
        if (t.Format == 8)
        {
            // The palette is always 256 entries, 1024 bytes, with missing colours as 0. Other
            // formats store -1 as their palette offset.
            paletteAt.push_back((int32_t)pixels.Size());
            for (int i = 0; i < 256; i++)
                pixels.WriteU32(i < (int)t.Palette.size() ? t.Palette[i] : 0);
        }
        else
            paletteAt.push_back(-1);
    }

    ByteWriter &b = w.Bytes();
    w.BeginChunk(BCHUNK_TEXTURE_PACK);
    w.BeginChunk(BCHUNK_TEXTURE_DESCRIPTION);
    w.AlignNextPayload(16);
    w.BeginChunk(BCHUNK_TEXTURE_HEADER);
    // Start of the current record; PadTo measures from it, here and for the records below.
    size_t r = b.Size();
    b.WriteU32(0);
    b.WriteFixedString(packName, 28);
    b.WriteFixedString(packName, 64);
    b.WriteU32(pixelKey);
    PadTo(b, r, kRecordSize);
    w.EndChunk();
    w.BeginChunk(BCHUNK_TEXTURE_INDEX);
    for (const TextureDesc &t : textures)
    {
        b.WriteU32(TextureDescHash(t));
        b.WriteU32(0);
    }
    w.EndChunk();
    w.BeginChunk(BCHUNK_TEXTURE_RECORDS);
    for (size_t i = 0; i < textures.size(); i++)
    {
        const TextureDesc &t = textures[i];
        r = b.Size();
        PadTo(b, r, 12);
        b.WriteFixedString(t.Name, 24);
        b.WriteU32(TextureDescHash(t));
        b.WriteU32(0);
        b.WriteU32(t.Alias != nullptr ? bStringHash(t.Alias) : 0);
        b.WriteI32(imageAt[i]);
        b.WriteI32(paletteAt[i]);
        b.WriteI32(imageSize[i]);
        b.WriteI32(t.Format == 8 ? 1024 : 0);
        // Covers the top level only, while imageSize covers all levels: 64 x 64 in format 32 with
        // 3 levels gives 16384 here and 21504 there.
        b.WriteI32(t.Width * t.Height * (t.Format == 32 ? 4 : 1));
        b.WriteU16((uint16_t)t.Width);
        b.WriteU16((uint16_t)t.Height);
        b.WriteU8((uint8_t)Log2Ceil(t.Width));
        b.WriteU8((uint8_t)Log2Ceil(t.Height));
        b.WriteU8((uint8_t)t.Format);
        // The mip count belongs at byte 78 and the blend mode at byte 86, so a field added in
        // between must fit within the padding.
        PadTo(b, r, 78);
        b.WriteU8((uint8_t)t.MipLevels);
        PadTo(b, r, 86);
        b.WriteU8(t.BlendMode);
        PadTo(b, r, kRecordSize);
    }
    w.EndChunk();
    w.BeginChunk(BCHUNK_TEXTURE_PLATFORM);
    for (const TextureDesc &t : textures)
    {
        // Platform entries are 32 bytes, of which only the format word is set.
        b.WriteFill(0, 20);
        b.WriteU32(t.Format == 8 ? 41u : 21u);
        b.WriteFill(0, 8);
    }
    w.EndChunk();
    w.EndChunk();

    w.BeginChunk(BCHUNK_TEXTURE_PIXELS);
    w.AlignNextPayload(4);
    w.BeginChunk(kPixelHeaderChunk);
    r = b.Size();
    PadTo(b, r, 12);
    b.WriteU32(pixelKey);
    PadTo(b, r, 24);
    w.EndChunk();
    // The second child pads the pixel chunk's payload onto a 128-byte boundary.
    w.BeginChunk(0);
    // The 8 stands for the header of the data chunk that follows. At size 300 this writes 76
    // bytes, and 300 + 76 + 8 = 384 is a multiple of 128. Anything written in between would break
    // the alignment.
    b.WriteFill(0, (128 - (b.Size() + 8) % 128) % 128);
    w.EndChunk();
    w.BeginChunk(kPixelDataChunk);
    b.WriteBytes(pixels.Data(), pixels.Size());
    w.EndChunk();
    w.EndChunk();
    // Closes the pack itself, open since before the descriptions.
    w.EndChunk();
}

void WriteAnimatedTexturesChunk(ChunkWriter &w, const std::vector<AnimatedTextureDesc> &groups)
{
    ByteWriter &b = w.Bytes();
    w.BeginChunk(BCHUNK_ANIMATED_TEXTURES);
    w.AlignNextPayload(4);
    w.BeginChunk(0x30300101);
    b.WriteU32(1);
    b.WriteU32(0);
    b.WriteU32(0);
    w.EndChunk();
    w.BeginChunk(0x30300102);
    for (const AnimatedTextureDesc &g : groups)
    {
        b.WriteFill(0, 28);
        b.WriteU32((uint32_t)g.Frames.size());
        b.WriteF32(g.FramesPerSecond);
        b.WriteU32(g.Clock);
        b.WriteFill(0, 12);
    }
    w.EndChunk();
    w.BeginChunk(0x30300103);
    // Frames of all groups form one flat list without separators; the frame counts above divide
    // it. Groups of 3 and 2 frames own entries 0 to 2 and 3 to 4.
    for (const AnimatedTextureDesc &g : groups)
    {
        for (const char *frame : g.Frames)
        {
            b.WriteU32(bStringHash(frame));
            b.WriteFill(0, 12);
        }
    }
    w.EndChunk();
    w.EndChunk();
}

TextureDesc SolidColourTexture(const char *name, int size, uint32_t colour)
{
    TextureDesc t;
    t.Name = name;
    t.Width = size;
    t.Height = size;
    t.Format = 32;
    // One texel value fills the whole square; no palette or index data is needed in format 32.
    t.Texels.assign((size_t)size * size, colour);
    return t;
}

// A hash of 0 means none was given, and the name is hashed instead.
uint32_t TextureDescHash(const TextureDesc &t)
{
    return t.Hash != 0 ? t.Hash : bStringHash(t.Name);
}
