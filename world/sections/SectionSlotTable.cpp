/*
 * Maps section numbers to reference-counted slots drawn from a fixed store. Unused slots form a
 * chain through NextFree; Acquire takes its head for a new number and Release puts the slot back
 * when the count reaches 0. Each successful Acquire needs one matching Release.
 */
#include "world/sections/SectionSlotTable.h"

#include "world/sections/SectionNumber.h"

#include <cstring>

static SectionSlot *sSlots[SECTION_NUMBER_LIMIT];
static SectionSlot sSlotStore[SECTION_SLOT_STORE_SIZE];
static SectionSlot *sFreeSlots;
static int sSlotsInUse;
static bool sStoreReady;

static void PrepareStore()
{
    if (sStoreReady)
        return;
    // Chains the store in index order, ending in null.
    for (int i = 0; i < SECTION_SLOT_STORE_SIZE; i++)
        sSlotStore[i].NextFree = i + 1 < SECTION_SLOT_STORE_SIZE ? &sSlotStore[i + 1] : nullptr;
    sFreeSlots = &sSlotStore[0];
    sStoreReady = true;
}

SectionSlot *SectionSlotTable::Acquire(int number)
{
    if (number < 0 || number >= SECTION_NUMBER_LIMIT)
        return nullptr;
    PrepareStore();
    SectionSlot *slot = sSlots[number];
    if (slot == nullptr)
    {
        slot = sFreeSlots;
        if (slot == nullptr)
            return nullptr;
        // Read before the memset below, which wipes the link.
        sFreeSlots = slot->NextFree;
        std::memset(slot, 0, sizeof(*slot));
        sSlots[number] = slot;
        sSlotsInUse++;
    }
    slot->RefCount++;
    return slot;
}

void SectionSlotTable::Release(int number)
{
    if (number < 0 || number >= SECTION_NUMBER_LIMIT)
        return;
    SectionSlot *slot = sSlots[number];
    if (slot == nullptr)
        return;
    if (--slot->RefCount > 0)
        return;
    // The entry is emptied first so Get no longer finds the slot; its old contents stay until
    // Acquire zeroes it for reuse.
    sSlots[number] = nullptr;
    slot->NextFree = sFreeSlots;
    sFreeSlots = slot;
    sSlotsInUse--;
}

SectionSlot *SectionSlotTable::Get(int number)
{
    if (number < 0 || number >= SECTION_NUMBER_LIMIT)
        return nullptr;
    return sSlots[number];
}

int SectionSlotTable::CountInUse()
{
    return sSlotsInUse;
}
