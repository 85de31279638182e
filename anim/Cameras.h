#pragma once
// The camera tables and the camera-track chunks.
#include <cstdint>

struct bChunk;

// Camera-track chunks: route (0x8003B200), scene (0x8003B201) and generic (0x8003B202) cameras.
const uint32_t BCHUNK_ROUTE_CAMERAS = 0x8003B200;
const uint32_t BCHUNK_SCENE_CAMERAS = 0x8003B201;
const uint32_t BCHUNK_GENERIC_CAMERAS = 0x8003B202;

// The camera tables "NisCameras", "RouteCameras" and "GenericCameras".
void InitCameras();

// The chunk handlers of the camera tracks: 0 for an id outside 0x8003B200..0x8003B202, else 1.
int LoadCameraChunk(bChunk *chunk);
int UnloadCameraChunk(bChunk *chunk);
