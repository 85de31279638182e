// The checks a relocatable object image passes before the loader touches it:
// every table the loader reads lies inside the image, every index and name
// offset it follows lands inside its table, every relocation patches bytes of
// its own section, and no patch or rewrite can reach a table the loader reads.
// An image that passes can be loaded without any further bounds test.
#pragma once

#include <cstdint>

// Where the loader's tables are, as found by the check.
struct ElfImageLayout
{
    uint32_t SectionHeaderOffset;
    uint32_t SectionCount;
    uint32_t NameTableIndex;   // the section-name string table
    int32_t SymbolTableIndex;  // the last SHT_SYMTAB section named ".symtab", or -1
    int32_t StringTableIndex;  // the last SHT_STRTAB section named ".strtab", or -1
};

// True when the image passes; otherwise false with the reason in words.
// Needs memory from the library's allocation function for images with
// relocations (false, "out of memory", when that fails).
bool CheckElfImage(const uint8_t *image, uint32_t size, ElfImageLayout *layout, char *reason, int reasonSize);
