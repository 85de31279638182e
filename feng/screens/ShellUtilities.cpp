/*
 * Packs colour channels into 32-bit words, tests a device record's kind, reads words from raw
 * records and keeps one memory block for each of two screens. The colour and record functions hold
 * no state. ReserveScreenMemory sets a screen's global pointer and its size entry together, so a
 * failed allocation leaves null and 0.
 */
#include "feng/screens/ShellUtilities.h"

#include <cstring>

#include "base/MemoryPool.h"
#include "input/InputDevices.h"

void *gLoadingTipsScreenMemory;
void *gChyronScreenMemory;
static size_t sReservedSizes[2];

uint32_t PackColour(uint8_t a, uint8_t b, uint8_t c, uint8_t d)
{
    return ((uint32_t)d << 24) | ((uint32_t)a << 16) | ((uint32_t)b << 8) | (uint32_t)c;
}

// A float channel as an integer 0..255 (truncated; out-of-range and NaN values clamp).
static uint32_t Channel(float f)
{
    // Written as a negated test so that NaN, which fails every ordered comparison, returns here
    // and never reaches the cast.
    if (!(f > 0.0f))
        return 0;
    if (f >= 255.0f)
        return 255;
    return (uint32_t)f;
}

uint32_t PackColourFromFloats(float f0, float f1, float f2, float f3)
{
    return (Channel(f3) << 24) | (Channel(f0) << 16) | (Channel(f1) << 8) | Channel(f2);
}

uint32_t PackColourFromFloatsInOrder(float f0, float f1, float f2, float f3)
{
    return (Channel(f0) << 24) | (Channel(f1) << 16) | (Channel(f2) << 8) | Channel(f3);
}

bool IsInputDeviceKind1(const InputDeviceRecord *record)
{
    return record != nullptr && record->GetDeviceKindClass() == 1;
}

static uint32_t ReadWordAt(const void *record, int offset)
{
    uint8_t b[4];
    memcpy(b, (const uint8_t *)record + offset, 4);
    // Shifts make the result independent of the machine's byte order: bytes 01 00 02 00 give
    // 0x00020001.
    return (uint32_t)b[0] | ((uint32_t)b[1] << 8) | ((uint32_t)b[2] << 16) | ((uint32_t)b[3] << 24);
}

uint32_t ReadFirstWord(const void *record)
{
    return record != nullptr ? ReadWordAt(record, 0) : 0;
}

uint32_t GetSecondWord(const void *record)
{
    return ReadWordAt(record, 4);
}

void *ReserveScreenMemory(FEReservedScreen screen, size_t size)
{
    void **slot = screen == FE_RESERVED_CHYRON ? &gChyronScreenMemory : &gLoadingTipsScreenMemory;
    size_t &kept = sReservedSizes[screen == FE_RESERVED_CHYRON ? 1 : 0];
    if (*slot != nullptr && kept >= size)
        return *slot;
    // The old block goes before the new one is taken, so growing invalidates earlier pointers and
    // copies no contents over.
    if (*slot != nullptr)
        bFree(*slot);
    *slot = bMalloc((int)size, 0);
    kept = *slot != nullptr ? size : 0;
    return *slot;
}

size_t ReservedScreenMemorySize(FEReservedScreen screen)
{
    return sReservedSizes[screen == FE_RESERVED_CHYRON ? 1 : 0];
}
