#pragma once
// What the player has bought for a career car: one bit per owned part (grouped by unlock
// category, with own groups for roofs, hoods, spoilers, rims, wing mirrors and nitrous purges),
// the performance parts bought and the order they were bought in, and the money spent on the car.
#include <cstddef>
#include <cstdint>

struct CarPart;

enum
{
    PURCHASE_RECORD_SIZE = 960,
    PURCHASE_CATEGORY_WORDS = 87,
    PURCHASE_LIST_SIZE = 68,
    // Car type index used for a car whose type is not known; it names no car type.
    PURCHASE_UNKNOWN_CAR_TYPE = 46,
};

struct PurchaseRecord
{
    uint32_t CategoryBits[PURCHASE_CATEGORY_WORDS]; // word c: unlock category c
    uint8_t PerformanceBits[16];                    // bit n: performance part n
    uint32_t WheelBits[64];                         // slots 29 and 30
    uint32_t RoofBits[4];                           // slot 7
    uint32_t SpoilerBits[4];                        // slot 12
    uint32_t WingMirrorBits[2];                     // slot 32
    uint32_t HoodBits[2];                           // slot 9
    uint32_t NitrousPurgeBits[4];                   // slot 162
    int32_t PurchaseList[PURCHASE_LIST_SIZE];       // performance purchases in order; 0 = free
    int32_t MoneySpent;

    // Zeroes all 960 bytes.
    void Clear();
    // Records a part of a car of the given car type as owned. Paint slots 63, 68..71 and 73 are
    // never recorded, nor a part that is not among the car type's parts of the slot, a part of
    // an unknown car type, or one whose bit lies outside its group.
    void MarkPartOwned(int carType, int slot, const CarPart *part);
    // Whether the part's bit is set; false wherever marking would record nothing.
    bool IsPartOwned(int carType, int slot, const CarPart *part) const;
    // Sets bit `id` of the performance bits and stores `value` in the first free entry of the
    // purchase list (the list keeps its 68 entries when full). Ids outside 0..127 do nothing.
    void MarkPerformancePart(int id, int value);
    bool IsPerformancePartBought(int id) const;

    // The record in its saved order: category bits, performance bits, wheel, roof, spoiler and
    // wing-mirror bits, the money spent, hood bits, the purchase list, nitrous-purge bits.
    void Write(uint8_t *out) const;
    void Read(const uint8_t *in);
};
static_assert(sizeof(PurchaseRecord) == PURCHASE_RECORD_SIZE, "purchase record");
static_assert(offsetof(PurchaseRecord, PerformanceBits) == 348, "purchase record");
static_assert(offsetof(PurchaseRecord, WheelBits) == 364, "purchase record");
static_assert(offsetof(PurchaseRecord, NitrousPurgeBits) == 668, "purchase record");
static_assert(offsetof(PurchaseRecord, PurchaseList) == 684, "purchase record");
static_assert(offsetof(PurchaseRecord, MoneySpent) == 956, "purchase record");
