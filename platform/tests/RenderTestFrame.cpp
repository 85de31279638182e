// The test frame of the render device tests.

#include "platform/tests/RenderTestFrame.h"

#include <cmath>
#include <cstring>

// Draws one fixed scene that takes a device through most ways of drawing: effect techniques,
// vertices from user memory, an indexed mesh, a render target texture and a stretched copy. It
// also provides a clear limited by a channel mask and a viewport. Test vertices are 24 bytes:
// position, colour and texture coordinates. Success is carried in a flag that skips later checked
// steps after a failure, and the frame's objects are created and released within a single call.
// The caller opens the device first and presents afterwards.
extern const RenderResourceEntry kPlatformTestEffects[];
extern const uint32_t kPlatformTestEffectsCount;

void RenderTestRegisterEffects() { RenderRegisterResources(kPlatformTestEffects, kPlatformTestEffectsCount); }

// ---------------------------------------------------------------------------
// The test frame

static void Quad(TestVertex *v, float x0, float y0, float x1, float y1, uint32_t color, float z = 0.5f)
{
    // Strip order: the first two corners lie on y0 and the last two on y1, so four vertices make
    // two triangles sharing the edge from v[1] to v[2]. Texture coordinates run from 0 to 1 over
    // the quad whatever its size.
    v[0] = {x0, y0, z, color, 0.0f, 0.0f};
    v[1] = {x1, y0, z, color, 1.0f, 0.0f};
    v[2] = {x0, y1, z, color, 0.0f, 1.0f};
    v[3] = {x1, y1, z, color, 1.0f, 1.0f};
}

// A 4 x 4 texture whose alphas straddle the reference 95.
static RenderTexture *AlphaTexture(RenderDevice *device)
{
    RenderTexture *texture = nullptr;
    if (RENDER_FAILED(device->CreateTexture(4, 4, 1, 0, RENDER_FMT_A8R8G8B8, RENDER_POOL_MANAGED, &texture)))
        return nullptr;
    // With a GREATER test against 95, the values 94 and 95 are rejected and 96 passes. The
    // repeated 95 makes a backend that compares with "greater or equal" visibly wrong; 8 of the 16
    // texels should survive.
    static const uint8_t kAlpha[16] = {0, 94, 95, 96, 255, 95, 200, 20, 96, 255, 95, 128, 10, 120, 95, 255};
    RenderLockedRect locked;
    if (RENDER_FAILED(texture->LockRect(0, &locked, nullptr, 0)))
    {
        texture->Release();
        return nullptr;
    }
    for (uint32_t y = 0; y < 4; y++)
    {
        // Rows are stepped by the pitch the lock returned, which may be larger than the 16 bytes
        // of four texels.
        uint8_t *row = (uint8_t *)locked.pBits + y * (uint32_t)locked.Pitch;
        for (uint32_t x = 0; x < 4; x++)
        {
            // A8R8G8B8 is stored as blue, green, red, alpha in memory on a little-endian machine.
            // Blue changes with x, green and red with y, so a flipped or transposed texture shows.
            row[x * 4 + 0] = (uint8_t)(40 + x * 60);  // blue
            row[x * 4 + 1] = (uint8_t)(220 - y * 50); // green
            row[x * 4 + 2] = (uint8_t)(60 + y * 60);  // red
            row[x * 4 + 3] = kAlpha[y * 4 + x];
        }
    }
    texture->UnlockRect(0);
    return texture;
}

// Draws quads through a technique of the test effect.
static bool DrawWithEffect(ID3DXEffect *effect, RenderEffectHandle technique, RenderDevice *device,
                           RenderVertexDeclaration *declaration, const TestVertex *vertices, uint32_t quads)
{
    bool ok = RENDER_SUCCEEDED(effect->SetTechnique(technique));
    uint32_t passes = 0;
    ok = ok && RENDER_SUCCEEDED(effect->Begin(&passes, 0));
    ok = ok && RENDER_SUCCEEDED(device->SetVertexDeclaration(declaration));
    for (uint32_t p = 0; ok && p < passes; p++)
    {
        ok = RENDER_SUCCEEDED(effect->BeginPass(p));
        // Each quad is its own strip of 2 triangles starting 4 vertices after the one before; 24
        // is the vertex size in bytes.
        for (uint32_t q = 0; ok && q < quads; q++)
            ok = RENDER_SUCCEEDED(device->DrawPrimitiveUP(RENDER_PT_TRIANGLESTRIP, 2, vertices + q * 4, 24));
        ok = ok && RENDER_SUCCEEDED(effect->EndPass());
    }
    // End stands before ok in the condition so that it is still called after a failed pass; with
    // the operands swapped, a failure would skip it.
    return RENDER_SUCCEEDED(effect->End()) && ok;
}

