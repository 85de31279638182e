#pragma once
// The front end's 16-bit text, its display-options record and a global flag of its navigation bar.
#include "base/bString.h"

#include <cstdint>

struct FEString
{
    wchar16 *Text;    // from bMalloc; null when empty
    int32_t Capacity; // characters the buffer holds, the terminator included

    FEString() : Text(nullptr), Capacity(0) {}
    ~FEString();
    FEString(const FEString &) = delete;
    FEString &operator=(const FEString &) = delete;

    // Converts 8-bit language text (through the loaded language's character map, else
    // character by character), growing the buffer to the length + 1. False when the buffer cannot
    // grow; the string then keeps its text.
    bool SetFrom8Bit(const char *text);
};

// The front end's display options.
struct FEOptionsRecord
{
    float Half;              // 0.5
    float Seven;             // 0.7
    float HalfByte;          // 127.5
    float Size[2];           // 12.4 twice
    float Scales[11];        // 1.0
    int32_t Counters[4];     // 2, 2, 3, 3
    uint8_t FlagsA[7];       // 1
    uint8_t FlagsB[7];       // 1
    uint8_t LanguageFlag;    // set for languages other than English
    uint8_t Reserved;
    int32_t Words[4];

    // The defaults; every field not named above 0.
    void Init();
};

// A global byte of the front end, cleared by the navigation bar.
extern uint8_t gFENavigationFlag;
void ClearGlobalFlag();
