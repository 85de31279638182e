/*
 * Keeps what was bought for a career car as bits and converts the record to its saved bytes and
 * back. Marking a part and asking about it both go through FindPartWord, which turns the part's
 * ordinal within its car type and slot into one bit, so both look in the same place. Performance
 * parts are numbered directly and also leave a value in a list in order of purchase.
 */
#include "cars/garage/PurchaseRecord.h"

#include "cars/parts/CarPartDatabase.h"
#include "cars/parts/CarSlots.h"
#include "cars/parts/CarTypeInfo.h"
#include "cars/garage/GarageLinks.h"
#include "cars/garage/SaveBytes.h"

#include <cstring>

void PurchaseRecord::Clear()
{
    memset(this, 0, sizeof(*this));
}

static bool IsNeverRecorded(int slot)
{
    return slot == CARSLOT_BASE_PAINT || (slot >= CARSLOT_PAINT_ENGINE && slot <= CARSLOT_PAINT_EXHAUST) ||
           slot == CARSLOT_PAINT_RIM;
}

// The word holding a part's bit, and the bit; null when nothing is recorded for it.
static uint32_t *FindPartWord(PurchaseRecord *record, int carType, int slot, const CarPart *part, uint32_t *bit)
{
    if (part == nullptr || slot < 0 || slot >= CAR_SLOT_COUNT || IsNeverRecorded(slot))
        return nullptr;
    if (carType < 0 || carType >= PURCHASE_UNKNOWN_CAR_TYPE || GetCarTypeInfoByIndex(carType) == nullptr)
        return nullptr;
    const int count = TheCarPartDatabase.CountParts(carType, slot, 0, -1);
    const int n = TheCarPartDatabase.GetPartOrdinal(part, carType, slot, 0, -1);
    if (n >= count)
        return nullptr; // not one of the car type's parts of this slot
    *bit = 1u << (n % 32);
    // For a hood, ordinal 37 gives bit 37 % 32 = 5 of word 37 / 32 = 1. Its group has 2 words, so
    // ordinal 64 would give word 2, which the last line refuses.
    const int word = n / 32;
    uint32_t *group = nullptr;
    int groupWords = 0;
    switch (slot)
    {
    case CARSLOT_ROOF:
        group = record->RoofBits, groupWords = 4;
        break;
    case CARSLOT_HOOD:
        group = record->HoodBits, groupWords = 2;
        break;
    case CARSLOT_SPOILER:
        group = record->SpoilerBits, groupWords = 4;
        break;
    // Both wheel slots use one group, so ordinal n means the same bit for either.
    case CARSLOT_FRONT_WHEEL:
    case CARSLOT_REAR_WHEEL:
        group = record->WheelBits, groupWords = 64;
        break;
    case CARSLOT_WING_MIRROR:
        group = record->WingMirrorBits, groupWords = 2;
        break;
    case CARSLOT_NOS_PURGE:
        group = record->NitrousPurgeBits, groupWords = 4;
        break;
    default:
    {
        const int category = gGarageLinks.PartSlotToUnlockCategory(slot, part);
        if (category < 0 || category >= PURCHASE_CATEGORY_WORDS)
            return nullptr;
        return &record->CategoryBits[category];
    }
    }
    return word < groupWords ? &group[word] : nullptr;
}

void PurchaseRecord::MarkPartOwned(int carType, int slot, const CarPart *part)
{
    uint32_t bit = 0;
    uint32_t *word = FindPartWord(this, carType, slot, part, &bit);
    if (word != nullptr)
        *word |= bit;
}

// The const_cast only lets the lookup be shared with marking; nothing is written through it.
bool PurchaseRecord::IsPartOwned(int carType, int slot, const CarPart *part) const
{
    uint32_t bit = 0;
    const uint32_t *word = FindPartWord(const_cast<PurchaseRecord *>(this), carType, slot, part, &bit);
    return word != nullptr && (*word & bit) != 0;
}

// Id 19 is bit 3 of byte 2. An id marked again keeps its bit but still takes another list entry,
// and a value of 0 leaves its entry looking free.
void PurchaseRecord::MarkPerformancePart(int id, int value)
{
    if (id < 0 || id >= (int)sizeof(PerformanceBits) * 8)
        return;
    PerformanceBits[id / 8] |= (uint8_t)(1u << (id % 8));
    for (int32_t &entry : PurchaseList)
    {
        if (entry == 0)
        {
            entry = value;
            return;
        }
    }
}

bool PurchaseRecord::IsPerformancePartBought(int id) const
{
    if (id < 0 || id >= (int)sizeof(PerformanceBits) * 8)
        return false;
    return (PerformanceBits[id / 8] & (1u << (id % 8))) != 0;
}

// Writes exactly 960 bytes, so the buffer must hold that many. The order differs from the one in
// memory (MoneySpent comes before the hood bits), and Read has to follow the same order step by
// step.
void PurchaseRecord::Write(uint8_t *out) const
{
    SaveWriter w(out);
    w.Words(CategoryBits, PURCHASE_CATEGORY_WORDS);
    w.Bytes(PerformanceBits, sizeof(PerformanceBits));
    w.Words(WheelBits, 64);
    w.Words(RoofBits, 4);
    w.Words(SpoilerBits, 4);
    w.Words(WingMirrorBits, 2);
    w.Word((uint32_t)MoneySpent);
    w.Words(HoodBits, 2);
    w.Words((const uint32_t *)PurchaseList, PURCHASE_LIST_SIZE);
    w.Words(NitrousPurgeBits, 4);
}

void PurchaseRecord::Read(const uint8_t *in)
{
    SaveReader r(in);
    r.Words(CategoryBits, PURCHASE_CATEGORY_WORDS);
    r.Bytes(PerformanceBits, sizeof(PerformanceBits));
    r.Words(WheelBits, 64);
    r.Words(RoofBits, 4);
    r.Words(SpoilerBits, 4);
    r.Words(WingMirrorBits, 2);
    MoneySpent = (int32_t)r.Word();
    r.Words(HoodBits, 2);
    r.Words((uint32_t *)PurchaseList, PURCHASE_LIST_SIZE);
    r.Words(NitrousPurgeBits, 4);
}
