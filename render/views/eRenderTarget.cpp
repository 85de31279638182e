/*
 * Creates, binds and releases the surfaces the renderer draws into, all kept in file statics.
 * eCreateTargets and eCreateEnvironmentCubes must come before eBuildRenderTargetTable, which
 * copies their surface pointers into the table that eSetRenderTarget binds from.
 * eCreatePostTargets makes the post-processing targets and ends with the back buffer bound.
 * Creation both reads and lowers the render options, so later steps see what earlier failures
 * switched off. The table only borrows its pointers and must be built again after eReleaseTargets
 * and a new creation.
 */
#include "render/views/eRenderTarget.h"

#include "base/StringHash.h"
#include "base/core/PrintChannels.h"
#include "platform/RenderDevice.h"
#include "render/engine/RenderOptions.h"
#include "render/engine/eDisplay.h"
#include "render/packs/TextureInfo.h"
#include "render/passes/MeshRender.h"
#include "render/passes/PostProcess.h"
#include "render/views/eEffect.h"

#include <cstring>

static eRenderTarget sTargets[NUM_RENDER_TARGETS];
static int sCurrentEntry = -1;

static RenderTexture *sReflectionTextures[2];
static RenderSurface *sReflectionSurfaces[2];
static RenderSurface *sReflectionDepth;
static RenderTexture *sMirrorTexture;
static RenderSurface *sMirrorSurface;
static RenderSurface *sMirrorDepth;
static RenderSurface *sBackBuffer;        // the table's
static RenderSurface *sBackBufferSource;  // the copies'
static RenderSurface *sDeviceDepth;
static RenderCubeTexture *sStaticCube;
static RenderCubeTexture *sDynamicCube;
static RenderSurface *sCubeFaces[6];
static RenderSurface *sCubeDepth[6];
static RenderTexture *sScreenCopies[2];
static RenderSurface *sScreenCopySurfaces[2];
static RenderTexture *sGlowTexture;
static RenderSurface *sGlowSurface;
static RenderSurface *sGlowMultisample;
static RenderTexture *sHalfTextures[3];
static RenderSurface *sHalfSurfaces[3];
static RenderVertexBuffer *sGridVertices;
static RenderIndexBuffer *sGridIndices;
static RenderTexture *sGainMap;
static RenderTexture *sRampMap;
static TextureInfo *sMirrorFrame[3];

// Nulls the caller's pointer, so releasing twice, or releasing something never made, does nothing.
// The cleanup paths rely on this to run over half-made sets.
template <typename T> static void ReleaseRef(T *&object)
{
    if (object != nullptr) object->Release();
    object = nullptr;
}

// A render-target texture and its top surface; false (nothing kept) when either fails.
static bool CreateTargetTexture(RenderDevice *device, uint32_t width, uint32_t height, RenderTexture **texture,
                                RenderSurface **surface)
{
    if (device->CreateTexture(width, height, 1, RENDER_USAGE_RENDERTARGET, RENDER_FMT_A8R8G8B8, RENDER_POOL_DEFAULT,
                              texture) != RENDER_OK)
    {
        *texture = nullptr;
        return false;
    }
    if ((*texture)->GetSurfaceLevel(0, surface) != RENDER_OK)
    {
        *surface = nullptr;
        // The texture goes too, so a failed call never leaves a texture without its surface.
        ReleaseRef(*texture);
        return false;
    }
    return true;
}

static bool CreateDepth(RenderDevice *device, uint32_t width, uint32_t height, RenderSurface **surface)
{
    if (device->CreateDepthStencilSurface(width, height, RENDER_FMT_D16, RENDER_MULTISAMPLE_NONE, 0, true, surface) ==
        RENDER_OK)
        return true;
    *surface = nullptr;
    return false;
}

static void ReleaseReflection()
{
    for (int i = 0; i < 2; i++)
    {
        ReleaseRef(sReflectionSurfaces[i]);
        ReleaseRef(sReflectionTextures[i]);
    }
    ReleaseRef(sReflectionDepth);
}

