/*
 * Serialises a solid's geometry as one container chunk holding a count record, mesh records,
 * indices and vertices. An AlignNextPayload call comes right before the BeginChunk whose payload
 * it places, so such pairs must stay together. MakeSolidMesh builds the mesh records that callers
 * put in the description.
 */
#include "tools/SolidPlatformWriter.h"

#include "tools/ChunkWriter.h"

#include <cstring>

void WriteSolidPlatformChunk(ChunkWriter &w, const SolidPlatformDesc &s)
{
    ByteWriter &b = w.Bytes();
    w.BeginChunk(BCHUNK_SOLID_PLATFORM);
    w.AlignNextPayload(16);
    w.BeginChunk(BCHUNK_SOLID_PLATFORM_RECORD);
    eSolidPlatformRecord r = {};
    r.Version = 1;
    r.SolidFlags = s.SolidFlags;
    r.NameHash = s.NameHash;
    r.MeshCount = (uint32_t)s.Meshes.size();
    // A trailing partial vertex is not counted: 100 bytes at stride 24 give 4. Stride 0 gives 0
    // instead of a division by zero.
    r.VertexCount = s.VertexStride != 0 ? (uint32_t)(s.Vertices.size() / s.VertexStride) : 0;
    r.VertexStride = s.VertexStride;
    r.IndexCount = (uint32_t)s.Indices.size();
    b.WriteBytes(&r, sizeof(r));
    w.EndChunk();
    w.AlignNextPayload(4);
    w.BeginChunk(BCHUNK_SOLID_PLATFORM_MESHES);
    for (const eSolidMeshRecord &m : s.Meshes) b.WriteBytes(&m, sizeof(m));
    w.EndChunk();
    w.AlignNextPayload(2);
    w.BeginChunk(BCHUNK_SOLID_PLATFORM_INDICES);
    for (uint16_t i : s.Indices) b.WriteU16(i);
    w.EndChunk();
    w.AlignNextPayload(128);
    w.BeginChunk(BCHUNK_SOLID_PLATFORM_VERTICES);
    b.WriteBytes(s.Vertices.data(), s.Vertices.size());
    w.EndChunk();
    w.EndChunk();
}

eSolidMeshRecord MakeSolidMesh(const float *boxMin, const float *boxMax, int textureIndex, int lightIndex,
                               uint32_t indexOffset, uint32_t indexCount, uint32_t firstVertex, uint32_t vertexCount)
{
    eSolidMeshRecord m;
    // The record is later written byte for byte, so fields not set below must be zero.
    std::memset(&m, 0, sizeof(m));
    for (int a = 0; a < 3; a++)
    {
        m.BoxMin[a] = boxMin[a];
        m.BoxMax[a] = boxMax[a];
    }
    m.TextureIndex = (uint8_t)textureIndex;
    m.LightMaterialIndex = (uint8_t)lightIndex;
    m.IndexOffset = indexOffset;
    m.IndexCount = indexCount;
    m.FirstVertex = firstVertex;
    m.VertexCount = vertexCount;
    return m;
}
