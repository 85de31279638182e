#pragma once
// The dyno's roller model of the demo data: a resident solid pack in the
// global bundle holding "XO_DYNOROLLERA_1A_01", whose bounding sphere gives
// the dyno its roller radius.
#include <cstdint>
#include <vector>

// The roller model's bounding-sphere radius as written.
float GetDemoDynoRollerRadius();
// Appends the roller's solid pack to a chunk tree.
void AppendDemoDynoModelChunks(std::vector<uint8_t> *tree);
