/*
 * Collects coloured vertices in memory and sends them to the device in batches. Vertices go from
 * the array into a dynamic vertex buffer and are drawn through the fixed-function pipeline with
 * the batcher's own states. A caller begins a kind, adds vertices and ends; changing the kind or
 * filling the array also flushes. State and World are read at the flush, not when a vertex is
 * added, so whoever changes them must consider what is still gathered.
 */
#include "gfxlib/device/ImmediateBatcher.h"

#include "gfxlib/ZJGLMemory.h"
#include "gfxlib/device/DeviceBuffers.h"
#include "gfxlib/device/DeviceLayer.h"
#include "gfxlib/device/DeviceShaders.h"

#include <cstring>

namespace ZJGL
{

ImmediateBatcher gBatcher;

bool StartImmediateBatcher()
{
    StopImmediateBatcher();
    gBatcher.Vertices = (BatchVertex *)Alloc(BATCH_VERTICES * sizeof(BatchVertex), "ZJGL::immediate vertices");
    if (gBatcher.Vertices == nullptr)
        return false;
    gBatcher.Count = 0;
    gBatcher.Kind = 0;
    gBatcher.VertexBuffer = -1;
    DrawStateDefaults(&gBatcher.State);
    // Colour comes from the vertices alone: stage 0 selects the diffuse colour, and Textures at 0
    // unbinds textures at each flush.
    gBatcher.State.AlphaTest = 0;
    gBatcher.State.Textures = 0;
    TextureStageBlockDefaults(&gBatcher.Stages);
    gBatcher.Stages.Values[0][0] = RENDER_TOP_SELECTARG1;
    gBatcher.Stages.Values[0][2] = RENDER_TA_DIFFUSE;
    gBatcher.Stages.Values[0][6] = RENDER_TA_DIFFUSE;
    MatrixIdentity(&gBatcher.World);
    return true;
}

void StopImmediateBatcher()
{
    Free(gBatcher.Vertices, BATCH_VERTICES * sizeof(BatchVertex));
    ReleaseLayerVertexBuffer(gBatcher.VertexBuffer);
    std::memset((void *)&gBatcher, 0, sizeof(gBatcher));
    gBatcher.VertexBuffer = -1;
}


// Primitives of a kind in a count of vertices.
static uint32_t Primitives(int32_t kind, uint32_t count)
{
    // Incomplete primitives are left out: 7 vertices give 2 triangles as a list and 5 as a strip.
    // An unknown kind, such as the initial 0, gives none.
    switch (kind)
    {
    case RENDER_PT_POINTLIST:
        return count;
    case RENDER_PT_LINELIST:
        return count / 2;
    case RENDER_PT_LINESTRIP:
        return count >= 2 ? count - 1 : 0;
    case RENDER_PT_TRIANGLELIST:
        return count / 3;
    case RENDER_PT_TRIANGLESTRIP:
    case RENDER_PT_TRIANGLEFAN:
        return count >= 3 ? count - 2 : 0;
    default:
        return 0;
    }
}

// The batcher's buffer, made with the first draw.
static bool PrepareDraw(ImmediateBatcher *b)
{
    // A handle without a buffer, such as the -1 set at the start, leads to creation, so a failed
    // attempt is repeated at the next flush.
    if (LayerVertexBuffer(b->VertexBuffer) == nullptr)
        b->VertexBuffer = CreateLayerVertexBuffer(BATCH_VERTICES * sizeof(BatchVertex), sizeof(BatchVertex),
                                                  BATCH_FVF, true);
    return b->VertexBuffer >= 0;
}

// Empties the array on every path, including failures, so gathered vertices are dropped rather
// than retried. Vertices beyond the last whole primitive are lost as well.
void BatcherFlush(ImmediateBatcher *b)
{
    const uint32_t primitives = Primitives(b->Kind, b->Count);
    RenderDevice *d = gDevice.Device;
    if (primitives == 0 || d == nullptr || !PrepareDraw(b) ||
        !WriteLayerVertexBuffer(b->VertexBuffer, b->Vertices, b->Count * sizeof(BatchVertex)))
    {
        b->Count = 0;
        return;
    }
    SetLayerSoftwareVertexProcessing(!gDevice.HardwareTransform);
    d->SetRenderState(RENDER_RS_FOGENABLE, 0);
    d->SetRenderState(RENDER_RS_LIGHTING, 0);
    BindLayerVertexShader(nullptr);
    BindLayerPixelShader(nullptr);
    if (!BindLayerFVF(BATCH_FVF))
    {
        b->Count = 0;
        return;
    }
    DrawStateFlush(&b->State);
    TextureStageBlockFlush(&b->Stages);
    RenderMatrix identity = {};
    for (int i = 0; i < 4; i++)
        identity.m[i][i] = 1.0f;
    // With view and projection set to identity, World alone must take the vertices to clip space.
    d->SetTransform(RENDER_TS_WORLD, (const RenderMatrix *)&b->World.Matrix);
    d->SetTransform(RENDER_TS_VIEW, &identity);
    d->SetTransform(RENDER_TS_PROJECTION, &identity);
    d->SetStreamSource(0, LayerVertexBuffer(b->VertexBuffer)->Buffer, 0, sizeof(BatchVertex));
    if (RENDER_SUCCEEDED(d->DrawPrimitive((uint32_t)b->Kind, 0, primitives)))
        CountLayerDraw(primitives);
    b->Count = 0;
}

void BatcherBegin(ImmediateBatcher *b, int32_t kind)
{
    if (kind != b->Kind)
    {
        // Must come before the new kind is stored, since the flush counts and draws by b->Kind.
        BatcherFlush(b);
        b->Kind = kind;
    }
}

void BatcherVertex(ImmediateBatcher *b, float x, float y, float z, float w, uint32_t color)
{
    if (b->Vertices == nullptr)
        return;
    // The kinds handled below are flushed by the time the array is full, so this catches a kind
    // without a case there and keeps the write in bounds.
    if (b->Count >= BATCH_VERTICES)
        BatcherFlush(b);
    // A zero w is treated as 1 to avoid dividing by zero.
    const float inverse = w != 0.0f ? 1.0f / w : 1.0f;
    b->Vertices[b->Count++] = {x * inverse, y * inverse, z * inverse, color};
    const uint32_t n = b->Count;
    // Fewer than three vertices left: lists stop at a whole primitive, points
    // when full; strips and fans go on from their last vertices.
    if (n + 2 < BATCH_VERTICES)
        return;
    switch (b->Kind)
    {
    case RENDER_PT_TRIANGLELIST:
        // The first whole triangle in this range ends at 16383 vertices; a line list stops at
        // 16382.
        if (n % 3 == 0)
            BatcherFlush(b);
        break;
    case RENDER_PT_LINELIST:
        if (n % 2 == 0)
            BatcherFlush(b);
        break;
    case RENDER_PT_POINTLIST:
        if (n == BATCH_VERTICES)
            BatcherFlush(b);
        break;
    case RENDER_PT_LINESTRIP:
    case RENDER_PT_TRIANGLESTRIP:
    case RENDER_PT_TRIANGLEFAN:
    {
        if (n != BATCH_VERTICES)
            break;
        const BatchVertex first = b->Vertices[0], last = b->Vertices[n - 1], beforeLast = b->Vertices[n - 2];
        BatcherFlush(b);
        if (b->Kind == RENDER_PT_LINESTRIP)
        {
            // Repeating the last point joins the next segment to the line already drawn.
            b->Vertices[0] = last;
            b->Count = 1;
        }
        else if (b->Kind == RENDER_PT_TRIANGLESTRIP)
        {
            // The full strip held 16382 triangles, an even number, so the new strip starts with
            // the winding its next triangle would have had.
            b->Vertices[0] = beforeLast;
            b->Vertices[1] = last;
            b->Count = 2;
        }
        else
        {
            // A fan needs its centre again, plus the last rim vertex.
            b->Vertices[0] = first;
            b->Vertices[1] = last;
            b->Count = 2;
        }
        break;
    }
    default:
        break;
    }
}

// Strips and fans cannot share an array, since the next one would be joined to the last. Point and
// triangle lists can, so they stay gathered.
void BatcherEnd(ImmediateBatcher *b)
{
    if (b->Kind == RENDER_PT_LINELIST || b->Kind == RENDER_PT_LINESTRIP || b->Kind == RENDER_PT_TRIANGLESTRIP ||
        b->Kind == RENDER_PT_TRIANGLEFAN)
        BatcherFlush(b);
}

} // namespace ZJGL
