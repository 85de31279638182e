/*
 * Turns a solid's platform mesh chunk into a drawable record. Loading collects pointers to the
 * sub-chunks, limits the record's counts to the data present, checks the meshes, and makes the
 * device buffers, leaving some vertex buffers for later. The records are linked in
 * sPlatformSolids, which lookup walks and release unlinks from. Vertex buffers given up go through
 * sVertexBufferReleases, which the per-frame service drains a few at a time. Since the records
 * point into the chunk, its memory must outlive them.
 */
#include "render/packs/PlatformSolid.h"

#include "base/MemoryPool.h"
#include "base/core/PrintChannels.h"
#include "base/files/ChunkLoader.h"
#include "base/files/bChunk.h"
#include "platform/RenderDevice.h"
#include "render/engine/eDisplay.h"
#include "render/packs/PackReports.h"
#include "render/packs/PlatformTexture.h"
#include "render/views/eEffect.h"
#include "world/WorldLinks.h"

#include <cstdio>
#include <cstring>

// The race coordinator's racing state, in which scenery buffers wait for their first draw.
static const int RACE_COORDINATOR_RACING = 4;

static bTList<ePlatformSolid> sPlatformSolids;
static bPList sVertexBufferReleases;

static uint32_t MinU(uint32_t a, uint32_t b) { return a < b ? a : b; }

// The alignment must be a power of two for the mask to work. Address 0x1004 aligned to 128 gives
// 0x1080; an address already aligned stays as it is.
static const uint8_t *AlignUp(const uint8_t *p, uintptr_t alignment)
{
    return (const uint8_t *)(((uintptr_t)p + alignment - 1) & ~(alignment - 1));
}

// The tests run in order of precedence. Flags 0x81 choose the skinned effect, and IsCar is then
// false although the car bit is set, because it follows the chosen effect and not the flag.
void eInitSolidMeshes(ePlatformSolid *solid)
{
    const uint32_t f = solid->SolidFlags;
    if (f & SOLID_PLATFORM_FLAG_SKINNED)
        solid->Effect = EFFECT_WORLD_BONE;
    else if (f & SOLID_PLATFORM_FLAG_REFLECTIVE)
        solid->Effect = EFFECT_WORLD_REFLECT;
    else if (f & SOLID_PLATFORM_FLAG_CAR)
        solid->Effect = EFFECT_CAR;
    else
        solid->Effect = EFFECT_WORLD;
    solid->IsCar = solid->Effect == EFFECT_CAR;
}

// Reports a solid's refused data with the bundle it came from, when a bundle is being loaded.
template <typename... Args> static void ReportSolid(const char *format, Args... args)
{
    // The message is formatted here first and passed on as a %s argument, so a percent sign in the
    // finished text is not read as a format.
    char text[256];
    std::snprintf(text, sizeof(text), format, args...);
    const char *bundle = bLoadingChunksName();
    if (bundle != nullptr)
        ePackReportNamed(bundle, "%s (in \"%s\")", text, bundle);
    else
        ePackReport("%s", text);
}

// A mesh is kept only when its indices lie inside the index data and name
// vertices of the solid; a bad one keeps no indices and so is never drawn.
static void CheckMeshes(ePlatformSolid *s)
{
    const uint16_t *indices = (const uint16_t *)s->IndexData;
    const uint32_t indexCount = s->IndexBytes / 2;
    for (int i = 0; i < s->NumMeshes; i++)
    {
        // This refers to the chunk's own memory. An accepted offset changes from index units to
        // bytes (300 becomes 600), so the check must run only once on a loaded mesh record.
        eSolidMeshRecord &m = s->Meshes[i];
        // The sums are made in 64 bits: an offset of 0xFFFFFFFF with a count of 2 would wrap to 1
        // in 32 bits and pass.
        bool ok = (uint64_t)m.IndexOffset + m.IndexCount <= indexCount &&
                  (uint64_t)m.FirstVertex + m.VertexCount <= s->VertexCount;
        // Runs only once the range test has held, so the reads stay inside the index data. It
        // stops at the first index that names no vertex of the solid.
        for (uint32_t k = 0; ok && k < m.IndexCount; k++) ok = indices[m.IndexOffset + k] < s->VertexCount;
        if (!ok)
        {
            ReportSolid("solid 0x%08X mesh %d: indices outside the solid's data, not drawn",
                        (s->Record != nullptr ? s->Record->NameHash : 0), i);
            m.IndexCount = 0;
            m.IndexOffset = 0;
        }
        else
            m.IndexOffset *= 2;
    }
}

