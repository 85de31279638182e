/*
 * Draws the frame's world and the 2D layers around it. eRenderWorld gathers the visible views,
 * then fills the road reflection, the cube faces and the mirror before the player view, and
 * post-processing follows on the player's image. Scenery and cars are queued in buckets, so the
 * flushes between steps decide what lands in which target and under which states. Most other
 * drawing goes out through gRenderPassLinks, while the track world calls back through the links
 * installed at the end. Helpers that change depth, blending or addressing leave device state
 * behind, which makes the order of calls matter.
 */
#include "render/passes/WorldPass.h"

#include "base/StringHash.h"
#include "base/WorldTime.h"
#include "platform/RenderDevice.h"
#include "render/engine/RenderOptions.h"
#include "render/engine/eDisplay.h"
#include "render/engine/ePoly.h"
#include "render/packs/PlatformTexture.h"
#include "render/packs/TextureInfo.h"
#include "render/particles/LightFlares.h"
#include "render/particles/Particles.h"
#include "render/passes/MeshRender.h"
#include "render/passes/PostProcess.h"
#include "render/passes/RenderFrame.h"
#include "render/passes/RenderPassLinks.h"
#include "render/views/eEffect.h"
#include "render/views/ePlatformView.h"
#include "render/views/eRenderTarget.h"
#include "render/views/eView.h"
#include "world/WorldLinks.h"
#include "world/sections/ViewSections.h"

#include <initializer_list>

static eVisibilityEntry sVisibleList[MAX_VISIBILITY_VIEWS];

// The target pointer is tested before InUse is read, so a view without a target simply counts as
// not live.
static bool IsLive(const eView *v) { return v->Active && v->RenderTarget != nullptr && v->RenderTarget->InUse; }

// An effect slot may be empty, and then nothing is begun. EndEffect looks the slot up again, so
// each pair must name the same slot.
static void BeginEffect(int slot)
{
    if (eEffect *e = eGetEffect(slot)) e->Begin();
}

static void EndEffect(int slot)
{
    if (eEffect *e = eGetEffect(slot)) e->EndEffect();
}

static void SetDepth(bool test, bool write)
{
    RenderDevice *device = eGetRenderDevice();
    device->SetRenderState(RENDER_RS_ZENABLE, test ? 1 : 0);
    device->SetRenderState(RENDER_RS_ZWRITEENABLE, write ? 1 : 0);
}

// Leaves the depth test as it is, so glows and rain can still be hidden by the scenery without
// writing depth themselves.
static void SetDepthWrite(bool write) { eGetRenderDevice()->SetRenderState(RENDER_RS_ZWRITEENABLE, write ? 1 : 0); }

// Texture addressing (RENDER_TADDRESS_*) in stages 0 to 3.
static void SetStageAddressing(RenderDevice *device, uint32_t mode)
{
    for (uint32_t s = 0; s < 4; s++)
    {
        device->SetSamplerState(s, RENDER_SAMP_ADDRESSU, mode);
        device->SetSamplerState(s, RENDER_SAMP_ADDRESSV, mode);
    }
}

// The rendered frame count goes into the precull state, so the sections are drawn for the current
// frame. The view is passed on by its index, not by pointer.
void eRenderViewSections(eView *view)
{
    const PrecullState precull = {0, eGetRenderedFrameCount(), 0.0f, 0};
    DrawViewSections((int)view->ViewIndex, precull);
}

