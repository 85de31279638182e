// The mesh queue: 2,000 meshes (100 solids of 20 meshes over 40 textures, two
// effects) queued through the view and flushed, on the recording device; and
// whole 640 x 480 frames of the renderer on Mesa's software rasteriser (the
// 2,000 meshes, and the demo circuit's scene), to set beside BM_GlEmptyFrame
// of bench/platform/RenderDeviceBench.cpp.
//
// Screen quads as the front end and the HUD draw them (each quad its own
// screen polygon through the front end's effect): a HUD of 249 quads alone, an
// option screen of 199, and the demo circuit's scene with the HUD on top (a
// race frame), each beside an empty frame of the same run. The device is the
// argument: 0 the recording device; 1 OpenGL sending every state it is told
// again and giving its stream buffer new contents whole for each draw from
// caller memory (VX_GL_DRAWS=plain, as it was); 2 OpenGL sending only what
// changed and writing those draws into its stream rings, each drawn at once
// (VX_GL_DRAWS=ring); 3 OpenGL as it runs, consecutive draws of the same state
// joined into one.
//
// The showroom's close-up of a car, lit per pixel by the car effect, on the
// software rasteriser.
#include "base/MemoryPool.h"
#include "base/bMatrix.h"
#include "platform/RenderRecord.h"
#include "render/engine/eDisplay.h"
#include "render/engine/eMatrices.h"
#include "render/engine/ePoly.h"
#include "render/lighting/Lighting.h"
#include "render/lighting/eLightContext.h"
#include "render/packs/PlatformSolid.h"
#include "render/packs/PlatformTexture.h"
#include "render/packs/TextureInfo.h"
#include "render/passes/MeshRender.h"
#include "render/passes/RenderFrame.h"
#include "render/passes/RenderPassLinks.h"
#include "render/views/eEffect.h"
#include "render/views/eRenderTarget.h"
#include "render/views/eView.h"
#include "tools/ChunkWriter.h"
#include "tools/DemoCarBodies.h"
#include "tools/DemoSceneMeshes.h"
#include "tools/RenderTestContext.h"
#include "tools/SolidPlatformWriter.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{

const bool kForced = (RenderForceSoftwareGl(), true);

// A renderer on a device with solids of 20 meshes and 40 textures in pool memory.
struct BenchRenderer
{
    RenderTestContext Context;
    std::vector<void *> Blocks;
    std::vector<TextureInfo *> Textures;
    std::vector<ePlatformSolid *> Solids;
    eSolidTextureEntry *Table = nullptr;
    bMatrix4 *Matrices = nullptr;

    bool Open(RenderSystem *system)
    {
        if (!RenderTestOpen(&Context, system, 640, 480)) return false;
        eUseRenderDevice(Context.Device, 640, 480);
        eLoadEffects();
        eCreateTargets();
        eCreateEnvironmentCubes();
        eBuildRenderTargetTable();
        eCreatePostTargets();
        eInitMeshRender();
        eSetupViews();
        return true;
    }

    void *Pool(size_t size, int flags = 0)
    {
        void *p = bMalloc((int)size + 16, flags);
        Blocks.push_back(p);
        return p;
    }

    // A 32-bit texture with its device texture, in pool memory.
    TextureInfo *AddTexture(const char *name, int width, int height, const uint32_t *texels, int blend = 0)
    {
        TextureInfo *t = (TextureInfo *)Pool(sizeof(TextureInfo));
        uint32_t *pixels = (uint32_t *)Pool((size_t)width * height * 4);
        std::memcpy(pixels, texels, (size_t)width * height * 4);
        t->Init(name, pixels, width, height, TEXTURE_FORMAT_32BIT, nullptr, 0, 0, blend);
        ePlatformTexture *record = (ePlatformTexture *)Pool(sizeof(ePlatformTexture));
        std::memset(record, 0, sizeof(*record));
        eSetPlatformRecord(t, record);
        eCreatePlatformTexture(t);
        Textures.push_back(t);
        return t;
    }

