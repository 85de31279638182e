#pragma once
// The demo's camera tracks, in the global bundle: route cameras for the demo
// circuit's roads in both directions, the intro scene's "Track 0", one track for
// each of the six generic camera categories, and the camera editor's three
// textures in a pack of their own.
#include <cstdint>
#include <vector>

// The route (0x8003B200), scene (0x8003B201) and generic (0x8003B202) camera
// chunks and the editor's texture pack, appended to a bundle tree.
void AppendDemoCameraChunks(std::vector<uint8_t> *tree);