static void ReflectionPass()
{
    const RenderOptions &o = TheRenderOptions;
    eView *view = eGetView(4);
    eSetRenderTarget(TARGET_ROAD_REFLECTION, TARGET_CLEAR);
    // The option works as a level: 1 draws the world cars and the lights, 2 adds the sections,
    // race cars and drawable cars, and 3 also blurs the result while racing.
    if (o.RoadReflectionEnable >= 2)
    {
        eRenderViewSections(view);
        gRenderPassLinks.BroadcastWorldRenderMessage(4);
        gRenderPassLinks.RenderCarsInReflection(view);
        BeginEffect(EFFECT_WORLD);
        gRenderPassLinks.RenderDrawableCars(view, 1);
        EndEffect(EFFECT_WORLD);
    }
    BeginEffect(EFFECT_WORLD);
    gRenderPassLinks.RenderWorldCars(view);
    EndEffect(EFFECT_WORLD);
    // The queued models must reach the reflection target before the blur reads it; the light glows
    // come after and so stay sharp.
    eFlushBuckets();
    if (eIsRacing() && o.RoadReflectionEnable == 3) eBlurRoadReflection();
    BeginEffect(EFFECT_WORLD_NODEPTH);
    if (o.LightGlowEnable != 0)
    {
        gRenderPassLinks.RenderCarLightGlows(view, 1);
        gRenderPassLinks.RenderDrawableCarLights(view, 1);
    }
    EndEffect(EFFECT_WORLD_NODEPTH);
}

static void CubeFacePasses()
{
    // Six views, one for each cube face. A face that is not live is skipped and the others are
    // still drawn.
    for (int index = 16; index <= 21; index++)
    {
        eView *view = eGetView(index);
        if (!IsLive(view)) continue;
        eSetRenderTarget(view->RenderTarget->Entry, TARGET_CLEAR);
        // The sky is drawn first with depth off, so it covers the whole face and leaves the depth
        // buffer clear for the sections drawn over it.
        SetDepth(false, false);
        gRenderPassLinks.RenderSky(view);
        SetDepth(true, true);
        eFlushBuckets();
        eUnbindTextures();
        eResetDrawCaches();
        if (TheRenderOptions.CarEnvironmentMapUpdateData != 0) eRenderViewSections(view);
        eFlushBuckets();
        BeginEffect(EFFECT_WORLD_NODEPTH);
        EndEffect(EFFECT_WORLD_NODEPTH);
    }
}

// Both emitter groups' particles in a view.
static void DrawParticles(eView *view)
{
    // Skips the effect change when both emitter groups are empty; one group with particles is
    // enough to draw both.
    if (AcidGetWorldGroup()->FirstGroup == nullptr && AcidGetRenderGroup()->FirstGroup == nullptr) return;
    BeginEffect(EFFECT_WORLD_NODEPTH);
    AcidGetWorldGroup()->Render(view);
    AcidGetRenderGroup()->Render(view);
    EndEffect(EFFECT_WORLD_NODEPTH);
}

static void MirrorPass()
{
    eView *view = eGetView(3);
    eSetRenderTarget(TARGET_MIRROR, TARGET_CLEAR);
    eRenderViewSections(view);
    // The sky behind the scenery, as in the player view: drawn after the opaque scenery with the
    // depth test, it fills only what the scenery left open (else the cleared black).
    eFlushOpaqueBuckets();
    // The blended scenery still waiting in the queue is set aside, so that the next flush draws
    // the sky alone. It is restored afterwards and goes over the sky with the next flush.
    eHoldQueuedBuckets();
    gRenderPassLinks.RenderSky(view);
    eFlushBuckets();
    eRestoreHeldBuckets();
    gRenderPassLinks.RenderRaceCars(view);
    eFlushBuckets();
    DrawParticles(view);
    BeginEffect(EFFECT_WORLD_NODEPTH);
    if (TheRenderOptions.LightGlowEnable != 0)
    {
        // The glows and flares between the begin and end calls are gathered as one batch, which
        // must be closed before the effect ends.
        eBeginLightPolyBatch();
        gRenderPassLinks.RenderCarLightGlows(view, 0);
        eDrawSectionLightFlares(view, 0);
        eEndLightPolyBatch();
    }
    EndEffect(EFFECT_WORLD_NODEPTH);
    eFlushBuckets();
    eEffect *fe = eGetEffect(EFFECT_FE);
    if (fe != nullptr)
    {
        fe->Begin();
        const TextureInfo *rvm = eGetMirrorFrameTexture(0), *mask = eGetMirrorFrameTexture(1);
        if (rvm != nullptr)
        {
            fe->SetInt(EPARAM_FECOLORWRITEFLAG, 15);
            eDrawOverlayQuad(eGetDeviceTexture(rvm), 0xFFFFFFFFu, RENDER_BLEND_SRCALPHA, RENDER_BLEND_INVSRCALPHA);
        }
        // The mask quad is drawn under a different write flag from the frame picture, with ONE /
        // ZERO so that it replaces instead of blending. The flag is kept by the effect and goes
        // back to 15 below, or the next user would inherit 8.
        fe->SetInt(EPARAM_FECOLORWRITEFLAG, 8);
        if (mask != nullptr)
            eDrawOverlayQuad(eGetDeviceTexture(mask), 0xFFFFFFFFu, RENDER_BLEND_ONE, RENDER_BLEND_ZERO);
        fe->EndEffect();
        fe->SetInt(EPARAM_FECOLORWRITEFLAG, 15);
    }
    // The overlay quads leave clamped addressing and their own blending behind, so the frame's
    // defaults are set again.
    eSetFrameDefaultStates();
}

