// The render device's costs on Mesa's software rasteriser (llvmpipe, SDL's
// offscreen driver): an empty 640 x 480 frame, a frame of 1,000 indexed draws
// of 100 triangles each with its own world matrix, a race view's sky dome and
// ground drawn in three orders of depth states, and the recording backend's
// cost per logged call.
#include "platform/RenderDevice.h"
#include "platform/RenderRecord.h"
#include "platform/Window.h"
#include "tools/RenderTestContext.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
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
// A race view's two big fills: a sky dome about the camera (a sphere of radius 1,900, 32 segments
// round, 20 rings, on a 4 x 128 gradient) and a textured ground plane below the eye out to 1,800
// (a 16 x 16 texture repeated), under a perspective of 90 degrees across, 640 x 480, with depth.
// Each iteration draws the frame three ways, each timed to its present, so the three share the
// machine's load:
// - after: the ground with the depth test and writes, then the dome with them (the dome is left
//   the pixels the ground did not take; the rest of it is rejected by the depth test);
// - first_always: the dome first with depth func ALWAYS and writes (every pixel once, the depth
//   buffer as a dome drawn first on a cleared buffer leaves it), then the ground with the test;
// - first_open: the dome first with neither depth test nor writes, then the ground with the test.
// Counters in ms a frame (the means), and the samples each way shades for the dome is the
// reason: after shades about half the screen and rejects the rest, first_* shade all of it.
struct SkyGroundScene
{
    RenderVertexBuffer *Vertices = nullptr;
    RenderIndexBuffer *Indices = nullptr;
    RenderTexture *Sky = nullptr, *Ground = nullptr;
    uint32_t DomeVertices = 0, DomeTriangles = 0;

    bool Make(RenderDevice *device)
    {
        const int segments = 32, rings = 20;
        const float radius = 1900.0f;
        std::vector<TestVertex> v;
        std::vector<uint16_t> index;
        for (int r = 0; r <= rings; r++)
        {
            const float e = (-90.0f + 180.0f * (float)r / rings) * 0.017453292f;
            for (int j = 0; j <= segments; j++)
            {
                const float a = (float)j / segments * 6.2831853f;
                v.push_back({radius * std::cos(e) * std::sin(a), radius * std::sin(e), radius * std::cos(e) * std::cos(a),
                             0xFFFFFFFFu, (float)j / segments, 1.0f - (float)r / rings});
                if (r > 0 && j > 0)
                {
                    const uint16_t c = (uint16_t)(r * (segments + 1) + j), b = (uint16_t)(c - 1),
                                   p = (uint16_t)(c - (segments + 1)), q = (uint16_t)(p - 1);
                    for (uint16_t i : {q, p, c, q, c, b}) index.push_back(i);
                }
            }
        }
        DomeVertices = (uint32_t)v.size();
        DomeTriangles = (uint32_t)index.size() / 3;
        const float g = 1800.0f, y = -1.5f;
        v.push_back({-g, y, 0.0f, 0xFFFFFFFFu, 0.0f, 0.0f});
        v.push_back({g, y, 0.0f, 0xFFFFFFFFu, 400.0f, 0.0f});
        v.push_back({g, y, g, 0xFFFFFFFFu, 400.0f, 400.0f});
        v.push_back({-g, y, g, 0xFFFFFFFFu, 0.0f, 400.0f});
        for (uint16_t i : {0, 1, 2, 0, 2, 3}) index.push_back((uint16_t)(DomeVertices + i));
        if (device->CreateVertexBuffer((uint32_t)(v.size() * sizeof(TestVertex)), RENDER_USAGE_WRITEONLY, 0,
                                       RENDER_POOL_MANAGED, &Vertices) != RENDER_OK ||
            device->CreateIndexBuffer((uint32_t)(index.size() * 2), RENDER_USAGE_WRITEONLY, RENDER_FMT_INDEX16,
                                      RENDER_POOL_MANAGED, &Indices) != RENDER_OK)
            return false;
        void *at = nullptr;
        Vertices->Lock(0, 0, &at, 0);
        std::memcpy(at, v.data(), v.size() * sizeof(TestVertex));
        Vertices->Unlock();
        Indices->Lock(0, 0, &at, 0);
        std::memcpy(at, index.data(), index.size() * 2);
        Indices->Unlock();
        return MakeTexture(device, 4, 128, &Sky, [](uint32_t, uint32_t y) { return 0xFF000000u | (y * 2) << 8 | (64 + y); }) &&
               MakeTexture(device, 16, 16, &Ground,
                           [](uint32_t x, uint32_t y) { return ((x / 4 + y / 4) & 1) != 0 ? 0xFF3C7828u : 0xFF46464Eu; });
    }

