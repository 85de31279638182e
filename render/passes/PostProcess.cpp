/*
 * Draws the full-screen passes laid over a rendered view. ePostProcessPasses runs the main chain,
 * and sCurrentCopy tells each step whether the latest image sits in a screen copy or in the back
 * buffer, so that a pass can read one surface while writing another. Filters and blends go through
 * eFilterPass, eComposePass and eDirectionalBlur, which share RunFilter. The glow surface carries
 * light from one call to the next: eLightStreakPass fades it and draws lights into it, and
 * DrawStreakChain feeds it and adds it to the picture. eUpdateExposure supplies the strengths that
 * the streak chain reads.
 */
#include "render/passes/PostProcess.h"

#include "base/StringHash.h"
#include "base/bMatrix.h"
#include "base/bVector.h"
#include "platform/RenderDevice.h"
#include "render/engine/RenderOptions.h"
#include "render/engine/eDisplay.h"
#include "render/packs/PlatformTexture.h"
#include "render/packs/TextureInfo.h"
#include "render/particles/LightFlares.h"
#include "render/passes/MeshRender.h"
#include "render/passes/RenderFrame.h"
#include "render/passes/RenderPassLinks.h"
#include "render/views/eEffect.h"
#include "render/views/ePlatformView.h"
#include "render/views/eRenderTarget.h"
#include "render/views/eView.h"
#include "world/scenery/ViewTreatment.h"

#include <cstring>
#include <initializer_list>

const eFilterTap kCopyTaps[1] = {{1.0f, 0.0f, 0.0f}};
// Offsets are in source texels, and eFilterPass divides them by the texture size. The four weights
// sum to 1, so blurring keeps the overall brightness; there is no tap at the centre.
const eFilterTap kHorizontalBlurTaps[4] = {
    {0.333333f, 1, 0}, {0.166667f, 3, 0}, {0.333333f, -1, 0}, {0.166667f, -3, 0}};
const eFilterTap kVerticalBlurTaps[4] = {{0.333333f, 0, 1}, {0.166667f, 0, 3}, {0.333333f, 0, -1}, {0.166667f, 0, -3}};
// Four equal taps half a source texel out on each diagonal, averaging the neighbourhood around the
// sample point.
const eFilterTap kBoxDownSampleTaps[4] = {
    {0.25f, -0.5f, -0.5f}, {0.25f, 0.5f, -0.5f}, {0.25f, -0.5f, 0.5f}, {0.25f, 0.5f, 0.5f}};
// A single tap at quarter weight, used with the overbright effect in DrawStreakChain.
const eFilterTap kOverBrightInputTaps[1] = {{0.25f, 0.0f, 0.0f}};

static const int kBlurRepetitions = 2;

static float sExposure;
// This and sOverBrightOffset are derived from sExposure in eUpdateExposure and are on a 0 to 255
// scale, not 0 to 1.
static int sStreakStrength;
static int sOverBrightOffset;
static float sMotionFactor;
// Counts draws since ePostProcessPasses last zeroed it. Passes run outside that function, such as
// motion blur, add to the same count.
static int sPassesDrawn;

// Colour-grade state.
static float sCurve[4] = {0.2f, 0.2f, 0.2f, 0.25f};
static float sTintStrength = 0.25f;
static float sPivot = 0.4f;
static float sRampBias = 0.45f;
static float sTintColour[3] = {0.1f, 0.3f, 0.8f};
static float sTintAlpha = 0.3f;
static float sBlend;
static bool sGradeFilled;
// The inputs used for the last texture fill. DrawBleachBypass compares them with the live values
// to decide whether to refill.
static float sFilledCurve[4], sFilledTint, sFilledPivot, sFilledBias;

float eGetExposure() { return sExposure; }
int eGetStreakStrength() { return sStreakStrength; }
int eGetOverBrightOffset() { return sOverBrightOffset; }
float eGetMotionBlurFactor() { return sMotionFactor; }
int eGetPostPassesDrawn() { return sPassesDrawn; }

void eResetPostProcessState()
{
    sExposure = 0.0f;
    sStreakStrength = 0;
    sOverBrightOffset = 0;
    sMotionFactor = 0.0f;
    // Forces the next bleach bypass to refill the gain and ramp maps, even if the curve ends up
    // with the same values as before.
    sGradeFilled = false;
    const float curve[4] = {0.2f, 0.2f, 0.2f, 0.25f};
    // DrawBleachBypass overwrites the curve and the tint strength, so the starting values are
    // written back here.
    std::memcpy(sCurve, curve, sizeof(sCurve));
    sTintStrength = 0.25f;
}

// A vertex of the filter layout: position, colour and four coordinate pairs.
struct FilterVertex
{
    float X, Y, Z;
    uint32_t Colour;
    float UV[4][2];
};
// 12 bytes of position, 4 of colour and 32 of coordinates. The size is also the stride given to
// DrawPrimitiveUP, so padding or a new field would shift every vertex after the first.
static_assert(sizeof(FilterVertex) == 48, "vertex layout D");

// A null surface or a zero dimension yields 1, so callers can divide by the result.
static void SurfaceSize(RenderSurface *surface, float *w, float *h)
{
    RenderSurfaceDesc d = {};
    if (surface != nullptr) surface->GetDesc(&d);
    *w = d.Width != 0 ? (float)d.Width : 1.0f;
    *h = d.Height != 0 ? (float)d.Height : 1.0f;
}

static void TextureSize(RenderBaseTexture *texture, float *w, float *h)
{
    RenderSurfaceDesc d = {};
    if (texture != nullptr) texture->GetLevelDesc(0, &d);
    *w = d.Width != 0 ? (float)d.Width : 1.0f;
    *h = d.Height != 0 ? (float)d.Height : 1.0f;
}

// Tap k's quad edges (left, top, right, bottom) in texture coordinates.
struct TapRect
{
    float L, T, R, B;
};

// The quad over the whole destination: corners in clip space, each tap's
// coordinates moved by half a destination texel.
static void BuildQuad(FilterVertex *v, RenderSurface *dest, const TapRect *taps, int count, uint32_t colour)
{
    float dw, dh;
    SurfaceSize(dest, &dw, &dh);
    // Half a destination texel lines texel centres up with pixel centres; without it the image
    // would drift and soften a little with each pass. For a 320-pixel-wide destination, hx is 0.5
    // / 320 = 0.0015625.
    const float hx = 0.5f / dw, hy = 0.5f / dh;
    static const float kCorners[4][2] = {{-1, 1}, {1, 1}, {-1, -1}, {1, -1}};
    for (int i = 0; i < 4; i++)
    {
        v[i].X = kCorners[i][0];
        v[i].Y = kCorners[i][1];
        v[i].Z = 0.5f;
        v[i].Colour = colour;
        // All four coordinate pairs are written because the vertex layout is fixed. Pairs beyond
        // count repeat tap 0, so taps needs at least one entry.
        for (int k = 0; k < 4; k++)
        {
            const TapRect &r = taps[k < count ? k : 0];
            // Bit 0 of the corner index picks the right edge and bit 1 the bottom edge, matching
            // the strip order in kCorners: top left, top right, bottom left, bottom right.
            v[i].UV[k][0] = (i & 1 ? r.R : r.L) + hx;
            v[i].UV[k][1] = (i & 2 ? r.B : r.T) + hy;
        }
    }
}