// The fog of the player view: "FOGVALUE" (250, 1 / (250 - start), min(1 - density, 0.6), 0) and the
// colour at three quarters, opaque.
static void SetPlayerFog()
{
    eViewFogState fog;
    gRenderPassLinks.GetViewFogState(1, &fog);
    eEffect *world = eGetEffect(EFFECT_WORLD);
    if (world == nullptr) return;
    // With a start of 50 the second value is 1 / 200 = 0.005. A density of 0.5 gives 0.5 for the
    // third, while a density of 0.1 gives 0.9 and is held at 0.6.
    const float value[4] = {250.0f, 1.0f / (250.0f - fog.Start), bMin(1.0f - fog.Density, 0.6f), 0.0f};
    world->SetVector(EPARAM_FOGVALUE, value);
    // eRenderWorld set this to 0 at the start of the pass, so the reflection, cube faces and
    // mirror are drawn with it off and only the player view turns it on.
    world->SetInt(EPARAM_FOGON, TheRenderOptions.FogEnable);
    // Each channel is scaled apart and cut to a whole number: 0x80 is 128, which becomes 96.
    const uint32_t r = (uint32_t)((float)((fog.Colour >> 16) & 0xFF) * 0.75f);
    const uint32_t g = (uint32_t)((float)((fog.Colour >> 8) & 0xFF) * 0.75f);
    const uint32_t b = (uint32_t)((float)(fog.Colour & 0xFF) * 0.75f);
    world->SetInt(EPARAM_FOGCOLOR, (int32_t)(0xFF000000u | r << 16 | g << 8 | b));
}

