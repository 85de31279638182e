/*
 * Serialises camera groups into records and wraps them in a chunk, either in a buffer of its own
 * or through a ChunkWriter. Both ways share one record routine, which writes a zero size first and
 * patches it once the tracks are out.
 */
#include "tools/CameraChunkWriter.h"

#include "tools/ChunkWriter.h"

void WriteCameraGroupRecord(ByteWriter &out, const CameraGroupDesc &group)
{
    out.WriteU32(0);  // record id
    const size_t sizeAt = out.Size();
    out.WriteU32(0);
    out.WriteU32(group.Key);
    out.WriteU32((uint32_t)group.Tracks.size());
    for (const CameraTrackDesc &t : group.Tracks)
    {
        out.WriteU32(0);
        out.WriteU32(0);
        out.WriteU32(0);
        out.WriteF32(t.Length);
        out.WriteU8((uint8_t)(int8_t)t.Keys.size());
        out.WriteU8(0);  // not owned
        out.WriteFixedString(t.Name.c_str(), 14);
        for (const CameraKey &k : t.Keys) out.WriteBytes(&k, sizeof(k));
    }
    // The size leaves out the id and itself: a group with one track of no keys stores 4 + 4 + 32 =
    // 40.
    out.PatchU32(sizeAt, (uint32_t)(out.Size() - sizeAt - 4));
}

std::vector<uint8_t> BuildCameraChunk(uint32_t id, const std::vector<CameraGroupDesc> &groups)
{
    ByteWriter out;
    out.WriteU32(id);
    out.WriteU32(0);
    for (const CameraGroupDesc &g : groups) WriteCameraGroupRecord(out, g);
    // The chunk size sits at offset 4 and excludes the 8-byte header.
    out.PatchU32(4, (uint32_t)(out.Size() - 8));
    return out.Bytes();
}

void WriteCameraChunk(ChunkWriter &w, uint32_t id, const std::vector<CameraGroupDesc> &groups)
{
    w.AlignNextPayload(16);
    w.BeginChunk(id);
    for (const CameraGroupDesc &g : groups) WriteCameraGroupRecord(w.Bytes(), g);
    w.EndChunk();
}
