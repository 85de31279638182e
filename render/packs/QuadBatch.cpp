/*
 * Streams quads to the device through one shared batch, sBatch, that both sprites and particles
 * use. A draw goes in a fixed order: a lock opens room in the vertex buffer, each write fills four
 * vertices, the unlock closes it, and the flush issues one indexed draw. World matrix and texture
 * are set before the flush, which commits them through the current effect. Sprite and particle
 * calls wrap that sequence, so one group has to be finished before another locks the batch.
 */
#include "render/packs/QuadBatch.h"

#include "platform/RenderDevice.h"
#include "platform/RenderEffect.h"
#include "render/engine/eDisplay.h"
#include "render/engine/eMatrices.h"
#include "render/packs/PlatformTexture.h"
#include "render/packs/TextureInfo.h"
#include "render/passes/MeshRender.h"
#include "render/views/eEffect.h"
#include "render/views/eView.h"

#include <cstring>

enum
{
    QUAD_VERTICES = 4,
    QUAD_INDICES = 6,
    VERTEX_BUFFER_EXTRA = 240,
};

struct QuadBatch
{
    RenderVertexBuffer *Vertices;
    RenderIndexBuffer *Indices;
    RenderVertexDeclaration *Declaration;
    int CapacityVertices;
    int RequestedVertices;
    // Stays 0, since a lock begins at the start of the buffer; the flush derives its first index
    // from it.
    int FirstVertex;
    bool Locked;
    // The write cursor, null outside a lock; that null is what makes eQuadBatchWriteQuad drop
    // quads.
    eQuadVertex *Write;
    eQuadVertex *End;
    eQuadVertex *Base;
};

static QuadBatch sBatch;
static bVector3 sParticleRight;
static bVector3 sParticleUp;
static bool sParticleGroupStarted;
static int sParticleView;

void eInitQuadSource(eQuadSource *source)
{
    // The zero fill has to come first, as the lines below overwrite parts of it. Sizes stay 0, so
    // a particle that never sets them collapses to a point.
    std::memset(source, 0, sizeof(*source));
    for (float &c : source->Colour)
        c = 128.0f;
    source->Rect[2] = 1.0f;
    source->Rect[3] = 1.0f;
    source->AxisA = bVector3(1.0f, 0.0f, 0.0f);
    source->AxisB = bVector3(0.0f, 0.0f, 1.0f);
}

// Also true when the buffer already exists. The capacity outlives eQuadBatchReleaseVertexBuffer,
// so the buffer comes back at its old size; with no capacity set there is nothing to make.
bool eQuadBatchCreateVertexBuffer()
{
    RenderDevice *device = eGetRenderDevice();
    if (device == nullptr || sBatch.Vertices != nullptr || sBatch.CapacityVertices == 0)
        return sBatch.Vertices != nullptr;
    // For 1000 quads this is 4000 * 24 + 240 = 96240 bytes. Locks stop at the capacity, so the
    // extra bytes are not written here.
    const uint32_t length = (uint32_t)sBatch.CapacityVertices * sizeof(eQuadVertex) + VERTEX_BUFFER_EXTRA;
    return device->CreateVertexBuffer(length, RENDER_USAGE_DYNAMIC | RENDER_USAGE_WRITEONLY, 0, RENDER_POOL_DEFAULT,
                                      &sBatch.Vertices) == RENDER_OK;
}

bool eQuadBatchCreate(int quadCount)
{
    RenderDevice *device = eGetRenderDevice();
    if (device == nullptr || quadCount <= 0)
        return false;
    // Releasing resets the whole of sBatch, so the capacity must be set after it.
    eQuadBatchRelease();
    sBatch.CapacityVertices = quadCount * QUAD_VERTICES;
    if (!eQuadBatchCreateVertexBuffer())
        return false;
    const uint32_t indexBytes = (uint32_t)(quadCount * QUAD_INDICES) * sizeof(uint16_t);
    if (device->CreateIndexBuffer(indexBytes, 0, RENDER_FMT_INDEX16, RENDER_POOL_MANAGED, &sBatch.Indices) != RENDER_OK)
    {
        eQuadBatchRelease();
        return false;
    }
    uint16_t *indices = nullptr;
    if (sBatch.Indices->Lock(0, 0, (void **)&indices, 0) == RENDER_OK)
    {
        for (int k = 0; k < quadCount; k++)
        {
            // Quad 1 starts at vertex 4 and gets the indices 7, 4, 5 and 5, 6, 7: two triangles
            // sharing the diagonal from corner 1 to corner 3.
            const uint16_t v = (uint16_t)(k * QUAD_VERTICES);
            const uint16_t quad[QUAD_INDICES] = {(uint16_t)(v + 3), v, (uint16_t)(v + 1), (uint16_t)(v + 1),
                                                 (uint16_t)(v + 2), (uint16_t)(v + 3)};
            std::memcpy(indices + k * QUAD_INDICES, quad, sizeof(quad));
        }
        sBatch.Indices->Unlock();
    }
    // Offsets 0, 12 and 16 follow the layout of eQuadVertex; a change to that struct must be made
    // here too.
    const RenderVertexElement elements[] = {
        {0, 0, RENDER_DECLTYPE_FLOAT3, 0, RENDER_DECLUSAGE_POSITION, 0},
        {0, 12, RENDER_DECLTYPE_D3DCOLOR, 0, RENDER_DECLUSAGE_COLOR, 0},
        {0, 16, RENDER_DECLTYPE_FLOAT2, 0, RENDER_DECLUSAGE_TEXCOORD, 0},
        RENDER_DECL_END(),
    };
    device->CreateVertexDeclaration(elements, &sBatch.Declaration);
    return true;
}

