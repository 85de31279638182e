#pragma once
// Track markers: named points with a heading placed in the track data (start and finish lines,
// the starting positions of each direction, and other spots the race, cameras and HUD look up by
// name). Their chunk (0x34146) is registered with the world's other run-time chunk handlers.
#include <cstdint>

struct bChunk;

const uint32_t BCHUNK_TRACK_MARKERS = 0x34146;

int LoadTrackMarkerChunk(bChunk *chunk);
int UnloadTrackMarkerChunk(bChunk *chunk);
