#pragma once
// The device side of a solid: its platform chunks (0x134900 the record,
// 0x134B02 the 60-byte mesh records, 0x134B03 the 16-bit indices, 0x134B01 the
// vertices) with the index and vertex buffers made from them, and the effect
// its flags choose. The records are used in place; the platform solid that
// ties them together lives in memory only.
#include "base/bList.h"
#include "base/files/bChunk.h"

#include <cstddef>
#include <cstdint>

class RenderIndexBuffer;
class RenderVertexBuffer;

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

struct ePlatformSolid : public bTNode<ePlatformSolid>
{
    const eSolidPlatformRecord *Record;
    eSolidMeshRecord *Meshes;
    int32_t NumMeshes;
    const uint8_t *IndexData;
    uint32_t IndexBytes;
    const uint8_t *VertexData;   // 128-byte aligned
    uint32_t VertexBytes;
    uint32_t VertexCount;
    RenderIndexBuffer *IndexBuffer;
    RenderVertexBuffer *VertexBuffer; // made at load or at the first draw
    uint32_t SolidFlags;
    int32_t Effect;
    bool IsCar;
};

// Reads a solid's platform container (0x80134100); null when it holds no
// record. The meshes' index offsets become byte offsets; a mesh whose indices
// or vertices lie outside the data is dropped from the solid (with a message).
// The vertex buffer waits for the first draw while the race coordinator is
// racing (deferVertices) and the solid is not a car.
ePlatformSolid *eLoadSolidPlatformData(bChunk *container, bool deferVertices);
// Chooses the solid's effect from its flags (skinned 4, reflective 2, car 5, else 0).
void eInitSolidMeshes(ePlatformSolid *solid);
// Makes the vertex buffer when the solid has none; false when it cannot.
bool eCreateSolidVertexBuffer(ePlatformSolid *solid);
// Releases the buffers and unlinks and frees the solid.
void eReleaseSolidPlatformData(ePlatformSolid *solid);
void eReleaseAllPlatformSolids();
int eCountPlatformSolids();
