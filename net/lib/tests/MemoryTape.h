#pragma once
// A recording kept in memory for the network recording links: values, and
// byte blocks one value a byte, in the order they came.
#include <cstddef>
#include <cstdint>
#include <vector>

struct MemoryTape
{
    std::vector<uint32_t> Values;
    size_t Read = 0;      // values played back so far
    bool Playing = false;
};

extern MemoryTape gMemoryTape;

// Empties the tape and installs its links, recording.
void MemoryTapeRecord();
// Plays the tape back from its start (the links stay installed).
void MemoryTapePlay();
