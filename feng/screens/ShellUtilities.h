#pragma once
// Small operations the shell lends to the rest of the game: colour packing for the customisation
// and the HUD, the input-device kind test, a record's first and second words, and the memory reserved once
// for the two screens that must never fail to be created (the loading tips and the chyron).
#include <cstddef>
#include <cstdint>

struct InputDeviceRecord;

// (d << 24) | (a << 16) | (b << 8) | c, each argument an 8-bit channel.
uint32_t PackColour(uint8_t a, uint8_t b, uint8_t c, uint8_t d);
// Each float truncated to an integer channel (clamped to 0..255) and packed as
// (f3 << 24) | (f0 << 16) | (f1 << 8) | f2.
uint32_t PackColourFromFloats(float f0, float f1, float f2, float f3);
// The same channels packed in argument order: (f0 << 24) | (f1 << 16) | (f2 << 8) | f3.
uint32_t PackColourFromFloatsInOrder(float f0, float f1, float f2, float f3);

// True for a keyboard: the record's device kind code 19 maps to kind 1 (20 and 21 to 3, 22 to
// 2, others 0). A null record is not one.
bool IsInputDeviceKind1(const InputDeviceRecord *record);

// The record's first and second 32-bit words (little-endian, read without alignment needs); the
// first word of a null record reads 0.
uint32_t ReadFirstWord(const void *record);
uint32_t GetSecondWord(const void *record);

enum FEReservedScreen
{
    FE_RESERVED_LOADING_TIPS = 0,
    FE_RESERVED_CHYRON = 1,
};
// The blocks reserved for the two screens; null until reserved.
extern void *gLoadingTipsScreenMemory;
extern void *gChyronScreenMemory;
// Takes a block of the given size (the screen class's own size) from the base pools for the
// screen and keeps it in the screen's global for the whole run. A block already reserved is
// kept when it is large enough and replaced when it is not. Returns the block, null when the
// pools are out of memory.
void *ReserveScreenMemory(FEReservedScreen screen, size_t size);
// The size of a screen's reserved block (0 when none).
size_t ReservedScreenMemorySize(FEReservedScreen screen);
