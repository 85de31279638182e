// The chunk handlers of the spline container 0x8003B000: each child chunk holds
// one spline record and its points, loaded in place.
#pragma once

#include "base/files/bChunk.h"

// Both return 0 for any other id.
int LoadQuickSplineChunk(bChunk *chunk);
int UnloadQuickSplineChunk(bChunk *chunk);