// Unbinds the depth surface as well, so the quads are not depth tested. Callers pair this with
// RestoreTarget.
static void SetTarget(RenderSurface *dest)
{
    RenderDevice *device = eGetRenderDevice();
    device->SetRenderTarget(0, dest);
    device->SetDepthStencilSurface(nullptr);
}

// Back to the current view's target and viewport, without clearing.
static void RestoreTarget()
{
    RenderDevice *device = eGetRenderDevice();
    const eRenderTarget *t = eGetCurrentRenderTarget();
    // With no current target there is nothing to go back to, and the pass's own destination stays
    // bound.
    if (t == nullptr || t->Color == nullptr) return;
    device->SetRenderTarget(0, t->Color);
    device->SetDepthStencilSurface(t->Depth);
    // The viewport has to follow the target, because a filter may just have drawn to a surface of
    // another size.
    const RenderViewport viewport = {0, 0, (uint32_t)t->Width, (uint32_t)t->Height, 0.0f, 1.0f};
    device->SetViewport(&viewport);
}

static void DrawQuadPass(eEffect *effect, int pass, const FilterVertex *quad)
{
    RenderDevice *device = eGetRenderDevice();
    effect->CommitChanges();
    effect->BeginPass(pass);
    device->DrawPrimitiveUP(RENDER_PT_TRIANGLESTRIP, 2, quad, sizeof(FilterVertex));
    effect->EndPass();
    sPassesDrawn++;
}

// Weights are packed as four floats per source, so the array must hold at least count * 4 values.
static void SetFilterSources(eEffect *effect, RenderBaseTexture *const *sources, int count, const float *weights)
{
    static const eEffectParameter kTextures[4] = {EPARAM_FILTERTEXTURE0, EPARAM_FILTERTEXTURE1,
                                                  EPARAM_FILTERTEXTURE2, EPARAM_FILTERTEXTURE3};
    float w[16] = {};
    for (int k = 0; k < 4; k++)
    {
        // Slots beyond count are unbound and keep zero weight, so a source left by an earlier,
        // wider filter cannot contribute.
        effect->SetTexture(kTextures[k], k < count ? sources[k] : nullptr);
        for (int c = 0; c < 4 && k < count; c++) w[k * 4 + c] = weights[k * 4 + c];
    }
    effect->SetVectorArray(EPARAM_FILTERWEIGHTS, w, 4);
}

// The common path for the filter layout: bind the destination, set sources and blend state, draw
// one quad, then restore the view's target. The blend factor and blend operation are not set here,
// so a caller that relies on them sets them on the device beforehand.
static void RunFilter(eEffect *effect, RenderSurface *dest, RenderBaseTexture *const *sources, int count,
                      const float *weights, const TapRect *taps, int pass, bool blend, int sourceBlend,
                      int destBlend, uint32_t colour)
{
    RenderDevice *device = eGetRenderDevice();
    // Leaves before any device state is touched, so a missing effect or surface simply skips the
    // pass.
    if (device == nullptr || effect == nullptr || !effect->IsValid() || dest == nullptr) return;
    SetTarget(dest);
    effect->Begin();
    SetFilterSources(effect, sources, count, weights);
    eSetBlend(blend ? 1 : 0, sourceBlend, destBlend);
    eSetAlphaTest(0, 0);
    eCommitBlendState();
    FilterVertex quad[4];
    BuildQuad(quad, dest, taps, count, colour);
    DrawQuadPass(effect, pass, quad);
    effect->EndEffect();
    RestoreTarget();
}

// Reads one texture through up to four shifted taps and writes their weighted sum to dest without
// blending. The effect's pass index is the tap count minus one.
void eFilterPass(RenderSurface *dest, RenderBaseTexture *source, int taps, const eFilterTap *table, bool overBright)
{
    if (taps < 1 || taps > 4 || source == nullptr) return;
    eEffect *effect = eGetEffect(overBright ? EFFECT_OVERBRIGHT : EFFECT_FILTER);
    if (effect == nullptr) return;
    float sw, sh;
    TextureSize(source, &sw, &sh);
    RenderBaseTexture *sources[4] = {source, source, source, source};
    float weights[16];
    TapRect rects[4];
    for (int k = 0; k < taps; k++)
    {
        for (int c = 0; c < 4; c++) weights[k * 4 + c] = table[k].Weight;
        // Turns texel offsets into texture coordinates. An offset of 3 on a 320-wide source gives
        // 3 / 320 = 0.009375, so that tap's quad spans 0.009375 to 1.009375.
        const float ox = table[k].X / sw, oy = table[k].Y / sh;
        rects[k] = {ox, oy, 1.0f + ox, 1.0f + oy};
    }
    if (overBright)
    {
        const float grey[4] = {0.5882353f, 0.5882353f, 0.5882353f, 0.78431374f};
        effect->SetVector(EPARAM_OVERBRIGHTGREYSCALE, grey);
        // Scales the 0 to 255 offset to 0 to 0.5; an offset of 129 becomes about 0.253.
        effect->SetFloat(EPARAM_OVERBRIGHTOFFSET, (float)sOverBrightOffset / 255.0f * 0.5f);
    }
    RunFilter(effect, dest, sources, taps, weights, rects, taps - 1, false, RENDER_BLEND_ONE, RENDER_BLEND_ZERO,
              0xFFFFFFFFu);
}

