#include "feng/text/CreditsText.h"

#include "base/MemoryPool.h"
#include "base/files/bFile.h"
#include "feng/text/LocalisedText.h"

#include <cstdio>
#include <cstring>

namespace
{
const wchar16 BYTE_ORDER_MARK = 0xFEFF;
const wchar16 SWAPPED_BYTE_ORDER_MARK = 0xFFFE;
} // namespace

void BuildCreditsFileName(char *out, int size, int language, int territory, int secondTerritory)
{
    const char *prefix = "";
    const char *name = GetLanguageName(language);
    if (language == 0)
    {
        if (territory == 0)
            prefix = "NA_";
        else if (secondTerritory == 1 || (secondTerritory >= 5 && secondTerritory <= 9))
            prefix = "UK_";
        else
            name = "GERMAN";
    }
    std::snprintf(out, (size_t)size, "CREDITS\\%s%s.TXT", prefix, name);
}

bool CreditsText::Load(const char *path)
{
    Free();
    int size = 0;
    uint8_t *bytes = (uint8_t *)bReadWholeFile(path, &size, 0);
    if (bytes == nullptr)
        return false;
    const bool loaded = LoadBytes(bytes, size);
    bFree(bytes);
    return loaded;
}

bool CreditsText::LoadBytes(const uint8_t *bytes, int size)
{
    Free();
    // Whole characters only: an odd last byte is not one, and a file of fewer than two bytes
    // holds none.
    const int units = size > 0 ? size / 2 : 0;
    if (bytes == nullptr || units == 0)
        return false;
    Buffer = (wchar16 *)bMalloc((units + 1) * (int)sizeof(wchar16), 0);
    if (Buffer == nullptr)
        return false;
    const bool bigEndian = bytes[0] == 0xFE && bytes[1] == 0xFF;
    for (int i = 0; i < units; i++)
    {
        const uint8_t lo = bytes[2 * i + (bigEndian ? 1 : 0)], hi = bytes[2 * i + (bigEndian ? 0 : 1)];
        const wchar16 c = (wchar16)(lo | hi << 8);
        Buffer[i] = c == '\r' || c == '\n' ? 0 : c;
    }
    Buffer[units] = 0;
    End = Buffer + units;
    Current = nullptr; // no line given yet: Next gives none, so a roll starts with First
    return true;
}

// Breaks every line longer than width at its spaces. Walking a line, a break point is kept at
// each space that follows a non-space character; once more than width characters have passed
// and a break point is known, the run of spaces there becomes terminators and the text after
// it counts as a new line. A line with no such space stays long, and a line of width characters
// or fewer is never broken.
void CreditsText::Wrap(int width)
{
    if (Buffer == nullptr)
        return;
    wchar16 *p = Buffer;
    while (p < End)
    {
        if (*p == 0 || *p == BYTE_ORDER_MARK)
        {
            p++;
            continue;
        }
        wchar16 *start = p, *breakAt = nullptr;
        int count = 0;
        while (p < End && *p != 0)
        {
            if (*p == ' ' && p != start && p[-1] != ' ')
                breakAt = p;
            count++;
            if (count > width && breakAt != nullptr)
            {
                wchar16 *q = breakAt;
                while (q < End && *q == ' ')
                    *q++ = 0;
                if (p < q)
                {
                    // The break ran up to or past the current character: the new line starts
                    // after the spaces.
                    p = q;
                    count = 0;
                }
                else
                {
                    count = (int)(p - q) + 1;
                    p++;
                }
                start = q;
                breakAt = nullptr;
                continue;
            }
            p++;
        }
    }
}

const wchar16 *CreditsText::First()
{
    if (Buffer == nullptr)
        return nullptr;
    wchar16 *p = Buffer;
    if (*p == BYTE_ORDER_MARK)
        p++;
    while (p < End && *p == 0)
        p++;
    Current = p;
    return p < End ? p : nullptr;
}

const wchar16 *CreditsText::Next()
{
    if (Buffer == nullptr || Current == nullptr || Current >= End)
        return nullptr;
    wchar16 *p = Current;
    while (p < End && *p != 0)
        p++;
    while (p < End && *p == 0)
        p++;
    if (p >= End)
        return nullptr;
    Current = p;
    return p;
}

void CreditsText::Free()
{
    if (Buffer != nullptr)
        bFree(Buffer);
    Buffer = Current = End = nullptr;
}
