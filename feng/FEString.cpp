/*
 * Fills the front end's text buffers from 8-bit strings, sets the display options to their
 * defaults and clears the navigation byte.
 */
#include "feng/FEString.h"

#include "base/MemoryPool.h"
#include "feng/text/LocalisedText.h"

#include <cstring>

uint8_t gFENavigationFlag = 0;

FEString::~FEString()
{
    if (Text != nullptr)
        bFree(Text);
}

bool FEString::SetFrom8Bit(const char *text)
{
    if (text == nullptr)
        text = "";
    const int length = bStrLen(text);
    // Capacity counts the terminator, so five characters need a capacity of 6; the buffer never
    // shrinks.
    if (length + 1 > Capacity)
    {
        wchar16 *grown = (wchar16 *)bMalloc((length + 1) * (int)sizeof(wchar16), 0);
        // The old buffer is freed only once the new one exists, so a failed allocation leaves the
        // text intact.
        if (grown == nullptr)
            return false;
        if (Text != nullptr)
            bFree(Text);
        Text = grown;
        Capacity = length + 1;
    }
    ConvertTextToFE(Text, Capacity, text);
    return true;
}

void FEOptionsRecord::Init()
{
    // Must come first, since it wipes the whole record.
    memset(this, 0, sizeof(*this));
    Half = 0.5f;
    Seven = 0.7f;
    HalfByte = 127.5f;
    Size[0] = Size[1] = 12.4f;
    for (float &scale : Scales)
        scale = 1.0f;
    Counters[0] = Counters[1] = 2;
    Counters[2] = Counters[3] = 3;
    memset(FlagsA, 1, sizeof(FlagsA));
    memset(FlagsB, 1, sizeof(FlagsB));
    LanguageFlag = GetCurrentLanguage() != 0 ? 1 : 0;
}

void ClearGlobalFlag()
{
    gFENavigationFlag = 0;
}
