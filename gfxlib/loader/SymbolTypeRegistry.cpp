/*
 * Maps a type name to a pair of functions through two name pools and one growing array. Register
 * writes both functions into the next row and stores the row number under the name in each pool.
 * FindFirst and FindSecond look the name up in their own pool and read their half of that row. The
 * two global registries are constant-initialised, so they can be used without calling Init, and
 * the destructor of one static object releases them together with the symbol pool at exit.
 */
#include "gfxlib/loader/SymbolTypeRegistry.h"

#include "gfxlib/ZJGLMemory.h"

#include <cstring>

namespace ZJGL
{

SymbolTypeRegistry gSymbolTypes = {{0, SYMBOL_POOL_INITIAL_CAPACITY, nullptr},
                                   {0, SYMBOL_POOL_INITIAL_CAPACITY, nullptr},
                                   nullptr,
                                   0,
                                   0};
SymbolTypeRegistry gRuntimeAllocators = {{0, SYMBOL_POOL_INITIAL_CAPACITY, nullptr},
                                         {0, SYMBOL_POOL_INITIAL_CAPACITY, nullptr},
                                         nullptr,
                                         0,
                                         0};

static const char FUNCTIONS_NAME[] = "ZJGL::SymbolTypeRegistry functions";

void SymbolTypeRegistry::Init()
{
    First.Init();
    Second.Init();
    Functions = nullptr;
    Rows = 0;
    RowCapacity = 0;
}

bool SymbolTypeRegistry::Register(const char *type, SymbolFunction first, SymbolFunction second)
{
    if (Rows == RowCapacity)
    {
        // Capacity counts rows of two pointers: the first table has 16 rows, and the 17th
        // registration moves it to 32.
        const uint32_t capacity = RowCapacity == 0 ? 16 : RowCapacity * 2;
        SymbolFunction *functions =
            (SymbolFunction *)Alloc(capacity * 2 * (uint32_t)sizeof(SymbolFunction), FUNCTIONS_NAME);
        // The old table is still in place here, so types registered earlier are still found.
        if (functions == nullptr)
            return false;
        if (Functions != nullptr)
        {
            std::memcpy(functions, Functions, Rows * 2 * sizeof(SymbolFunction));
            // Free is given the block's size, so this must run before RowCapacity takes its new
            // value.
            Free(Functions, RowCapacity * 2 * (uint32_t)sizeof(SymbolFunction));
        }
        Functions = functions;
        RowCapacity = capacity;
    }
    // The row is filled before the pools name it, so a name always leads to a
    // filled row even when the second Add runs out of memory.
    const uint32_t row = Rows++;
    Functions[row * 2] = first;
    Functions[row * 2 + 1] = second;
    return First.Add(type, row) != nullptr && Second.Add(type, row) != nullptr;
}

SymbolFunction SymbolTypeRegistry::FindFirst(const char *type) const
{
    uint8_t found;
    const uint32_t row = First.Find(type, &found);
    // Row 3 keeps its pair in elements 6 and 7; this reads the even one.
    return found && row < Rows ? Functions[row * 2] : nullptr;
}

SymbolFunction SymbolTypeRegistry::FindSecond(const char *type) const
{
    uint8_t found;
    const uint32_t row = Second.Find(type, &found);
    return found && row < Rows ? Functions[row * 2 + 1] : nullptr;
}

void SymbolTypeRegistry::Destroy()
{
    First.Destroy();
    Second.Destroy();
    // The size comes from RowCapacity, so the reset has to follow.
    if (Functions != nullptr)
        Free(Functions, RowCapacity * 2 * (uint32_t)sizeof(SymbolFunction));
    Functions = nullptr;
    Rows = 0;
    RowCapacity = 0;
}

bool RegisterSymbolType(const char *type, SymbolConstructor constructor, SymbolDestructor destructor)
{
    // SymbolFunction is for storage only: a caller must cast back to the registered shape before
    // calling.
    return gSymbolTypes.Register(type, (SymbolFunction)constructor, (SymbolFunction)destructor);
}

bool RegisterRuntimeAllocator(const char *type, RuntimeAllocator allocator, RuntimeFree free)
{
    return gRuntimeAllocators.Register(type, (SymbolFunction)allocator, (SymbolFunction)free);
}

// The globals live for the whole run and give their memory back at exit.
static struct GlobalPoolsAtExit
{
    ~GlobalPoolsAtExit()
    {
        gSymbolPool.Destroy();
        gSymbolTypes.Destroy();
        gRuntimeAllocators.Destroy();
    }
} sGlobalPoolsAtExit;

} // namespace ZJGL
