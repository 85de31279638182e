/*
 * Converts null-terminated text between UTF-8, 16-bit units and an 8-bit code page, and searches
 * text. The converters from UTF-8 walk by Utf8DecodeChar and fall back on StepLength where it
 * cannot decode, so they keep moving forward and stop at the terminator. The string converters
 * count the terminator in their result: empty or null text gives 1, and 0 means there was no room
 * even for that.
 */
#include "net/lib/NetText.h"

int Utf8DecodeChar(const char *bytes, uint16_t *code)
{
    const unsigned char *b = (const unsigned char *)bytes;
    if (b[0] < 0x80)
    {
        *code = b[0];
        return 1;
    }
    if ((b[0] & 0xE0) == 0xC0)
    {
        // C3 A9 gives 3 << 6 | 0x29 = 0xE9; a terminator in place of the follow byte makes the
        // sequence undecodable.
        if (b[1] == 0) return 4;
        *code = (uint16_t)((b[0] & 0x1Fu) << 6 | (b[1] & 0x3Fu));
        return 2;
    }
    if ((b[0] & 0xF0) == 0xE0)
    {
        if (b[1] == 0 || b[2] == 0) return 4;
        *code = (uint16_t)((b[0] & 0x0Fu) << 12 | (b[1] & 0x3Fu) << 6 | (b[2] & 0x3Fu));
        return 3;
    }
    // Stray follow bytes and leads from 0xF0 up land here; 4 is a verdict, not a length to step
    // by.
    return 4;
}

// Bytes of the character a lead byte starts, never past the terminator.
static int StepLength(const unsigned char *p)
{
    int n = 1;
    if ((p[0] & 0xE0) == 0xC0)
        n = 2;
    else if ((p[0] & 0xF0) == 0xE0)
        n = 3;
    else if (p[0] >= 0x80)
        n = 4;
    for (int i = 1; i < n; i++)
        if (p[i] == 0) return i;
    return n;
}

int Utf8Length(const char *text)
{
    if (text == nullptr) return 0;
    int count = 0;
    // A four-byte character counts as one here though Utf8ToWide drops it, so the count can exceed
    // the units written there.
    for (const unsigned char *p = (const unsigned char *)text; *p != 0; p += StepLength(p)) count++;
    return count;
}

int Utf8ToWide(uint16_t *out, int capacity, const char *text)
{
    if (out == nullptr || capacity < 1) return 0;
    int n = 0;
    const unsigned char *p = (const unsigned char *)(text != nullptr ? text : "");
    while (*p != 0 && n < capacity - 1)
    {
        uint16_t code;
        const int used = Utf8DecodeChar((const char *)p, &code);
        if (used != 4) out[n++] = code;
        p += used == 4 ? StepLength(p) : used;
    }
    out[n] = 0;
    return n + 1;
}

int CodePageToUtf8(char *out, int capacity, const char *text, const uint16_t table[256])
{
    if (out == nullptr || capacity < 1) return 0;
    int n = 0;
    for (const unsigned char *p = (const unsigned char *)(text != nullptr ? text : ""); *p != 0; p++)
    {
        const uint16_t c = table[*p];
        unsigned char encoded[3];
        int length;
        if (c < 0x80)
        {
            encoded[0] = (unsigned char)c;
            length = 1;
        }
        else if (c < 0x800)
        {
            encoded[0] = (unsigned char)(0xC0 | c >> 6);
            encoded[1] = (unsigned char)(0x80 | (c & 0x3F));
            length = 2;
        }
        else
        {
            encoded[0] = (unsigned char)(0xE0 | c >> 12);
            encoded[1] = (unsigned char)(0x80 | (c >> 6 & 0x3F));
            encoded[2] = (unsigned char)(0x80 | (c & 0x3F));
            length = 3;
        }
        // A character goes in whole or not at all: with capacity 4 and 2 bytes written, a two-byte
        // one would need 4 > 3 and ends the loop.
        if (n + length > capacity - 1) break;
        for (int i = 0; i < length; i++) out[n++] = (char)encoded[i];
    }
    out[n] = 0;
    return n + 1;
}

// The byte of a code in the range table, or -1 when no range holds it.
static int LookUp(const uint16_t *ranges, uint16_t code)
{
    if (ranges == nullptr) return -1;
    const uint16_t *r = ranges;
    while (r[1] != 0)
    {
        const uint16_t first = r[0];
        const uint16_t last = r[1];
        if (last < first) return -1;  // a malformed table ends the search
        const unsigned char *bytes = (const unsigned char *)(r + 2);
        if (code >= first && code <= last) return bytes[code - first];
        const int count = last - first + 1;
        // The bytes lie two to a 16-bit unit, an odd count padded: 5 codes take 3 units, so the
        // next entry starts 5 units on.
        r += 2 + (count + 1) / 2;
    }
    return -1;
}

int Utf8ToCodePage(char *out, int capacity, const char *text, char replacement, const uint16_t *ranges)
{
    if (out == nullptr || capacity < 1) return 0;
    int n = 0;
    const unsigned char *p = (const unsigned char *)(text != nullptr ? text : "");
    while (*p != 0 && n < capacity - 1)
    {
        uint16_t code = 0;
        const int used = Utf8DecodeChar((const char *)p, &code);
        // p moves before the continue below, or a dropped character would be read again without
        // end.
        p += used == 4 ? StepLength(p) : used;
        int byte = used == 4 ? -1 : LookUp(ranges, code);
        if (byte == 255) byte = replacement != 0 ? -1 : 255;
        if (byte < 0)
        {
            if (replacement == 0) continue;
            byte = (unsigned char)replacement;
        }
        out[n++] = (char)byte;
    }
    out[n] = 0;
    return n + 1;
}

const char *FindTextNoCase(const char *text, const char *pattern)
{
    if (text == nullptr || pattern == nullptr || text[0] == 0) return nullptr;
    for (const char *t = text; *t != 0; t++)
    {
        // Bytes match when equal or when they differ in bit 0x20 alone, as 'A' 0x41 and 'a' 0x61
        // do. An empty pattern matches at the start of non-empty text.
        int i = 0;
        while (pattern[i] != 0 && t[i] != 0 && (t[i] == pattern[i] || (t[i] ^ pattern[i]) == 0x20)) i++;
        if (pattern[i] == 0) return t;
    }
    return nullptr;
}