void eCreateTargets()
{
    RenderDevice *device = eGetRenderDevice();
    if (device == nullptr) return;
    // Any level from 1 up makes the first reflection target and its depth; only level 3 adds the
    // second texture. If one piece fails all are dropped, so level 3 does not fall back to a
    // single target.
    if (TheRenderOptions.RoadReflectionEnable >= 1)
    {
        bool ok = CreateTargetTexture(device, REFLECTION_WIDTH, REFLECTION_HEIGHT, &sReflectionTextures[0],
                                      &sReflectionSurfaces[0]) &&
                  CreateDepth(device, REFLECTION_WIDTH, REFLECTION_HEIGHT, &sReflectionDepth);
        if (ok && TheRenderOptions.RoadReflectionEnable == 3)
            ok = CreateTargetTexture(device, REFLECTION_WIDTH, REFLECTION_HEIGHT, &sReflectionTextures[1],
                                     &sReflectionSurfaces[1]);
        if (!ok)
        {
            SysPrintAlert("road reflection targets could not be made; road reflection is off\n");
            TheRenderOptions.RoadReflectionEnable = 0;
            TheRenderOptionMaxima.Of(RO_ROAD_REFLECTION) = 0;
            ReleaseReflection();
        }
    }
    // The back buffer is fetched twice, for the table and for the copies. eReleaseTargets releases
    // each pointer separately, so dropping one fetch means dropping its release as well.
    if (device->GetBackBuffer(0, 0, RENDER_BACKBUFFER_TYPE_MONO, &sBackBuffer) != RENDER_OK) sBackBuffer = nullptr;
    if (device->GetBackBuffer(0, 0, RENDER_BACKBUFFER_TYPE_MONO, &sBackBufferSource) != RENDER_OK)
        sBackBufferSource = nullptr;
    if (device->GetDepthStencilSurface(&sDeviceDepth) != RENDER_OK) sDeviceDepth = nullptr;
    // The test stops at the first failure, and the releases below skip what was not reached. No
    // option is switched off: the table copies the null pointers and eSetRenderTarget binds
    // nothing for the mirror.
    if (!CreateTargetTexture(device, MIRROR_SIZE, MIRROR_SIZE, &sMirrorTexture, &sMirrorSurface) ||
        !CreateDepth(device, MIRROR_SIZE, MIRROR_SIZE, &sMirrorDepth))
    {
        SysPrintAlert("the mirror target could not be made\n");
        ReleaseRef(sMirrorSurface);
        ReleaseRef(sMirrorTexture);
        ReleaseRef(sMirrorDepth);
    }
}

// The six faces share the dynamic cube's one reference count, and once the
// cube's own references are given up they hold it together: one release frees
// the cube with all six surfaces.
static void ReleaseCubes()
{
    if (sCubeFaces[0] != nullptr) sCubeFaces[0]->Release();
    for (int i = 0; i < 6; i++)
    {
        sCubeFaces[i] = nullptr;
        ReleaseRef(sCubeDepth[i]);
    }
    // Only nulled, since the cube went with the face released above; a Release here would be one
    // too many.
    sDynamicCube = nullptr;
    ReleaseRef(sStaticCube);
}

void eCreateEnvironmentCubes()
{
    // Done before the early return, so that with the map off the table gets null faces. The old
    // pointers are overwritten without a release, so ReleaseCubes must already have run on earlier
    // cubes.
    for (int i = 0; i < 6; i++)
    {
        sCubeFaces[i] = nullptr;
        sCubeDepth[i] = nullptr;
    }
    RenderDevice *device = eGetRenderDevice();
    if (device == nullptr || TheRenderOptions.CarEnvironmentMapEnable == 0) return;
    // Managed and without render-target usage, because eFillEnvironmentCubeMap fills this cube by
    // locking its faces. The dynamic cube is tried only when this one succeeds.
    bool ok = device->CreateCubeTexture(STATIC_CUBE_EDGE, 1, 0, RENDER_FMT_A8R8G8B8, RENDER_POOL_MANAGED,
                                        &sStaticCube) == RENDER_OK;
    if (!ok) sStaticCube = nullptr;
    RenderCubeTexture *cube = nullptr;
    ok = ok && device->CreateCubeTexture(DYNAMIC_CUBE_EDGE, 1, RENDER_USAGE_RENDERTARGET, RENDER_FMT_A8R8G8B8,
                                         RENDER_POOL_DEFAULT, &cube) == RENDER_OK;
    // Tells the failure path who holds the cube: with at least one face taken, ReleaseCubes frees
    // it through face 0; with none, the cube must be released directly.
    int faces = 0;
    for (uint32_t face = 0; ok && face < 6; face++)
    {
        ok = cube->GetCubeMapSurface(face, 0, &sCubeFaces[face]) == RENDER_OK;
        if (!ok)
        {
            sCubeFaces[face] = nullptr;
            break;
        }
        faces++;
        // Drops the reference that fetching the face added. The count goes 1, 2, 1 for each face
        // and is still 1 after the sixth, matching the single release in ReleaseCubes.
        cube->Release();
        ok = CreateDepth(device, DYNAMIC_CUBE_EDGE, DYNAMIC_CUBE_EDGE, &sCubeDepth[face]);
    }
    if (!ok)
    {
        SysPrintAlert("environment cubes could not be made; the environment map is off\n");
        TheRenderOptions.CarEnvironmentMapEnable = 0;
        TheRenderOptionMaxima.Of(RO_CAR_ENVIRONMENT_MAP) = 0;
        // With no face taken the cube still holds its own reference.
        if (faces == 0 && cube != nullptr) cube->Release();
        ReleaseCubes();
        return;
    }
    // Set only once all six faces and depths exist, and it carries no reference of its own.
    sDynamicCube = cube;
}

