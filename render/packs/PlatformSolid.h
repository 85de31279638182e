#pragma once
// The device side of a solid: its vertex and index buffers, made from the
// solid's platform mesh chunk (0x80134100), and the queue that releases
// vertex buffers a few a frame.
#include "base/bList.h"

#include <cstdint>

struct bChunk;
struct eSolid;
class RenderVertexBuffer;
class RenderIndexBuffer;

struct ePlatformSolid : bTNode<ePlatformSolid>
{
    eSolid *Solid;
    const bChunk *Mesh;             // the solid's 0x80134100 chunk
    RenderVertexBuffer *Vertices;
    RenderIndexBuffer *Indices;
};

// Reads a solid's platform mesh chunk; the solid's platform record (null when none could be kept).
ePlatformSolid *eLoadSolidPlatformData(eSolid *solid, const bChunk *mesh);
// The platform record of a solid, null when it has none.
ePlatformSolid *eFindSolidPlatformData(const eSolid *solid);
// Queues its vertex buffer for release, releases its index buffer and unlinks it.
void eReleaseSolidPlatformData(ePlatformSolid *platform);
// At program end: every solid's buffers and every queued vertex buffer go.
void eReleaseAllPlatformSolids();
// Releases at most three queued vertex buffers; once a main-loop frame.
void eServiceVertexBufferReleases();
// Queues a vertex buffer for release (released at once when no queue cell is left).
void eQueueVertexBufferRelease(RenderVertexBuffer *buffer);
int eCountQueuedVertexBufferReleases();
int eCountPlatformSolids();
