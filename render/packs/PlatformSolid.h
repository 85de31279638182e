#pragma once
// The device side of a solid: its platform mesh chunk (0x80134100: the record
// 0x134900, the 60-byte mesh records 0x134B02, the 16-bit indices 0x134B03 and
// the vertices 0x134B01) read in place, the vertex and index buffers made from
// it, the effect its flags choose, and the queue that releases vertex buffers
// a few a frame.
#include "base/bList.h"

#include <cstddef>
#include <cstdint>

struct bChunk;
struct eSolid;
class RenderVertexBuffer;
class RenderIndexBuffer;

const uint32_t BCHUNK_SOLID_PLATFORM = 0x80134100;
const uint32_t BCHUNK_SOLID_PLATFORM_RECORD = 0x00134900;
const uint32_t BCHUNK_SOLID_PLATFORM_VERTICES = 0x00134B01;
const uint32_t BCHUNK_SOLID_PLATFORM_MESHES = 0x00134B02;
const uint32_t BCHUNK_SOLID_PLATFORM_INDICES = 0x00134B03;

enum
{
    SOLID_PLATFORM_FLAG_SKINNED = 0x01,
    SOLID_PLATFORM_FLAG_REFLECTIVE = 0x40,
    SOLID_PLATFORM_FLAG_CAR = 0x80,
    MESH_FLAG_ALWAYS_DRAW = 0x01,
    MESH_DEFAULT_LIGHT_MATERIAL = 255,
    SOLID_MESH_BONES = 16,
};

// The platform record (the 0x134900 payload from its first 16-byte boundary).
struct eSolidPlatformRecord
{
    uint32_t Version;
    uint32_t SolidFlags;     // bit 0 skinned, bit 6 reflective world, bit 7 car
    uint32_t NameHash;
    uint32_t MeshCount;
    uint32_t VertexCount;
    uint32_t VertexStride;
    uint32_t IndexCount;
    uint32_t Unused28;
};
static_assert(sizeof(eSolidPlatformRecord) == 32, "file layout");

// One mesh: a run of indices drawn with one texture and light material.
struct eSolidMeshRecord
{
    float BoxMin[3];
    float BoxMax[3];
    uint8_t TextureIndex;        // into the solid's texture table
    uint8_t LightMaterialIndex;  // into the solid's light bindings, 255 the default material
    uint8_t Flags;               // bit 0: always drawn
    uint8_t Unused27;
    uint32_t IndexOffset;        // indices in the file; bytes into the index data once read
    uint32_t IndexCount;
    uint32_t FirstVertex;
    uint32_t VertexCount;
    uint8_t Bones[SOLID_MESH_BONES]; // two groups of eight bone indices
};
static_assert(sizeof(eSolidMeshRecord) == 60, "file layout");
static_assert(offsetof(eSolidMeshRecord, TextureIndex) == 24 && offsetof(eSolidMeshRecord, IndexOffset) == 28,
              "file layout");

struct ePlatformSolid : bTNode<ePlatformSolid>
{
    eSolid *Solid;
    const bChunk *Mesh;             // the solid's 0x80134100 chunk
    RenderVertexBuffer *Vertices;   // made at load or at the first draw
    RenderIndexBuffer *Indices;
    const eSolidPlatformRecord *Record; // null when the chunk holds none
    eSolidMeshRecord *Meshes;
    int32_t NumMeshes;
    const uint8_t *IndexData;
    uint32_t IndexBytes;
    const uint8_t *VertexData;      // 128-byte aligned
    uint32_t VertexBytes;
    uint32_t VertexCount;
    uint32_t SolidFlags;
    int32_t Effect;
    bool IsCar;
};

// Reads a solid's platform mesh chunk; the solid's platform record (null when
// none could be kept). The meshes' index offsets become byte offsets; a mesh
// whose indices or vertices lie outside the data keeps no indices (with a
// message) and is never drawn. While the race coordinator races (its state 4)
// the vertex buffer of a solid that is not a car waits for the first draw.
ePlatformSolid *eLoadSolidPlatformData(eSolid *solid, const bChunk *mesh);
// The platform record of a solid, null when it has none.
ePlatformSolid *eFindSolidPlatformData(const eSolid *solid);
// Chooses the solid's effect from its flags (skinned 4, reflective 2, car 5, else 0).
void eInitSolidMeshes(ePlatformSolid *solid);
// Makes the vertex buffer when the solid has none; false when it cannot.
bool eCreateSolidVertexBuffer(ePlatformSolid *solid);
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
