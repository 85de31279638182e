/*
 * Sends texture bindings, sampler states and fixed-function stage states to the device, and skips
 * calls whose value a shadow copy already holds. There are two shadows: one slot record per stage,
 * each with its own Known flag, and one stage block with a single flag for all stages. They meet
 * in TextureStageBlockFlush, which can unbind a texture and must then record that in the slot
 * shadow. Setting these states on the device by another route leaves the shadows stale until
 * ForgetStateCaches runs. After a device is made or reset, ResetStateCaches drops the shadows and
 * writes the default block.
 */
#include "gfxlib/device/TextureStages.h"

#include "gfxlib/device/DeviceLayer.h"
#include "gfxlib/device/DeviceShaders.h"
#include "gfxlib/device/DrawState.h"

#include <cstring>

namespace ZJGL
{

// Positions within a stage's row of values. They must agree with the order of kStageStateIds,
// because SetStageValue uses the same index for the shadow and for the device's state.
enum
{
    VALUE_COLOROP = 0,
    VALUE_COLORARG1 = 2,
    VALUE_COLORARG2 = 3,
    VALUE_ALPHAOP = 4,
    VALUE_TEXCOORDINDEX = 13,
    VALUE_TRANSFORMFLAGS = 16,
};

const uint32_t kStageStateIds[STAGE_VALUES] = {
    RENDER_TSS_COLOROP,       RENDER_TSS_COLORARG0,     RENDER_TSS_COLORARG1,          RENDER_TSS_COLORARG2,
    RENDER_TSS_ALPHAOP,       RENDER_TSS_ALPHAARG0,     RENDER_TSS_ALPHAARG1,          RENDER_TSS_ALPHAARG2,
    RENDER_TSS_RESULTARG,     RENDER_TSS_BUMPENVMAT00,  RENDER_TSS_BUMPENVMAT01,       RENDER_TSS_BUMPENVMAT10,
    RENDER_TSS_BUMPENVMAT11,  RENDER_TSS_TEXCOORDINDEX, RENDER_TSS_BUMPENVLSCALE,      RENDER_TSS_BUMPENVLOFFSET,
    RENDER_TSS_TEXTURETRANSFORMFLAGS};

// A filter override applies from 0 upwards, hence -1 for none. A bias override of 0 means none, so
// it cannot force a slot's bias to zero.
TextureOverrides gTextureOverrides = {-1, -1, 0.0f};

// What the device was last told of each stage.
struct StageShadow
{
    RenderBaseTexture *Texture;
    int32_t AddressU, AddressV, AddressW, MaxAnisotropy, MagFilter, MinFilter, MipFilter;
    // Kept as an integer so that the bias goes through the same comparison in SetSampler as the
    // other states.
    int32_t MipBias; // a float's bits
    // Becomes true only in TextureSlotFlush, once the texture and the sampler states have all been
    // sent. Binding or unbinding alone leaves it as it was.
    bool Known;
};

static StageShadow sSlots[TEXTURE_STAGES];
static TextureStageBlock sBlock;
static bool sBlockKnown;

static void SetStageValue(uint32_t stage, int value, uint32_t wanted, bool force);

static uint32_t FloatBits(float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return bits;
}

void TextureSlotDefaults(TextureSlot *slot, int32_t stage)
{
    slot->Stage = stage;
    slot->Texture = nullptr;
    slot->AddressU = slot->AddressV = slot->AddressW = RENDER_TADDRESS_WRAP;
    slot->MaxAnisotropy = 1;
    slot->Filter = RENDER_TEXF_LINEAR;
    slot->MipFilter = RENDER_TEXF_NONE;
    slot->MipBias = 0.0f;
}

// The shadow's value counts only when known is true; a zeroed shadow could otherwise match a
// wanted 0 and suppress a call the device needs.
static void SetSampler(uint32_t stage, uint32_t type, int32_t value, int32_t *shadow, bool known)
{
    if (known && *shadow == value)
        return;
    gDevice.Device->SetSamplerState(stage, type, (uint32_t)value);
    *shadow = value;
}

void TextureSlotFlush(const TextureSlot *slot)
{
    RenderDevice *d = gDevice.Device;
    if (d == nullptr || slot->Stage < 0 || (uint32_t)slot->Stage >= TEXTURE_STAGES)
        return;
    const uint32_t stage = (uint32_t)slot->Stage;
    StageShadow &o = sSlots[stage];
    RenderBaseTexture *texture = slot->Texture != nullptr ? slot->Texture->Texture : nullptr;
    if (!o.Known || texture != o.Texture)
    {
        d->SetTexture(stage, texture);
        o.Texture = texture;
    }
    const bool known = o.Known;
    const int32_t filter = gTextureOverrides.Filter >= 0 ? gTextureOverrides.Filter : slot->Filter;
    const int32_t mip = gTextureOverrides.MipFilter >= 0 ? gTextureOverrides.MipFilter : slot->MipFilter;
    const float bias = gTextureOverrides.MipBias != 0.0f ? gTextureOverrides.MipBias : slot->MipBias;
    SetSampler(stage, RENDER_SAMP_ADDRESSU, slot->AddressU, &o.AddressU, known);
    SetSampler(stage, RENDER_SAMP_ADDRESSV, slot->AddressV, &o.AddressV, known);
    SetSampler(stage, RENDER_SAMP_ADDRESSW, slot->AddressW, &o.AddressW, known);
    SetSampler(stage, RENDER_SAMP_MAXANISOTROPY, slot->MaxAnisotropy, &o.MaxAnisotropy, known);
    SetSampler(stage, RENDER_SAMP_MAGFILTER, filter, &o.MagFilter, known);
    SetSampler(stage, RENDER_SAMP_MINFILTER, filter, &o.MinFilter, known);
    SetSampler(stage, RENDER_SAMP_MIPFILTER, mip, &o.MipFilter, known);
    SetSampler(stage, RENDER_SAMP_MIPMAPLODBIAS, (int32_t)FloatBits(bias), &o.MipBias, known);
    // Set last, so that on an unknown stage none of the calls above is skipped.
    o.Known = true;
}

void UnbindAllTextures()
{
    if (gDevice.Device == nullptr)
        return;
    for (uint32_t stage = 0; stage < TEXTURE_STAGES; stage++)
    {
        StageShadow &o = sSlots[stage];
        // An unknown stage is unbound too, since the device may still hold a texture there.
        if (o.Known && o.Texture == nullptr)
            continue;
        gDevice.Device->SetTexture(stage, nullptr);
        o.Texture = nullptr;
    }
}

void BindStageTexture(uint32_t stage, RenderBaseTexture *texture)
{
    if (gDevice.Device == nullptr || stage >= TEXTURE_STAGES)
        return;
    StageShadow &o = sSlots[stage];
    if (o.Known && o.Texture == texture)
        return;
    // On an unknown stage Known stays false, so the next TextureSlotFlush sends this texture again
    // along with the sampler states.
    gDevice.Device->SetTexture(stage, texture);
    o.Texture = texture;
}

void ResetTexCoordIndices()
{
    if (gDevice.Device == nullptr)
        return;
    for (uint32_t stage = 0; stage < TEXTURE_STAGES; stage++)
        SetStageValue(stage, VALUE_TEXCOORDINDEX, stage, false);
}

void TextureStageBlockDefaults(TextureStageBlock *block)
{
    // Zero is also the bit pattern of 0.0f, so the bump matrix and the luminance values start at
    // 0.0 without lines of their own.
    std::memset(block, 0, sizeof(*block));
    for (uint32_t stage = 0; stage < TEXTURE_STAGES; stage++)
    {
        uint32_t *v = block->Values[stage];
        v[VALUE_COLOROP] = stage == 0 ? RENDER_TOP_MODULATE : RENDER_TOP_DISABLE;
        v[1] = RENDER_TA_CURRENT;
        v[2] = RENDER_TA_TEXTURE;
        v[3] = RENDER_TA_CURRENT;
        v[VALUE_ALPHAOP] = stage == 0 ? RENDER_TOP_SELECTARG1 : RENDER_TOP_DISABLE;
        v[5] = RENDER_TA_CURRENT;
        v[6] = RENDER_TA_TEXTURE;
        v[7] = RENDER_TA_CURRENT;
        v[8] = RENDER_TA_CURRENT;
        v[VALUE_TEXCOORDINDEX] = stage;
    }
    block->Count = 1;
}

// A stage whose colour selects an argument that is not its texture has no
// use for the texture.
static bool SelectsWithoutTexture(const uint32_t *v)
{
    // The mask strips modifier bits from an argument, so a modified texture argument still counts
    // as the texture.
    const uint32_t op = v[VALUE_COLOROP];
    if (op == RENDER_TOP_SELECTARG1)
        return (v[VALUE_COLORARG1] & RENDER_TA_SELECTMASK) != RENDER_TA_TEXTURE;
    if (op == RENDER_TOP_SELECTARG2)
        return (v[VALUE_COLORARG2] & RENDER_TA_SELECTMASK) != RENDER_TA_TEXTURE;
    return false;
}

// Callers make sure that the device exists and that stage and value are in range. The shadow is
// updated with each call sent, even while the block as a whole is unknown.
static void SetStageValue(uint32_t stage, int value, uint32_t wanted, bool force)
{
    uint32_t &shadow = sBlock.Values[stage][value];
    if (!force && sBlockKnown && shadow == wanted)
        return;
    gDevice.Device->SetTextureStageState(stage, kStageStateIds[value], wanted);
    shadow = wanted;
}

void TextureStageBlockFlush(const TextureStageBlock *block)
{
    RenderDevice *d = gDevice.Device;
    // Returning here leaves the shadow untouched, so the first flush without a pixel shader still
    // compares against what the device was last sent.
    if (d == nullptr || PixelShaderBound())
        return;
    // Keeps a larger Count from reading past the eight rows: 20 is treated as 8.
    const uint32_t count = block->Count < TEXTURE_STAGES ? block->Count : TEXTURE_STAGES;
    for (uint32_t stage = 0; stage < TEXTURE_STAGES; stage++)
    {
        if (stage < count)
        {
            const uint32_t *v = block->Values[stage];
            // Must be worked out before the loop, because SetStageValue overwrites the shadow's
            // colour operation with the new one.
            const bool opChanged = !sBlockKnown || sBlock.Values[stage][VALUE_COLOROP] != v[VALUE_COLOROP];
            for (int value = 0; value < STAGE_VALUES; value++)
                SetStageValue(stage, value, v[value], false);
            // The unbinding happens only when the colour operation changes, so a texture bound
            // later under the same operation stays bound.
            if (opChanged && SelectsWithoutTexture(v) && (!sSlots[stage].Known || sSlots[stage].Texture))
            {
                d->SetTexture(stage, nullptr);
                sSlots[stage].Texture = nullptr;
            }
            continue;
        }
        // With a Count of 1, stages 1 to 7 get just these four values; the rest of their rows is
        // not sent.
        SetStageValue(stage, VALUE_COLOROP, RENDER_TOP_DISABLE, false);
        SetStageValue(stage, VALUE_ALPHAOP, RENDER_TOP_DISABLE, false);
        SetStageValue(stage, VALUE_TRANSFORMFLAGS, 0, false);
        SetStageValue(stage, VALUE_TEXCOORDINDEX, stage, false);
    }
    sBlockKnown = true;
}

void ForgetStateCaches()
{
    std::memset(sSlots, 0, sizeof(sSlots));
    // The block's old values may stay in memory, as SetStageValue ignores them while this flag is
    // false.
    sBlockKnown = false;
    DrawStateForget();
}

void ResetStateCaches()
{
    // Runs before the device check, so the shadows are dropped even when there is no device. The
    // slots stay unknown afterwards, because the defaults below cover no sampler states.
    ForgetStateCaches();
    RenderDevice *d = gDevice.Device;
    if (d == nullptr)
        return;
    TextureStageBlock defaults;
    TextureStageBlockDefaults(&defaults);
    RenderCaps caps;
    d->GetDeviceCaps(&caps);
    const uint32_t stages = caps.MaxTextureBlendStages < TEXTURE_STAGES ? caps.MaxTextureBlendStages : TEXTURE_STAGES;
    for (uint32_t stage = 0; stage < TEXTURE_STAGES; stage++)
    {
        if (stage < stages)
        {
            for (int value = 0; value < STAGE_VALUES; value++)
                SetStageValue(stage, value, defaults.Values[stage][value], true);
            continue;
        }
        SetStageValue(stage, VALUE_COLOROP, RENDER_TOP_DISABLE, true);
        SetStageValue(stage, VALUE_ALPHAOP, RENDER_TOP_DISABLE, true);
        sBlock.Values[stage][VALUE_TEXCOORDINDEX] = stage;
    }
    // A device with 8 blend stages gets 8 x 17 = 136 values and the block is known. With 4 it gets
    // 4 x 17 + 4 x 2 = 76, so the block stays unknown and the next flush compares nothing.
    sBlockKnown = stages >= TEXTURE_STAGES;
}

} // namespace ZJGL