    template <typename F> static bool MakeTexture(RenderDevice *device, uint32_t w, uint32_t h, RenderTexture **out, F colour)
    {
        if (device->CreateTexture(w, h, 1, 0, RENDER_FMT_A8R8G8B8, RENDER_POOL_MANAGED, out) != RENDER_OK) return false;
        RenderLockedRect locked;
        if ((*out)->LockRect(0, &locked, nullptr, 0) != RENDER_OK) return false;
        for (uint32_t y = 0; y < h; y++)
            for (uint32_t x = 0; x < w; x++) ((uint32_t *)((uint8_t *)locked.pBits + y * locked.Pitch))[x] = colour(x, y);
        (*out)->UnlockRect(0);
        return true;
    }

    void Release()
    {
        if (Vertices) Vertices->Release();
        if (Indices) Indices->Release();
        if (Sky) Sky->Release();
        if (Ground) Ground->Release();
    }
};

enum SkyOrder
{
    SKY_AFTER,
    SKY_FIRST_ALWAYS,
    SKY_FIRST_OPEN,
};

void DrawSkyAndGround(RenderDevice *device, const SkyGroundScene &scene, SkyOrder order)
{
    auto depth = [&](uint32_t test, uint32_t write, uint32_t func) {
        device->SetRenderState(RENDER_RS_ZENABLE, test);
        device->SetRenderState(RENDER_RS_ZWRITEENABLE, write);
        device->SetRenderState(RENDER_RS_ZFUNC, func);
    };
    auto dome = [&] {
        device->SetTexture(0, scene.Sky);
        device->DrawIndexedPrimitive(RENDER_PT_TRIANGLELIST, 0, 0, scene.DomeVertices, 0, scene.DomeTriangles);
    };
    auto ground = [&] {
        depth(1, 1, RENDER_CMP_LESSEQUAL);
        device->SetTexture(0, scene.Ground);
        device->DrawIndexedPrimitive(RENDER_PT_TRIANGLELIST, 0, scene.DomeVertices, 4, scene.DomeTriangles * 3, 2);
    };
    device->BeginScene();
    device->Clear(0, nullptr, RENDER_CLEAR_TARGET | RENDER_CLEAR_ZBUFFER | RENDER_CLEAR_STENCIL, 0xFF000000, 1.0f, 0);
    if (order == SKY_AFTER)
    {
        ground();
        depth(1, 1, RENDER_CMP_LESSEQUAL);
        dome();
    }
    else
    {
        if (order == SKY_FIRST_ALWAYS)
            depth(1, 1, RENDER_CMP_ALWAYS);
        else
            depth(0, 0, RENDER_CMP_LESSEQUAL);
        dome();
        ground();
    }
    device->EndScene();
    device->Present();
}

void BM_GlSkyDomeAndGroundOrders(benchmark::State &state)
{
    BenchDevice b;
    SkyGroundScene scene;
    if (!kForced || !b.Open(RenderCreateSystemOf(RENDER_BACKEND_GL), 640, 480) || !scene.Make(b.Device))
    {
        scene.Release();
        state.SkipWithError(RenderLastMessage());
        return;
    }
    RenderMatrix projection = {}, identity = RenderTestIdentity();
    const float nearZ = 0.5f, farZ = 10000.0f;
    projection.m[0][0] = 1.0f;
    projection.m[1][1] = 4.0f / 3.0f;
    projection.m[2][2] = farZ / (farZ - nearZ);
    projection.m[2][3] = 1.0f;
    projection.m[3][2] = -nearZ * farZ / (farZ - nearZ);
    b.Device->SetTransform(RENDER_TS_WORLD, &identity);
    b.Device->SetTransform(RENDER_TS_VIEW, &identity);
    b.Device->SetTransform(RENDER_TS_PROJECTION, &projection);
    b.Device->SetSamplerState(0, RENDER_SAMP_MINFILTER, RENDER_TEXF_LINEAR);
    b.Device->SetSamplerState(0, RENDER_SAMP_MAGFILTER, RENDER_TEXF_LINEAR);
    b.Device->SetStreamSource(0, scene.Vertices, 0, sizeof(TestVertex));
    b.Device->SetIndices(scene.Indices);
    double total[3] = {};
    for (auto _ : state)
        for (int order = SKY_AFTER; order <= SKY_FIRST_OPEN; order++)
        {
            const auto start = std::chrono::steady_clock::now();
            DrawSkyAndGround(b.Device, scene, (SkyOrder)order);
            total[order] += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        }
    const double n = (double)state.iterations();
    state.counters["after_ms"] = total[SKY_AFTER] / n;
    state.counters["first_always_ms"] = total[SKY_FIRST_ALWAYS] / n;
    state.counters["first_open_ms"] = total[SKY_FIRST_OPEN] / n;
    b.Device->SetStreamSource(0, nullptr, 0, 0);
    b.Device->SetIndices(nullptr);
    b.Device->SetTexture(0, nullptr);
    scene.Release();
}
BENCHMARK(BM_GlSkyDomeAndGroundOrders)->Unit(benchmark::kMillisecond);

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
