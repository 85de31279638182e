// The graphics library's device layer: a 64-entry skinning palette built with
// plain floating point and with four-wide vector instructions, and a frame of
// the "Gouraud" method drawing 1,000 triangles on Mesa's software rasteriser
// (llvmpipe, SDL's offscreen driver), beside the same frame without the
// method (compare with BM_GlEmptyFrame of bench/platform/RenderDeviceBench.cpp).
#include "gfxlib/device/DeviceLayer.h"
#include "gfxlib/device/DeviceView.h"
#include "gfxlib/device/GraphicsContext.h"
#include "gfxlib/device/RenderMethod.h"
#include "gfxlib/device/SkinningPalette.h"
#include "gfxlib/device/tests/GouraudScene.h"
#include "tools/RenderTestContext.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

using namespace ZJGL;

namespace
{

const bool kForced = (RenderForceSoftwareGl(), true);

// 64 records over 32 bones: 32 of three bones, 16 of two, 16 of one.
void Palette(benchmark::State &state, bool fourWide)
{
    const uint32_t kEntries = 64, kBones = 32;
    std::vector<bMatrix4> bones(kBones);
    for (uint32_t b = 0; b < kBones; b++)
        for (int r = 0; r < 4; r++)
            for (int c = 0; c < 4; c++)
                bones[b](r, c) = (float)((b * 7 + (uint32_t)(r * 4 + c)) % 13) * 0.25f - 1.5f;
    std::vector<SkinInfluence> records(kEntries);
    for (uint32_t i = 0; i < kEntries; i++)
        records[i] = {{MakeInfluence(0.5f, i % kBones), MakeInfluence(0.3f, (i + 5) % kBones),
                       MakeInfluence(0.2f, (i + 11) % kBones), 0.0f}};
    const uint32_t groups[3] = {32, 16, 16};
    std::vector<bMatrix4> palette(kEntries);
    for (auto _ : state)
    {
        BuildSkinningPalette(records.data(), kEntries, groups, bones.data(), kBones, palette.data(), kEntries,
                             fourWide);
        benchmark::DoNotOptimize(palette.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
}

void BM_SkinningPalettePlain(benchmark::State &state)
{
    Palette(state, false);
}
BENCHMARK(BM_SkinningPalettePlain);

void BM_SkinningPaletteFourWide(benchmark::State &state)
{
    Palette(state, true);
}
BENCHMARK(BM_SkinningPaletteFourWide);

// The layer on the OpenGL device with a 640 x 480 window context.
struct GlLayer
{
    PlatformWindow Window = nullptr;
    GraphicsContext *Context = nullptr;
    View *Drawn = nullptr;

    bool Open()
    {
        if (!kForced)
            return false;
        RenderSystem *system = RenderCreateSystemOf(RENDER_BACKEND_GL);
        if (!DeviceLayerStart(system))
            return false;
        system->Release();
        Window = PlatformCreateWindow("GameFrame", "layer bench", 640, 480, nullptr);
        Context = CreateContext(&Window);
        Context->Width = 640;
        Context->Height = 480;
        Context->WindowMode = WINDOW_WINDOWED;
        Context->VSync = 0;
        if (ContextOpen(Context, true, false) != 1)
            return false;
        ContextMakeCurrent(Context);
        Drawn = CreateView(Context);
        return Drawn != nullptr;
    }

    ~GlLayer()
    {
        DeviceLayerStop();
        PlatformDestroyWindow(Window);
    }
};

void Frame(GlLayer *layer, RenderMethod *method, const RenderArgument *arguments)
{
    ViewBegin(layer->Drawn);
    gDevice.Device->Clear(0, nullptr, RENDER_CLEAR_TARGET | RENDER_CLEAR_ZBUFFER | RENDER_CLEAR_STENCIL, 0xFF000000,
                          1.0f, 0);
    if (method != nullptr)
        RunRenderMethod(method, arguments, 8, 0, 0, false);
    ViewEnd(layer->Drawn);
    ContextPresent(layer->Context);
}

void BM_GlLayerEmptyFrame(benchmark::State &state)
{
    GlLayer layer;
    if (!layer.Open())
    {
        state.SkipWithError(RenderLastMessage());
        return;
    }
    for (auto _ : state)
        Frame(&layer, nullptr, nullptr);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GlLayerEmptyFrame)->Unit(benchmark::kMillisecond);

// The packets of one "Gouraud" draw of 1,000 triangles (their vertices and
// indices uploaded every frame) and the frame around it.
void BM_GlGouraudThousandTriangles(benchmark::State &state)
{
    GlLayer layer;
    if (!layer.Open())
    {
        state.SkipWithError(RenderLastMessage());
        return;
    }
    GouraudScene scene(640, 480);
    scene.Grid(1000, 640, 480);
    const RenderArgument *arguments = scene.Build();
    RenderMethod *gouraud = FindRenderMethod("Gouraud");
    for (auto _ : state)
        Frame(&layer, gouraud, arguments);
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_GlGouraudThousandTriangles)->Unit(benchmark::kMillisecond);

} // namespace
