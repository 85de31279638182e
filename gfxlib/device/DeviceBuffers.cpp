/*
 * Four fixed tables hold the layer's buffers and targets, and each row keeps both the device
 * object and the parameters needed to make it again. Creating takes the first free row and returns
 * its index (targets return the row's address), the lookup functions turn a handle back into a
 * row, and writes go through a lock. A ring buffer owns no device object: it is a write position
 * over a dynamic vertex buffer row. Around a device reset, ReleaseBufferDeviceObjects must run
 * first and RestoreBufferDeviceObjects after it; rows and handles survive, but only index data is
 * uploaded again.
 */
#include "gfxlib/device/DeviceBuffers.h"

#include "gfxlib/ZJGLMemory.h"
#include "gfxlib/device/DeviceLayer.h"

#include <cstring>

namespace ZJGL
{

static VertexBufferRecord sVertexBuffers[MAX_LAYER_VERTEX_BUFFERS];
static IndexBufferRecord sIndexBuffers[MAX_LAYER_INDEX_BUFFERS];
static RingBufferRecord sRingBuffers[MAX_LAYER_RING_BUFFERS];
static OffscreenTarget sTargets[MAX_LAYER_TARGETS];

// The device buffer of a vertex row: the hardware's when the layer's switches
// let it transform, else (or when it is refused) for software processing.
static bool MakeVertexBuffer(VertexBufferRecord *r)
{
    RenderDevice *d = gDevice.Device;
    if (d == nullptr)
        return false;
    // Dynamic buffers go to the default pool and the others to the managed pool, and the same
    // choice is made again at each restore.
    const bool dynamic = (r->Usage & RENDER_USAGE_DYNAMIC) != 0;
    const uint32_t pool = dynamic ? (uint32_t)RENDER_POOL_DEFAULT : (uint32_t)RENDER_POOL_MANAGED;
    // Software is worked out anew on each call, so a buffer remade after a reset follows the
    // switches of that moment. The software flag is added only to the local usage; r->Usage keeps
    // what the caller asked for.
    r->Software = gDevice.HardwareTransform ? 0 : 1;
    const uint32_t usage = r->Usage | (r->Software ? (uint32_t)RENDER_USAGE_SOFTWAREPROCESSING : 0u);
    if (RENDER_SUCCEEDED(d->CreateVertexBuffer(r->Size, usage, r->FVF, pool, &r->Buffer)))
        return true;
    // A refusal is final when software processing was already asked for, since the second attempt
    // would repeat the same request.
    if (r->Software)
        return false;
    r->Software = 1;
    return RENDER_SUCCEEDED(
        d->CreateVertexBuffer(r->Size, r->Usage | RENDER_USAGE_SOFTWAREPROCESSING, r->FVF, pool, &r->Buffer));
}

int32_t CreateLayerVertexBuffer(uint32_t size, uint32_t stride, uint32_t fvf, bool dynamic)
{
    if (gDevice.Device == nullptr || size == 0)
        return -1;
    for (int32_t i = 0; i < MAX_LAYER_VERTEX_BUFFERS; i++)
    {
        VertexBufferRecord &r = sVertexBuffers[i];
        if (r.RefCount != 0)
            continue;
        // The row must be filled before MakeVertexBuffer, which reads size, usage and format from
        // it. The last value is the reference count of 1 that marks the row as taken.
        r = {nullptr, 0, size, stride, RENDER_USAGE_WRITEONLY | (dynamic ? (uint32_t)RENDER_USAGE_DYNAMIC : 0u), fvf, 0, 1};
        if (!MakeVertexBuffer(&r))
        {
            // Clearing the row sets its count back to 0, which frees it for the next create.
            r = {};
            return -1;
        }
        return i;
    }
    return -1;
}

void ReleaseLayerVertexBuffer(int32_t handle)
{
    VertexBufferRecord *r = LayerVertexBuffer(handle);
    // Only the call that brings the count to 0 goes on to release the buffer. The row index can
    // then be handed out again, so a caller must drop its handle here.
    if (r == nullptr || --r->RefCount > 0)
        return;
    if (r->Buffer != nullptr)
        r->Buffer->Release();
    *r = {};
}

VertexBufferRecord *LayerVertexBuffer(int32_t handle)
{
    // The range test comes first because it guards the table access after it; -1, the failure
    // value of the create function, is turned away here too.
    if (handle < 0 || handle >= MAX_LAYER_VERTEX_BUFFERS || sVertexBuffers[handle].RefCount == 0)
        return nullptr;
    return &sVertexBuffers[handle];
}

// Copies bytes into a buffer's range with the lock flags.
static bool WriteBuffer(RenderBuffer *buffer, uint32_t offset, const void *data, uint32_t size, uint32_t flags)
{
    void *bytes = nullptr;
    // A null buffer is a normal case between release and restore, when a live row has no device
    // object; the write then fails without touching memory.
    if (buffer == nullptr || RENDER_FAILED(buffer->Lock(offset, size, &bytes, flags)))
        return false;
    std::memcpy(bytes, data, size);
    buffer->Unlock();
    return true;
}

bool WriteLayerVertexBuffer(int32_t handle, const void *data, uint32_t size)
{
    VertexBufferRecord *r = LayerVertexBuffer(handle);
    if (r == nullptr || size == 0 || size > r->Size || data == nullptr)
        return false;
    // Any write replaces the contents from byte 0, so a dynamic buffer can discard the old ones.
    // Other buffers are locked with no flags.
    const uint32_t flags = (r->Usage & RENDER_USAGE_DYNAMIC) ? (uint32_t)RENDER_LOCK_DISCARD : 0u;
    if (!WriteBuffer(r->Buffer, 0, data, size, flags))
        return false;
    // Used changes only after a successful copy, so a failed write leaves the earlier count
    // standing.
    r->Used = size;
    return true;
}

static bool MakeIndexBuffer(IndexBufferRecord *r)
{
    const uint32_t pool =
        (r->Usage & RENDER_USAGE_DYNAMIC) ? (uint32_t)RENDER_POOL_DEFAULT : (uint32_t)RENDER_POOL_MANAGED;
    return gDevice.Device != nullptr &&
           RENDER_SUCCEEDED(gDevice.Device->CreateIndexBuffer(r->Size, r->Usage, r->Format, pool, &r->Buffer));
}

int32_t CreateLayerIndexBuffer(uint32_t size, uint32_t format, bool dynamic)
{
    if (gDevice.Device == nullptr || size == 0 || (format != RENDER_FMT_INDEX16 && format != RENDER_FMT_INDEX32))
        return -1;
    for (int32_t i = 0; i < MAX_LAYER_INDEX_BUFFERS; i++)
    {
        IndexBufferRecord &r = sIndexBuffers[i];
        if (r.Live)
            continue;
        // Size stays unchanged while the row lives: it bounds writes, sizes the upload after a
        // reset and is passed to Free along with the copy.
        r = {nullptr, size, RENDER_USAGE_WRITEONLY | (dynamic ? (uint32_t)RENDER_USAGE_DYNAMIC : 0u), format, nullptr, 1};
        r.Copy = (uint8_t *)Alloc(size, "ZJGL::index copy");
        if (r.Copy == nullptr || !MakeIndexBuffer(&r))
        {
            Free(r.Copy, size);
            r = {};
            return -1;
        }
        // The copy is zeroed because a restore uploads all of it, including bytes no write has
        // reached.
        std::memset(r.Copy, 0, size);
        return i;
    }
    return -1;
}

void ReleaseLayerIndexBuffer(int32_t handle)
{
    IndexBufferRecord *r = LayerIndexBuffer(handle);
    if (r == nullptr)
        return;
    if (r->Buffer != nullptr)
        r->Buffer->Release();
    Free(r->Copy, r->Size);
    *r = {};
}

IndexBufferRecord *LayerIndexBuffer(int32_t handle)
{
    if (handle < 0 || handle >= MAX_LAYER_INDEX_BUFFERS || !sIndexBuffers[handle].Live)
        return nullptr;
    return &sIndexBuffers[handle];
}

bool WriteLayerIndexBuffer(int32_t handle, const void *data, uint32_t size)
{
    IndexBufferRecord *r = LayerIndexBuffer(handle);
    if (r == nullptr || size == 0 || size > r->Size || data == nullptr)
        return false;
    // The copy is updated before the device buffer. If the device buffer is away or its lock
    // fails, the result is false, but the next restore that makes the buffer anew still uploads
    // these indices.
    std::memcpy(r->Copy, data, size);
    const uint32_t flags = (r->Usage & RENDER_USAGE_DYNAMIC) ? (uint32_t)RENDER_LOCK_DISCARD : 0u;
    return WriteBuffer(r->Buffer, 0, data, size, flags);
}

int32_t CreateLayerRingBuffer(uint32_t size, uint32_t stride, uint32_t fvf)
{
    for (int32_t i = 0; i < MAX_LAYER_RING_BUFFERS; i++)
    {
        RingBufferRecord &r = sRingBuffers[i];
        if (r.Live)
            continue;
        // The ring takes a row of the vertex buffer table as well, so it can fail there while ring
        // rows are still free.
        const int32_t buffer = CreateLayerVertexBuffer(size, stride, fvf, true);
        if (buffer < 0)
            return -1;
        // Starting with the current frame number and cursor 0 lets the first write of this frame
        // append at offset 0.
        r = {buffer, 0, gDevice.FrameCounter, 1};
        return i;
    }
    return -1;
}

void ReleaseLayerRingBuffer(int32_t handle)
{
    RingBufferRecord *r = LayerRingBuffer(handle);
    if (r == nullptr)
        return;
    ReleaseLayerVertexBuffer(r->VertexBuffer);
    *r = {};
}

RingBufferRecord *LayerRingBuffer(int32_t handle)
{
    if (handle < 0 || handle >= MAX_LAYER_RING_BUFFERS || !sRingBuffers[handle].Live)
        return nullptr;
    return &sRingBuffers[handle];
}

int64_t WriteLayerRingBuffer(int32_t handle, const void *data, uint32_t size)
{
    RingBufferRecord *r = LayerRingBuffer(handle);
    VertexBufferRecord *v = r != nullptr ? LayerVertexBuffer(r->VertexBuffer) : nullptr;
    if (v == nullptr || data == nullptr || size == 0 || size > v->Size)
        return -1;
    // No-overwrite promises the device that bytes already written this frame stay untouched, which
    // holds because the cursor only moves forward until a restart.
    uint32_t flags = RENDER_LOCK_NOOVERWRITE;
    // With a size of 1000, three writes of 400 in one frame land at 0, 400 and 0 again, since 800
    // + 400 passes the end. A write ending exactly at 1000 still fits. The sum is taken in 64 bits
    // so that it cannot wrap round and seem to fit.
    if (r->Frame != gDevice.FrameCounter || (uint64_t)r->Cursor + size > v->Size)
    {
        r->Cursor = 0;
        r->Frame = gDevice.FrameCounter;
        // Restarting at 0 would overwrite vertices that earlier draws may still be reading, so the
        // old contents are discarded instead.
        flags = RENDER_LOCK_DISCARD;
    }
    const uint32_t at = r->Cursor;
    if (!WriteBuffer(v->Buffer, at, data, size, flags))
        return -1;
    r->Cursor = at + size;
    v->Used = r->Cursor;
    return at;
}

// A failure can leave some of the objects made, for example the texture without its depth surface.
// Both callers answer it with ReleaseTargetObjects.
static bool MakeTarget(OffscreenTarget *t)
{
    RenderDevice *d = gDevice.Device;
    if (d == nullptr ||
        RENDER_FAILED(d->CreateTexture(t->Width, t->Height, 1, RENDER_USAGE_RENDERTARGET, t->Format,
                                       RENDER_POOL_DEFAULT, &t->Texture)))
        return false;
    t->Texture->GetSurfaceLevel(0, &t->Surface);
    if (t->DepthFormat != 0 &&
        RENDER_FAILED(d->CreateDepthStencilSurface(t->Width, t->Height, t->DepthFormat, RENDER_MULTISAMPLE_NONE, 0,
                                                   true, &t->Depth)))
        return false;
    return true;
}

// Works on a partly made target and can be run twice, because each pointer is tested first and set
// to null at the end. Restore also relies on the null Texture to know what must be made again.
static void ReleaseTargetObjects(OffscreenTarget *t)
{
    if (t->Surface != nullptr)
        t->Surface->Release();
    if (t->Texture != nullptr)
        t->Texture->Release();
    if (t->Depth != nullptr)
        t->Depth->Release();
    t->Surface = nullptr;
    t->Texture = nullptr;
    t->Depth = nullptr;
}

OffscreenTarget *CreateOffscreenTarget(uint32_t width, uint32_t height, uint32_t format, uint32_t depthFormat)
{
    for (OffscreenTarget &t : sTargets)
    {
        if (t.Live)
            continue;
        // The sizes and formats stay in the row so that MakeTarget can repeat the request after a
        // reset; the caller's pointer remains valid because the row does not move.
        t = {nullptr, nullptr, nullptr, width, height, format, depthFormat, 1};
        if (!MakeTarget(&t))
        {
            ReleaseTargetObjects(&t);
            t = {};
            return nullptr;
        }
        return &t;
    }
    return nullptr;
}

void ReleaseOffscreenTarget(OffscreenTarget *target)
{
    if (target == nullptr || !target->Live)
        return;
    ReleaseTargetObjects(target);
    *target = {};
}

void ReleaseBufferDeviceObjects()
{
    RenderDevice *d = gDevice.Device;
    if (d != nullptr)
    {
        // The device lets go of what is bound, so that the objects go now.
        for (uint32_t stream = 0; stream < RENDER_MAX_STREAMS; stream++)
            d->SetStreamSource(stream, nullptr, 0, 0);
        d->SetIndices(nullptr);
    }
    // Free rows hold null and are passed over. Vertex contents have no copy in the layer, so Used
    // drops to 0 and the owner has to write them again.
    for (VertexBufferRecord &r : sVertexBuffers)
    {
        if (r.Buffer != nullptr)
            r.Buffer->Release();
        r.Buffer = nullptr;
        r.Used = 0;
    }
    for (IndexBufferRecord &r : sIndexBuffers)
    {
        if (r.Buffer != nullptr)
            r.Buffer->Release();
        r.Buffer = nullptr;
    }
    for (OffscreenTarget &t : sTargets)
        ReleaseTargetObjects(&t);
}

void RestoreBufferDeviceObjects()
{
    // A row whose buffer cannot be made stays live with a null Buffer, so its handle still
    // resolves and the next restore tries again.
    for (VertexBufferRecord &r : sVertexBuffers)
        if (r.RefCount != 0 && r.Buffer == nullptr)
            MakeVertexBuffer(&r);
    // The whole copy is uploaded in one write, from byte 0 to Size.
    for (IndexBufferRecord &r : sIndexBuffers)
        if (r.Live && r.Buffer == nullptr && MakeIndexBuffer(&r))
            WriteBuffer(r.Buffer, 0, r.Copy, r.Size, 0);
    // The vertex rows behind the rings were remade empty, so appending begins at 0 again.
    for (RingBufferRecord &r : sRingBuffers)
        r.Cursor = 0;
    for (OffscreenTarget &t : sTargets)
        if (t.Live && t.Texture == nullptr && !MakeTarget(&t))
            ReleaseTargetObjects(&t);
}

void DestroyLayerBuffers()
{
    ReleaseBufferDeviceObjects();
    // The copies must be freed before the tables are cleared, as the rows hold the only pointers
    // to them. Clearing also makes every handle and target row dead.
    for (IndexBufferRecord &r : sIndexBuffers)
        Free(r.Copy, r.Size);
    std::memset((void *)sVertexBuffers, 0, sizeof(sVertexBuffers));
    std::memset((void *)sIndexBuffers, 0, sizeof(sIndexBuffers));
    std::memset((void *)sRingBuffers, 0, sizeof(sRingBuffers));
    std::memset((void *)sTargets, 0, sizeof(sTargets));
}

uint32_t LayerVertexBufferCount()
{
    // Buffers owned by rings are counted too, since they occupy ordinary vertex rows.
    uint32_t count = 0;
    for (const VertexBufferRecord &r : sVertexBuffers)
        count += r.RefCount != 0;
    return count;
}

uint32_t LayerIndexBufferCount()
{
    uint32_t count = 0;
    for (const IndexBufferRecord &r : sIndexBuffers)
        count += r.Live != 0;
    return count;
}

} // namespace ZJGL