// Modes 1 to 4 blend that many sources, each multiplied by its own colour. Mode 5 instead combines
// two sources with the depth of field effect and never reads colours, which may then be null.
// Other modes draw nothing.
void eComposePass(RenderSurface *dest, int mode, RenderBaseTexture *const *sources, const uint32_t *colours,
                  bool blend, int sourceBlend, int destBlend, uint32_t vertexColour)
{
    const TapRect whole[4] = {{0, 0, 1, 1}, {0, 0, 1, 1}, {0, 0, 1, 1}, {0, 0, 1, 1}};
    float weights[16] = {};
    if (mode == 5)
    {
        RunFilter(eGetEffect(EFFECT_DEPTH_OF_FIELD), dest, sources, 2, weights, whole, 0, blend, sourceBlend,
                  destBlend, vertexColour);
        return;
    }
    if (mode < 1 || mode > 4) return;
    for (int k = 0; k < mode; k++)
    {
        const uint32_t c = colours[k];
        // Colours hold alpha in the top byte, while the weights go out as red, green, blue, alpha.
        // 0xFFFFFFFF therefore passes a source through unchanged.
        weights[k * 4 + 0] = (float)((c >> 16) & 0xFF) / 255.0f;
        weights[k * 4 + 1] = (float)((c >> 8) & 0xFF) / 255.0f;
        weights[k * 4 + 2] = (float)(c & 0xFF) / 255.0f;
        weights[k * 4 + 3] = (float)(c >> 24) / 255.0f;
    }
    RunFilter(eGetEffect(EFFECT_FILTER), dest, sources, mode, weights, whole, mode - 1, blend, sourceBlend, destBlend,
              vertexColour);
}

// Averages up to four copies of the source, each moved one step further than the last. Edges are
// the left, top, right and bottom steps in texture coordinates; equal left and right steps slide
// the image, and opposite ones scale it about the centre.
void eDirectionalBlur(RenderSurface *dest, RenderBaseTexture *source, int count, const float *weights,
                      const float *edges)
{
    if (count < 1 || count > 4) return;
    RenderBaseTexture *sources[4] = {source, source, source, source};
    float w[16];
    TapRect rects[4];
    for (int k = 0; k < count; k++)
    {
        for (int c = 0; c < 4; c++) w[k * 4 + c] = weights[k];
        // Tap 0 stays in place. With a left step of 0.01 and a right step of -0.01, tap 3 spans
        // -0.03 to 1.03, a slightly shrunken copy.
        rects[k] = {-k * edges[0], -k * edges[1], 1.0f - k * edges[2], 1.0f - k * edges[3]};
    }
    RunFilter(eGetEffect(EFFECT_FILTER), dest, sources, count, w, rects, count - 1, false, RENDER_BLEND_ONE,
              RENDER_BLEND_ZERO, 0xFFFFFFFFu);
}

// A layout-A quad over the whole destination (the screen filter and the colour quads).
static void DrawScreenQuad(eEffect *effect, RenderSurface *dest, uint32_t colour, int pass)
{
    eStripVertex v[4];
    float dw, dh;
    SurfaceSize(dest, &dw, &dh);
    const float hx = 0.5f / dw, hy = 0.5f / dh;
    static const float kCorners[4][2] = {{-1, 1}, {1, 1}, {-1, -1}, {1, -1}};
    for (int i = 0; i < 4; i++)
        v[i] = {kCorners[i][0], kCorners[i][1], 0.5f, colour, (i & 1 ? 1.0f : 0.0f) + hx, (i & 2 ? 1.0f : 0.0f) + hy};
    // The corners are already in clip space, so both the effect's matrices and the device's
    // transforms must be identity or the quad would move.
    bMatrix4 identity;
    bIdentity(&identity);
    effect->SetMatrix(EPARAM_WORLDVIEWPROJECTION, identity);
    effect->SetMatrix(EPARAM_WORLDVIEW, identity);
    RenderDevice *device = eGetRenderDevice();
    for (uint32_t t : {(uint32_t)RENDER_TS_WORLD, (uint32_t)RENDER_TS_VIEW, (uint32_t)RENDER_TS_PROJECTION})
        device->SetTransform(t, (const RenderMatrix *)&identity);
    effect->CommitChanges();
    effect->BeginPass(pass);
    device->DrawPrimitiveUP(RENDER_PT_TRIANGLESTRIP, 2, v, sizeof(eStripVertex));
    effect->EndPass();
    eResetDrawCaches();
    sPassesDrawn++;
}

// Draws source over dest through one effect without blending. The blend and pass arguments matter
// only for EFFECT_SCREENFILTER; other slots draw their pass 0 with just the source bound.
void eScreenFilterPass(RenderSurface *dest, RenderBaseTexture *source, int effectSlot, float blend, int pass)
{
    RenderDevice *device = eGetRenderDevice();
    eEffect *effect = eGetEffect(effectSlot);
    if (device == nullptr || effect == nullptr || !effect->IsValid() || dest == nullptr) return;
    SetTarget(dest);
    effect->Begin();
    effect->SetTexture(EPARAM_DIFFUSEMAP, source);
    if (effectSlot == EFFECT_SCREENFILTER)
    {
        effect->SetTexture(EPARAM_GAINMAP, eGetGainMap());
        effect->SetTexture(EPARAM_RAMPMAP, eGetRampMap());
        effect->SetFloat(EPARAM_FILTERBLEND, blend);
        effect->SetFloat(EPARAM_SATURATIONSCALE, 0.4f);
        // Strength scales the colour but not the alpha. A channel of 0.5 at strength 0.25 is sent
        // as 0.125.
        const float tint[4] = {sTintColour[0] * sTintStrength, sTintColour[1] * sTintStrength,
                               sTintColour[2] * sTintStrength, sTintAlpha};
        effect->SetVector(EPARAM_TINTCOLOR, tint);
    }
    eSetBlend(0, RENDER_BLEND_ONE, RENDER_BLEND_ZERO);
    eSetAlphaTest(0, 0);
    eCommitBlendState();
    DrawScreenQuad(effect, dest, 0xFFFFFFFFu, effectSlot == EFFECT_SCREENFILTER ? pass : 0);
    effect->EndEffect();
    RestoreTarget();
}

// Fills dest with a vertex colour, optionally textured and blended. The minimal form uses a
// different effect and leaves a null texture null.
void eFullScreenColourQuad(RenderSurface *dest, RenderBaseTexture *texture, uint32_t colour, bool blend,
                           int sourceBlend, int destBlend, bool minimal)
{
    RenderDevice *device = eGetRenderDevice();
    eEffect *effect = eGetEffect(minimal ? EFFECT_WORLD_MIN : EFFECT_FE);
    if (device == nullptr || effect == nullptr || !effect->IsValid() || dest == nullptr) return;
    // The plain white texture stands in for a missing one, so that the vertex colour comes through
    // unmodified.
    if (!minimal && texture == nullptr)
        texture = eGetDeviceTexture(eFindTextureInfo(bStringHash("WHITE16X16_NOALPHA")));
    SetTarget(dest);
    effect->Begin();
    effect->SetTexture(EPARAM_DIFFUSEMAP, texture);
    effect->SetInt(EPARAM_FECOLORWRITEFLAG, 15);
    eSetBlend(blend ? 1 : 0, sourceBlend, destBlend);
    eSetAlphaTest(0, 0);
    eCommitBlendState();
    DrawScreenQuad(effect, dest, colour, 0);
    effect->EndEffect();
    RestoreTarget();
}

