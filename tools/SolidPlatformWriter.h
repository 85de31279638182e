#pragma once
// Writes the platform part of a solid (container 0x80134100) as the renderer
// reads it: the platform record (0x134900) on a 16-byte boundary, the 60-byte
// mesh records (0x134B02), the 16-bit indices (0x134B03) and the vertices
// (0x134B01) on a 128-byte boundary.
#include "render/packs/PlatformSolid.h"

#include <cstdint>
#include <vector>

class ChunkWriter;

struct SolidPlatformDesc
{
    uint32_t NameHash = 0;
    uint32_t SolidFlags = 0;             // SOLID_PLATFORM_FLAG_*
    uint32_t VertexStride = 0;           // 24, 36 or 60 by the solid's effect
    std::vector<uint8_t> Vertices;       // VertexStride bytes each
    std::vector<uint16_t> Indices;
    std::vector<eSolidMeshRecord> Meshes; // index offsets in indices
};

void WriteSolidPlatformChunk(ChunkWriter &w, const SolidPlatformDesc &solid);

// A mesh record over a run of indices with its box, texture and light material.
eSolidMeshRecord MakeSolidMesh(const float *boxMin, const float *boxMax, int textureIndex, int lightIndex,
                               uint32_t indexOffset, uint32_t indexCount, uint32_t firstVertex, uint32_t vertexCount);
