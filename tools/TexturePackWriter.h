#pragma once
// Writes resident texture packs (chunk 0xB3300000) as the render device reads
// them (render/packs/TexturePack.h): the description (pack header, name index
// sorted by hash, TextureInfo records and platform records in the index's
// order) and the pixel container (pixel header, a second child, then the
// pixel chunk whose data starts on a 128-byte boundary of the file), and the
// animated-texture groups of the pack (chunk 0xB0300100) after it.
#include <cstdint>
#include <vector>

class ChunkWriter;

struct TextureDesc
{
    const char *Name;
    int Width;
    int Height;
    int Format;                      // 32 (texels in device order, 0xAARRGGBB) or 8 (palettised)
    std::vector<uint32_t> Texels;    // 32-bit: width x height, level 0
    std::vector<uint8_t> Indices;    // 8-bit: width x height, level 0
    std::vector<uint32_t> Palette;   // 8-bit: up to 256 entries in device order
    const char *Alias = nullptr;     // a texture of the same pack this one stands for
    int MipLevels = 1;               // smaller levels are taken every second texel
    uint32_t Hash = 0;               // the hash it is found by; 0: its name's
    uint8_t BlendMode = 0;           // 0 opaque, 1 blended by the texels' alpha
};

// The hash a texture of the pack is found by.
uint32_t TextureDescHash(const TextureDesc &t);

struct AnimatedTextureDesc
{
    std::vector<const char *> Frames; // texture names of its frames
    float FramesPerSecond;
    uint32_t Clock;                   // 1 real time, else world time
};

// The pack chunk; pixelKey ties the description to its pixel container.
void WriteTexturePackChunk(ChunkWriter &w, const char *packName, std::vector<TextureDesc> textures, uint32_t pixelKey);
// The animated groups of the pack written last.
void WriteAnimatedTexturesChunk(ChunkWriter &w, const std::vector<AnimatedTextureDesc> &groups);
// One colour over a square texture.
TextureDesc SolidColourTexture(const char *name, int size, uint32_t colour);