    ePlatformSolid *AddSolid(const SolidPlatformDesc &d)
    {
        ChunkWriter w;
        WriteSolidPlatformChunk(w, d);
        void *chunk = Pool(w.Bytes().Size(), 0x2000);
        std::memcpy(chunk, w.Bytes().Data(), w.Bytes().Size());
        ePlatformSolid *s = eLoadSolidPlatformData(nullptr, (bChunk *)chunk);
        Solids.push_back(s);
        return s;
    }

    // count solids of 20 quads each, mesh i on texture i % 40, every other solid reflective.
    void MakeScene(int count)
    {
        Table = (eSolidTextureEntry *)Pool(40 * sizeof(eSolidTextureEntry));
        for (int i = 0; i < 40; i++)
        {
            char name[16];
            std::snprintf(name, sizeof(name), "TEX%d", i);
            uint32_t texels[16];
            for (int k = 0; k < 16; k++) texels[k] = 0xFF000000u | (uint32_t)(i * 6) << 8 | (uint32_t)(k * 15);
            TextureInfo *t = AddTexture(name, 4, 4, texels, i % 7 == 0 ? 1 : 0);
            Table[i].Hash = t->NameHash;
            Table[i].Texture = t;
        }
        Matrices = (bMatrix4 *)Pool(sizeof(bMatrix4) * count);
        for (int s = 0; s < count; s++)
        {
            SolidPlatformDesc d;
            d.NameHash = 0x5000 + s;
            d.SolidFlags = s % 2 ? SOLID_PLATFORM_FLAG_REFLECTIVE : 0;
            d.VertexStride = 24;
            for (int m = 0; m < 20; m++)
            {
                for (int c = 0; c < 4; c++)
                {
                    const float p[6] = {(float)(c & 1), (float)(c >> 1), (float)m * 0.1f, 0, 0, 0};
                    d.Vertices.insert(d.Vertices.end(), (const uint8_t *)p, (const uint8_t *)p + 24);
                }
                const uint16_t b = (uint16_t)(m * 4);
                for (uint16_t k : {0, 1, 3, 0, 3, 2}) d.Indices.push_back((uint16_t)(b + k));
                const float lo[3] = {0, 0, 0}, hi[3] = {1, 1, 2};
                d.Meshes.push_back(MakeSolidMesh(lo, hi, (s * 20 + m) % 40, 255, (uint32_t)m * 6, 6, b, 4));
            }
            AddSolid(d);
            bIdentity(&Matrices[s]);
            Matrices[s].v3 = bVector4((float)(s % 10) * 3.0f - 15.0f, 20.0f + (float)(s / 10) * 3.0f, 0.0f, 1.0f);
        }
        // A camera looking along +y at the solids.
        bMatrix4 view;
        eCreateLookAtMatrix(&view, bVector3(0, 0, 5), bVector3(0, 30, 0), bVector3(0, 0, 1));
        Camera *camera = eGetView(1)->GetCamera();
        camera->SetCameraMatrix(view, 0.0f);
        camera->fov = 0x3000;
        eGetView(1)->SetupMatrices(0.0f, 0.0f);
    }

    void Queue()
    {
        eView *view = eGetView(1);
        for (size_t s = 0; s < Solids.size(); s++)
        {
            eModelDraw draw = {Solids[s], Table, 40, nullptr, 0, 0};
            eRenderSolid(view, draw, &Matrices[s], nullptr, 0, DRAW_EXTRA_NO_CULL);
        }
    }

    ~BenchRenderer()
    {
        eShutdownMeshRender();
        for (ePlatformSolid *s : Solids) eReleaseSolidPlatformData(s);
        eReleaseAllPlatformSolids();
        for (TextureInfo *t : Textures) eReleasePlatformTexture(t);
        eReleaseAllPlatformTextures();
        eReleasePostTargets();
        eReleaseTargets();
        eReleaseLookupTextures();
        eReleaseEffects();
        eUseRenderDevice(nullptr, 0, 0);
        RenderTestClose(&Context);
        for (void *p : Blocks) bFree(p);
    }
};

