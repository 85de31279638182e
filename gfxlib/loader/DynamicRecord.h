// DynamicRecord: the loader's view of one loaded image, kept in the list of
// loaded images (newest first) through which later images resolve their
// undefined symbols. The tables point into the image itself.
#pragma once

#include "gfxlib/loader/DynamicLoader.h"

#include <cstdint>

const int DYNAMIC_RECORD_BUCKETS = 256;

struct DynamicRecord
{
    DynamicRecord *Next;
    DynamicRecord *Prev;
    const char *StringTable; // ".strtab"
    uint32_t StringTableSize;
    uint8_t Relocated;
    int32_t SymbolCount;
    uint8_t *SymbolTable;    // ".symtab", 16-byte ElfSymbol records
    uint8_t *SectionHeaders; // 40-byte ElfSectionHeader records
    uint8_t *ElfHeader;      // the image
    uint32_t SectionCount;
    uint32_t ImageRef;       // the image's 32-bit reference
    int32_t Buckets[DYNAMIC_RECORD_BUCKETS]; // -1 when empty
    int32_t *Chains;         // per symbol: the next symbol of its bucket, or -1
    uint8_t *Defined;        // per symbol: 1 when defined in a section of the image
    DynamicLoader *Loader;
    DynamicResolver Resolver;
};

namespace ZJGL
{

// The loaded images, newest first.
extern DynamicRecord *gLoadedObjects;

// The address of a symbol defined in one image, 0 when it has none of that name
// (a symbol at address 0 cannot be told from a miss).
uint32_t dlsym(const DynamicRecord *record, const char *name);

// The ELF hash of a name (bytes sign-extended); its low 8 bits pick the bucket.
uint32_t ElfHash(const char *name);

} // namespace ZJGL
