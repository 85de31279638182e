#pragma once
// The demo's AI tuning table (chunk 0x34B00 of the global bundle), from the
// tables in DemoAITuning.cpp: catch-up curves, the ten skill records and the
// traffic spawn ranges.
#include "tools/AIDataWriter.h"

#include <cstdint>
#include <vector>

AITuningDesc BuildDemoAITuning();
// Appends the chunk to a chunk tree (after padding that keeps its payload aligned).
void AppendDemoAITuningChunks(std::vector<uint8_t> *tree);
