#include "feng/FEString.h"

#include "base/MemoryPool.h"
#include "feng/LocalisedText.h"

#include <cstring>

static const wchar16 *sCharacterTable = nullptr;
uint8_t gFENavigationFlag = 0;

void SetFECharacterTable(const wchar16 *table)
{
    sCharacterTable = table;
}

const wchar16 *GetFECharacterTable()
{
    return sCharacterTable;
}

void ConvertToFEChars(const wchar16 *table, wchar16 *destination, int size, const char *text)
{
    int i = 0;
    for (; i < size - 1 && text[i] != 0; i++)
        destination[i] = table[(uint8_t)text[i]];
    if (size > 0)
        destination[i] = 0;
}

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
    if (length + 1 > Capacity)
    {
        wchar16 *grown = (wchar16 *)bMalloc((length + 1) * (int)sizeof(wchar16), 0);
        if (grown == nullptr)
            return false;
        if (Text != nullptr)
            bFree(Text);
        Text = grown;
        Capacity = length + 1;
    }
    if (sCharacterTable != nullptr)
        ConvertToFEChars(sCharacterTable, Text, Capacity, text);
    else
        bStrCpyToWide(Text, text);
    return true;
}

void FEOptionsRecord::Init()
{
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