void eBuildRenderTargetTable()
{
    // Indexed by entry: entry 0 has view 1, entry 1 view 4, and the cube entries 4 to 9 have views
    // 17, 19, 20, 21, 16 and 18. The numbers do not run in order, so a view cannot be computed
    // from its entry.
    static const int kViews[NUM_RENDER_TARGETS] = {1, 4, 0, 3, 17, 19, 20, 21, 16, 18};
    const int w = eGetScreenWidth(), h = eGetScreenHeight();
    for (int i = 0; i < NUM_RENDER_TARGETS; i++)
    {
        eRenderTarget &t = sTargets[i];
        t.Entry = i;
        t.View = kViews[i];
        t.InUse = 1;
        if (i == TARGET_BACK_BUFFER || i == TARGET_SCREEN)
        {
            // Copied without taking a reference. The screen entry shares this surface with the
            // back buffer entry but goes without depth.
            t.Color = sBackBuffer;
            t.Depth = i == TARGET_BACK_BUFFER ? sDeviceDepth : nullptr;
            t.Width = w;
            t.Height = h;
        }
        else if (i == TARGET_ROAD_REFLECTION)
        {
            t.Color = sReflectionSurfaces[0];
            t.Depth = sReflectionDepth;
            t.Width = REFLECTION_WIDTH;
            t.Height = REFLECTION_HEIGHT;
        }
        else if (i == TARGET_MIRROR)
        {
            t.Color = sMirrorSurface;
            t.Depth = sMirrorDepth;
            t.Width = t.Height = MIRROR_SIZE;
        }
        else
        {
            // Entry 4 gives face 0 and entry 9 face 5; both pointers are null when the environment
            // map is off.
            t.Color = sCubeFaces[i - TARGET_CUBE_FIRST];
            t.Depth = sCubeDepth[i - TARGET_CUBE_FIRST];
            t.Width = t.Height = DYNAMIC_CUBE_EDGE;
        }
    }
}

// Leaves the surface bound and no depth surface set, so a real target must be bound afterwards.
static void ClearSurface(RenderDevice *device, RenderSurface *surface)
{
    device->SetRenderTarget(0, surface);
    device->SetDepthStencilSurface(nullptr);
    device->Clear(0, nullptr, RENDER_CLEAR_TARGET, 0, 1.0f, 0);
}

// Makes and clears count screen-sized or half-sized targets; false when one fails.
static bool CreateClearedTargets(RenderDevice *device, int count, uint32_t width, uint32_t height,
                                 RenderTexture **textures, RenderSurface **surfaces)
{
    for (int i = 0; i < count; i++)
    {
        // On failure the earlier targets of the set stay made; the caller must pass the whole set
        // to ReleaseTargets, which skips the null ones.
        if (!CreateTargetTexture(device, width, height, &textures[i], &surfaces[i])) return false;
        ClearSurface(device, surfaces[i]);
    }
    return true;
}

static void ReleaseTargets(int count, RenderTexture **textures, RenderSurface **surfaces)
{
    for (int i = 0; i < count; i++)
    {
        ReleaseRef(surfaces[i]);
        ReleaseRef(textures[i]);
    }
}

