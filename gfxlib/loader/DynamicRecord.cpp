/*
 * Looks up a name inside one loaded image through a 256-bucket hash table whose chains are symbol
 * indices. ElfHash picks the bucket, and dlsym walks the chain until a defined symbol of that name
 * turns up.
 */
#include "gfxlib/loader/DynamicRecord.h"

#include "gfxlib/ZJGLPrint.h"
#include "gfxlib/loader/ElfImage.h"

#include <cstring>

namespace ZJGL
{

DynamicRecord *gLoadedObjects;

uint32_t ElfHash(const char *name)
{
    uint32_t h = 0;
    for (const char *p = name; *p != 0; p++)
    {
        h = (h << 4) + (uint32_t)(int32_t)(signed char)*p;
        // The top four bits are folded into bits 4 to 7 and then cleared, so the hash stays below
        // 2^28.
        const uint32_t g = h & 0xF0000000u;
        if (g != 0)
            h ^= g >> 24;
        h &= ~g;
    }
    return h;
}

uint32_t dlsym(const DynamicRecord *record, const char *name)
{
    int32_t j = record->Buckets[ElfHash(name) & 0xFF];
    while (j != -1)
    {
        if (j < 0 || j >= record->SymbolCount)
        {
            Printf(0, "dlsym: Internal error. Bad j value %d (chain size %d)!\n", j, record->SymbolCount);
            return 0;
        }
        // Symbols resolved from outside are moved onto section 1, so the section index alone would
        // accept them; this flag keeps them out.
        if (record->Defined[j])
        {
            ElfSymbol symbol;
            std::memcpy(&symbol, record->SymbolTable + (uint32_t)j * sizeof(ElfSymbol), sizeof(symbol));
            if (symbol.SectionIndex >= 1 && symbol.SectionIndex < record->SectionCount &&
                std::strcmp(record->StringTable + symbol.Name, name) == 0)
            {
                ElfSectionHeader section;
                std::memcpy(&section, record->SectionHeaders + symbol.SectionIndex * sizeof(ElfSectionHeader),
                            sizeof(section));
                // Offset holds the section's 32-bit address once the image is loaded, so the sum
                // is an address and not a file position.
                return section.Offset + symbol.Value;
            }
        }
        j = record->Chains[j];
    }
    return 0;
}

} // namespace ZJGL
