/*
 * Writes solids as nested chunks, either as a whole pack or as a single streaming member. Both
 * routes go through WriteSolid, which pads its record field by field up to fixed offsets and adds
 * the optional tables only when they have entries. The pack puts its list chunks, sorted by name
 * hash, in front of the solids, which stay in the caller's order.
 */
#include "tools/SolidPackWriter.h"

#include "base/StringHash.h"
#include "render/packs/PackChunks.h"
#include "render/packs/StreamingPack.h"
#include "tools/ChunkWriter.h"
#include "tools/SolidPlatformWriter.h"

#include <algorithm>
#include <vector>

static const size_t kListHeaderSize = 144;
static const size_t kStreamingEntrySize = 24;
// This and the next constant are byte offsets inside the solid record, while the others here are
// sizes.
static const size_t kSolidFlags = 14;
static const size_t kSolidTextureCount = 25;
static const size_t kMarkerSize = 80;

static void WriteVector(ByteWriter &b, const bVector3 &v)
{
    b.WriteF32(v.x);
    b.WriteF32(v.y);
    b.WriteF32(v.z);
}

// A NameHash of 0 counts as not set, and the name is hashed instead.
uint32_t SolidDesc::Hash() const { return NameHash != 0 ? NameHash : bStringHash(Name); }

static void WriteSolid(ChunkWriter &w, const SolidDesc &s)
{
    ByteWriter &b = w.Bytes();
    // Taken before the chunk is opened, so the size compared with MinimumSize includes the chunk's
    // own header.
    const size_t start = b.Size();
    w.BeginChunk(SOLID_CHUNK);
    w.AlignNextPayload(16);
    w.BeginChunk(BCHUNK_SOLID_RECORD);
    const size_t record = b.Size();
    b.WriteFill(0, kSolidFlags);
    b.WriteU16(s.Flags);
    b.WriteU32(s.Hash());
    // Gaps are computed from what has been written: flags and hash end at 14 + 2 + 4 = 20, so 5
    // zero bytes lead to offset 25. Fields must be written in rising offset order, as the unsigned
    // subtraction would wrap otherwise.
    b.WriteFill(0, kSolidTextureCount - (b.Size() - record));
    b.WriteU8((uint8_t)s.TextureCount);
    b.WriteU8((uint8_t)s.LightCount);
    b.WriteFill(0, SOLID_RECORD_BOX_MIN - (b.Size() - record));
    WriteVector(b, s.BoxMin);
    b.WriteFill(0, SOLID_RECORD_BOX_MAX - (b.Size() - record));
    WriteVector(b, s.BoxMax);
    b.WriteFill(0, SOLID_RECORD_SPHERE - (b.Size() - record));
    WriteVector(b, s.SphereCentre);
    b.WriteF32(s.SphereRadius);
    b.WriteFill(0, SOLID_RECORD_SIZE - (b.Size() - record));
    w.EndChunk();
    if (s.TextureCount > 0)
    {
        w.BeginChunk(BCHUNK_SOLID_TEXTURES);
        for (int i = 0; i < s.TextureCount; i++)
        {
            b.WriteU32(bStringHash(s.Textures[i]));
            b.WriteU32(0);
        }
        w.EndChunk();
    }
    if (s.LightCount > 0)
    {
        w.BeginChunk(BCHUNK_SOLID_LIGHTS);
        for (int i = 0; i < s.LightCount; i++)
        {
            b.WriteU32(s.LightHashes[i]);
            b.WriteU32(0);
        }
        w.EndChunk();
    }
    if (s.MarkerCount > 0)
    {
        w.AlignNextPayload(16);
        w.BeginChunk(BCHUNK_SOLID_MARKERS);
        for (int i = 0; i < s.MarkerCount; i++)
        {
            b.WriteU32(s.MarkerHashes[i]);
            // Both forms fill 80 bytes: 4 + 76 without a position, or 4 + 12 + 64 with the matrix.
            if (s.MarkerPositions == nullptr)
            {
                b.WriteFill(0, kMarkerSize - 4);
                continue;
            }
            b.WriteFill(0, 12);
            const float *p = s.MarkerPositions[i];
            // The position goes into the last row of four, after three rows of identity rotation.
            const float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, p[0], p[1], p[2], 1};
            for (float f : matrix) b.WriteF32(f);
        }
        w.EndChunk();
    }
    if (s.Platform != nullptr)
        WriteSolidPlatformChunk(w, *s.Platform);
    const size_t written = b.Size() - start;
    // With MinimumSize 1000 and 900 bytes written, AddPadding receives 100; the default of 0 adds
    // nothing.
    if ((size_t)s.MinimumSize >= written + 8)
        w.AddPadding((size_t)s.MinimumSize - written);
    w.EndChunk();
}

void WriteSolidPackChunk(ChunkWriter &w, const char *listName, const SolidDesc *solids, int count)
{
    std::vector<uint32_t> hashes;
    for (int i = 0; i < count; i++)
        hashes.push_back(solids[i].Hash());
    // The index and the streaming table both walk this one sorted list, which keeps their entries
    // in step.
    std::sort(hashes.begin(), hashes.end());
    ByteWriter &b = w.Bytes();

    w.BeginChunk(BCHUNK_SOLID_PACK);
    w.BeginChunk(SOLID_LIST_CHUNK);
    w.AlignNextPayload(4);
    w.BeginChunk(SOLID_LIST_HEADER_CHUNK);
    const size_t header = b.Size();
    b.WriteFill(0, 12);
    b.WriteU32((uint32_t)count);
    b.WriteFixedString(listName, 56);
    // The fields above take 12 + 4 + 56 = 72 bytes, so 72 zero bytes complete the 144-byte header.
    b.WriteFill(0, kListHeaderSize - (b.Size() - header));
    w.EndChunk();
    w.BeginChunk(SOLID_LIST_INDEX_CHUNK);
    for (uint32_t h : hashes)
    {
        b.WriteU32(h);
        b.WriteU32(0);
    }
    w.EndChunk();
    w.BeginChunk(SOLID_LIST_STREAMING_TABLE_CHUNK);
    for (uint32_t h : hashes)
    {
        b.WriteU32(h);
        b.WriteFill(0, kStreamingEntrySize - 4);
    }
    w.EndChunk();
    w.BeginChunk(BCHUNK_SOLID_LIST_PLATFORM);
    w.EndChunk();
    w.EndChunk();

    for (int i = 0; i < count; i++)
        WriteSolid(w, solids[i]);
    w.EndChunk();
}

std::vector<uint8_t> BuildSolidMember(const SolidDesc &solid)
{
    // A fresh writer starts at offset 0, so alignment inside the solid is relative to the member's
    // own start.
    ChunkWriter w;
    WriteSolid(w, solid);
    return w.Bytes().Bytes();
}