// RequestedVertices is left alone, because the flush that follows takes its vertex count from it.
void eQuadBatchUnlock()
{
    if (sBatch.Locked && sBatch.Vertices != nullptr)
        sBatch.Vertices->Unlock();
    sBatch.Locked = false;
    sBatch.Write = sBatch.End = sBatch.Base = nullptr;
}

void eQuadBatchReleaseVertexBuffer()
{
    // The buffer must be unlocked and its pending quads drawn before the reference to it is
    // dropped.
    eQuadBatchUnlock();
    eQuadBatchFlush();
    if (sBatch.Vertices != nullptr)
        sBatch.Vertices->Release();
    sBatch.Vertices = nullptr;
}

void eQuadBatchRelease()
{
    eQuadBatchReleaseVertexBuffer();
    if (sBatch.Indices != nullptr)
        sBatch.Indices->Release();
    if (sBatch.Declaration != nullptr)
        sBatch.Declaration->Release();
    sBatch = QuadBatch{};
}

// Null when there is no buffer, the count is not positive or the device refuses the lock. The
// cursor is then not set up, and quads written afterwards are dropped.
eQuadVertex *eQuadBatchLock(int quads)
{
    if (sBatch.Vertices == nullptr || quads <= 0)
        return nullptr;
    // A lock left open is closed first, so locks do not nest.
    eQuadBatchUnlock();
    // With a capacity of 4000 vertices, 1200 quads ask for 4800 and get 4000, a lock of 96000
    // bytes.
    int vertices = quads * QUAD_VERTICES;
    if (vertices > sBatch.CapacityVertices)
        vertices = sBatch.CapacityVertices;
    void *bits = nullptr;
    // Discarding hands back fresh memory while the device may still read the last draw's, so old
    // contents cannot be relied on.
    if (sBatch.Vertices->Lock(0, (uint32_t)vertices * sizeof(eQuadVertex), &bits,
                              RENDER_LOCK_DISCARD | RENDER_LOCK_NOSYSLOCK) != RENDER_OK)
        return nullptr;
    sBatch.Locked = true;
    sBatch.RequestedVertices = vertices;
    sBatch.FirstVertex = 0;
    sBatch.Base = sBatch.Write = (eQuadVertex *)bits;
    sBatch.End = sBatch.Base + vertices;
    return sBatch.Base;
}

// A colour channel of 0..255 as a byte (outside values held at the ends).
static uint8_t ColourByte(float value)
{
    // Written as a negated comparison so that NaN gives 0 as well.
    if (!(value > 0.0f))
        return 0;
    return value >= 255.0f ? 255 : (uint8_t)value;
}

// Texture coordinates of the corners: (second u, second v), (first u, second
// v), (first u, first v), (second u, first v).
void eQuadBatchWriteQuad(const eQuadSource &source)
{
    if (sBatch.Write == nullptr || sBatch.Write + QUAD_VERTICES > sBatch.End)
        return;
    eQuadVertex *v = sBatch.Write;
    // The fraction is cut before the test: alpha 20.9 becomes 20 and leaves a hole, 21.0 is drawn.
    const uint8_t alpha = ColourByte(source.Colour[3]);
    if (alpha < QUAD_ALPHA_VISIBLE)
        std::memset(v, 0, QUAD_VERTICES * sizeof(eQuadVertex));
    else
    {
        // Packs alpha, red, green, blue from the top byte down; the defaults of 128 give
        // 0x80808080.
        const uint32_t colour = (uint32_t)alpha << 24 | (uint32_t)ColourByte(source.Colour[0]) << 16 |
                                (uint32_t)ColourByte(source.Colour[1]) << 8 | ColourByte(source.Colour[2]);
        const bVector3 &c = source.Centre, &a = source.AxisA, &b = source.AxisB;
        // The axes are half-extents: a centre of 0 with AxisA (1, 0, 0) reaches from x = -1 to x =
        // 1. The corner order must match the index pattern and the us and vs arrays.
        const bVector3 corners[QUAD_VERTICES] = {c + a + b, c - a + b, c - a - b, c + a - b};
        const float us[QUAD_VERTICES] = {source.Rect[2], source.Rect[0], source.Rect[0], source.Rect[2]};
        const float vs[QUAD_VERTICES] = {source.Rect[3], source.Rect[3], source.Rect[1], source.Rect[1]};
        for (int i = 0; i < QUAD_VERTICES; i++)
            v[i] = eQuadVertex{corners[i].x, corners[i].y, corners[i].z, colour, us[i], vs[i]};
    }
    // A hole takes up its four vertices too, since the draw covers a range fixed at the lock.
    sBatch.Write += QUAD_VERTICES;
}

