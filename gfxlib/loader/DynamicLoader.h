// DynamicLoader: one relocatable resource object (a 32-bit ELF image inside a
// data chunk) loaded in place. Construction checks the image, builds its symbol
// record (DynamicRecord.h), resolves every relocation against the image itself,
// the images loaded before it, the resolver, the global symbol pool and the
// run-time allocators, patches the image, and hands each typed symbol whose type
// is registered to its constructor (SymbolTypeRegistry.h). Afterwards the host
// asks for symbols by type ("Skeleton", "AnimationBank").
//
// Images are data. Nothing in an image is ever executed: relocation only adds
// values to words and half-words in place, including the instruction-word
// relocation types (jump targets, high and low halves), whose patched words are
// kept as the tools expect them but never run. Typed symbols are handed to
// registered library functions, never called.
//
// Images lie in pool memory (bundles load there), so every address the loader
// computes, compares or patches is a 32-bit reference of that memory
// (bRef32.h): a patched pointer field of a record reads back through
// bRef32<T>. Absolute symbols keep their values.
//
// An image whose tables do not lie inside its bytes (sections past its end,
// symbol or section indices beyond their tables, names beyond ".strtab",
// relocations past their section's end, patches into the loader's own tables)
// is refused: it gets no record, one message, and its bytes are not touched.
// Everything else the loader cannot handle is printed and noted in Status, and
// loading goes on.
#pragma once

#include "gfxlib/loader/SymbolTypeRegistry.h"

#include <cstdint>

struct DynamicRecord;

// A symbol as the loader reports it.
struct DynamicSymbolInfo
{
    const char *Name;    // null when there is no such symbol
    const char *Type;    // "" for an untyped symbol
    uint32_t Address;    // a 32-bit reference (bRef32Decode), an absolute value, or 0
    uint8_t DefinedHere; // 0 when the value came from outside the image
};

// Optional host callback: the address of an undefined name, *found set when known.
typedef uint32_t (*DynamicResolver)(const char *name, uint8_t *found);

// Status bits; 0 after a clean load.
enum : uint32_t
{
    DYNAMIC_LOADER_REFUSED = 0x01,         // the image failed its checks and has no symbols
    DYNAMIC_LOADER_NO_SYMBOL_TABLE = 0x02, // no ".symtab"
    DYNAMIC_LOADER_UNSUPPORTED = 0x04,     // a section, symbol or relocation kind was printed and passed over
    DYNAMIC_LOADER_UNRESOLVED = 0x08,      // undefined symbols were patched with their own values
    DYNAMIC_LOADER_JUMP_RANGE = 0x10,      // a jump was patched beyond its reach
    DYNAMIC_LOADER_NO_MEMORY = 0x20,       // the library's allocation function failed
};

// One constructed symbol, destroyed when the image unloads.
struct DynamicDestructorEntry
{
    ZJGL::SymbolDestructor Destructor;
    uint32_t Address;
};

// One kept run-time allocation, freed when the image unloads.
struct DynamicRuntimeAllocation
{
    ZJGL::RuntimeFree Free;
    uint32_t Address;
    uint32_t Extra;
    DynamicRuntimeAllocation *Next;
};

class DynamicLoader
{
public:
    // Loads the image (16-byte aligned, in pool memory) in place and resolves it.
    // An image can be loaded once only: loading rewrites it.
    DynamicLoader(void *image, uint32_t size, DynamicResolver resolver);
    DynamicLoader(const DynamicLoader &) = delete;
    DynamicLoader &operator=(const DynamicLoader &) = delete;

    // Patches the image and constructs its typed symbols; runs once.
    void Resolve();

    // Symbol index (0 .. count - 1); all fields zero outside the range or
    // without a record.
    DynamicSymbolInfo GetSymbol(int32_t index) const;
    int32_t GetSymbolCount() const;

    // From symbol *iterator on, the first symbol of exactly this type: fills
    // *info, sets *iterator one past it and returns true; false at the end.
    bool FindNextSymbol(const char *type, int32_t *iterator, DynamicSymbolInfo *info) const;
    bool FindNextSymbolAddress(const char *type, int32_t *iterator, uint32_t *address) const;

    // The bytes of the image from an address on, 0 for an address outside the
    // image: the typed-symbol constructors bound their reads with it.
    uint32_t BytesAt(uint32_t address) const;

    // True when [address, address + size) lies inside the loaded image and
    // shares no byte with the tables the loader keeps reading (the ELF header,
    // the section headers, symbol, string and relocation tables): the bytes a
    // typed-symbol constructor may rewrite. False without a record.
    bool IsDataRange(uint32_t address, uint32_t size) const;

    // Unlinks the image (later images no longer resolve against it), then runs
    // the destructors last to first and frees the run-time allocations.
    void Unload();

    // The status as words, e.g. "unresolved symbols, jump out of range"
    // ("loaded" for 0); returns the buffer.
    const char *DescribeStatus(char *buffer, int size) const;

    DynamicRecord *Record;
    int32_t DestructorCount;
    DynamicDestructorEntry *Destructors;
    DynamicRuntimeAllocation *RuntimeAllocations;
    uint8_t *Image;
    uint32_t ImageSize;
    DynamicResolver Resolver;
    uint8_t Resolved;
    uint32_t Status;

private:
    void ConstructSymbols();
    void ReleaseRecord();
    void RunDestructors();

    int32_t DestructorCapacity;
};
