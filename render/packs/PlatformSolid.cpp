#include "render/packs/PlatformSolid.h"

#include "base/MemoryPool.h"
#include "platform/RenderDevice.h"
#include "render/packs/PlatformTexture.h"

static bTList<ePlatformSolid> sPlatformSolids;
static bPList sVertexBufferReleases;

// STAND-IN: the mesh reader replaces this body; until then the solid keeps its mesh chunk and
// no buffers are made, so the solid is loaded and found but not drawn.
ePlatformSolid *eLoadSolidPlatformData(eSolid *solid, const bChunk *mesh)
{
    ePlatformSolid *platform = (ePlatformSolid *)bMalloc((int)sizeof(ePlatformSolid), 0);
    if (platform == nullptr)
        return nullptr;
    platform->Solid = solid;
    platform->Mesh = mesh;
    platform->Vertices = nullptr;
    platform->Indices = nullptr;
    sPlatformSolids.AddTail(platform);
    return platform;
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

void eQueueVertexBufferRelease(RenderVertexBuffer *buffer)
{
    if (buffer != nullptr && sVertexBufferReleases.AddTail(buffer) == nullptr)
        buffer->Release();
}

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