static void CreateScreenGrid(RenderDevice *device)
{
    // 100 vertices of 24 bytes, 2400 in all. This buffer is released with the post targets and
    // made anew here, while the managed indices below are kept and filled once.
    if (device->CreateVertexBuffer(SCREEN_GRID_VERTICES * 24, RENDER_USAGE_DYNAMIC | RENDER_USAGE_WRITEONLY, 0,
                                   RENDER_POOL_DEFAULT, &sGridVertices) != RENDER_OK)
        sGridVertices = nullptr;
    if (sGridIndices != nullptr) return;
    if (device->CreateIndexBuffer(SCREEN_GRID_INDICES * 2, 0, RENDER_FMT_INDEX16, RENDER_POOL_MANAGED,
                                  &sGridIndices) != RENDER_OK)
    {
        sGridIndices = nullptr;
        return;
    }
    void *data = nullptr;
    if (sGridIndices->Lock(0, 0, &data, 0) != RENDER_OK) return;
    uint16_t *index = (uint16_t *)data;
    for (int row = 0; row < 9; row++)
        for (int column = 0; column < 9; column++)
        {
            // a is the cell's first corner in a grid 10 vertices wide. Row 1, column 2 gives a =
            // 12 and the triangles 12, 22, 23 and 23, 13, 12. The 9 x 9 cells of 6 indices fill
            // exactly SCREEN_GRID_INDICES, 486, so the loops, the stride and the constants must
            // change together.
            const uint16_t a = (uint16_t)(10 * row + column);
            const uint16_t quad[6] = {a, (uint16_t)(a + 10), (uint16_t)(a + 11), (uint16_t)(a + 11),
                                      (uint16_t)(a + 1), a};
            std::memcpy(index, quad, sizeof(quad));
            index += 6;
        }
    sGridIndices->Unlock();
}

void eCreatePostTargets()
{
    RenderDevice *device = eGetRenderDevice();
    if (device == nullptr) return;
    RenderOptions &o = TheRenderOptions;
    RenderOptionMaxima &m = TheRenderOptionMaxima;
    const uint32_t w = (uint32_t)eGetScreenWidth(), h = (uint32_t)eGetScreenHeight();
    // Four effects share the two screen copies: one of them is enough to make the pair, and a
    // failure turns all four off.
    if (o.MotionBlurEnable || o.BleachByPassEnable || o.DepthOfFieldEnable || o.RainEnable)
        if (!CreateClearedTargets(device, 2, w, h, sScreenCopies, sScreenCopySurfaces))
        {
            SysPrintAlert("screen copies could not be made; motion blur, bleach bypass, depth of field and rain are off\n");
            ReleaseTargets(2, sScreenCopies, sScreenCopySurfaces);
            o.RainEnable = m.Of(RO_RAIN) = 0;
            o.DepthOfFieldEnable = m.Of(RO_DEPTH_OF_FIELD) = 0;
            o.BleachByPassEnable = m.Of(RO_BLEACH_BYPASS) = 0;
            o.MotionBlurEnable = m.Of(RO_MOTION_BLUR) = 0;
        }
    if (o.LightStreaksEnable || o.OverBrightEnable)
    {
        bool ok = CreateClearedTargets(device, 1, w, h, &sGlowTexture, &sGlowSurface);
        // The multisampled surface is made besides the texture, and only with FSAALevel above 0;
        // otherwise eGetGlowMultisampleSurface returns null.
        if (ok && o.FSAALevel > 0)
            ok = device->CreateRenderTarget(w, h, RENDER_FMT_A8R8G8B8, RENDER_MULTISAMPLE_NONMASKABLE,
                                            (uint32_t)o.FSAALevel, false, &sGlowMultisample) == RENDER_OK;
        if (!ok)
        {
            SysPrintAlert("the glow target could not be made; over-bright and light streaks are off\n");
            // Its creation is the last step, so when ok is false there is no such surface to
            // release.
            sGlowMultisample = nullptr;
            ReleaseTargets(1, &sGlowTexture, &sGlowSurface);
            o.OverBrightEnable = m.Of(RO_OVER_BRIGHT) = 0;
            o.LightStreaksEnable = m.Of(RO_LIGHT_STREAKS) = 0;
        }
    }
    // Must follow the two blocks above: a failed screen copy has already cleared
    // DepthOfFieldEnable and a failed glow target OverBrightEnable, so no half-size targets are
    // made for an effect that is off.
    if (o.OverBrightEnable || o.DepthOfFieldEnable)
        if (!CreateClearedTargets(device, 3, w / 2, h / 2, sHalfTextures, sHalfSurfaces))
        {
            SysPrintAlert("half-size targets could not be made; depth of field and over-bright are off\n");
            ReleaseTargets(3, sHalfTextures, sHalfSurfaces);
            // Light streaks stay on and the glow target is kept, since the condition above does
            // not ask for half-size targets on their account.
            o.DepthOfFieldEnable = m.Of(RO_DEPTH_OF_FIELD) = 0;
            o.OverBrightEnable = m.Of(RO_OVER_BRIGHT) = 0;
        }
    CreateScreenGrid(device);
    if (sGainMap == nullptr &&
        device->CreateTexture(32, 32, 1, 0, RENDER_FMT_A8R8G8B8, RENDER_POOL_MANAGED, &sGainMap) != RENDER_OK)
        sGainMap = nullptr;
    if (sRampMap == nullptr &&
        device->CreateTexture(256, 1, 1, 0, RENDER_FMT_A8R8G8B8, RENDER_POOL_MANAGED, &sRampMap) != RENDER_OK)
        sRampMap = nullptr;
    eFillGradeTextures();
    // The targets were cleared with themselves current: the frame starts from the back buffer.
    eClearBackBuffer();
    // The back buffer was bound directly and not through the table, so no entry counts as current
    // until eSetRenderTarget runs.
    sCurrentEntry = -1;
}

