#pragma once
// Compositing of a car's skin from its paint, vinyl layers and door line, and of its wheel and
// spinner textures tinted by their paints. 32-bit skins are painted texel by texel; palettised
// skins get a palette of the paints and layer colours, with blended colours that do not fit
// reduced by the NeuQuant quantiser.
#include <cstdint>

class RideInfo;
struct CarPart;
struct TextureInfo;

enum
{
    SKIN_MAX_LAYERS = 8,
    SKIN_NUM_SWATCHES = 7,
    SKIN_MAX_MARKER_PIXELS = 16,
    SKIN_MAX_BLENDED_PIXELS = 49152,
    SKIN_WORK_BUFFER_SIZE = 0x30000,
};

struct SkinCompositeLayer
{
    uint32_t TextureHash;
    TextureInfo *Texture;
    TextureInfo *Mask;
    uint8_t *Pixels;
    uint32_t *Palette;
    uint8_t *MaskPixels;
    uint32_t *MaskPalette;
    int NumColours;
    int Remap;
    uint32_t RemapColours[4];
};

struct SkinCompositeJob
{
    TextureInfo *Target;
    uint32_t BaseColour;
    uint32_t Swatches[SKIN_NUM_SWATCHES];
    int NumLayers;
    SkinCompositeLayer Layers[SKIN_MAX_LAYERS];
};

// The packed colour of a paint part: attributes "RED", "GREEN", "BLUE", "GLOSS" in bytes 0..3.
uint32_t GetPaintColour(const CarPart *paint);

// Composites the body skin, wheel and spinner of a ride: 0 when a vinyl lacks "NUMCOLOURS" or a
// compositor rejects the textures, else 1 (also when there is nothing to do).
int CompositeSkin(const RideInfo *ride);

// Tints a source texture by the paint of a slot into a target through a mask: 1 without work when
// the target is not loaded, 0 when a source is missing or the textures do not match.
int CompositeTintedTexture(const RideInfo *ride, uint32_t targetHash, uint32_t sourceHash, uint32_t maskHash,
                           int paintSlot);

// The cached job of one of the six dummy skins ("DUMMY_SKIN1".."DUMMY_SKIN6"); null for others.
SkinCompositeJob *GetSkinJobCache(uint32_t skinHash);
void ClearSkinJobCache(uint32_t skinHash);

// Forgets the marker pixel positions and every cached job (the next skin scans again).
void ResetSkinCompositor();

// Installs the car data's entry of the renderer's texture-pack links: a
// composited skin texture whose pixel data goes drops its cached job.
void InstallCarTexturePackLinks();

// Statistics of the last 8-bit composite (for tests and the profiler).
struct SkinCompositeStats
{
    int BlendedPixels;
    int FreeEntries;
    bool Quantised;
    int Composites;
    int WorkPool; // the memory pool of the work buffers, -1 when none had room
};
const SkinCompositeStats &GetSkinCompositeStats();
