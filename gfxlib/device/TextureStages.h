// Texture slots and texture stages of the device layer, kept as shadow
// copies so that only changed values reach the device: a texture-slot
// record per stage (texture, addressing, filters) and one texture-stage
// block for all eight stages (the fixed-function colour and alpha
// operations). A stage block may come from a resource image, so it keeps
// 32-bit words.
#pragma once

#include "platform/RenderDevice.h"

#include <cstdint>

namespace ZJGL
{

constexpr uint32_t TEXTURE_STAGES = 8;
constexpr int STAGE_VALUES = 17;

// A device texture and its palette (-1: none).
struct TextureObject
{
    RenderBaseTexture *Texture;
    int32_t Palette;
};

struct TextureSlot
{
    int32_t Stage;
    TextureObject *Texture;  // null: no texture
    int32_t AddressU;        // RENDER_TADDRESS_*
    int32_t AddressV;
    int32_t AddressW;
    int32_t MaxAnisotropy;
    int32_t Filter;          // RENDER_TEXF_* for magnification and minification
    int32_t MipFilter;
    float MipBias;
};

// Per stage, in this order: colour operation; colour arguments 0, 1, 2; alpha
// operation; alpha arguments 0, 1, 2; result argument; the bump-mapping
// matrix 00, 01, 10, 11 (floats' bits); texture-coordinate index; luminance
// scale and offset (floats' bits); texture-transform flags.
struct TextureStageBlock
{
    uint32_t Values[TEXTURE_STAGES][STAGE_VALUES];
    uint32_t Count; // stages in use
};

static_assert(sizeof(TextureStageBlock) == (TEXTURE_STAGES * STAGE_VALUES + 1) * 4, "words of a stage block");

// The device's stage state of each of the block's values.
extern const uint32_t kStageStateIds[STAGE_VALUES];

// The library's overrides of every slot's filters: -1 (a bias of 0) for none.
struct TextureOverrides
{
    int32_t Filter;
    int32_t MipFilter;
    float MipBias;
};

extern TextureOverrides gTextureOverrides;

void TextureSlotDefaults(TextureSlot *slot, int32_t stage);
// Binds the slot's texture and sets its sampler states where they differ
// from the stage's shadow (or the overrides, when set).
void TextureSlotFlush(const TextureSlot *slot);

// Stage 0 modulates the texture with the diffuse colour and selects the
// texture's alpha; the others are off; one stage in use.
void TextureStageBlockDefaults(TextureStageBlock *block);
// Sets the block's values that differ from the shadow for its stages in use
// and switches the stages beyond off; skipped while a pixel shader is bound.
void TextureStageBlockFlush(const TextureStageBlock *block);

// Unbinds every texture the shadow holds bound.
void UnbindAllTextures();
// Binds a texture to a stage (when it is not bound there already).
void BindStageTexture(uint32_t stage, RenderBaseTexture *texture);
// Sets every stage's texture-coordinate index to the stage's number.
void ResetTexCoordIndices();

// Forgets the shadows (the next flushes set everything).
void ForgetStateCaches();
// Writes the default block to the device for every blend stage it has and
// forgets the draw-state and slot shadows: after a device is made or reset.
void ResetStateCaches();

} // namespace ZJGL