static void PlayerViewPass()
{
    const RenderOptions &o = TheRenderOptions;
    eView *view = eGetView(1);
    RenderDevice *device = eGetRenderDevice();
    SetPlayerFog();
    // Anything still queued belongs to an earlier pass and must be drawn before the target changes
    // to the back buffer.
    eFlushBuckets();
    eSetRenderTarget(TARGET_BACK_BUFFER, TARGET_NO_CLEAR);
    const bool racing = eIsRacing();
    eRenderViewSections(view);
    BeginEffect(EFFECT_WORLD);
    gRenderPassLinks.RenderWorldObjects(view, 0);
    // The world models (props, animated doors and flags) stand with the scenery whatever the
    // crowd option says; it decides only for the crowd's attached models and the watched scene.
    gRenderPassLinks.RenderWorldModels(view, 0);
    EndEffect(EFFECT_WORLD);
    if (racing)
    {
        // The sky lies behind all of the scenery and writes depth as it does: drawn after the opaque
        // scenery with the depth test it shades only the pixels left open, with the same result. The
        // blended scenery still goes over it.
        eFlushOpaqueBuckets();
        eHoldQueuedBuckets();
        gRenderPassLinks.RenderSky(view);
        eFlushBuckets();
        eRestoreHeldBuckets();
    }
    eFlushBuckets();
    BeginEffect(EFFECT_WORLD);
    gRenderPassLinks.BroadcastWorldRenderMessage(1);
    EndEffect(EFFECT_WORLD);
    eFlushBuckets();
    // The blur runs before the race cars are drawn, so it takes in the scenery but leaves the cars
    // sharp. The flush above makes sure the scenery is already in the frame.
    if (o.MotionBlurEnable != 0) eMotionBlurPass();
    eSetFrameDefaultStates();
    gRenderPassLinks.RenderRaceCars(view);
    BeginEffect(EFFECT_WORLD);
    gRenderPassLinks.RenderDrawableCars(view, 0);
    EndEffect(EFFECT_WORLD);
    eFlushBuckets();
    if (racing && o.ParticleSystemEnable != 0)
    {
        BeginEffect(EFFECT_WORLD);
        // Rain is tested against the scenery but writes no depth, so the particles and glows drawn
        // later are not cut off by it. Writing is switched on again straight after.
        SetDepthWrite(false);
        gRenderPassLinks.RenderRain(view);
        SetDepthWrite(true);
        EndEffect(EFFECT_WORLD);
    }
    DrawParticles(view);
    // Three cases: glow and streaks both on take the streak pass; glow alone draws the batched
    // flares and the car overlays; with glow off, the overlays are drawn only when not racing.
    if (o.LightGlowEnable != 0 && o.LightStreaksEnable != 0)
    {
        SetDepthWrite(false);
        eLightStreakPass();
        SetDepthWrite(true);
    }
    else if (o.LightGlowEnable != 0 || !racing)
    {
        BeginEffect(EFFECT_WORLD_NODEPTH);
        SetDepthWrite(false);
        if (o.LightGlowEnable != 0)
        {
            eBeginLightPolyBatch();
            eDrawSectionLightFlares(view, 0);
            gRenderPassLinks.RenderCarLightGlows(view, 0);
            gRenderPassLinks.RenderDrawableCarLights(view, 0);
            eDrawFrameLightFlares(view, 0, 0);
            gRenderPassLinks.RenderWorldCarLights(view);
            eEndLightPolyBatch();
        }
        gRenderPassLinks.RenderCarOverlays(view, 0);
        SetDepthWrite(true);
        EndEffect(EFFECT_WORLD_NODEPTH);
    }
    if (o.CrowdEnable != 0)
    {
        BeginEffect(EFFECT_WORLD);
        gRenderPassLinks.RenderPlayerScene(view, 0);
        EndEffect(EFFECT_WORLD);
        // Drawn here, before the post-processing takes the frame.
        eFlushBuckets();
    }
    (void)device;
}

// Every frame ends the world pass the same way, an early exit included: the
// sky's time of day moves on.
static void FinishWorldPass()
{
    eResetFrameLightFlares(gWorldTime.TimeStep);
    gRenderPassLinks.UpdateSkyTimeOfDay();
}

// Must run between BeginScene and EndScene. The visibility views are gathered first because the
// section drawing and LinkGetViewInfo depend on them.
void eRenderWorld()
{
    RenderDevice *device = eGetRenderDevice();
    eClearCurrentEffect();
    eAddVisibilityViews(sVisibleList);
    if (eEffect *world = eGetEffect(EFFECT_WORLD)) world->SetInt(EPARAM_FOGON, 0);
    const RenderOptions &o = TheRenderOptions;
    if (o.RoadReflectionEnable != 0)
    {
        // With road reflection on, a view 4 that is not live ends the whole pass here, player view
        // included. FinishWorldPass still runs so that the time of day keeps moving.
        if (!IsLive(eGetView(4)))
        {
            FinishWorldPass();
            return;
        }
        ReflectionPass();
    }
    if (o.CarEnvironmentMapEnable != 0 && eIsRacing()) CubeFacePasses();
    eFlushBuckets();
    // The cube faces and their flushes may have changed the depth states, so they are set anew for
    // the mirror and the player view.
    SetDepth(true, true);
    if (eGetView(3)->Active) MirrorPass();
    eFlushBuckets();
    if (IsLive(eGetView(1)))
    {
        PlayerViewPass();
        ePostProcessPasses();
    }
    eFlushBuckets();
    // Post-processing may leave another target bound, and the alpha clear below has to hit the
    // back buffer.
    eSetRenderTarget(TARGET_BACK_BUFFER, TARGET_NO_CLEAR);
    // The whole back buffer's alpha to 0: its alpha channel cleared, which leaves what a
    // full-screen quad of colour 0 drawn alpha-only would, without shading every pixel. The
    // draws after it keep the texture addressing such a quad leaves.
    device->ClearMasked(RENDER_COLORWRITEENABLE_ALPHA, 0x00000000u);
    SetStageAddressing(device, RENDER_TADDRESS_CLAMP);
    FinishWorldPass();
}