void eClearBackBuffer()
{
    RenderDevice *device = eGetRenderDevice();
    if (device == nullptr || sBackBuffer == nullptr) return;
    device->SetRenderTarget(0, sBackBuffer);
    device->SetDepthStencilSurface(sDeviceDepth);
    uint32_t buffers = RENDER_CLEAR_TARGET;
    if (sDeviceDepth != nullptr) buffers |= RENDER_CLEAR_ZBUFFER;
    // Only D24S8 is taken to hold stencil; with another format just depth and colour are cleared.
    // The null test must come before Format is read.
    if (sDeviceDepth != nullptr && sDeviceDepth->Format == RENDER_FMT_D24S8) buffers |= RENDER_CLEAR_STENCIL;
    device->Clear(0, nullptr, buffers, 0, 1.0f, 0);
}

void eReleaseTargets()
{
    ReleaseReflection();
    ReleaseRef(sBackBuffer);
    ReleaseRef(sBackBufferSource);
    ReleaseRef(sDeviceDepth);
    ReleaseRef(sMirrorSurface);
    ReleaseRef(sMirrorTexture);
    ReleaseRef(sMirrorDepth);
    ReleaseCubes();
    for (eRenderTarget &t : sTargets)
    {
        // These were borrowed copies of pointers just released. Null makes eSetRenderTarget skip
        // the binding until the table is built again.
        t.Color = nullptr;
        t.Depth = nullptr;
    }
    sCurrentEntry = -1;
}

// The lookup textures are managed and made once a run: only the shutdown
// releases them (with final set).
void eReleasePostTargets()
{
    ReleaseTargets(2, sScreenCopies, sScreenCopySurfaces);
    ReleaseTargets(1, &sGlowTexture, &sGlowSurface);
    ReleaseRef(sGlowMultisample);
    ReleaseTargets(3, sHalfTextures, sHalfSurfaces);
    ReleaseRef(sGridVertices);
}

void eReleaseLookupTextures()
{
    ReleaseRef(sGridIndices);
    ReleaseRef(sGainMap);
    ReleaseRef(sRampMap);
}

void eFillEnvironmentCubeMap()
{
    if (TheRenderOptions.CarEnvironmentMapEnable == 0 || sStaticCube == nullptr) return;
    // A name's position is the number of the cube face it fills, so the order must be kept.
    static const char *const kFaces[6] = {"XPOS", "XNEG", "YPOS", "YNEG", "ZPOS", "ZNEG"};
    for (uint32_t face = 0; face < 6; face++)
    {
        const TextureInfo *t = eFindTextureInfo(bStringHash(kFaces[face]));
        if (t == nullptr) continue;
        const uint32_t rowBytes = STATIC_CUBE_EDGE * 4;
        const uint8_t *texels = t->ImageData.Get();
        // The copy reads tightly packed rows of 256 x 4 = 1024 bytes, 1024 x 256 = 262144 bytes in
        // all. A larger ImageSize passes, and the bytes beyond that are ignored.
        if (t->Width != STATIC_CUBE_EDGE || t->Height != STATIC_CUBE_EDGE || !t->Is32Bit() || texels == nullptr ||
            t->ImageSize < rowBytes * STATIC_CUBE_EDGE)
        {
            SysPrintAlert("environment face %s is %dx%d format %d, not %dx%d 32-bit: not copied\n", kFaces[face],
                          t->Width, t->Height, t->Format, STATIC_CUBE_EDGE, STATIC_CUBE_EDGE);
            continue;
        }
        RenderLockedRect locked = {};
        if (sStaticCube->LockRect(face, 0, &locked, nullptr, 0) != RENDER_OK) continue;
        // Row by row, because the locked pitch may be wider than a source row.
        for (uint32_t row = 0; row < STATIC_CUBE_EDGE; row++)
            std::memcpy((uint8_t *)locked.pBits + row * (uint32_t)locked.Pitch, texels + row * rowBytes, rowBytes);
        sStaticCube->UnlockRect(face, 0);
    }
}