void eQuadBatchFlush()
{
    RenderDevice *device = eGetRenderDevice();
    if (device == nullptr || sBatch.Vertices == nullptr || sBatch.Indices == nullptr)
        return;
    device->SetVertexDeclaration(sBatch.Declaration);
    device->SetStreamSource(0, sBatch.Vertices, 0, sizeof(eQuadVertex));
    device->SetIndices(sBatch.Indices);
    device->SetRenderState(RENDER_RS_ALPHABLENDENABLE, 1);
    // Alpha is masked out, so the target keeps its own alpha channel.
    device->SetRenderState(RENDER_RS_COLORWRITEENABLE,
                           RENDER_COLORWRITEENABLE_RED | RENDER_COLORWRITEENABLE_GREEN | RENDER_COLORWRITEENABLE_BLUE);
    // The count is the room locked, not the number of quads written, so callers lock as many quads
    // as they write.
    const int vertices = sBatch.RequestedVertices;
    if (vertices >= QUAD_VERTICES)
    {
        eEffect *effect = eGetCurrentEffect();
        if (effect != nullptr)
        {
            // The matrix and texture set earlier reach the shader here, so this must precede the
            // draw.
            effect->CommitChanges();
            effect->BeginPass(0);
        }
        // Half as many triangles as vertices: 40 vertices are 10 quads, hence 20 triangles.
        device->DrawIndexedPrimitive(RENDER_PT_TRIANGLELIST, 0, (uint32_t)sBatch.FirstVertex, (uint32_t)vertices,
                                     (uint32_t)(sBatch.FirstVertex / QUAD_VERTICES * QUAD_INDICES),
                                     (uint32_t)(vertices / 2));
        if (effect != nullptr)
            effect->EndPass();
    }
    // A second flush without a new lock draws nothing.
    sBatch.RequestedVertices = 0;
}

int eQuadBatchCapacity()
{
    return sBatch.RequestedVertices / QUAD_VERTICES;
}

const eQuadVertex *eQuadBatchWritePosition()
{
    return sBatch.Write;
}

void eSpriteBegin(TextureInfo *texture, const bMatrix4 &matrix, int quads, int view)
{
    if (eGetRenderDevice() == nullptr)
        return;
    eSetWorldMatrix(&matrix, view);
    eSetTexture(texture);
    eQuadBatchLock(quads);
}

// The flush runs even when nothing was locked; with no vertices requested it sets states but does
// not draw.
void eSpriteEnd()
{
    if (sBatch.Locked)
        eQuadBatchUnlock();
    eQuadBatchFlush();
}

void eParticleBegin(const eView *view)
{
    bMatrix4 m;
    eCopyViewMatrix(&m, view);
    // The first two columns of the view matrix's rotation are the camera's right and up axes in
    // world space; scaled by a particle's sizes they turn its quad towards the viewer.
    sParticleRight = bVector3(m(0, 0), m(1, 0), m(2, 0));
    sParticleUp = bVector3(m(0, 1), m(1, 1), m(2, 1));
    sParticleView = view != nullptr ? view->ViewIndex : 0;
    sParticleGroupStarted = false;
    // Depth writes stay off until eParticleFinish, so particles do not hide one another.
    if (RenderDevice *device = eGetRenderDevice())
        device->SetRenderState(RENDER_RS_ZWRITEENABLE, 0);
}

// Only the first quad of a group sets the texture and the room; groupQuads and the texture of
// later quads are ignored until eParticleEnd.
void eParticleQuad(const eQuadSource &source, int groupQuads)
{
    if (!sParticleGroupStarted)
    {
        // Under an effect the matrix and the texture are the effect's parameters (its world-view-projection
        // and diffuse map), which the mesh queue's caches track; without one, the device's own.
        // The texture brings its blending, as every textured draw's does; depth writes stay off.
        eSetWorldMatrix(&eIdentityMatrix, sParticleView);
        eSetTexture(source.Texture);
        // Repeated because setting the texture can bring its own depth-write state.
        if (RenderDevice *device = eGetRenderDevice())
            device->SetRenderState(RENDER_RS_ZWRITEENABLE, 0);
        eQuadBatchLock(groupQuads);
        sParticleGroupStarted = true;
    }
    eQuadSource quad = source;
    // Sizes act as half-extents: 2 makes a billboard 4 units wide. The axes given in the source
    // are replaced.
    quad.AxisA = sParticleRight * source.Sizes[0];
    quad.AxisB = sParticleUp * source.Sizes[1];
    eQuadBatchWriteQuad(quad);
}

void eParticleEnd()
{
    // A group that received no quad never locked the batch, so there is nothing to draw.
    if (!sParticleGroupStarted)
        return;
    eQuadBatchUnlock();
    eQuadBatchFlush();
    sParticleGroupStarted = false;
}

void eParticleFinish()
{
    if (RenderDevice *device = eGetRenderDevice())
        device->SetRenderState(RENDER_RS_ZWRITEENABLE, 1);
}