static RenderSurface *BackBuffer() { return eGetRenderTarget(TARGET_BACK_BUFFER)->Color; }

// Copies whole surface to whole surface with no filter requested. If either surface is missing it
// does nothing, and the caller is not told.
static void Copy(RenderSurface *from, RenderSurface *to)
{
    RenderDevice *device = eGetRenderDevice();
    if (device != nullptr && from != nullptr && to != nullptr)
        device->StretchRect(from, nullptr, to, nullptr, RENDER_TEXF_NONE);
}

// Repeats one clamped level in all four channels, for use as a blend factor: 80 becomes
// 0x50505050.
static uint32_t Grey(int v)
{
    const uint32_t g = (uint32_t)bClamp(v, 0, 255);
    return g << 24 | g << 16 | g << 8 | g;
}

// Horizontal then vertical, twice: a's image blurred through b back into a.
static void BlurTwice(int a, int b)
{
    // b is scratch space and loses its contents. The taps reach 3 texels along each axis, so two
    // repetitions spread light up to 6 texels.
    for (int i = 0; i < kBlurRepetitions; i++)
    {
        eFilterPass(eGetHalfSurface(b), eGetHalfTexture(a), 4, kHorizontalBlurTaps, false);
        eFilterPass(eGetHalfSurface(a), eGetHalfTexture(b), 4, kVerticalBlurTaps, false);
    }
}

// Surface 1 is only an intermediate; the blurred reflection ends up back in surface 0.
void eBlurRoadReflection()
{
    if (eGetRoadReflectionTexture(1) == nullptr) return;
    eFilterPass(eGetRoadReflectionSurface(1), eGetRoadReflectionTexture(0), 4, kHorizontalBlurTaps, false);
    eFilterPass(eGetRoadReflectionSurface(0), eGetRoadReflectionTexture(1), 4, kVerticalBlurTaps, false);
}

// Moves the factor one step per call, faster up than down: from 0 it reaches 1 in five calls, and
// takes ten to return.
float eStepMotionBlurFactor(float f, bool target)
{
    const float t = target ? 1.0f : 0.0f;
    // Close to the goal the factor is held. Without this band, rounding in the steps could make it
    // hop around the target forever.
    if (bAbs(f - t) <= 1.0f / 255.0f) return f;
    return f < t ? f + 0.2f : f - 0.1f;
}

// The speed part rises from 0 at 25 to 1 at 125, then the treatment factor is added and the sum is
// capped at 0.65. Speed 75 with f at 0 gives 0.5; with f at 0.2 it would be 0.72 and is capped.
// With f at 1 the cap is reached even when standing still.
float eMotionBlurAmount(float s, float f)
{
    float m = s < 25.0f ? 0.0f : (s >= 125.0f ? 1.0f : (s - 25.0f) / 100.0f);
    m += f * 1.1f;
    return m > 0.65f ? 0.65f : m;
}

// Turns a world velocity into the edge steps for eDirectionalBlur. Only the direction counts,
// because the vector is normalised; eMotionBlurPass applies the strength afterwards.
void eMotionBlurEdges(const bVector3 &velocity, const bMatrix4 &view, float *edges)
{
    edges[0] = edges[1] = edges[2] = edges[3] = 0.0f;
    // Avoids normalising a vector of no length. Written as a negated comparison, it also catches a
    // NaN length, and the edges stay zero.
    if (!(bLength(velocity) > 0.00001f)) return;
    bVector4 u, n(0, 0, 0, 0);
    // A w of 0 keeps the view's translation out, so the velocity is only rotated.
    bMulMatrixVector4(&u, view, bVector4(velocity.x, velocity.y, velocity.z, 0.0f));
    bNormalize4(&n, u);
    // Sideways motion (1, 0, 0) gives 1, 0, 1, 0, a slide. Motion along the view axis (0, 0, 1)
    // gives 1, 1, -1, -1, which scales the taps about the centre.
    edges[0] = n.x + n.z;
    edges[1] = n.y + n.z;
    edges[2] = n.x - n.z;
    edges[3] = n.y - n.z;
}

void eMotionBlurPass()
{
    const ViewTreatment *treatment = GetViewTreatment(1);
    // Stepped before any early return, so the fade keeps its pace while there is no camera or too
    // little blur to draw.
    sMotionFactor = eStepMotionBlurFactor(sMotionFactor, treatment != nullptr && treatment->MotionBlur);
    const Camera *camera = eGetView(1)->GetCamera();
    if (camera == nullptr) return;
    const float s = bLength(camera->positionVelocity.Vec3());
    const float f = sMotionFactor;
    const float m = eMotionBlurAmount(s, f);
    if (m < 1.0f / 255.0f) return;
    float edges[4];
    eMotionBlurEdges(camera->positionVelocity.Vec3(), eGetPlatformView(1)->ViewMatrix, edges);
    // The step per tap in texture coordinates. At the maximum m of 0.65 with f at 1 it is 0.65 *
    // 1.5 * 0.0075, about 0.0073.
    const float k = m * (f * 0.5f + 1.0f) * 0.00625f * 1.2f;
    for (float &e : edges) e *= k;
    if (eGetScreenCopySurface(0) == nullptr || eGetScreenCopySurface(1) == nullptr) return;
    Copy(eGetBackBufferCopySource(), eGetScreenCopySurface(0));
    static const float kWeights[4] = {0.25f, 0.25f, 0.25f, 0.25f};
    eDirectionalBlur(eGetScreenCopySurface(1), eGetScreenCopyTexture(0), 4, kWeights, edges);
    float wide[4];
    // The first blur averages steps 0 to 3 and the second repeats that at steps 0, 4, 8 and 12, so
    // two four-tap passes act like sixteen evenly spaced samples. The factor must equal the tap
    // count to avoid gaps or overlap.
    for (int i = 0; i < 4; i++) wide[i] = edges[i] * 4.0f;
    eDirectionalBlur(eGetScreenCopySurface(0), eGetScreenCopyTexture(1), 4, kWeights, wide);
    RenderDevice *device = eGetRenderDevice();
    // Must be set before composing, which leaves it alone. An m of 0.65 becomes level 165, so the
    // blurred image replaces about 65% of the picture.
    device->SetRenderState(RENDER_RS_BLENDFACTOR, Grey((int)(bMin(m, 1.0f) * 255.0f)));
    RenderBaseTexture *source = eGetScreenCopyTexture(0);
    const uint32_t white = 0xFFFFFFFFu;
    // With depth of field on, the back buffer's alpha decides the mix per pixel: the lower it is,
    // the more blurred image shows. Otherwise the uniform blend factor applies.
    if (eIsDepthOfFieldOn())
        eComposePass(BackBuffer(), 1, &source, &white, true, RENDER_BLEND_INVDESTALPHA, RENDER_BLEND_DESTALPHA, white);
    else
        eComposePass(BackBuffer(), 1, &source, &white, true, RENDER_BLEND_BLENDFACTOR, RENDER_BLEND_INVBLENDFACTOR,
                     white);
}

