// The render device's costs on Mesa's software rasteriser (llvmpipe, SDL's
// offscreen driver): an empty 640 x 480 frame, a frame of 1,000 indexed draws
// of 100 triangles each with its own world matrix, and the recording backend's
// cost per logged call.
#include "platform/RenderDevice.h"
#include "platform/RenderRecord.h"
#include "platform/Window.h"
#include "tools/RenderTestContext.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

namespace
{

const bool kForced = (RenderForceSoftwareGl(), true);

// A test context whose vertex declaration is bound and lighting and culling off.
struct BenchDevice
{
    RenderTestContext Context;
    RenderDevice *Device = nullptr;
    RenderSystem *System = nullptr;

    bool Open(RenderSystem *system, uint32_t width, uint32_t height)
    {
        if (!RenderTestOpen(&Context, system, width, height)) return false;
        Device = Context.Device;
        System = Context.System;
        Device->SetVertexDeclaration(Context.Declaration);
        Device->SetRenderState(RENDER_RS_LIGHTING, 0);
        Device->SetRenderState(RENDER_RS_CULLMODE, RENDER_CULL_NONE);
        return true;
    }

    ~BenchDevice() { RenderTestClose(&Context); }
};

void BM_GlEmptyFrame(benchmark::State &state)
{
    BenchDevice b;
    if (!kForced || !b.Open(RenderCreateSystemOf(RENDER_BACKEND_GL), 640, 480))
    {
        state.SkipWithError(RenderLastMessage());
        return;
    }
    for (auto _ : state)
    {
        b.Device->BeginScene();
        b.Device->Clear(0, nullptr, RENDER_CLEAR_TARGET | RENDER_CLEAR_ZBUFFER | RENDER_CLEAR_STENCIL, 0xFF000000,
                        1.0f, 0);
        b.Device->EndScene();
        b.Device->Present();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GlEmptyFrame)->Unit(benchmark::kMillisecond);

// 1,000 small meshes of 100 triangles spread over the screen, one draw each.
void BM_GlThousandDrawsOfAHundredTriangles(benchmark::State &state)
{
    const uint32_t kDraws = 1000, kTriangles = 100, kVertices = kTriangles + 2;
    BenchDevice b;
    if (!b.Open(RenderCreateSystemOf(RENDER_BACKEND_GL), 640, 480))
    {
        state.SkipWithError(RenderLastMessage());
        return;
    }
    RenderVertexBuffer *vb = nullptr;
    RenderIndexBuffer *ib = nullptr;
    b.Device->CreateVertexBuffer(kVertices * sizeof(TestVertex), RENDER_USAGE_WRITEONLY, 0, RENDER_POOL_MANAGED, &vb);
    b.Device->CreateIndexBuffer(kTriangles * 3 * 2, RENDER_USAGE_WRITEONLY, RENDER_FMT_INDEX16, RENDER_POOL_MANAGED,
                                &ib);
    TestVertex *v = nullptr;
    vb->Lock(0, 0, (void **)&v, 0);
    for (uint32_t i = 0; i < kVertices; i++)
        v[i] = {(float)(i / 2) * 0.0004f, (float)(i % 2) * 0.02f, 0.5f, 0xFF000000u | i * 0x020301u, 0, 0};
    vb->Unlock();
    uint16_t *index = nullptr;
    ib->Lock(0, 0, (void **)&index, 0);
    for (uint32_t t = 0; t < kTriangles; t++)
    {
        index[t * 3 + 0] = (uint16_t)t;
        index[t * 3 + 1] = (uint16_t)(t + 1);
        index[t * 3 + 2] = (uint16_t)(t + 2);
    }
    ib->Unlock();
    std::vector<RenderMatrix> worlds(kDraws);
    for (uint32_t d = 0; d < kDraws; d++)
    {
        RenderMatrix &m = worlds[d];
        m = {};
        for (int i = 0; i < 4; i++) m.m[i][i] = 1.0f;
        m.m[3][0] = -0.95f + (float)(d % 40) * 0.048f;
        m.m[3][1] = -0.95f + (float)(d / 40) * 0.075f;
    }
    b.Device->SetStreamSource(0, vb, 0, sizeof(TestVertex));
    b.Device->SetIndices(ib);
    for (auto _ : state)
    {
        b.Device->BeginScene();
        b.Device->Clear(0, nullptr, RENDER_CLEAR_TARGET | RENDER_CLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        for (uint32_t d = 0; d < kDraws; d++)
        {
            b.Device->SetTransform(RENDER_TS_WORLD, &worlds[d]);
            b.Device->DrawIndexedPrimitive(RENDER_PT_TRIANGLELIST, 0, 0, kVertices, 0, kTriangles);
        }
        b.Device->EndScene();
        b.Device->Present();
    }
    state.SetItemsProcessed(state.iterations() * kDraws);
    b.Device->SetStreamSource(0, nullptr, 0, 0);
    b.Device->SetIndices(nullptr);
    vb->Release();
    ib->Release();
}
BENCHMARK(BM_GlThousandDrawsOfAHundredTriangles)->Unit(benchmark::kMillisecond);

// What a logged call costs: a render state, and a draw from caller memory.
void BM_RecordCallCost(benchmark::State &state)
{
    BenchDevice b;
    if (!b.Open(RenderCreateRecordSystem(RenderRecordConfig()), 64, 64))
    {
        state.SkipWithError(RenderLastMessage());
        return;
    }
    const TestVertex quad[4] = {{0, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0}, {0, 1, 0, 0, 0, 0}, {1, 1, 0, 0, 0, 0}};
    b.Device->BeginScene();
    uint32_t n = 0;
    for (auto _ : state)
    {
        b.Device->SetRenderState(RENDER_RS_ALPHAREF, n++ & 0xFF);
        b.Device->DrawPrimitiveUP(RENDER_PT_TRIANGLESTRIP, 2, quad, sizeof(TestVertex));
        if ((n & 0xFFFF) == 0) RenderRecordClearLog(b.System);
    }
    b.Device->EndScene();
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_RecordCallCost);

} // namespace
