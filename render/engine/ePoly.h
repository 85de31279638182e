#pragma once
// ePoly: a screen quad of four corners with texture coordinates and colours,
// drawn by the 2D pass, and the small colour, list and detail services the
// renderer shares with its callers.
#include "base/bList.h"

#include <cstddef>
#include <cstdint>

struct ePoly
{
    float Corners[4][4];   // x, y, z and one float not used here
    float UVs[4][2];
    uint8_t Colours[4][4]; // red, green, blue, alpha
    uint8_t Flags;         // bit 1: use the corners' z with depth test and writes
    char Kind;             // 'a' projected texture coordinates, 'r' and 's' masked polygons

    // Corners (0, 0, 0), (64, 0, 0), (64, 64, 0), (0, 64, 0), texture
    // coordinates (0, 0) to (1, 1), every colour 0x80808080, flags 0.
    void Init();
    // The device colour of a corner (alpha << 24 | red << 16 | green << 8 | blue).
    uint32_t GetDeviceColour(int corner) const;
};
static_assert(sizeof(ePoly) == 116, "poly record");
static_assert(offsetof(ePoly, Colours) == 96 && offsetof(ePoly, Flags) == 112, "poly record");

enum
{
    EPOLY_FLAG_DEPTH = 0x02,
};

// alpha << 24 | red << 16 | green << 8 | blue.
inline uint32_t eColourFromBytes(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha)
{
    return (uint32_t)alpha << 24 | (uint32_t)red << 16 | (uint32_t)green << 8 | blue;
}

// Makes the head an empty list (next = previous = head) and returns it.
inline bNode *InitEmptyList(bNode *head)
{
    head->Next = head->Prev = head;
    return head;
}

// The world detail the track renderer draws: "g_WorldLodLevel" 2 or 3 gives
// 2, 1 gives 1, anything else 0.
int eGetWorldDetail();
