#pragma once
// What the race rules read of the demo circuit beyond its shape: the split
// boundaries, the backward start line and the backward grid, in tables.
#include "tools/TrackDataWriter.h"

#include <cstdint>
#include <vector>

// Appends the race's markers to the circuit's markers.
void AppendDemoRaceMarkers(std::vector<TrackMarkerDesc> *markers, int trackNumber);
