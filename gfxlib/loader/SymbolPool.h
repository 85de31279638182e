// ZJGL::SymbolPool: the graphics library's table of named 32-bit values, an
// open-addressing hash table with linear probing that doubles before it fills.
// The global pool holds names that resource objects may import (DynamicLoader
// consults it when an image leaves a symbol undefined); the symbol-type
// registries are built from pairs of pools.
#pragma once

#include <cstdint>

namespace ZJGL
{

// One entry: the value, then the name with its NUL (name length + 5 bytes).
struct SymbolEntry
{
    uint32_t Value;
    char Name[];
};

const uint32_t SYMBOL_POOL_INITIAL_CAPACITY = 256;

struct SymbolPool
{
    uint32_t Count;
    uint32_t Capacity;
    SymbolEntry **Table; // null until the first insertion

    // Count 0, capacity 256, no table.
    void Init();
    // Adds an entry (an existing entry of the same name stays) and returns the
    // entry's copy of the name; null when memory runs out.
    const char *Add(const char *name, uint32_t value);
    // The value of the first entry of that name met from its home slot; *found
    // tells a hit from a miss. A miss looks at capacity + 2 slots.
    uint32_t Find(const char *name, uint8_t *found) const;
    // Frees every entry; the table and its capacity stay.
    void Clear();
    // Clear, then frees the table.
    void Destroy();

    // h = h ^ (h << 5) ^ c over the name's bytes, sign-extended.
    static uint32_t Hash(const char *name);
};

// The global pool, initialised before main and destroyed at exit.
extern SymbolPool gSymbolPool;

} // namespace ZJGL
