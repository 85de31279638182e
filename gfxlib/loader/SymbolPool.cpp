#include "gfxlib/loader/SymbolPool.h"

#include "gfxlib/ZJGLMemory.h"

#include <cstring>

namespace ZJGL
{

SymbolPool gSymbolPool = {0, SYMBOL_POOL_INITIAL_CAPACITY, nullptr};

static const char TABLE_NAME[] = "ZJGL::SymbolPool::mpSymbolTable";

static uint32_t EntryBytes(const SymbolEntry *entry)
{
    return (uint32_t)std::strlen(entry->Name) + 5;
}

static SymbolEntry **NewTable(uint32_t capacity)
{
    SymbolEntry **table = (SymbolEntry **)Alloc(capacity * (uint32_t)sizeof(SymbolEntry *), TABLE_NAME);
    if (table != nullptr)
        std::memset(table, 0, capacity * sizeof(SymbolEntry *));
    return table;
}

uint32_t SymbolPool::Hash(const char *name)
{
    uint32_t h = 0;
    for (const char *p = name; *p != 0; p++)
        h = h ^ (h << 5) ^ (uint32_t)(int32_t)(signed char)*p;
    return h;
}

void SymbolPool::Init()
{
    Count = 0;
    Capacity = SYMBOL_POOL_INITIAL_CAPACITY;
    Table = nullptr;
}

// Stores the entry in the first free slot from its home slot on; the table is
// never full here, because it doubles as soon as the count reaches the capacity.
static void Insert(SymbolPool *pool, SymbolEntry *entry)
{
    uint32_t slot = SymbolPool::Hash(entry->Name) % pool->Capacity;
    while (pool->Table[slot] != nullptr)
        slot = slot + 1 == pool->Capacity ? 0 : slot + 1;
    pool->Table[slot] = entry;
    pool->Count++;
}

// Doubles the table and inserts every entry again in old slot order. When the
// larger table cannot be had, the old one stays and the insertions keep
// probing it; a full table then refuses further entries (see Add).
static void Grow(SymbolPool *pool)
{
    const uint32_t oldCapacity = pool->Capacity;
    SymbolEntry **oldTable = pool->Table;
    SymbolEntry **table = NewTable(oldCapacity * 2);
    if (table == nullptr)
        return;
    pool->Table = table;
    pool->Capacity = oldCapacity * 2;
    pool->Count = 0;
    for (uint32_t i = 0; i < oldCapacity; i++)
    {
        if (oldTable[i] != nullptr)
            Insert(pool, oldTable[i]);
    }
    Free(oldTable, oldCapacity * (uint32_t)sizeof(SymbolEntry *));
}

const char *SymbolPool::Add(const char *name, uint32_t value)
{
    if (Capacity == 0)
        Capacity = SYMBOL_POOL_INITIAL_CAPACITY;
    if (Table == nullptr)
    {
        Table = NewTable(Capacity);
        if (Table == nullptr)
            return nullptr;
    }
    if (Count >= Capacity)
        return nullptr;
    const uint32_t length = (uint32_t)std::strlen(name);
    SymbolEntry *entry = (SymbolEntry *)Alloc(length + 5, "ZJGL::SymbolEntry");
    if (entry == nullptr)
        return nullptr;
    entry->Value = value;
    std::memcpy(entry->Name, name, length + 1);
    Insert(this, entry);
    if (Count >= Capacity)
        Grow(this);
    return entry->Name;
}

uint32_t SymbolPool::Find(const char *name, uint8_t *found) const
{
    *found = 0;
    if (Table == nullptr)
        return 0;
    uint32_t slot = Hash(name) % Capacity;
    for (uint32_t n = 0; n < Capacity + 2; n++)
    {
        const SymbolEntry *entry = Table[slot];
        if (entry != nullptr && std::strcmp(entry->Name, name) == 0)
        {
            *found = 1;
            return entry->Value;
        }
        slot = slot + 1 == Capacity ? 0 : slot + 1;
    }
    return 0;
}

void SymbolPool::Clear()
{
    if (Table == nullptr)
        return;
    for (uint32_t i = 0; i < Capacity; i++)
    {
        if (Table[i] != nullptr)
        {
            Free(Table[i], EntryBytes(Table[i]));
            Table[i] = nullptr;
        }
    }
    Count = 0;
}

void SymbolPool::Destroy()
{
    Clear();
    if (Table != nullptr)
        Free(Table, Capacity * (uint32_t)sizeof(SymbolEntry *));
    Table = nullptr;
}

} // namespace ZJGL