void eSetRenderTarget(int entry, int clearMode)
{
    // Comes first so that what was queued for the old target is drawn before the binding changes.
    eFlushBuckets();
    RenderDevice *device = eGetRenderDevice();
    // The entry is not checked and must be 0 to 9. One without a colour surface leaves the
    // device's binding as it is, yet still becomes the current entry.
    eRenderTarget &t = sTargets[entry];
    if (device != nullptr && t.Color != nullptr)
    {
        device->SetRenderTarget(0, t.Color);
        device->SetDepthStencilSurface(t.Depth);
        if (clearMode != TARGET_NO_CLEAR)
        {
            uint32_t buffers = RENDER_CLEAR_TARGET;
            // The reflection, mirror and cube depths are D16, without stencil, so just depth is
            // added for them. The screen entry clears colour alone, and as it shares the back
            // buffer this wipes what was drawn there.
            if (entry == TARGET_BACK_BUFFER) buffers |= RENDER_CLEAR_ZBUFFER | RENDER_CLEAR_STENCIL;
            else if (entry != TARGET_SCREEN && t.Depth != nullptr) buffers |= RENDER_CLEAR_ZBUFFER;
            device->Clear(0, nullptr, buffers, clearMode == TARGET_CLEAR_TRANSPARENT ? 0x00000000u : 0xFF000000u,
                          1.0f, 0);
        }
        const RenderViewport viewport = {0, 0, (uint32_t)t.Width, (uint32_t)t.Height, 0.0f, 1.0f};
        device->SetViewport(&viewport);
    }
    sCurrentEntry = entry;
    eClearCurrentEffect();
}

void eFindMirrorTextures()
{
    static const char *const kNames[3] = {"RVM", "RVM_MASK", "WHITE16X16_NOALPHA"};
    for (int i = 0; i < 3; i++) sMirrorFrame[i] = eFindTextureInfo(bStringHash(kNames[i]));
}

// The getters from here on hand out stored pointers without adding a reference, so callers must
// not release them or use them after the matching release function has run. Indices are used
// unchecked.
eRenderTarget *eGetRenderTarget(int entry) { return &sTargets[entry]; }
eRenderTarget *eGetCurrentRenderTarget() { return sCurrentEntry >= 0 ? &sTargets[sCurrentEntry] : nullptr; }
int eGetCurrentRenderTargetEntry() { return sCurrentEntry; }
// Index 1 is null unless RoadReflectionEnable was 3 when the targets were made.
RenderTexture *eGetRoadReflectionTexture(int index) { return sReflectionTextures[index]; }
RenderSurface *eGetRoadReflectionSurface(int index) { return sReflectionSurfaces[index]; }
RenderTexture *eGetMirrorTexture() { return sMirrorTexture; }
RenderCubeTexture *eGetStaticCube() { return sStaticCube; }
RenderCubeTexture *eGetDynamicCube() { return sDynamicCube; }
RenderSurface *eGetBackBufferCopySource() { return sBackBufferSource; }
RenderSurface *eGetDeviceDepthSurface() { return sDeviceDepth; }
RenderTexture *eGetScreenCopyTexture(int index) { return sScreenCopies[index]; }
RenderSurface *eGetScreenCopySurface(int index) { return sScreenCopySurfaces[index]; }
RenderTexture *eGetGlowTexture() { return sGlowTexture; }
RenderSurface *eGetGlowSurface() { return sGlowSurface; }
RenderSurface *eGetGlowMultisampleSurface() { return sGlowMultisample; }
RenderTexture *eGetHalfTexture(int index) { return sHalfTextures[index]; }
RenderSurface *eGetHalfSurface(int index) { return sHalfSurfaces[index]; }
RenderVertexBuffer *eGetScreenGridVertices() { return sGridVertices; }
RenderIndexBuffer *eGetScreenGridIndices() { return sGridIndices; }
RenderTexture *eGetGainMap() { return sGainMap; }
RenderTexture *eGetRampMap() { return sRampMap; }
TextureInfo *eGetMirrorFrameTexture(int index) { return sMirrorFrame[index]; }