// Still gathers the visibility views, so later lookups in the frame find current entries although
// nothing is drawn.
void eSkipWorld()
{
    eClearCurrentEffect();
    eAddVisibilityViews(sVisibleList);
    FinishWorldPass();
}

// Draws through the current effect when there is one, which the caller must have begun, and
// otherwise through the fixed pipeline with the texture in stage 0. On return the depth test and
// writes are on, whatever they were before, while blending and addressing keep the quad's values.
void eDrawOverlayQuad(RenderBaseTexture *texture, uint32_t colour, int sourceBlend, int destBlend)
{
    RenderDevice *device = eGetRenderDevice();
    eEffect *effect = eGetCurrentEffect();
    if (device == nullptr) return;
    bMatrix4 identity;
    bIdentity(&identity);
    for (uint32_t t : {(uint32_t)RENDER_TS_WORLD, (uint32_t)RENDER_TS_VIEW, (uint32_t)RENDER_TS_PROJECTION})
        device->SetTransform(t, (const RenderMatrix *)&identity);
    if (effect != nullptr)
    {
        effect->SetMatrix(EPARAM_WORLDVIEWPROJECTION, identity);
        effect->SetMatrix(EPARAM_WORLDVIEW, identity);
        effect->SetTexture(EPARAM_DIFFUSEMAP, texture);
    }
    else
        device->SetTexture(0, texture);
    // ONE / ZERO only copies the source, so blending is turned off for it; every other pair turns
    // it on.
    const bool blend = !(sourceBlend == RENDER_BLEND_ONE && destBlend == RENDER_BLEND_ZERO);
    eSetBlend(blend ? 1 : 0, sourceBlend, destBlend);
    eSetAlphaTest(0, 0);
    eCommitBlendState();
    SetDepth(false, false);
    SetStageAddressing(device, RENDER_TADDRESS_CLAMP);
    const eRenderTarget *target = eGetCurrentRenderTarget();
    // Half a texel is added to each coordinate: on a target 640 wide, u runs from 0.5 / 640 to 1 +
    // 0.5 / 640. A missing target or a zero size gives no shift instead of a division by zero.
    const float hx = target != nullptr && target->Width > 0 ? 1.0f / target->Width : 0.0f;
    const float hy = target != nullptr && target->Height > 0 ? 1.0f / target->Height : 0.0f;
    // Corners on the clip rectangle, coordinates at texel centres of a target-sized texture.
    const eStripVertex v[4] = {{-1, 1, 0.5f, colour, 0 + hx * 0.5f, 0 + hy * 0.5f},
                               {1, 1, 0.5f, colour, 1 + hx * 0.5f, 0 + hy * 0.5f},
                               {-1, -1, 0.5f, colour, 0 + hx * 0.5f, 1 + hy * 0.5f},
                               {1, -1, 0.5f, colour, 1 + hx * 0.5f, 1 + hy * 0.5f}};
    if (effect != nullptr)
    {
        // Parameters set on the effect have to be committed before its pass begins, or the quad
        // would be drawn with the old matrix and texture.
        effect->CommitChanges();
        effect->BeginPass(0);
    }
    device->DrawPrimitiveUP(RENDER_PT_TRIANGLESTRIP, 2, v, sizeof(eStripVertex));
    if (effect != nullptr) effect->EndPass();
    SetDepth(true, true);
    // Puts back the view and projection that the identity matrices replaced, from the target's
    // view or from view 1 without a target. The draw caches are then reset because they no longer
    // match the device.
    const ePlatformView *pv = eGetPlatformView(target != nullptr ? target->View : 1);
    device->SetTransform(RENDER_TS_VIEW, (const RenderMatrix *)&pv->ViewMatrix);
    device->SetTransform(RENDER_TS_PROJECTION, (const RenderMatrix *)&pv->ProjectionMatrix);
    eResetDrawCaches();
}