static void DrawViewLights(eView *view)
{
    eBeginLightPolyBatch();
    eDrawSectionLightFlares(view, 0);
    gRenderPassLinks.RenderCarLightGlows(view, 0);
    gRenderPassLinks.RenderDrawableCarLights(view, 0);
    gRenderPassLinks.RenderWorldCarLights(view);
    gRenderPassLinks.RenderCarOverlays(view, 0);
    eDrawFrameLightFlares(view, 0, 0);
    eEndLightPolyBatch();
}

// Keeps a decaying record of the lights. The previous glow is dimmed, the current lights are drawn
// on top, and moving lights therefore leave trails.
void eLightStreakPass()
{
    RenderDevice *device = eGetRenderDevice();
    RenderSurface *glow = eGetGlowSurface();
    if (device == nullptr || glow == nullptr) return;
    const bool antiAlias = TheRenderOptions.FSAALevel > 0 && eGetGlowMultisampleSurface() != nullptr;
    // Multiplies the old glow by about 0.47 red, 0.35 green and 0.67 blue on each call, so trails
    // turn blue as they fade. Alpha is multiplied by 1 and stays.
    device->SetRenderState(RENDER_RS_BLENDFACTOR, 0xFF785AAAu);
    RenderBaseTexture *white = eGetDeviceTexture(eFindTextureInfo(bStringHash("WHITE16X16_NOALPHA")));
    const uint32_t whiteColour = 0xFFFFFFFFu;
    // The white source is multiplied by zero; it is there only to make the draw cover the surface,
    // and the destination factor does the dimming.
    eComposePass(glow, 1, &white, &whiteColour, true, RENDER_BLEND_ZERO, RENDER_BLEND_BLENDFACTOR, whiteColour);
    RenderSurface *draw = glow;
    if (antiAlias)
    {
        // The dimmed glow goes into the multisample surface first, otherwise copying back after
        // the lights are drawn would lose the trails.
        Copy(glow, eGetGlowMultisampleSurface());
        draw = eGetGlowMultisampleSurface();
    }
    device->SetRenderTarget(0, draw);
    device->SetDepthStencilSurface(eGetDeviceDepthSurface());
    device->SetRenderState(RENDER_RS_COLORWRITEENABLE, RENDER_COLORWRITEENABLE_RED | RENDER_COLORWRITEENABLE_GREEN |
                                                           RENDER_COLORWRITEENABLE_BLUE);
    eEffect *nodepth = eGetEffect(EFFECT_WORLD_NODEPTH);
    if (nodepth != nullptr) nodepth->Begin();
    device->SetRenderState(RENDER_RS_ZENABLE, 1);
    // Lights are tested against the scene's depth but must not change it; writing is turned on
    // again after they are drawn.
    device->SetRenderState(RENDER_RS_ZWRITEENABLE, 0);
    DrawViewLights(eGetView(1));
    if (nodepth != nullptr) nodepth->EndEffect();
    eFlushBuckets();
    if (antiAlias) Copy(draw, glow);
    device->SetRenderState(RENDER_RS_ZWRITEENABLE, 1);
    eSetRenderTarget(TARGET_BACK_BUFFER, TARGET_NO_CLEAR);
    // eGetPostPassFlags turns the streak chain off when overbright is disabled, so the glow is
    // added to the picture here instead. Doing it in both places would add it twice.
    if (TheRenderOptions.OverBrightEnable == 0)
    {
        RenderBaseTexture *glowTexture = eGetGlowTexture();
        eComposePass(BackBuffer(), 1, &glowTexture, &whiteColour, true, RENDER_BLEND_ONE, RENDER_BLEND_ONE, whiteColour);
    }
}

// Combines the options with the race state and view treatment. It does not check that the surfaces
// exist; ePostProcessPasses does that.
ePostPassFlags eGetPostPassFlags()
{
    const RenderOptions &o = TheRenderOptions;
    ePostPassFlags f;
    f.LightStreaks = o.OverBrightEnable != 0 && o.LightGlowEnable != 0 && o.LightStreaksEnable != 0;
    f.HorizonFog = eIsRacing() && o.HorizonFogEnable != 0;
    const ViewTreatment *t = GetViewTreatment(1);
    f.Tint = o.TintingEnable != 0 && t != nullptr && (t->Tints[0].Active || t->Tints[1].Active);
    f.Rain = eIsRacing() && o.RainEnable != 0 && o.ParticleSystemEnable != 0;
    f.DepthOfField = eIsDepthOfFieldOn();
    f.BleachBypass = o.BleachByPassEnable != 0;
    return f;
}

// The horizon fog over the 10 x 10 grid: thicker toward the top of the screen,
// coloured by the track's fog at each grid point's pixel.
static void DrawHorizonFog()
{
    // Unlike the filter passes, this draws into whichever target is already bound. It rewrites the
    // whole grid on each call.
    RenderDevice *device = eGetRenderDevice();
    eEffect *effect = eGetEffect(EFFECT_HORIZON_FOG);
    RenderVertexBuffer *vb = eGetScreenGridVertices();
    RenderIndexBuffer *ib = eGetScreenGridIndices();
    if (effect == nullptr || !effect->IsValid() || vb == nullptr || ib == nullptr) return;
    PrepareHorizonFog(1);
    void *data = nullptr;
    if (vb->Lock(0, 0, &data, RENDER_LOCK_DISCARD) != RENDER_OK) return;
    eStripVertex *v = (eStripVertex *)data;
    const int w = eGetScreenWidth(), h = eGetScreenHeight();
    for (int r = 0; r < 10; r++)
        for (int i = 0; i < 10; i++)
        {
            eStripVertex &p = v[r * 10 + i];
            p.X = 2.0f * i / 9.0f - 1.0f;
            // Row 0 is the bottom of the screen in clip space, while V and the fog lookup count
            // from the top, hence the 9 - r.
            p.Y = 2.0f * r / 9.0f - 1.0f;
            p.Z = 0.9995f - 0.0001f * r;
            p.U = i / 9.0f;
            p.V = (9 - r) / 9.0f;
            const float a = 0.1f * r;
            // The lower rows are fully clear. Opacity then climbs with each row to about 212 in
            // the top one, from (0.9 - 0.4) * 425.
            const uint32_t alpha = a < 0.4f ? 0u : (uint32_t)((a - 0.4f) * 425.0f);
            p.Colour = alpha << 24 | (GetHorizonFogColour(i * (w / 9), (9 - r) * (h / 9)) & 0xFFFFFFu);
        }
    vb->Unlock();
    effect->Begin();
    eSetBlend(1, RENDER_BLEND_SRCALPHA, RENDER_BLEND_INVSRCALPHA);
    eCommitBlendState();
    device->SetStreamSource(0, vb, 0, sizeof(eStripVertex));
    device->SetIndices(ib);
    effect->CommitChanges();
    for (int pass = 0; pass < effect->NumPasses; pass++)
    {
        effect->BeginPass(pass);
        // 162 triangles are the 9 by 9 cells between the grid points, two for each cell.
        device->DrawIndexedPrimitive(RENDER_PT_TRIANGLELIST, 0, 0, SCREEN_GRID_VERTICES, 0, 162);
        effect->EndPass();
    }
    effect->EndEffect();
    eResetDrawCaches();
    sPassesDrawn++;
}

