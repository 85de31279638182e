#pragma once
// A recording kept in memory for the recording links: values and byte
// blocks in the order they came, played back in the same order.
#include <cstddef>
#include <cstdint>
#include <vector>

extern std::vector<uint32_t> gTape;
extern size_t gRead;
extern bool gPlaying;

// Installs the tape as the recording links: recording (playing false) from
// an empty tape, or playing back what it holds from its start.
void TapeStart(bool playing);
