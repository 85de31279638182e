#pragma once
// The section slot table: one entry per section number (0..2799), through which
// the data of a section's chunk kinds (scenery, trigger spheres) is found. A slot
// is made when the first of its chunks loads and returned when the last goes;
// slots come from a fixed store of 512.

#include <cstdint>

struct SectionScenery;
struct SectionTriggerHeader;

const int SECTION_SLOT_STORE_SIZE = 512;

struct SectionSlot
{
    int32_t RefCount;
    SectionScenery *Scenery;         // chunk 0x34101 of the section, or null
    uint32_t Unused[4];
    SectionTriggerHeader *Triggers;  // chunk 0x36001 of the section, or null
    SectionSlot *NextFree;
};

struct SectionSlotTable
{
    // The slot of a number, made (zeroed) when missing; its reference count rises
    // by one. Null for a number outside 0..2799 or when the store is used up.
    static SectionSlot *Acquire(int number);
    // Drops one reference; at 0 the slot goes back to the store.
    static void Release(int number);
    // The slot of a number, or null.
    static SectionSlot *Get(int number);
    static int CountInUse();
};