bool RenderTestDrawFrame(RenderTestContext *c)
{
    RenderTestRegisterEffects();
    RenderDevice *d = c->Device;
    const uint32_t w = TEST_FRAME_WIDTH, h = TEST_FRAME_HEIGHT;
    ID3DXEffectPool *pool = nullptr;
    ID3DXEffect *effect = nullptr;
    // From here each step runs only while ok holds, so a failed creation keeps the next steps from
    // using its null pointer.
    bool ok = RENDER_SUCCEEDED(D3DXCreateEffectPool(&pool));
    ok = ok && RENDER_SUCCEEDED(
                   D3DXCreateEffectFromResourceA(d, nullptr, "IDT_TEST_FX", nullptr, nullptr, 0, pool, &effect, nullptr));
    RenderTexture *alpha = ok ? AlphaTexture(d) : nullptr;
    ok = ok && alpha;
    RenderMatrix pixels = RenderTestPixelMatrix(w, h);
    RenderMatrix identity = RenderTestIdentity();

    // A target texture with its own depth surface, drawn first.
    RenderTexture *target = nullptr;
    RenderSurface *targetSurface = nullptr, *targetDepth = nullptr, *backBuffer = nullptr, *depth = nullptr;
    ok = ok && RENDER_SUCCEEDED(d->CreateTexture(64, 64, 1, RENDER_USAGE_RENDERTARGET, RENDER_FMT_A8R8G8B8,
                                                 RENDER_POOL_DEFAULT, &target));
    ok = ok && RENDER_SUCCEEDED(target->GetSurfaceLevel(0, &targetSurface));
    ok = ok && RENDER_SUCCEEDED(d->CreateDepthStencilSurface(64, 64, RENDER_FMT_D24S8, 0, 0, true, &targetDepth));
    ok = ok && RENDER_SUCCEEDED(d->GetBackBuffer(0, 0, RENDER_BACKBUFFER_TYPE_MONO, &backBuffer));
    // The device's own back buffer and depth surface are fetched before the target is switched
    // below, as they are needed to switch back.
    ok = ok && RENDER_SUCCEEDED(d->GetDepthStencilSurface(&depth));
    ok = ok && RENDER_SUCCEEDED(d->BeginScene());
    // Past this point every object fetched or created above exists, so the code below uses and
    // releases them without null checks.
    if (!ok) return false;

    d->SetRenderTarget(0, targetSurface);
    d->SetDepthStencilSurface(targetDepth);
    d->Clear(0, nullptr, RENDER_CLEAR_TARGET | RENDER_CLEAR_ZBUFFER, 0xFF800000, 1.0f, 0);
    d->SetVertexDeclaration(c->Declaration);
    d->SetRenderState(RENDER_RS_LIGHTING, 0);
    d->SetRenderState(RENDER_RS_CULLMODE, RENDER_CULL_NONE);
    // With identity matrices the coordinates are already in clip space, from -1 to 1. The triangle
    // fills the half of the target towards the upper left in green and leaves the rest in the
    // clear colour, so a flip shows when the texture is used later.
    d->SetTransform(RENDER_TS_WORLD, &identity);
    d->SetTransform(RENDER_TS_VIEW, &identity);
    d->SetTransform(RENDER_TS_PROJECTION, &identity);
    d->SetTexture(0, nullptr);
    const TestVertex corner[3] = {{-1, 1, 0.5f, 0xFF00FF00, 0, 0}, {1, 1, 0.5f, 0xFF00FF00, 0, 0},
                                  {-1, -1, 0.5f, 0xFF00FF00, 0, 0}};
    ok = ok && RENDER_SUCCEEDED(d->DrawPrimitiveUP(RENDER_PT_TRIANGLELIST, 1, corner, 24));

    d->SetRenderTarget(0, backBuffer);
    d->SetDepthStencilSurface(depth);
    d->Clear(0, nullptr, RENDER_CLEAR_TARGET | RENDER_CLEAR_ZBUFFER | RENDER_CLEAR_STENCIL, 0xFF203040, 1.0f, 0);
    // From here positions are given in pixels of the test frame.
    d->SetTransform(RENDER_TS_PROJECTION, &pixels);

    // Alpha test 95 GREATER through both techniques.
    RenderEffectHandle wvp = effect->GetParameterBySemantic(0, "WORLDVIEWPROJECTION");
    RenderEffectHandle blend = effect->GetParameterBySemantic(0, "BLENDSTATE");
    RenderEffectHandle map = effect->GetParameterBySemantic(0, "DiffuseMap");
    effect->SetMatrix(wvp, &pixels);
    const int32_t alphaTest[5] = {1, 95, 0, RENDER_BLEND_SRCALPHA, RENDER_BLEND_INVSRCALPHA};
    // The second entry is the reference 95 which the alphas of the texture straddle.
    effect->SetIntArray(blend, alphaTest, 5);
    effect->SetTexture(map, alpha);
    TestVertex quads[8];
    Quad(quads, 16, 16, 80, 80, 0xFFFFFFFF);
    Quad(quads + 4, 96, 16, 160, 80, 0xFFFFFFFF);
    ok = ok && DrawWithEffect(effect, effect->GetTechnique(0), d, c->Declaration, quads, 1);
    ok = ok && DrawWithEffect(effect, effect->GetTechnique(1), d, c->Declaration, quads + 4, 1);

    // A colour bar, then dest - source x factor over part of it.
    d->SetTexture(0, nullptr);
    Quad(quads, 16, 96, 160, 128, 0xFFE0C0A0);
    // This draw goes through the device directly, so its colour comes from the vertices, with no
    // texture bound.
    ok = ok && RENDER_SUCCEEDED(d->DrawPrimitiveUP(RENDER_PT_TRIANGLESTRIP, 2, quads, 24));
    d->SetRenderState(RENDER_RS_ALPHABLENDENABLE, 1);
    d->SetRenderState(RENDER_RS_SRCBLEND, RENDER_BLEND_BLENDFACTOR);
    d->SetRenderState(RENDER_RS_DESTBLEND, RENDER_BLEND_ONE);
    d->SetRenderState(RENDER_RS_BLENDOP, RENDER_BLENDOP_REVSUBTRACT);
    // White times the factor subtracts 0x40, 0x60 and 0x20 from red, green and blue. Over the bar,
    // E0C0A0 becomes A06080. The quad reaches 8 pixels above and below the bar, where the
    // background 203040 becomes 000020, because red and green clamp at zero.
    d->SetRenderState(RENDER_RS_BLENDFACTOR, 0x40604020);
    Quad(quads, 48, 88, 128, 136, 0xFFFFFFFF);
    ok = ok && RENDER_SUCCEEDED(d->DrawPrimitiveUP(RENDER_PT_TRIANGLESTRIP, 2, quads, 24));
    // The blend operation and the enable flag are put back so that the shapes below are drawn
    // opaque.
    d->SetRenderState(RENDER_RS_BLENDOP, RENDER_BLENDOP_ADD);
    d->SetRenderState(RENDER_RS_ALPHABLENDENABLE, 0);

    // A strip and a fan.
    TestVertex strip[6];
    // i / 2 is the column, at x 176, 200 and 224. Even vertices form the sloping top edge at y 16,
    // 24 and 32, odd ones the bottom at 64. Six vertices give 4 triangles.
    for (int i = 0; i < 6; i++)
        strip[i] = {176.0f + 24.0f * (float)(i / 2), i % 2 ? 64.0f : 16.0f + 8.0f * (float)(i / 2), 0.5f,
                    0xFF000000u | (uint32_t)(i * 40) << 16 | (uint32_t)(255 - i * 40) << 8 | 0x80u, 0, 0};
    ok = ok && RENDER_SUCCEEDED(d->DrawPrimitiveUP(RENDER_PT_TRIANGLESTRIP, 4, strip, 24));
    TestVertex fan[8];
    fan[0] = {240, 104, 0.5f, 0xFFFFFFFF, 0, 0};
    // Seven rim points for six triangles: the last is at the full turn and repeats the position of
    // the first, closing the hexagon. Its colour differs, so the fan has a visible seam.
    for (int i = 0; i < 7; i++)
    {
        float a = (float)i * 6.2831853f / 6.0f;
        fan[i + 1] = {240.0f + 28.0f * std::cos(a), 104.0f + 28.0f * std::sin(a), 0.5f,
                      0xFF000000u | (uint32_t)(i * 36) << 8 | (uint32_t)(255 - i * 36), 0, 0};
    }
    ok = ok && RENDER_SUCCEEDED(d->DrawPrimitiveUP(RENDER_PT_TRIANGLEFAN, 6, fan, 24));

    // An indexed mesh drawn from vertex 4 of its buffer: the first four
    // vertices would land elsewhere.
    RenderVertexBuffer *vb = nullptr;
    RenderIndexBuffer *ib = nullptr;
    ok = ok && RENDER_SUCCEEDED(d->CreateVertexBuffer(8 * 24, RENDER_USAGE_WRITEONLY, 0, RENDER_POOL_MANAGED, &vb));
    ok = ok && RENDER_SUCCEEDED(d->CreateIndexBuffer(6 * 2, RENDER_USAGE_WRITEONLY, RENDER_FMT_INDEX16,
                                                     RENDER_POOL_MANAGED, &ib));
    if (ok)
    {
        void *bits = nullptr;
        vb->Lock(0, 0, &bits, 0);
        Quad((TestVertex *)bits, 0, 200, 8, 208, 0xFFFF0000);
        Quad((TestVertex *)bits + 4, 176, 140, 224, 188, 0xFFFFFF00);
        vb->Unlock();
        ib->Lock(0, 0, &bits, 0);
        // The indices are relative to the base vertex 4 of the draw, so 0 to 3 select vertices 4
        // to 7, the yellow quad. A backend that ignored the base would draw the small red quad at
        // 0, 200 instead.
        const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
        std::memcpy(bits, indices, sizeof(indices));
        ib->Unlock();
        d->SetStreamSource(0, vb, 0, 24);
        d->SetIndices(ib);
        ok = RENDER_SUCCEEDED(d->DrawIndexedPrimitive(RENDER_PT_TRIANGLELIST, 4, 0, 4, 0, 2));
        // Both buffers are unbound before they are released below, so the device does not keep
        // them alive into the count at close.
        d->SetStreamSource(0, nullptr, 0, 0);
        d->SetIndices(nullptr);
    }

    // The target texture on a quad, and copied with StretchRect.
    effect->SetTexture(map, target);
    const int32_t opaque[5] = {0, 0, 0, RENDER_BLEND_SRCALPHA, RENDER_BLEND_INVSRCALPHA};
    effect->SetIntArray(blend, opaque, 5);
    Quad(quads, 240, 140, 304, 204, 0xFFFFFFFF);
    ok = ok && DrawWithEffect(effect, effect->GetTechnique(0), d, c->Declaration, quads, 1);
    // The 64 x 64 source goes to a place 128 wide and 96 high, so it is scaled by 2 across and 1.5
    // down and a mix-up of the axes shows.
    RenderRect whole = {0, 0, 64, 64}, place = {16, 140, 144, 236};
    ok = ok && RENDER_SUCCEEDED(d->StretchRect(targetSurface, &whole, backBuffer, &place, RENDER_STRETCH_NONE));
    ok = ok && RENDER_SUCCEEDED(d->EndScene());

    // The parameter is cleared first so that the effect no longer refers to the target texture
    // when it is released.
    effect->SetTexture(map, nullptr);
    // Only the two buffers can be null here, since they are created after the early return.
    if (vb) vb->Release();
    if (ib) ib->Release();
    targetSurface->Release();
    target->Release();
    targetDepth->Release();
    backBuffer->Release();
    depth->Release();
    alpha->Release();
    effect->Release();
    pool->Release();
    return ok;
}

// Clears the whole target to a base colour, then clears part of it with a channel mask, so a
// reader can compare untouched pixels, masked channels and written ones. The first clear has to
// come before the viewport is narrowed, because clears are confined to the viewport. The caller's
// viewport is saved at the start and set again before the scene ends, provided every earlier step
// succeeded.
bool RenderTestMaskedClear(RenderDevice *device, uint32_t mask)
{
    RenderViewport whole;
    bool ok = RENDER_SUCCEEDED(device->GetViewport(&whole));
    ok = ok && RENDER_SUCCEEDED(device->BeginScene());
    ok = ok && RENDER_SUCCEEDED(device->Clear(0, nullptr, RENDER_CLEAR_TARGET, kMaskedClearBase, 1.0f, 0));
    ok = ok && RENDER_SUCCEEDED(device->SetViewport(&kMaskedClearViewport));
    ok = ok && RENDER_SUCCEEDED(device->ClearMasked(mask, kMaskedClearColour));
    ok = ok && RENDER_SUCCEEDED(device->SetViewport(&whole));
    ok = ok && RENDER_SUCCEEDED(device->EndScene());
    return ok;
}
