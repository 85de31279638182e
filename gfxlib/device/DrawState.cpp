/*
 * Turns a draw-state record into render-state calls and remembers what was last sent. A caller
 * fills a record with the defaults, adjusts it, by blend mode for instance, and flushes it before
 * drawing. The flush compares it with a static shadow shared by the whole layer, so code that sets
 * the same states on the device by another route must have the shadow forgotten.
 */
#include "gfxlib/device/DrawState.h"

#include "gfxlib/device/DeviceLayer.h"
#include "gfxlib/device/GraphicsContext.h"
#include "gfxlib/device/TextureStages.h"

#include <cstring>

namespace ZJGL
{

// Holds resolved values after a flush: DepthWrite is 0 or 1 here unless the record or context
// carried another number, and AlphaBlend is -1 while the device's setting is unknown.
static DrawState sShadow;
static bool sShadowValid;
static int32_t sPrimitiveType = RENDER_PT_TRIANGLELIST;

void DrawStateDefaults(DrawState *s)
{
    s->PrimitiveType = RENDER_PT_TRIANGLELIST;
    s->Shading = 1;
    s->Culling = 0;
    s->Winding = 1;
    s->DepthFunc = RENDER_CMP_LESSEQUAL;
    s->BlendMode = 0;
    s->SourceBlend = RENDER_BLEND_SRCALPHA;
    s->DestBlend = RENDER_BLEND_INVSRCALPHA;
    s->BlendOp = RENDER_BLENDOP_ADD;
    s->AlphaTest = 1;
    s->AlphaRef = 16;
    s->AlphaFunc = RENDER_CMP_GREATER;
    s->Textures = 1;
    s->AlphaBlend = 0;
    s->FillMode = RENDER_FILL_SOLID;
    s->PatchSegments = 1.0f;
    s->DepthWrite = -1;
}

// Leaves AlphaBlend alone, so choosing a mode does not switch blending on.
bool DrawStateSetBlendMode(DrawState *s, int32_t mode)
{
    static const int32_t kModes[6][3] = {
        {RENDER_BLEND_ONE, RENDER_BLEND_ZERO, RENDER_BLENDOP_ADD},
        {RENDER_BLEND_SRCALPHA, RENDER_BLEND_INVSRCALPHA, RENDER_BLENDOP_ADD},
        {RENDER_BLEND_SRCALPHA, RENDER_BLEND_ONE, RENDER_BLENDOP_ADD},
        {RENDER_BLEND_SRCALPHA, RENDER_BLEND_ZERO, RENDER_BLENDOP_ADD},
        {RENDER_BLEND_DESTCOLOR, RENDER_BLEND_ZERO, RENDER_BLENDOP_ADD},
        {RENDER_BLEND_ONE, RENDER_BLEND_ONE, RENDER_BLENDOP_REVSUBTRACT},
    };
    if (mode < 0 || mode > 5)
        return false;
    s->BlendMode = mode;
    s->SourceBlend = kModes[mode][0];
    s->DestBlend = kModes[mode][1];
    s->BlendOp = kModes[mode][2];
    return true;
}

// The device takes a float state as its raw 32 bits. Comparing bits also lets an unchanged NaN
// count as equal.
static uint32_t FloatBits(float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return bits;
}

static uint32_t CullMode(const DrawState *s)
{
    // Winding has no effect while culling is off, so flipping it then yields the same mode and the
    // flush sends nothing.
    if (s->Culling == 0)
        return RENDER_CULL_NONE;
    return s->Winding == 0 ? RENDER_CULL_CW : RENDER_CULL_CCW;
}

void DrawStateFlush(const DrawState *s)
{
    // Stored before the device check, so FlushedPrimitiveType follows the record even without a
    // device.
    sPrimitiveType = s->PrimitiveType;
    RenderDevice *d = gDevice.Device;
    if (d == nullptr)
        return;
    if (!s->Textures)
        UnbindAllTextures();
    const bool all = !sShadowValid;
    DrawState &o = sShadow;
    int32_t depthWrite = s->DepthWrite;
    // Resolved before the comparison: the same record can need another value once a different
    // context is current.
    if (depthWrite == -1)
        depthWrite = gDevice.CurrentContext != nullptr ? gDevice.CurrentContext->DepthWrite : 1;
    if (all || depthWrite != o.DepthWrite)
        d->SetRenderState(RENDER_RS_ZWRITEENABLE, depthWrite ? 1 : 0);
    if (all || FloatBits(s->PatchSegments) != FloatBits(o.PatchSegments))
    {
        d->SetRenderState(RENDER_RS_PATCHSEGMENTS, FloatBits(s->PatchSegments));
        d->SetRenderState(RENDER_RS_PATCHEDGESTYLE, 0);
    }
    if (all || s->FillMode != o.FillMode)
        d->SetRenderState(RENDER_RS_FILLMODE, (uint32_t)s->FillMode);
    if (all || s->BlendOp != o.BlendOp)
        d->SetRenderState(RENDER_RS_BLENDOP, (uint32_t)s->BlendOp);
    if (all || CullMode(s) != CullMode(&o))
        d->SetRenderState(RENDER_RS_CULLMODE, CullMode(s));
    if (all || s->Shading != o.Shading)
    {
        d->SetRenderState(RENDER_RS_SHADEMODE, s->Shading == 0 ? RENDER_SHADE_FLAT : RENDER_SHADE_GOURAUD);
        d->SetRenderState(RENDER_RS_SPECULARENABLE, s->Shading == 2 ? 1 : 0);
    }
    if (all || s->DepthFunc != o.DepthFunc)
        d->SetRenderState(RENDER_RS_ZFUNC, (uint32_t)s->DepthFunc);
    if (all || s->BlendMode != o.BlendMode || s->SourceBlend != o.SourceBlend || s->DestBlend != o.DestBlend)
    {
        d->SetRenderState(RENDER_RS_SRCBLEND, (uint32_t)s->SourceBlend);
        d->SetRenderState(RENDER_RS_DESTBLEND, (uint32_t)s->DestBlend);
    }
    if (all || s->AlphaTest != o.AlphaTest)
        d->SetRenderState(RENDER_RS_ALPHATESTENABLE, s->AlphaTest ? 1 : 0);
    if (all || s->AlphaRef != o.AlphaRef)
        d->SetRenderState(RENDER_RS_ALPHAREF, (uint32_t)s->AlphaRef);
    if (all || s->AlphaFunc != o.AlphaFunc)
        d->SetRenderState(RENDER_RS_ALPHAFUNC, (uint32_t)s->AlphaFunc);
    const bool blendKnown = s->AlphaBlend == 0 || s->AlphaBlend == 1;
    if (blendKnown && (all || s->AlphaBlend != o.AlphaBlend))
        d->SetRenderState(RENDER_RS_ALPHABLENDENABLE, (uint32_t)s->AlphaBlend);
    // An AlphaBlend of 2 sends nothing and keeps what the shadow knew. If the shadow had 1, a
    // later 1 is skipped; if it was invalid, -1 is kept, so a later 0 or 1 differs and is sent.
    const int32_t keptBlend = blendKnown ? s->AlphaBlend : all ? -1 : o.AlphaBlend;
    o = *s;
    o.DepthWrite = depthWrite;
    o.AlphaBlend = keptBlend;
    sShadowValid = true;
}

int32_t FlushedPrimitiveType()
{
    return sPrimitiveType;
}

void DrawStateForget()
{
    sShadowValid = false;
}

} // namespace ZJGL
