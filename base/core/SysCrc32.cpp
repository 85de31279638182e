/*
 * Builds the table at compile time, so it is ready before any static initialisation runs.
 */
#include "base/core/SysCrc32.h"

struct Crc32Table
{
    uint32_t Entries[256];
    constexpr Crc32Table() : Entries()
    {
        for (uint32_t i = 0; i < 256; i++)
        {
            // Entry 1 works out as the polynomial itself.
            uint32_t c = i << 24;
            for (int k = 0; k < 8; k++)
                c = (c & 0x80000000u) ? (c << 1) ^ 0x04C11DB7u : (c << 1);
            Entries[i] = c;
        }
    }
};
static constexpr Crc32Table kCrcTable;

const uint32_t *SysCrc32Table()
{
    return kCrcTable.Entries;
}