// Neutral is 127.5, because DrawTint's blend doubles the product of tint and picture. A colour of
// 128 or a strength of 0 leaves the picture as it is; a colour of 64 at strength 0.5 gives about
// 95.6, darkening to three quarters.
float eTintChannel(int colour, float strength) { return (((float)colour / 128.0f - 1.0f) * strength + 1.0f) * 127.5f; }

// A contrast curve that keeps 0, 1 and the pivot fixed. At p = 0.5 it is a straight line; a
// smaller p pushes values away from the pivot. With p = 0.2 and pivot 0.4, an input of 0.2 falls
// to 0.08 and 0.7 rises to about 0.91. Both p and pivot must be nonzero.
float eGradeGain(float c, float p, float pivot)
{
    if (c <= 0.0f) return 0.0f;
    if (c > 1.0f) return 1.0f;
    const float e = (1.0f - c / pivot) * (1.0f / p - 2.0f);
    return c < pivot ? c / (e + 1.0f) : (e - c) / (e - 1.0f);
}

// Bends the midtones down while keeping both ends: 0.5 becomes 0.45, and 0 and 1 stay put.
float eGradeRamp(float c) { return c / ((1.0f / 0.45f - 2.0f) * (1.0f - c) + 1.0f); }

// Clamps, then truncates rather than rounds: 0.5 becomes 127.
static uint8_t Byte(float v) { return (uint8_t)(int)(bClamp(v, 0.0f, 1.0f) * 255.0f); }

// Bakes the curves into the two lookup textures that eScreenFilterPass binds, then records the
// inputs. A texture that is missing or cannot be locked is passed over.
void eFillGradeTextures()
{
    RenderTexture *gain = eGetGainMap(), *ramp = eGetRampMap();
    RenderLockedRect locked = {};
    // Keeps the pivot away from zero, since eGradeGain divides by it.
    const float q = bMax(sPivot, 0.1f);
    if (gain != nullptr && gain->LockRect(0, &locked, nullptr, 0) == RENDER_OK)
    {
        for (int y = 0; y < 32; y++)
        {
            uint8_t *row = (uint8_t *)locked.pBits + y * locked.Pitch;
            for (int x = 0; x < 32; x++)
            {
                const float u = x / 31.0f, v = y / 31.0f;
                // One texture carries four curves: green and alpha vary along x, red and blue
                // along y. Bytes go in blue, green, red, alpha order, while sCurve is in red,
                // green, blue, alpha order.
                row[x * 4 + 0] = Byte(eGradeGain(v, sCurve[2], q)); // blue
                row[x * 4 + 1] = Byte(eGradeGain(u, sCurve[1], q)); // green
                row[x * 4 + 2] = Byte(eGradeGain(v, sCurve[0], q)); // red
                row[x * 4 + 3] = Byte(eGradeGain(u, sCurve[3], q)); // alpha
            }
        }
        gain->UnlockRect(0);
    }
    if (ramp != nullptr && ramp->LockRect(0, &locked, nullptr, 0) == RENDER_OK)
    {
        uint8_t *row = (uint8_t *)locked.pBits;
        for (int i = 0; i < 256; i++)
        {
            const float c = i / 255.0f;
            const uint8_t v = (uint8_t)(int)(c * 255.0f);
            // Only blue holds the bent ramp; the other channels hold the straight one.
            row[i * 4 + 0] = Byte(eGradeRamp(c));
            row[i * 4 + 1] = v;
            row[i * 4 + 2] = v;
            row[i * 4 + 3] = v;
        }
        ramp->UnlockRect(0);
    }
    std::memcpy(sFilledCurve, sCurve, sizeof(sCurve));
    sFilledTint = sTintStrength;
    sFilledPivot = sPivot;
    sFilledBias = sRampBias;
    sGradeFilled = true;
}

// The chain's copies: the current copy holds the latest image (-1: the back buffer does).
static int sCurrentCopy;

static RenderSurface *CopySurface(int i) { return i < 0 ? BackBuffer() : eGetScreenCopySurface(i); }

// Brings the latest image into the back buffer before a pass draws over it there.
static void LatestToBackBuffer()
{
    // A repeated call costs nothing, because the first leaves the index at -1.
    if (sCurrentCopy >= 0) Copy(eGetScreenCopySurface(sCurrentCopy), BackBuffer());
    sCurrentCopy = -1;
}

