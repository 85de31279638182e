// bRef32<T>: a 32-bit reference for the pointer fields of records whose bytes
// come from files, bundles or the network. Such records keep their 32-bit layout
// on every platform; a pointer that the game stores into one after loading is
// kept as the offset of the target inside the memory pools' address range
// (bSystemMemory.h), 0 for null. Anything the memory pools hold - pool blocks,
// slot-pool slots, bundle buffers (bundles load into pool memory) - can be named
// this way; storing an address outside the range stops the program with bBreak.
//
// A loader fixes up a record in place after the bundle is in memory:
//
//     struct TrackMarker              // 16 bytes in the file
//     {
//         uint32_t NameHash;
//         bRef32<TrackMarker> Next;   // zero in the data, linked at load time
//         bRef32<void> Section;
//         int32_t Flags;
//     };
//     static_assert(sizeof(TrackMarker) == 16, "file layout");
//
//     TrackMarker *markers = (TrackMarker *)chunk->GetData();
//     for (int i = 0; i + 1 < count; i++)
//         markers[i].Next = &markers[i + 1];
//     ...
//     for (TrackMarker *m = first; m != nullptr; m = m->Next.Get())
//
// When streaming moves a block of such records by delta bytes, every reference
// into the moved block is adjusted with ref.Relocate(delta) (or, for references
// that may point elsewhere, ref.RelocateIfInside(oldStart, size, delta)).
#pragma once

#include "base/bSystemMemory.h"

#include <cstddef>
#include <cstdint>

// The offset of memory inside the pools' range: 0 for null; bBreak (and 0 when it
// returns) for an address outside the range.
uint32_t bRef32Encode(const void *memory);

// The address of an offset; null for 0.
inline void *bRef32Decode(uint32_t offset)
{
    return offset == 0 ? nullptr : bSystemArenaBase() + offset;
}

template <typename T> struct bRef32
{
    uint32_t Offset;

    T *Get() const { return (T *)bRef32Decode(Offset); }
    void Set(const T *memory) { Offset = bRef32Encode(memory); }
    bool IsNull() const { return Offset == 0; }

    bRef32 &operator=(T *memory)
    {
        Set(memory);
        return *this;
    }
    T *operator->() const { return Get(); }
    operator T *() const { return Get(); }

    // Moves a non-null reference by delta bytes (its target was moved).
    void Relocate(ptrdiff_t delta)
    {
        if (Offset != 0)
            Offset = bRef32Encode((const char *)Get() + delta);
    }

    // Moves the reference by delta only when it points into [start, start + size).
    void RelocateIfInside(const void *start, size_t size, ptrdiff_t delta)
    {
        const char *p = (const char *)Get();
        if (p != nullptr && p >= (const char *)start && p < (const char *)start + size)
            Offset = bRef32Encode(p + delta);
    }
};

static_assert(sizeof(bRef32<int>) == 4, "bRef32 is one 32-bit word");
