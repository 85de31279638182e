#include "base/StringHash.h"

uint32_t bStringHashAppend(const char *text, uint32_t h)
{
    if (text == nullptr)
        return h;
    for (const unsigned char *p = (const unsigned char *)text; *p != 0; p++)
        h = h * 33 + *p;
    return h;
}

uint32_t bStringHash(const char *text)
{
    return bStringHashAppend(text, 0xFFFFFFFFu);
}

uint32_t FEHashUpper(const char *text)
{
    uint32_t h = 0xFFFFFFFFu;
    if (text == nullptr)
        return h;
    for (const unsigned char *p = (const unsigned char *)text; *p != 0; p++)
    {
        unsigned c = *p;
        if (c >= 'a' && c <= 'z')
            c -= 'a' - 'A';
        h = h * 33 + c;
    }
    return h;
}

// The 256-entry table of the CRC-32 polynomial 0x04C11DB7, most significant bit first.
struct Crc32Table
{
    uint32_t Entries[256];
    constexpr Crc32Table() : Entries()
    {
        for (uint32_t i = 0; i < 256; i++)
        {
            uint32_t c = i << 24;
            for (int k = 0; k < 8; k++)
                c = (c & 0x80000000u) ? (c << 1) ^ 0x04C11DB7u : (c << 1);
            Entries[i] = c;
        }
    }
};
static constexpr Crc32Table kCrcTable;

const uint32_t *bCrc32Table()
{
    return kCrcTable.Entries;
}

uint32_t bCrc32(const void *data, int length, uint32_t start)
{
    uint32_t c = start;
    if (length <= 0)
        return ~c;
    const unsigned char *p = (const unsigned char *)data;
    for (int i = 0; i < length; i++)
        c = kCrcTable.Entries[((c >> 24) ^ p[i]) & 0xFF] ^ (c << 8);
    for (uint32_t n = (uint32_t)length; n > 0; n >>= 8)
        c = kCrcTable.Entries[((c >> 24) ^ (n & 0xFF)) & 0xFF] ^ (c << 8);
    return ~c;
}
