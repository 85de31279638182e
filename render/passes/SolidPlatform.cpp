/*
 * Turns a solid's platform container into an ePlatformSolid and releases it again. Loading finds
 * the child chunks, takes the effect from the flags, limits the counts to the bytes present,
 * checks the meshes and then makes the buffers. The effect has to come first because it fixes the
 * stride that sizes the vertex data. Solids come from one shared slot pool and sit on one list
 * until released. Records, indices and vertices stay pointers into the chunk memory, which must
 * therefore remain in place while the solid is used.
 */
#include "render/passes/SolidPlatform.h"

#include "base/SlotPool.h"
#include "base/core/PrintChannels.h"
#include "platform/RenderDevice.h"
#include "render/views/eEffect.h"
#include "render/views/eEngineServicesStandIn.h"

#include <cstring>

static SlotPool *sSolidPool;
static bTList<ePlatformSolid> sSolids;

static uint32_t MinU(uint32_t a, uint32_t b) { return a < b ? a : b; }

static const uint8_t *AlignUp(const uint8_t *p, uintptr_t alignment)
{
    // The alignment must be a power of two for the mask to work: address 0x1005 aligned to 16
    // gives 0x1014 & ~15 = 0x1010, and an aligned address stays as it is.
    return (const uint8_t *)(((uintptr_t)p + alignment - 1) & ~(alignment - 1));
}

// The first matching flag wins: flags 0xC0 (reflective and car) choose EFFECT_WORLD_REFLECT and
// leave IsCar false, so such a solid may also have its vertex buffer deferred.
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

// A mesh is kept only when its indices lie inside the index data and name
// vertices of the solid; a bad one keeps no indices and so is never drawn.
static void CheckMeshes(ePlatformSolid *s)
{
    const uint16_t *indices = (const uint16_t *)s->IndexData;
    const uint32_t indexCount = s->IndexBytes / 2;
    for (int i = 0; i < s->NumMeshes; i++)
    {
        // The record is edited in the chunk memory itself: a good mesh's offset goes from indices
        // to bytes (6 becomes 12), so this must run once only on each loaded chunk.
        eSolidMeshRecord &m = s->Meshes[i];
        // The sums are taken in 64 bits so that a huge offset plus a count cannot wrap round and
        // pass.
        bool ok = (uint64_t)m.IndexOffset + m.IndexCount <= indexCount &&
                  (uint64_t)m.FirstVertex + m.VertexCount <= s->VertexCount;
        // Index values count from the start of the solid's vertices, not from FirstVertex. Testing
        // ok first keeps the loop from reading an index run that does not fit.
        for (uint32_t k = 0; ok && k < m.IndexCount; k++) ok = indices[m.IndexOffset + k] < s->VertexCount;
        if (!ok)
        {
            SysPrintAlert("solid 0x%08X mesh %d: indices outside the solid's data, not drawn\n", s->Record->NameHash,
                          i);
            m.IndexCount = 0;
            m.IndexOffset = 0;
        }
        else
            m.IndexOffset *= 2;
    }
}

