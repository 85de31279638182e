#pragma once
// The render engine's start-up and shut-down: the two frame scratch buffers,
// the named pools of its fixed-size records, the streaming state, then the
// display (window and device). Also the per-frame reset of the scratch
// memory and the sorted-table searches the engine's indexes use.

#include "platform/Window.h"
#include "render/engine/eDisplay.h"

#include <cstdint>

enum
{
    FRAME_BUFFER_SIZE = 409600,
};

// Once at program start-up: frame buffers, the "ePolySlotPool", "eModelSlotPool",
// "TexturePackSlotPool" and "eStreamingPackSlotPool" pools with the request
// slots and the hibernation pack, the default light, the light-material
// records, the animation library's start, then the display (eInitDisplay,
// whose result is returned: 0 when the window and the device are up).
int eInitEngine(PlatformWindowProc windowProc);
// Lets the display go if it is still up, then frees the buffers and pools.
void eShutdownEngine();

// Once a frame before any frame allocation: records the frame's use and
// overflow and swaps the buffers, so that memory taken in frame N stays valid
// through frame N + 1 and is reused in frame N + 2.
void eResetFrameMemory();

// The frame memory's statistics.
struct eFrameMemoryStats
{
    int32_t LastFrameUse;      // bytes used by the last frame
    int32_t FrameBeforeLastUse;
    int32_t LargestUse;
    int32_t LargestOverflow;   // the largest shortfall of a frame
};
const eFrameMemoryStats &eGetFrameMemoryStats();

// The first record of a table sorted ascending by an unsigned key at the key
// offset of records of stride bytes whose key equals the given one; null when
// none does, or for a null table, a count of 0 or less, or a stride that
// cannot hold the key. The 32-bit and the 8-bit key forms.
const void *eBinarySearchU32(uint32_t key, const void *table, int count, int keyOffset, int stride);
const void *eBinarySearchU8(uint8_t key, const void *table, int count, int keyOffset, int stride);

// Sets the two view matrices (identity and zero).
void InitViewMatrices();
// Clears the per-frame render counters at the start of a frame.
void eClearFrameCounters();
