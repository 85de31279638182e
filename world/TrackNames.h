#pragma once
// The language keys of track names.
#include <cstdint>

// FEHashFormat of "TRACK_NAME_%d" (or "REVERSE_TRACK_NAME_%d") with the track's number; 0 for a
// track number that has no record.
uint32_t GetTrackNameStringHash(int trackNumber, bool reversed);