// Corners run clockwise from the top left, in the 640 x 480 space of the 2D layer. DrawMirrorImage
// starts from the top right instead, and that is what swaps its picture.
static void ScreenPoly(ePoly *poly, float x0, float y0, float x1, float y1)
{
    poly->Corners[0][0] = x0;
    poly->Corners[0][1] = y0;
    poly->Corners[1][0] = x1;
    poly->Corners[1][1] = y0;
    poly->Corners[2][0] = x1;
    poly->Corners[2][1] = y1;
    poly->Corners[3][0] = x0;
    poly->Corners[3][1] = y1;
}

void eRenderLetterbox()
{
    TextureInfo *white = eFindTextureInfo(bStringHash("WHITE16X16_NOALPHA"));
    const eView *view = eGetView(1);
    const Camera *camera = view->GetCamera();
    if (white == nullptr || camera == nullptr) return;
    const float f = camera->letterbox;
    // Written as a negated comparison so that a NaN is turned away along with zero and negative
    // values.
    if (!(f > 0.0f) || !IsLive(view)) return;
    // The bar height is cut to a whole line: a letterbox of 0.125 gives 60, so the bars cover 0 to
    // 60 and 420 to 480.
    const float b = (float)(int)(f * 480.0f);
    ePoly poly;
    poly.Init();
    for (auto &c : poly.Colours)
    {
        c[0] = c[1] = c[2] = 0;
        c[3] = 0x80;
    }
    ScreenPoly(&poly, 0.0f, 0.0f, 640.0f, b);
    eDrawPoly(poly, white, 'l');
    ScreenPoly(&poly, 0.0f, 480.0f - b, 640.0f, 480.0f);
    eDrawPoly(poly, white, 'l');
}

// The mirror image at the top of the screen, left and right swapped.
static void DrawMirrorImage()
{
    RenderDevice *device = eGetRenderDevice();
    RenderTexture *mirror = eGetMirrorTexture();
    if (mirror == nullptr) return;
    ePoly poly;
    poly.Init();
    const float corners[4][2] = {{440, 15}, {200, 15}, {200, 95}, {440, 95}};
    for (int i = 0; i < 4; i++)
    {
        poly.Corners[i][0] = corners[i][0];
        poly.Corners[i][1] = corners[i][1];
        for (int c = 0; c < 4; c++) poly.Colours[i][c] = 0xFF;
    }
    SetStageAddressing(device, RENDER_TADDRESS_CLAMP);
    eSetAlphaTest(0, 0);
    eSetBlend(1, RENDER_BLEND_SRCALPHA, RENDER_BLEND_INVSRCALPHA);
    eCommitBlendState();
    eDrawPolyWithTexture(poly, mirror, MIRROR_SIZE, MIRROR_SIZE);
    // The clamp was wanted only for the mirror, so wrapping is restored for the front end drawn
    // afterwards.
    SetStageAddressing(device, RENDER_TADDRESS_WRAP);
}

uint8_t RenderOverlaysEnabled = 1;

