// Writes camera-track chunks (route 0x8003B200, scene 0x8003B201, generic
// 0x8003B202): group records of tracks, each track a 32-byte header and its
// 136-byte keys.
#pragma once

#include "anim/cameras/CameraDatabase.h"
#include "tools/ByteWriter.h"

#include <cstdint>
#include <string>
#include <vector>

struct CameraTrackDesc
{
    std::string Name;  // cut to 13 characters
    float Length;      // seconds (category tracks)
    std::vector<CameraKey> Keys;
};

struct CameraGroupDesc
{
    uint32_t Key;
    std::vector<CameraTrackDesc> Tracks;
};

// One group record: id, size, key, track count, tracks.
void WriteCameraGroupRecord(ByteWriter &out, const CameraGroupDesc &group);
// A whole chunk (header and payload) of the given id.
std::vector<uint8_t> BuildCameraChunk(uint32_t id, const std::vector<CameraGroupDesc> &groups);

class ChunkWriter;
// The chunk through a chunk writer, its payload on a 16-byte boundary.
void WriteCameraChunk(ChunkWriter &w, uint32_t id, const std::vector<CameraGroupDesc> &groups);