// Gives null without a device, without bytes or when creation fails. Missing index data arrives
// with a byte count of 0, so a null pointer is not copied from.
static RenderIndexBuffer *CreateIndexBuffer(const uint8_t *data, uint32_t bytes)
{
    RenderDevice *device = eGetRenderDevice();
    RenderIndexBuffer *buffer = nullptr;
    if (device == nullptr || bytes == 0 ||
        device->CreateIndexBuffer(bytes, RENDER_USAGE_WRITEONLY, RENDER_FMT_INDEX16, RENDER_POOL_MANAGED, &buffer) !=
            RENDER_OK)
        return nullptr;
    void *locked = nullptr;
    if (buffer->Lock(0, 0, &locked, 0) == RENDER_OK)
    {
        std::memcpy(locked, data, bytes);
        buffer->Unlock();
    }
    return buffer;
}

// May be called again at any time: an existing buffer counts as success. A delayed call still
// copies from VertexData, so the chunk must be in memory then.
bool eCreateSolidVertexBuffer(ePlatformSolid *solid)
{
    if (solid->Vertices != nullptr) return true;
    RenderDevice *device = eGetRenderDevice();
    if (device == nullptr || solid->VertexBytes == 0) return false;
    if (device->CreateVertexBuffer(solid->VertexBytes, RENDER_USAGE_WRITEONLY, 0, RENDER_POOL_MANAGED,
                                   &solid->Vertices) != RENDER_OK)
    {
        // Cleared so that a later call tries again instead of taking the buffer as made.
        solid->Vertices = nullptr;
        return false;
    }
    void *locked = nullptr;
    if (solid->Vertices->Lock(0, 0, &locked, 0) == RENDER_OK)
    {
        std::memcpy(locked, solid->VertexData, solid->VertexBytes);
        solid->Vertices->Unlock();
    }
    return true;
}

// The record, meshes, indices and vertices of the chunk are used in place;
// the solid's data is loaded writable, so the mesh records take byte offsets.
ePlatformSolid *eLoadSolidPlatformData(eSolid *solid, const bChunk *mesh)
{
    bChunk *container = (bChunk *)mesh;
    const eSolidPlatformRecord *record = nullptr;
    eSolidMeshRecord *meshes = nullptr;
    uint32_t meshBytes = 0;
    const uint8_t *indices = nullptr, *vertices = nullptr;
    uint32_t indexBytes = 0, vertexBytes = 0;
    // The loop only notes pointers and sizes, so the sub-chunks may come in any order. The record
    // is applied after it.
    for (bChunk *c = container->GetFirstChunk(); c < container->GetLastChunk(); c = c->GetNext())
    {
        const uint8_t *end = c->GetData() + c->GetSize();
        switch (c->GetID())
        {
        case BCHUNK_SOLID_PLATFORM_RECORD: {
            const uint8_t *start = c->GetAlignedData16();
            // A payload too short for the 32-byte record after alignment leaves the record null.
            if (start + sizeof(eSolidPlatformRecord) <= end) record = (const eSolidPlatformRecord *)start;
            break;
        }
        case BCHUNK_SOLID_PLATFORM_MESHES:
            meshes = (eSolidMeshRecord *)AlignUp(c->GetData(), 4);
            // The size counts from the aligned start. Alignment can step past the end of a small
            // chunk, which then counts as empty.
            meshBytes = (const uint8_t *)meshes < end ? (uint32_t)(end - (const uint8_t *)meshes) : 0;
            break;
        case BCHUNK_SOLID_PLATFORM_INDICES:
            indices = AlignUp(c->GetData(), 2);
            // Clearing the low bit drops an odd last byte, so the size covers whole 16-bit
            // indices.
            indexBytes = indices < end ? (uint32_t)(end - indices) & ~1u : 0;
            break;
        case BCHUNK_SOLID_PLATFORM_VERTICES:
            vertices = AlignUp(c->GetData(), 128);
            vertexBytes = vertices < end ? (uint32_t)(end - vertices) : 0;
            break;
        default:
            break;
        }
    }
    ePlatformSolid *s = (ePlatformSolid *)bMalloc((int)sizeof(ePlatformSolid), 0);
    if (s == nullptr) return nullptr;
    std::memset((void *)s, 0, sizeof(*s));
    s->Solid = solid;
    s->Mesh = mesh;
    // Linked before the record is looked at, so a solid without one can still be found and
    // released. Its counts and buffers stay zero from the memset.
    sPlatformSolids.AddTail(s);
    if (record == nullptr) return s;
    s->Record = record;
    s->SolidFlags = record->SolidFlags;
    eInitSolidMeshes(s);
    const uint32_t stride = (uint32_t)eGetEffectStride(s->Effect);
    s->Meshes = meshes;
    // Each count is the smaller of what the record claims and what the data holds: 130 bytes of
    // mesh data give two 60-byte meshes even if the record says five. Missing data gives 0.
    s->NumMeshes = meshes != nullptr ? (int)MinU((uint32_t)(meshBytes / sizeof(eSolidMeshRecord)), record->MeshCount) : 0;
    s->IndexData = indices;
    s->IndexBytes = indices != nullptr ? MinU(indexBytes, record->IndexCount * 2) : 0;
    s->VertexData = vertices;
    s->VertexCount = vertices != nullptr ? MinU(record->VertexCount, vertexBytes / stride) : 0;
    s->VertexBytes = s->VertexCount * stride;
    if (record->VertexStride != stride)
    {
        ReportSolid("solid 0x%08X: vertices of %u bytes where its effect reads %u; not drawn", record->NameHash,
                    record->VertexStride, stride);
        s->NumMeshes = 0;
    }
    CheckMeshes(s);
    s->Indices = CreateIndexBuffer(s->IndexData, s->IndexBytes);
    // An unset link counts as not racing, so the vertex buffer is then made at load.
    const bool racing = gWorldRaceLinks.GetRaceCoordinatorState != nullptr &&
                        gWorldRaceLinks.GetRaceCoordinatorState() == RACE_COORDINATOR_RACING;
    if (!racing || s->IsCar) eCreateSolidVertexBuffer(s);
    return s;
}


