#pragma once
// For tests and benchmarks: the track paths of a straight road with the given zones, loaded as a
// track's would be (in pool memory) and linked; Unload puts them away again.
#include "tools/TrackDataWriter.h"

#include <cstdint>
#include <vector>

// The loaded path data (free it with UnloadZoneTrack); null when the loader refused it.
uint8_t *LoadZoneTrack(const std::vector<PathZoneDesc> &zones, float roadLength = 100.0f);
void UnloadZoneTrack(uint8_t *track);
