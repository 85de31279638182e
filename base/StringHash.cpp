/*
 * Computes multiply-by-33 name hashes, either case-sensitive or folded to upper case, and a
 * table-driven CRC; no function keeps state between calls.
 */
#include "base/StringHash.h"

#include "base/core/SysAscii.h"
#include "base/core/SysCrc32.h"

uint32_t bStringHashAppend(const char *text, uint32_t h)
{
    if (text == nullptr)
        return h;
    // Reading as unsigned char keeps bytes above 127 positive in the sum.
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
        h = h * 33 + (unsigned)SysFoldUpper(*p);
    }
    return h;
}

const uint32_t *bCrc32Table()
{
    return SysCrc32Table();
}

uint32_t bCrc32(const void *data, int length, uint32_t start)
{
    const uint32_t *table = SysCrc32Table();
    uint32_t c = start;
    if (length <= 0)
        return ~c;
    const unsigned char *p = (const unsigned char *)data;
    for (int i = 0; i < length; i++)
        c = table[((c >> 24) ^ p[i]) & 0xFF] ^ (c << 8);
    // The length follows the data, low byte first and without leading zero bytes, so 300 adds 0x2C
    // and then 0x01.
    for (uint32_t n = (uint32_t)length; n > 0; n >>= 8)
        c = table[((c >> 24) ^ (n & 0xFF)) & 0xFF] ^ (c << 8);
    return ~c;
}