ePlatformSolid *eFindSolidPlatformData(const eSolid *solid)
{
    for (ePlatformSolid *p = sPlatformSolids.GetHead(); p != sPlatformSolids.EndOfList(); p = p->GetNext())
    {
        if (p->Solid == solid)
            return p;
    }
    return nullptr;
}

// The queue takes over the caller's reference; the caller must not release the buffer as well.
void eQueueVertexBufferRelease(RenderVertexBuffer *buffer)
{
    if (buffer != nullptr && sVertexBufferReleases.AddTail(buffer) == nullptr)
        buffer->Release();
}

// The vertex buffer waits in the queue while the index buffer is released at once. The node is
// unlinked before it is freed because the list links lie inside it. The pointer is invalid
// afterwards, and the chunk data is left alone.
void eReleaseSolidPlatformData(ePlatformSolid *platform)
{
    if (platform == nullptr)
        return;
    eQueueVertexBufferRelease(platform->Vertices);
    if (platform->Indices != nullptr)
        platform->Indices->Release();
    platform->Remove();
    bFree(platform);
}

// With seven buffers queued, three calls release three, three and one.
void eServiceVertexBufferReleases()
{
    for (int i = 0; i < RELEASES_PER_FRAME && !sVertexBufferReleases.IsEmpty(); i++)
        ((RenderVertexBuffer *)sVertexBufferReleases.Remove(sVertexBufferReleases.GetHead()))->Release();
}

int eCountQueuedVertexBufferReleases()
{
    return sVertexBufferReleases.CountElements();
}

int eCountPlatformSolids()
{
    return sPlatformSolids.CountElements();
}

// Releases the held buffers until their reference counts reach zero, whoever else holds
// references. The records stay linked with null buffers, so releasing one later touches no device
// object. A queued buffer gets one Release per queue entry.
void eReleaseAllPlatformSolids()
{
    for (ePlatformSolid *p = sPlatformSolids.GetHead(); p != sPlatformSolids.EndOfList(); p = p->GetNext())
    {
        if (p->Vertices != nullptr)
            while (p->Vertices->Release() != 0)
            {
            }
        if (p->Indices != nullptr)
            while (p->Indices->Release() != 0)
            {
            }
        p->Vertices = nullptr;
        p->Indices = nullptr;
    }
    while (!sVertexBufferReleases.IsEmpty())
        ((RenderVertexBuffer *)sVertexBufferReleases.Remove(sVertexBufferReleases.GetHead()))->Release();
}