// Opens the renderer on the recording device with the scene of 100 solids; false (the benchmark skipped) when it cannot.
bool OpenRecording(benchmark::State &state, BenchRenderer *r)
{
    RenderRecordConfig config;
    if (!r->Open(RenderCreateRecordSystem(config)))
    {
        state.SkipWithError(RenderLastMessage());
        return false;
    }
    r->MakeScene(100);
    return true;
}

void BM_RenderModelAndFlush2000Meshes(benchmark::State &state)
{
    BenchRenderer r;
    if (!OpenRecording(state, &r)) return;
    r.Context.Device->BeginScene();
    eSetRenderTarget(TARGET_BACK_BUFFER, TARGET_NO_CLEAR);
    for (auto _ : state)
    {
        RenderRecordClearLog(r.Context.System);
        r.Queue();
        eFlushBuckets();
    }
    r.Context.Device->EndScene();
    state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(BM_RenderModelAndFlush2000Meshes)->Unit(benchmark::kMicrosecond);

// The queue alone: what eRenderSolid costs per mesh without the device's calls.
void BM_Queue2000Meshes(benchmark::State &state)
{
    BenchRenderer r;
    if (!OpenRecording(state, &r)) return;
    eSetRenderTarget(TARGET_BACK_BUFFER, TARGET_NO_CLEAR);
    for (auto _ : state)
    {
        r.Queue();
        state.PauseTiming();
        RenderRecordClearLog(r.Context.System);
        eUseRenderDevice(nullptr, 0, 0);
        eFlushBuckets();
        eUseRenderDevice(r.Context.Device, 640, 480);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(BM_Queue2000Meshes)->Unit(benchmark::kMicrosecond);

// A whole frame of the renderer on the software rasteriser: the player view
// drawing the 2,000 meshes, then the overlays; compare with BM_GlEmptyFrame.
void BM_GlRendererFrame2000Meshes(benchmark::State &state)
{
    BenchRenderer r;
    if (!kForced || !r.Open(RenderCreateSystemOf(RENDER_BACKEND_GL)))
    {
        state.SkipWithError(RenderLastMessage());
        return;
    }
    r.MakeScene(100);
    int mover = 0;
    eGetView(1)->AttachMover((CameraMover *)&mover);
    RenderDevice *device = r.Context.Device;
    for (auto _ : state)
    {
        device->BeginScene();
        eSetRenderTarget(TARGET_BACK_BUFFER, TARGET_CLEAR);
        r.Queue();
        eFlushBuckets();
        device->EndScene();
        device->Present();
    }
    eGetView(1)->DetachMover((CameraMover *)&mover);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GlRendererFrame2000Meshes)->Unit(benchmark::kMillisecond);

// The demo circuit's scene: the course, a grandstand, trees, lamp posts and a car, drawn by the race-car hook.
struct DemoSceneModel
{
    ePlatformSolid *Solid;
    const eSolidTextureEntry *Table;
    int NumTextures;
    bMatrix4 Matrix;
};
std::vector<DemoSceneModel> sDemoScene;
int sSceneMover; // stands for the camera's mover: the view draws only with one attached

// A whole frame of the renderer (views, world pass, post-processing, overlays, present) drawing the
// demo circuit from behind the start line on the software rasteriser; compare with BM_GlEmptyFrame.
// The scene's models and camera set on an open renderer; undone by EndDemoScene.
void BeginDemoScene(BenchRenderer &r)
{
    eSetupCubeViews();
    auto table = [&r](const std::vector<TextureInfo *> &textures) {
        eSolidTextureEntry *t = (eSolidTextureEntry *)r.Pool(textures.size() * sizeof(eSolidTextureEntry));
        for (size_t i = 0; i < textures.size(); i++)
        {
            t[i].Hash = textures[i]->NameHash;
            t[i].Texture = textures[i];
        }
        return (const eSolidTextureEntry *)t;
    };
    auto plain = [&r](const char *name, uint32_t colour) {
        uint32_t texels[16];
        for (uint32_t &t : texels) t = colour;
        return r.AddTexture(name, 4, 4, texels);
    };
    std::vector<TextureInfo *> course;
    for (const TextureDesc &d : BuildDemoCourseTextures())
        course.push_back(r.AddTexture(d.Name, d.Width, d.Height, d.Texels.data()));
    bMatrix4 identity;
    bIdentity(&identity);
    sDemoScene.clear();
    sDemoScene.push_back({r.AddSolid(BuildDemoCourseMesh()), table(course), 3, identity});
    const eSolidTextureEntry *concrete = table({plain("BENCH_CONCRETE", 0xFF9A9A96), plain("BENCH_ROOF", 0xFF803828)});
    const eSolidTextureEntry *tree = table({plain("BENCH_BARK", 0xFF604020), plain("BENCH_LEAVES", 0xFF208020)});
    sDemoScene.push_back({r.AddSolid(BuildDemoBoxMesh("BENCH_STAND", 12.0f, 6.0f, 9.0f, 0xFFFFFFFFu)), concrete, 2,
                          DemoTrackPlacement(45.0f, -26.0f)});
    ePlatformSolid *treeSolid = r.AddSolid(BuildDemoBoxMesh("BENCH_TREE", 0.6f, 0.6f, 7.0f, 0xFFFFFFFFu));
    for (float s : {15.0f, 28.0f, 70.0f, 120.0f, 230.0f}) sDemoScene.push_back({treeSolid, tree, 2, DemoTrackPlacement(s, 20.0f)});
    sDemoScene.push_back({r.AddSolid(BuildDemoBodyMesh(*FindDemoBodyShape("COUPE"), 1)), table({plain("BENCH_PAINT", 0xFFFFFFFF)}), 1,
                          DemoTrackPlacement(12.0f, -3.0f)});
    gRenderPassLinks.GetGameFlowState = [] { return (int)RENDER_GAMEFLOW_RACING; };
    gRenderPassLinks.RenderRaceCars = [](eView *view) {
        for (DemoSceneModel &m : sDemoScene)
        {
            const eModelDraw draw = {m.Solid, m.Table, m.NumTextures, nullptr, 0, 0};
            eRenderSolid(view, draw, &m.Matrix, nullptr, 0, 0);
        }
    };
    eGetView(1)->AttachMover((CameraMover *)&sSceneMover);
    Camera *camera = eGetView(1)->GetCamera();
    camera->SetCameraMatrix(DemoSceneCameraMatrix(), 0.0f);
    camera->fov = 0x3000;
    camera->nearClip = 0.5f;
    camera->farClip = 2000.0f;
}

void EndDemoScene()
{
    eGetView(1)->DetachMover((CameraMover *)&sSceneMover);
    ResetRenderPassLinks();
    sDemoScene.clear();
}

void BM_GlDemoSceneFrame(benchmark::State &state)
{
    BenchRenderer r;
    if (!kForced || !r.Open(RenderCreateSystemOf(RENDER_BACKEND_GL)))
    {
        state.SkipWithError(RenderLastMessage());
        return;
    }
    BeginDemoScene(r);
    RenderDevice *device = r.Context.Device;
    for (auto _ : state)
    {
        ePrepareFrame();
        eDrawFrameScene();
        device->Present();
    }
    EndDemoScene();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GlDemoSceneFrame)->Unit(benchmark::kMillisecond);

// The showroom's close-up of a car on the software rasteriser: the demo coupe's body filling most
// of the 640 x 480 screen, lit per pixel by the car effect (a light context of two irradiance
// groups, a highlight and the diffuse range of a paint material), cleared and drawn each frame.
// With LP_NUM_THREADS=0 in the environment the rasteriser works on the bench's own thread, so
// cpu_time holds the shading and can be set beside a run of another build on a busy machine.
void BM_GlCarEffectCloseUp(benchmark::State &state)
{
    BenchRenderer r;
    if (!kForced || !r.Open(RenderCreateSystemOf(RENDER_BACKEND_GL)))
    {
        state.SkipWithError(RenderLastMessage());
        return;
    }
    uint32_t white[16];
    for (uint32_t &t : white) t = 0xFFFFFFFFu;
    TextureInfo *paint = r.AddTexture("BENCH_PAINT", 4, 4, white);
    eSolidTextureEntry *table = (eSolidTextureEntry *)r.Pool(sizeof(eSolidTextureEntry));
    table->Hash = paint->NameHash;
    table->Texture = paint;
    ePlatformSolid *body = r.AddSolid(BuildDemoBodyMesh(*FindDemoBodyShape("COUPE"), 1));
    eLightMaterial *material = (eLightMaterial *)r.Pool(sizeof(eLightMaterial));
    std::memset((void *)material, 0, sizeof(*material));
    material->DiffuseMinScale = 0.2f;
    material->DiffuseMaxScale = 1.0f;
    material->SpecularMaxScale = 0.5f;
    material->Shininess = 10.0f;
    for (int c = 0; c < 3; c++)
    {
        material->DiffuseColour[c] = material->DiffuseColour2[c] = 0.8f;
        material->SpecularColour2[c] = 1.0f;
    }
    eSolidLightEntry *lights = (eSolidLightEntry *)r.Pool(sizeof(eSolidLightEntry));
    std::memset((void *)lights, 0, sizeof(*lights));
    lights->Material = material;
    eLightContext *context = (eLightContext *)r.Pool(sizeof(eLightContext), ALLOC_ALIGN(16));
    std::memset((void *)context, 0, sizeof(*context));
    context->Harmonic[0] = bVector4(0.3f, 0.3f, 0.3f, 0.3f);
    context->Harmonic[9] = bVector4(0.4f, 0.4f, 0.4f, 0.6f);
    context->Harmonic[7] = bVector4(0.1f, 0.1f, 0.1f, 0.3f);
    context->EyePosition = bVector4(-2.2f, -2.6f, 1.3f, 1.0f);
    int mover = 0;
    eGetView(1)->AttachMover((CameraMover *)&mover);
    bMatrix4 view;
    eCreateLookAtMatrix(&view, bVector3(-2.2f, -2.6f, 1.3f), bVector3(0.2f, 0, 0.4f), bVector3(0, 0, 1));
    Camera *camera = eGetView(1)->GetCamera();
    camera->SetCameraMatrix(view, 0.0f);
    camera->fov = 0x3000;
    eGetView(1)->Active = 1;
    eGetView(1)->SetupMatrices(0.0f, 0.0f);
    bMatrix4 model;
    bIdentity(&model);
    RenderDevice *device = r.Context.Device;
    for (auto _ : state)
    {
        device->BeginScene();
        eSetRenderTarget(TARGET_BACK_BUFFER, TARGET_CLEAR);
        eSetFrameDefaultStates();
        const eModelDraw draw = {body, table, 1, lights, 1, 0};
        eRenderSolid(eGetView(1), draw, &model, context, 0, DRAW_EXTRA_NO_CULL);
        eFlushBuckets();
        device->EndScene();
        device->Present();
    }
    eGetView(1)->DetachMover((CameraMover *)&mover);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GlCarEffectCloseUp)->Unit(benchmark::kMillisecond);

// The screen quads of a HUD or a menu: rows of glyph-sized quads, each row on one of six 16 x 16
// textures (runs of one texture as a line of text or an icon row gives), alpha blended.
struct ScreenQuads
{
    std::vector<ePoly> Polys;
    std::vector<TextureInfo *> Textures;
};

ScreenQuads MakeScreenQuads(BenchRenderer &r, int count)
{
    ScreenQuads q;
    for (int t = 0; t < 6; t++)
    {
        char name[24];
        std::snprintf(name, sizeof(name), "BENCH_GLYPHS%d", t);
        uint32_t texels[256];
        for (int k = 0; k < 256; k++)
            texels[k] = ((k / 16 + k) & 3) != 0 ? 0xFFFFFFFFu : 0x00000000u | (uint32_t)(t * 40) << 8;
        q.Textures.push_back(r.AddTexture(name, 16, 16, texels, 1));
    }
    for (int i = 0; i < count; i++)
    {
        ePoly p;
        p.Init();
        const float x = 20.0f + (float)(i % 24) * 25.0f, y = 20.0f + (float)(i / 24) * 40.0f;
        const float corners[4][2] = {{x, y}, {x + 22, y}, {x + 22, y + 30}, {x, y + 30}};
        for (int c = 0; c < 4; c++)
        {
            p.Corners[c][0] = corners[c][0];
            p.Corners[c][1] = corners[c][1];
            p.Colours[c][0] = (uint8_t)(0x60 + i % 32);
            p.Colours[c][3] = 0xFF;
        }
        p.Kind = 'f';
        q.Polys.push_back(p);
    }
    return q;
}

// Draws the quads as the front end draws its packages: the front end's effect begun once, one screen polygon each.
void DrawScreenQuads(const ScreenQuads &q)
{
    eSetRenderTarget(TARGET_BACK_BUFFER, TARGET_NO_CLEAR);
    eEffect *effect = eGetEffect(EFFECT_FE);
    effect->Begin();
    eResetDrawCaches();
    eSetWorldMatrix(nullptr, 0);
    eGetRenderDevice()->SetRenderState(RENDER_RS_ZENABLE, 0);
    eSetBlend(1, RENDER_BLEND_SRCALPHA, RENDER_BLEND_INVSRCALPHA);
    eCommitBlendState();
    for (size_t i = 0; i < q.Polys.size(); i++) eDrawPoly(q.Polys[i], q.Textures[(i / 12) % q.Textures.size()], 'f');
    effect->EndEffect();
}

// Opens the renderer on the device the benchmark's argument names (see the top of the file).
bool OpenArgumentDevice(benchmark::State &state, BenchRenderer *r)
{
    const int device = (int)state.range(0);
    setenv("VX_GL_DRAWS", device == 1 ? "plain" : device == 2 ? "ring" : "joined", 1);
    RenderSystem *system =
        device == 0 ? RenderCreateRecordSystem(RenderRecordConfig()) : RenderCreateSystemOf(RENDER_BACKEND_GL);
    const bool open = (device == 0 || kForced) && r->Open(system);
    unsetenv("VX_GL_DRAWS");
    if (!open) state.SkipWithError(RenderLastMessage());
    return open;
}

// What a frame of screen quads costs: 0 quads (the empty frame), 199 (an option screen), 249 (the HUD).
void BM_ScreenQuadsFrame(benchmark::State &state)
{
    BenchRenderer r;
    if (!OpenArgumentDevice(state, &r)) return;
    const ScreenQuads quads = MakeScreenQuads(r, (int)state.range(1));
    RenderDevice *device = r.Context.Device;
    for (auto _ : state)
    {
        device->BeginScene();
        eSetRenderTarget(TARGET_BACK_BUFFER, TARGET_CLEAR);
        DrawScreenQuads(quads);
        device->EndScene();
        device->Present();
        if (state.range(0) == 0) RenderRecordClearLog(r.Context.System);
    }
    state.counters["quads"] = (double)quads.Polys.size();
}
BENCHMARK(BM_ScreenQuadsFrame)
    ->ArgsProduct({{0, 1, 2, 3}, {0, 199, 249}})
    ->ArgNames({"device", "quads"})
    ->Unit(benchmark::kMillisecond);

// A race frame: the demo circuit's whole frame with the HUD's 249 quads over it; quads 0 is the scene alone.
void BM_RaceFrameWithHud(benchmark::State &state)
{
    BenchRenderer r;
    if (!OpenArgumentDevice(state, &r)) return;
    BeginDemoScene(r);
    const ScreenQuads quads = MakeScreenQuads(r, (int)state.range(1));
    RenderDevice *device = r.Context.Device;
    for (auto _ : state)
    {
        ePrepareFrame();
        eDrawFrameScene();
        device->BeginScene();
        DrawScreenQuads(quads);
        device->EndScene();
        device->Present();
        if (state.range(0) == 0) RenderRecordClearLog(r.Context.System);
    }
    EndDemoScene();
}
BENCHMARK(BM_RaceFrameWithHud)
    ->ArgsProduct({{0, 1, 2, 3}, {0, 249}})
    ->ArgNames({"device", "quads"})
    ->Unit(benchmark::kMillisecond);

} // namespace