// The drops sample the picture they are drawn over, so source and destination must be different
// surfaces. With no drops it returns early and leaves sCurrentCopy as it was.
static void DrawRain(bool final)
{
    eRainDrop drops[64];
    const int count = gRenderPassLinks.GetRainDrops(1, drops, 64);
    eEffect *effect = eGetEffect(EFFECT_RAIN_DROP);
    if (count <= 0 || effect == nullptr || !effect->IsValid()) return;
    RenderSurface *dest;
    RenderBaseTexture *source;
    if (final || sCurrentCopy < 0)
    {
        if (final) LatestToBackBuffer();
        if (sCurrentCopy < 0)
        {
            Copy(BackBuffer(), eGetScreenCopySurface(0));
            source = eGetScreenCopyTexture(0);
            dest = BackBuffer();
        }
        else
        {
            source = eGetScreenCopyTexture(sCurrentCopy);
            dest = BackBuffer();
        }
    }
    else
    {
        // Duplicates the current copy and reads the duplicate. The drops land back in the current
        // copy, so sCurrentCopy needs no change.
        Copy(eGetScreenCopySurface(sCurrentCopy), eGetScreenCopySurface(1 - sCurrentCopy));
        source = eGetScreenCopyTexture(1 - sCurrentCopy);
        dest = eGetScreenCopySurface(sCurrentCopy);
    }
    if (dest == nullptr || source == nullptr) return;
    SetTarget(dest);
    effect->Begin();
    effect->SetTexture(EPARAM_DIFFUSEMAP, source);
    effect->SetTexture(EPARAM_DISPLACEMAP, eGetDeviceTexture(eFindTextureInfo(bStringHash("RAINDROPPC"))));
    eSetBlend(0, RENDER_BLEND_ONE, RENDER_BLEND_ZERO);
    eCommitBlendState();
    for (int i = 0; i < count; i++)
    {
        const eRainDrop &d = drops[i];
        effect->SetFloat(EPARAM_RAINDROPALPHA, d.Alpha * 3.0f);
        const float s = d.Size * 0.12f;
        const float offset[4] = {d.X - s / 4.0f, d.Y + s / 4.0f, s, -s};
        effect->SetVector(EPARAM_RAINDROPOFFSET, offset);
        // Converts the drop's 0 to 1 position, with y downward, to clip space: (0.5, 0.25) becomes
        // (0, 0.5). That is the quad's top left corner. Clip space is 2 wide, so a Size of 1
        // covers 6% of the screen's width and height.
        const float x = 2.0f * d.X - 1.0f, y = 1.0f - 2.0f * d.Y;
        eStripVertex v[4] = {{x, y, 0.5f, 0xFFFFFFFFu, 0, 0},
                             {x + s, y, 0.5f, 0xFFFFFFFFu, 1, 0},
                             {x, y - s, 0.5f, 0xFFFFFFFFu, 0, 1},
                             {x + s, y - s, 0.5f, 0xFFFFFFFFu, 1, 1}};
        effect->CommitChanges();
        effect->BeginPass(0);
        eGetRenderDevice()->DrawPrimitiveUP(RENDER_PT_TRIANGLESTRIP, 2, v, sizeof(eStripVertex));
        effect->EndPass();
    }
    effect->EndEffect();
    RestoreTarget();
    sPassesDrawn++;
}

// Tints in place by blending, so unlike the other steps it needs no second surface and the current
// copy stays current.
static void DrawTint(bool final)
{
    const ViewTreatment *t = GetViewTreatment(1);
    if (t == nullptr) return;
    // The second tint wins when both are active.
    const int which = t->Tints[1].Active ? 1 : 0;
    uint32_t colour = 0xFF000000u;
    for (int c = 0; c < 3; c++)
    {
        const int v = (int)(eTintChannel(t->Tints[which].Colour[c], t->Tints[which].Strength) + 0.5f);
        colour |= (uint32_t)bClamp(v, 0, 255) << (16 - 8 * c);
    }
    if (final) LatestToBackBuffer();
    // Source times destination plus destination times source is twice the product, so a mid grey
    // tint is neutral.
    eFullScreenColourQuad(CopySurface(sCurrentCopy), nullptr, colour, true, RENDER_BLEND_DESTCOLOR,
                          RENDER_BLEND_SRCCOLOR, true);
}

// The grade follows the view's treatment while racing; outside a race it is a
// fixed soft grey grade.
static void UpdateGrade()
{
    // A technique index above 0 also means two filter passes instead of three in DrawBleachBypass;
    // the blend and tint alpha are scaled down for it.
    const bool later = eGetEffect(EFFECT_SCREENFILTER) != nullptr && eGetEffect(EFFECT_SCREENFILTER)->TechniqueIndex > 0;
    if (!eIsRacing())
    {
        sTintColour[0] = sTintColour[1] = sTintColour[2] = 0.5f;
        sTintAlpha = 0.2f;
        sBlend = 0.8f;
        if (later)
        {
            sBlend = 0.4f * 0.5f;
            sTintAlpha = 0.14f * 0.7f;
        }
        return;
    }
    const ViewTreatment *t = GetViewTreatment(1);
    if (t != nullptr && t->HasGrade)
    {
        sBlend = t->GradeBlend;
        sTintAlpha = t->GradeTintAlpha;
        for (int c = 0; c < 3; c++) sTintColour[c] = t->GradeTintColour[c] / 255.0f;
    }
    if (later)
    {
        sBlend *= 0.5f;
        sTintAlpha *= 0.7f;
    }
}

static void DrawBleachBypass(bool final)
{
    // Maps a blend of 0 to 1 onto 0.2 to 1, and the curve from 0.44 down to 0.2. A blend of 0.8
    // gives an amount of 0.84 and a curve value of 0.248. Lower curve values mean stronger
    // contrast in eGradeGain.
    const float amount = 0.2f + (1.0f - 0.2f) * sBlend;
    for (int i = 0; i < 4; i++) sCurve[i] = 0.5f + (0.2f - 0.5f) * amount;
    sTintStrength = sTintStrength + (0.25f - sTintStrength) * amount;
    // Refilling locks both textures and computes each texel on the CPU, so it happens only when an
    // input has changed.
    bool changed = !sGradeFilled || sFilledTint != sTintStrength || sFilledPivot != sPivot || sFilledBias != sRampBias;
    for (int i = 0; i < 4; i++) changed = changed || sFilledCurve[i] != sCurve[i];
    if (changed) eFillGradeTextures();
    const eEffect *effect = eGetEffect(EFFECT_SCREENFILTER);
    if (effect == nullptr || !effect->IsValid()) return;
    if (sCurrentCopy < 0)
    {
        Copy(BackBuffer(), eGetScreenCopySurface(0));
        sCurrentCopy = 0;
    }
    const int passes = effect->TechniqueIndex == 0 ? 3 : 2;
    for (int p = 0; p < passes; p++)
    {
        // The two copies take turns as source and destination. Starting from copy 0, three passes
        // with final set go to copy 1, to copy 0, then to the back buffer.
        const int other = 1 - sCurrentCopy;
        const bool last = p == passes - 1;
        RenderSurface *dest = last && final ? BackBuffer() : eGetScreenCopySurface(other);
        eScreenFilterPass(dest, eGetScreenCopyTexture(sCurrentCopy), EFFECT_SCREENFILTER, amount, p);
        sCurrentCopy = last && final ? -1 : other;
    }
}

