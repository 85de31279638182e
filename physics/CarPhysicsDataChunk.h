// The car physics data container (chunk 0x80034A30): stored part sets per car
// type, the rating bounds and the reference force curves.
#pragma once

#include "base/files/bChunk.h"

#include <cstdint>

const uint32_t BCHUNK_CAR_PHYSICS_DATA = 0x80034A30u;

// Chunk-table handlers of the car physics data; 0 for any other id.
int LoadCarPhysicsDataChunk(bChunk *chunk);
int UnloadCarPhysicsDataChunk(bChunk *chunk);
