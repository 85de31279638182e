// ZJGL::SymbolTypeRegistry: functions keyed by a symbol type name, in two pools
// that always receive the same names. gSymbolTypes gives a loaded image's typed
// symbols their constructor and destructor; gRuntimeAllocators gives the
// "RUNTIME_ALLOC::" symbols of a type their allocator and free function.
//
// The pools hold 32-bit values, so the functions themselves sit in a table of
// the registry and the pools map a type to its row.
#pragma once

#include "gfxlib/loader/SymbolPool.h"

#include <cstdint>

class DynamicLoader;

namespace ZJGL
{

// The function shapes the loader calls. Addresses are the 32-bit references of
// the image's memory (bRef32.h).
typedef void (*SymbolConstructor)(uint32_t address, DynamicLoader *loader, const char *name);
typedef void (*SymbolDestructor)(uint32_t address);
// name after the "RUNTIME_ALLOC::" prefix, loader, extra value out, keep flag
// out, full name -> the address given to the symbol.
typedef uint32_t (*RuntimeAllocator)(const char *name, DynamicLoader *loader, uint32_t *extra, uint8_t *keep,
                                     const char *fullName);
typedef void (*RuntimeFree)(uint32_t address, uint32_t extra);

// Any of the above, as stored.
typedef void (*SymbolFunction)();

struct SymbolTypeRegistry
{
    SymbolPool First;
    SymbolPool Second;
    SymbolFunction *Functions; // rows of {first, second}
    uint32_t Rows;
    uint32_t RowCapacity;

    void Init();
    // Adds the type to both pools; false when memory runs out (nothing added).
    bool Register(const char *type, SymbolFunction first, SymbolFunction second);
    // The function, or null when the type is not registered.
    SymbolFunction FindFirst(const char *type) const;
    SymbolFunction FindSecond(const char *type) const;
    void Destroy();
};

// Constructors (first) and destructors (second) of typed symbols.
extern SymbolTypeRegistry gSymbolTypes;
// Allocators (first) and free functions (second) of run-time allocated symbols.
extern SymbolTypeRegistry gRuntimeAllocators;

// Typed registration into the two global registries.
bool RegisterSymbolType(const char *type, SymbolConstructor constructor, SymbolDestructor destructor);
bool RegisterRuntimeAllocator(const char *type, RuntimeAllocator allocator, RuntimeFree free);

} // namespace ZJGL
