// STAND-IN: see CareerGarageTables.h.
#include "fe/career/CareerGarageTables.h"

#include "base/StringHash.h"
#include "cars/parts/CarPart.h"
#include "cars/parts/CarSlots.h"

// Categories of the slots not decided by the part (0: none).
struct SlotCategory
{
    // Both slot bounds belong to the range, so the row {19, 3, 4} matches slots 3 and 4.
    int Category;
    int FirstSlot;
    int LastSlot;
};

// The ranges do not overlap, so each slot has at most one category. A category with separated
// slots takes several rows: 19 covers slots 3 to 4 and slot 32.
static const SlotCategory sSlotCategories[] = {
    {11, 9, 9},       {12, 12, 12},     {13, 29, 30},     {14, 15, 15},     {15, 14, 14},     {16, 11, 11},
    {17, 2, 2},       {18, 1, 1},       {19, 3, 4},       {19, 32, 32},     {20, 7, 7},       {21, 16, 16},
    {22, 6, 6},       {23, 163, 166},   {24, 159, 159},   {25, 154, 154},   {26, 155, 155},   {27, 156, 156},
    {27, 158, 158},   {28, 157, 157},   {29, 162, 162},   {30, 34, 34},     {31, 35, 46},     {32, 153, 153},
    {33, 31, 31},     {35, 160, 160},   {36, 161, 161},   {40, 68, 68},     {76, 52, 58},     {76, 97, 152},
    {77, 73, 73},     {78, 71, 71},     {79, 70, 70},     {80, 69, 69},     {81, 74, 74},     {82, 72, 72},
    {83, 75, 75},     {84, 76, 76},     {85, 93, 93},     {86, 96, 96},
};

// Vinyl groups 0..27 to their categories.
static const uint8_t sVinylGroupCategories[28] = {41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54,
                                                  56, 57, 58, 59, 65, 66, 67, 60, 61, 64, 62, 55, 63, 68};

static const uint32_t ATTRIB_CARBON = 0x721AFF7Cu;

// Cases that depend on the part are tested before the slot table, which would otherwise answer by
// slot alone. Their order matters too: a carbon hood of kit 5 gives 75, because the carbon test
// returns before the kit test.
int PartSlotToUnlockCategory(int slot, const CarPart *part)
{
    if (part == nullptr)
        return 0;
    const uint32_t brand = part->GetBaseNameKey();
    if (slot == CARSLOT_BASE_PAINT)
    {
        static const struct
        {
            const char *Name;
            int Category;
        } brands[] = {{"METAL", 38}, {"GLOSS", 37}, {"PEARL", 39}, {"MUFFLER", 78}, {"RIM", 77}, {"HOSE", 40}};
        for (const auto &b : brands)
        {
            if (brand == bStringHash(b.Name))
                return b.Category;
        }
        // Paint with a name outside the list shares the category of METAL.
        return 38;
    }
    if (slot >= CARSLOT_VINYL_LAYER0 && slot <= CARSLOT_VINYL_LAYER3)
    {
        const int group = part->GetKitNumber();
        // The kit number serves as the vinyl group: group 14 gives 56, and groups from 28 on give
        // 0.
        return group < 28 ? sVinylGroupCategories[group] : 0;
    }
    if (part->GetAttribute(ATTRIB_CARBON, 0) != 0)
    {
        // Every branch returns, so a carbon part in another slot gets 0 and never reaches the slot
        // table.
        switch (slot)
        {
        case CARSLOT_ROOF:
            return 70;
        case CARSLOT_HOOD:
            return 75;
        case CARSLOT_SPOILER:
            return 74;
        case CARSLOT_WING_MIRROR:
            return 69;
        default:
            return 0;
        }
    }
    if (slot == CARSLOT_FRONT_WHEEL && brand == bStringHash("SPINNER"))
        return 33;
    if (slot == CARSLOT_HOOD && part->GetKitNumber() == 5)
        return 34;
    for (const SlotCategory &row : sSlotCategories)
    {
        if (slot >= row.FirstSlot && slot <= row.LastSlot)
            return row.Category;
    }
    return 0;
}

// Price lookup by the part's category and upgrade level. Levels from 4 on have no table entry and
// give 0, as does a missing category record.
int GetPartUnlockValue(int slot, const CarPart *part)
{
    if (part == nullptr)
        return 0;
    const int category = PartSlotToUnlockCategory(slot, part);
    int level = part->GetUpgradeLevel();
    if (level >= 4)
        return 0;
    if (level == 0)
    {
        // Level 0 parts cost nothing except decals, which are priced as level 1.
        if (category != UNLOCK_CATEGORY_DECALS)
            return 0;
        level = 1;
    }
    const PartUnlockCategory *record = GetPartUnlockCategory(category);
    if (record == nullptr)
        return 0;
    // Levels count from 1 and the array from 0, so level 3 reads Levels[2]. A negative stored
    // price becomes 0.
    const int price = record->Levels[level - 1].Price;
    return price < 0 ? 0 : price;
}