// Called twice a frame, under and over the world. Without the front end effect it returns early,
// after the default states and the back buffer have been set.
void eRender2D(bool before)
{
    RenderDevice *device = eGetRenderDevice();
    eSetFrameDefaultStates();
    eFlushBuckets();
    eSetRenderTarget(TARGET_BACK_BUFFER, TARGET_NO_CLEAR);
    eEffect *fe = eGetEffect(EFFECT_FE);
    if (fe == nullptr) return;
    fe->SetInt(EPARAM_FECOLORWRITEFLAG, 15);
    fe->Begin();
    ePlatformView *pv = eGetPlatformView(0);
    // View 0 gets identity matrices because the 2D layers give their positions directly. The draw
    // caches are reset after it so that the old matrices are not reused.
    bIdentity(&pv->ViewMatrix);
    bIdentity(&pv->ProjectionMatrix);
    bIdentity(&pv->ViewProjectionMatrix);
    eResetDrawCaches();
    eSetWorldMatrix(nullptr, 0);
    SetDepth(false, false);
    if (before)
        gRenderPassLinks.FEngRenderBeforeWorld();
    else
    {
        if (RenderOverlaysEnabled != 0)
        {
            // Tests the same flag as eRenderWorld does before MirrorPass, so the image is shown
            // only when the mirror view is in use.
            if (eGetView(3)->Active) DrawMirrorImage();
            eRenderLetterbox();
        }
        gRenderPassLinks.FEngRenderAfterWorld();
    }
    fe->EndEffect();
    (void)device;
    SetDepth(true, true);
}

// The track world reads a view's camera and kind through these links and
// queues its scenery models through the view.
static bool LinkGetViewInfo(int index, WorldViewInfo *info)
{
    if (index < 0 || index >= NUM_VIEWS) return false;
    const eView *view = eGetView(index);
    const Camera *camera = view->GetCamera();
    if (camera == nullptr) return false;
    info->CameraX = camera->position.x;
    info->CameraY = camera->position.y;
    info->CameraZ = camera->position.z;
    info->DirectionX = camera->direction.x;
    info->DirectionY = camera->direction.y;
    info->DirectionZ = camera->direction.z;
    info->ProjectionScale = view->ProjectionScale;
    info->CameraSpeed = bLength(camera->positionVelocity.Vec3());
    const eVisibilityEntry *entry = eFindVisibilityEntry(index);
    // A view without a visibility entry is still valid and reports flags of 0.
    info->Flags = entry != nullptr ? entry->Flags : 0;
    info->VisibilityBit = -1;
    return true;
}

static int LinkGetVisibleState(int index, const bVector3 *min, const bVector3 *max)
{
    // An unknown view counts as outside, so the caller draws nothing for it.
    if (index < 0 || index >= NUM_VIEWS) return VIEW_OUTSIDE;
    return eGetView(index)->GetVisibleState(*min, *max, nullptr);
}

static bool LinkProjectToScreen(int index, const bVector3 *position, float *x, float *y)
{
    if (index < 0 || index >= NUM_VIEWS) return false;
    const eView *view = eGetView(index);
    const ePlatformView *pv = view->PlatformView;
    bVector4 p;
    bMulMatrixVector4(&p, pv->ViewProjectionMatrix, bVector4(position->x, position->y, position->z, 1.0f));
    // A point at or behind the camera has no place on the screen, and the test also keeps the
    // divisions below from a zero w.
    if (!(p.w > 0.0f)) return false;
    // Pixels are those of the view's own target, or of the screen without one. On 640 x 480, a
    // point with x = 1, y = 1 and w = 2 lands at (1.5 * 320, 0.5 * 240) = (480, 120); y is flipped
    // because rows count downwards.
    const int w = view->RenderTarget != nullptr ? view->RenderTarget->Width : eGetScreenWidth();
    const int h = view->RenderTarget != nullptr ? view->RenderTarget->Height : eGetScreenHeight();
    *x = (p.x / p.w + 1.0f) * (float)w * 0.5f;
    *y = (1.0f - p.y / p.w) * (float)h * 0.5f;
    return true;
}

// Has to run before the track world asks for cameras, visibility or screen positions through these
// pointers.
void InstallRenderSceneryLinks()
{
    gWorldRenderLinks.GetViewInfo = LinkGetViewInfo;
    gWorldRenderLinks.GetVisibleState = LinkGetVisibleState;
    gWorldRenderLinks.ProjectToScreen = LinkProjectToScreen;
}