// Extracts bright light from the picture, adds it to the long-lived glow, then adds the glow to
// the picture. Half surface 2 holds the unfiltered image, 0 the bright part and 1 the blur's
// scratch.
static void DrawStreakChain(bool final)
{
    RenderDevice *device = eGetRenderDevice();
    Copy(CopySurface(sCurrentCopy), eGetHalfSurface(2));
    eFilterPass(eGetHalfSurface(0), eGetHalfTexture(2), 1, kOverBrightInputTaps, true);
    BlurTwice(0, 1);
    const bool racing = eIsRacing();
    // Reverse subtract takes the source from the destination. Removing about 69% of the picture
    // while racing, or 63% otherwise, leaves light only where the blurred bright part exceeds that
    // share.
    device->SetRenderState(RENDER_RS_BLENDOP, RENDER_BLENDOP_REVSUBTRACT);
    device->SetRenderState(RENDER_RS_BLENDFACTOR, racing ? 0xB0B0B0B0u : 0xA0A0A0A0u);
    const uint32_t white = 0xFFFFFFFFu;
    RenderBaseTexture *half2 = eGetHalfTexture(2), *half0 = eGetHalfTexture(0), *glow = eGetGlowTexture();
    eComposePass(eGetHalfSurface(0), 1, &half2, &white, true, RENDER_BLEND_BLENDFACTOR, RENDER_BLEND_ONE, white);
    // Addition has to be restored first, or the next two composes would subtract as well.
    device->SetRenderState(RENDER_RS_BLENDOP, RENDER_BLENDOP_ADD);
    // The blend factor sets how much new light enters the glow; eLightStreakPass removes a share
    // of the old.
    device->SetRenderState(RENDER_RS_BLENDFACTOR, Grey(racing ? sStreakStrength : 80));
    eComposePass(eGetGlowSurface(), 1, &half0, &white, true, RENDER_BLEND_BLENDFACTOR, RENDER_BLEND_ONE, white);
    if (final) LatestToBackBuffer();
    eComposePass(CopySurface(sCurrentCopy), 1, &glow, &white, true, RENDER_BLEND_ONE, RENDER_BLEND_ONE, white);
}

// Decides which passes can run, gives them an image to read, and runs them in a fixed order. The
// final flag lets the last one write straight to the back buffer instead of needing another copy.
void ePostProcessPasses()
{
    RenderDevice *device = eGetRenderDevice();
    const eView *v1 = eGetView(1);
    if (device == nullptr || !v1->Active || v1->RenderTarget == nullptr || !v1->RenderTarget->InUse) return;
    sPassesDrawn = 0;
    const ePostPassFlags f = eGetPostPassFlags();
    // Fog goes on before the copies are taken, so the later passes treat it as part of the
    // picture.
    if (f.HorizonFog) DrawHorizonFog();
    const bool rain = f.Rain && eGetScreenCopySurface(0) != nullptr;
    const bool dof = f.DepthOfField && eGetScreenCopySurface(0) != nullptr && eGetHalfSurface(0) != nullptr;
    const bool bleach = f.BleachBypass && eGetScreenCopySurface(0) != nullptr;
    const bool streaks = f.LightStreaks && eGetHalfSurface(0) != nullptr && eGetGlowSurface() != nullptr;
    if (!(rain || f.Tint || dof || bleach || streaks)) return;
    sCurrentCopy = -1;
    if (bleach || dof || rain)
    {
        // These passes read the picture while writing it, so they start from a copy. Tint and
        // streaks alone can work on the back buffer directly.
        Copy(BackBuffer(), eGetScreenCopySurface(0));
        sCurrentCopy = 0;
        if (streaks || dof) eFilterPass(eGetHalfSurface(0), eGetScreenCopyTexture(0), 4, kBoxDownSampleTaps, false);
    }
    else if (streaks)
    {
        Copy(BackBuffer(), eGetHalfSurface(0));
        Copy(eGetHalfSurface(0), eGetHalfSurface(2));
    }
    device->SetRenderState(RENDER_RS_COLORWRITEENABLE, RENDER_COLORWRITEENABLE_RED | RENDER_COLORWRITEENABLE_GREEN |
                                                           RENDER_COLORWRITEENABLE_BLUE);
    if (streaks || dof) BlurTwice(0, 1);
    // The last active pass of rain, tint, depth of field, bleach bypass and streaks writes the back buffer.
    const int last = streaks ? 4 : bleach ? 3 : dof ? 2 : (rain || f.Tint) ? 1 : 0;
    UpdateGrade();
    // Rain and tint share stage 1, so rain is last only when no tint follows. With rain, tint and
    // streaks on, the first two work in the copy and the streaks finish in the back buffer.
    if (rain) DrawRain(last == 1 && !f.Tint);
    if (f.Tint) DrawTint(last == 1);
    if (dof)
    {
        const bool final = last == 2;
        if (sCurrentCopy < 0)
        {
            Copy(BackBuffer(), eGetScreenCopySurface(0));
            sCurrentCopy = 0;
        }
        // The sharp image and its blurred half-size version. The result goes to the other copy or
        // the back buffer, never to the surface being read.
        RenderBaseTexture *sources[2] = {eGetScreenCopyTexture(sCurrentCopy), eGetHalfTexture(0)};
        const int other = 1 - sCurrentCopy;
        eComposePass(final ? BackBuffer() : eGetScreenCopySurface(other), 5, sources, nullptr, false,
                     RENDER_BLEND_ONE, RENDER_BLEND_ZERO, 0xFFFFFFFFu);
        sCurrentCopy = final ? -1 : other;
    }
    if (bleach) DrawBleachBypass(last == 3);
    if (streaks) DrawStreakChain(last == 4);
    // Catches a last pass that returned early, for example when there were no raindrops; otherwise
    // the newest image would be left in a copy and not shown.
    if (last != 0) LatestToBackBuffer();
}

// Eases the exposure toward its goal, a fifth of the remaining distance per call, so the speed
// depends on how often it is called. Outside a race the goal is fixed; in a race without a
// treatment exposure, k is 0.
void eUpdateExposure()
{
    float k = 0.45f;
    if (eIsRacing())
    {
        const ViewTreatment *t = GetViewTreatment(1);
        k = t != nullptr && t->HasExposure ? t->Exposure : 0.0f;
    }
    const float x = 0.2f + k * (1.0f - 0.2f);
    sExposure = (1.0f - 0.2f) * sExposure + 0.2f * x;
    // More exposure means stronger streaks and a lower overbright offset. With k at 0.45 the
    // exposure settles at 0.56, giving a strength of 44 and an offset of 129.
    sStreakStrength = (int)(10.0f + 62.0f * sExposure);
    sOverBrightOffset = (int)(216.0f - 154.0f * sExposure);
}
