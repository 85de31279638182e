// The car physics data container (chunk 0x80034A30): stored part sets per car
// type, the rating bounds and the reference force curves, with the family's
// chunks 0x34A31 and 0x34A32. The physics also registers handlers for the
// chunks 0x34026 and 0x34027 at start-up.
#pragma once

#include "base/files/bChunk.h"

#include <cstdint>

const uint32_t BCHUNK_CAR_PHYSICS_DATA = 0x80034A30u;
const uint32_t BCHUNK_CAR_PHYSICS_PART_SETS = 0x34A31u;
const uint32_t BCHUNK_CAR_PHYSICS_CURVES = 0x34A32u;
const uint32_t BCHUNK_CAR_PHYSICS_34026 = 0x34026u;
const uint32_t BCHUNK_CAR_PHYSICS_34027 = 0x34027u;

// Chunk-table handlers of the car physics data; 0 for any other id.
int LoadCarPhysicsDataChunk(bChunk *chunk);
int UnloadCarPhysicsDataChunk(bChunk *chunk);