static RenderIndexBuffer *CreateIndexBuffer(const uint8_t *data, uint32_t bytes)
{
    RenderDevice *device = eGetDevice();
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

bool eCreateSolidVertexBuffer(ePlatformSolid *solid)
{
    // A repeated call returns at once, so the buffer can be asked for again after the load has
    // made it.
    if (solid->VertexBuffer != nullptr) return true;
    RenderDevice *device = eGetDevice();
    if (device == nullptr || solid->VertexBytes == 0) return false;
    if (device->CreateVertexBuffer(solid->VertexBytes, RENDER_USAGE_WRITEONLY, 0, RENDER_POOL_MANAGED,
                                   &solid->VertexBuffer) != RENDER_OK)
    {
        solid->VertexBuffer = nullptr;
        return false;
    }
    void *locked = nullptr;
    if (solid->VertexBuffer->Lock(0, 0, &locked, 0) == RENDER_OK)
    {
        std::memcpy(locked, solid->VertexData, solid->VertexBytes);
        solid->VertexBuffer->Unlock();
    }
    return true;
}

ePlatformSolid *eLoadSolidPlatformData(bChunk *container, bool deferVertices)
{
    const eSolidPlatformRecord *record = nullptr;
    eSolidMeshRecord *meshes = nullptr;
    uint32_t meshBytes = 0;
    const uint8_t *indices = nullptr, *vertices = nullptr;
    uint32_t indexBytes = 0, vertexBytes = 0;
    for (bChunk *c = container->GetFirstChunk(); c < container->GetLastChunk(); c = c->GetNext())
    {
        const uint8_t *end = c->GetData() + c->GetSize();
        switch (c->GetID())
        {
        case BCHUNK_SOLID_PLATFORM_RECORD: {
            const uint8_t *start = c->GetAlignedData16();
            // The record counts only when all 32 bytes fit after the alignment padding.
            if (start + sizeof(eSolidPlatformRecord) <= end) record = (const eSolidPlatformRecord *)start;
            break;
        }
        case BCHUNK_SOLID_PLATFORM_MESHES:
            meshes = (eSolidMeshRecord *)AlignUp(c->GetData(), 4);
            meshBytes = (const uint8_t *)meshes < end ? (uint32_t)(end - (const uint8_t *)meshes) : 0;
            break;
        case BCHUNK_SOLID_PLATFORM_INDICES:
            indices = AlignUp(c->GetData(), 2);
            // Two bytes make an index, so an odd last byte is dropped: 13 bytes count as 12.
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
    if (record == nullptr) return nullptr;
    if (sSolidPool == nullptr)
    {
        sSolidPool = bNewSlotPool((int)sizeof(ePlatformSolid), 256, "ePlatformSolidSlotPool", 0);
        sSolidPool->SetFlag(SLOTPOOL_FLAG_AUTO_EXPAND);
    }
    ePlatformSolid *s = (ePlatformSolid *)SlotPool::Malloc(sSolidPool);
    if (s == nullptr) return nullptr;
    // Clears the buffer pointers too, which eCreateSolidVertexBuffer and the release test against
    // null.
    std::memset((void *)s, 0, sizeof(*s));
    s->Record = record;
    s->SolidFlags = record->SolidFlags;
    eInitSolidMeshes(s);
    const uint32_t stride = (uint32_t)eGetEffectStride(s->Effect);
    s->Meshes = meshes;
    s->NumMeshes = meshes != nullptr ? (int)MinU((uint32_t)(meshBytes / sizeof(eSolidMeshRecord)), record->MeshCount) : 0;
    s->IndexData = indices;
    s->IndexBytes = indices != nullptr ? MinU(indexBytes, record->IndexCount * 2) : 0;
    s->VertexData = vertices;
    // Divides by the effect's stride, not the record's: 100 bytes at stride 24 hold 4 vertices,
    // even if the record claims more.
    s->VertexCount = vertices != nullptr ? MinU(record->VertexCount, vertexBytes / stride) : 0;
    s->VertexBytes = s->VertexCount * stride;
    if (record->VertexStride != stride)
    {
        SysPrintAlert("solid 0x%08X: vertices of %u bytes where its effect reads %u; not drawn\n", record->NameHash,
                      record->VertexStride, stride);
        // The solid is still returned, but without meshes CheckMeshes has nothing to walk.
        s->NumMeshes = 0;
    }
    CheckMeshes(s);
    s->IndexBuffer = CreateIndexBuffer(s->IndexData, s->IndexBytes);
    if (!deferVertices || s->IsCar) eCreateSolidVertexBuffer(s);
    sSolids.AddTail(s);
    return s;
}

void eReleaseSolidPlatformData(ePlatformSolid *solid)
{
    if (solid == nullptr) return;
    if (solid->VertexBuffer != nullptr) solid->VertexBuffer->Release();
    if (solid->IndexBuffer != nullptr) solid->IndexBuffer->Release();
    // The list node is part of the solid, so it must be unlinked before its slot is freed.
    solid->Remove();
    SlotPool::Free(sSolidPool, solid);
}

// Each release unlinks the head it was given, so the loop ends with an empty list.
void eReleaseAllPlatformSolids()
{
    while (!sSolids.IsEmpty()) eReleaseSolidPlatformData(sSolids.GetHead());
}

int eCountPlatformSolids() { return sSolids.CountElements(); }
