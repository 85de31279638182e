#include "anim/Cameras.h"

#include "anim/CameraMover.h"
#include "base/WorldTime.h"
#include "base/files/bChunk.h"

void InitCameras() {}

void UpdateCameraViews() { UpdateCameraMovers(gWorldTime.Seconds); }

static bool IsCameraChunk(const bChunk *chunk)
{
    uint32_t id = chunk->GetID();
    return id >= BCHUNK_ROUTE_CAMERAS && id <= BCHUNK_GENERIC_CAMERAS;
}

// The chunks are taken as they are; their camera tracks are not grouped until the camera
// tables are in.
int LoadCameraChunk(bChunk *chunk)
{
    return IsCameraChunk(chunk) ? 1 : 0;
}

int UnloadCameraChunk(bChunk *chunk)
{
    return IsCameraChunk(chunk) ? 1 : 0;
}
