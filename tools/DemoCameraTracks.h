#pragma once
// The demo's camera tracks, in the global bundle: route cameras for the demo
// circuit's roads in both directions, the intro's and the ending's "Track 0", one track for
// each of the six generic camera categories, and the camera editor's three
// textures in a pack of their own.
#include "tools/CameraChunkWriter.h"

#include <cstdint>
#include <vector>

// The route (0x8003B200), scene (0x8003B201) and generic (0x8003B202) camera
// chunks and the editor's texture pack, appended to a bundle tree.
void AppendDemoCameraChunks(std::vector<uint8_t> *tree);

// The intro scene's "Track 0" as it is written: three keys in the scene's frame (a push along the
// grid, a swing behind its right column joined to it, then a cut at parameter 0.7 to a low shot
// ahead of the grid).
CameraTrackDesc GetDemoIntroCameraTrack();

// The ending scene's "Track 0": two still shots in the first player's car's frame, from behind it
// to the left, then (a cut at parameter 0.5) from ahead of it to the right, both looking at a point
// 0.8 m above the car's origin.
const float DEMO_ENDING_EYE_BEHIND[3] = {-7.0f, 4.0f, 2.0f};
const float DEMO_ENDING_EYE_AHEAD[3] = {6.5f, -4.5f, 1.5f};
CameraTrackDesc GetDemoEndingCameraTrack();
