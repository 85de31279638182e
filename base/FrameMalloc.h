// The per-frame bump allocator of rendering: no headers, never freed one by one,
// reset once a frame by the render frame. Main thread only.
#pragma once

struct FrameMallocArena
{
    char *Top;
    char *End;
    bool Overflow;
    int Shortfall; // bytes refused since the last reset
};
extern FrameMallocArena bFrameArena;

// Points the arena at [memory, memory + size) and clears the overflow record.
void FrameMallocReset(void *memory, int size);

// Takes size bytes rounded up to 16; null (and counted as shortfall) when the new
// top would reach the end.
void *FrameMalloc(int size);

// Takes n 4x4 float matrices (n * 64 bytes).
void *FrameMallocMatrices(int n);
