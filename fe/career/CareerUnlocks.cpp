/*
 * Maps car parts and performance packages to unlock categories, then uses category and level to
 * find a price, rating points or an unlock condition. Conditions are checked against the global
 * career save and the career lookups. The career tests at the end share two flags: the owned flag
 * asks what the current career car has, the table flag asks whether the level is open. Either
 * answer is enough when both flags are set, and with neither flag the result is false.
 */
#include "fe/career/CareerUnlocks.h"

#include "base/StringHash.h"
#include "cars/parts/CarPart.h"
#include "cars/parts/CarSlots.h"
#include "cars/parts/CarTypeInfo.h"
#include "fe/career/CareerGarageTables.h"
#include "fe/career/CareerLookups.h"
#include "fe/career/CareerSaveData.h"
#include "fe/career/PerformancePackageTable.h"
#include "feng/FEDatabase.h"

// Categories of the slots not decided by the part (0: none).
struct SlotCategory
{
    // The result for any slot from FirstSlot to LastSlot, both included.
    int Category;
    int FirstSlot;
    int LastSlot;
};

// Slots that no row covers have no category, such as slot 5, and the lookup then gives 0.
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
// This level lies beyond the three a category record holds, so each function here handles it
// apart: it has no price, takes fixed rating points and is never open.
static const int UNLOCK_LEVEL_SPECIAL = 4;

// The part decides first and the slot table answers only for what is left. Paint goes by base
// name, vinyl layers by group and carbon parts by slot, each returning at once; the spinner and
// kit 5 hood tests then pick out single parts.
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
        // An unlisted paint name still gets a category, so such paint is subject to the level
        // conditions of 38.
        return 38;
    }
    if (slot >= CARSLOT_VINYL_LAYER0 && slot <= CARSLOT_VINYL_LAYER3)
    {
        const int group = part->GetKitNumber();
        // Groups 0 to 13 run straight from 41 to 54, but later ones do not: group 25 gives 55.
        return group < 28 ? sVinylGroupCategories[group] : 0;
    }
    if (part->GetAttribute(ATTRIB_CARBON, 0) != 0)
    {
        // A carbon part never falls through to the table, so outside these four slots its category
        // is 0.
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
    // Both single cases must come before the table, which would give the slot's ordinary category.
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

// Package categories 0 to 9 map one to one onto unlock categories 1 to 10 in a different order: 0
// gives 6 and 3 gives 1. Anything else gives 0.
int UnlockTypeToCategory(int packageCategory)
{
    static const int categories[10] = {6, 5, 4, 1, 9, 3, 8, 2, 7, 10};
    return packageCategory >= 0 && packageCategory < 10 ? categories[packageCategory] : 0;
}

// Gives one slot to stand for a category, so it is not a full inverse of the slot table: 27 gives
// 156 although slot 158 belongs to it too. Categories without a row, such as 23, give -1, so
// callers must check before using the result as a slot.
int UnlockCategoryToSlot(int category)
{
    static const struct
    {
        int Category;
        int Slot;
    } slots[] = {
        {11, CARSLOT_HOOD},       {12, CARSLOT_SPOILER},        {13, CARSLOT_FRONT_WHEEL}, {14, 15}, {15, 14},
        {16, 11},                 {17, 2},                      {18, 1},                   {19, CARSLOT_WING_MIRROR},
        {20, CARSLOT_ROOF},       {21, 16},                     {22, 6},                   {24, 159},
        {25, 154},                {27, 156},                    {30, 34},                  {33, 31},
        {35, 160},                {36, 161},
    };
    for (const auto &row : slots)
    {
        if (row.Category == category)
            return row.Slot;
    }
    return -1;
}

// The level entry of a category's level 1..3; null when the loaded table does not hold it.
static const PartUnlockLevel *FindUnlockLevel(int category, int level)
{
    const PartUnlockCategory *record = GetPartUnlockCategory(category);
    if (record == nullptr || level < 1 || level > 3)
        return nullptr;
    return &record->Levels[level - 1];
}

// The price comes from the level entry of the part's category; a missing entry and a price of zero
// or less both give 0.
int GetPartUnlockValue(int slot, const CarPart *part)
{
    if (part == nullptr)
        return 0;
    const int category = PartSlotToUnlockCategory(slot, part);
    int level = part->GetUpgradeLevel();
    if (level >= UNLOCK_LEVEL_SPECIAL)
        return 0;
    if (level == 0)
    {
        // Only decals have a price at level 0, and they take that of level 1.
        if (category != UNLOCK_CATEGORY_DECALS)
            return 0;
        level = 1;
    }
    const PartUnlockLevel *entry = FindUnlockLevel(category, level);
    return entry != nullptr && entry->Price > 0 ? entry->Price : 0;
}

// Levels 1 to 3 read their points from the table, while the special level uses the fixed values
// below. A stored -1 is passed on unchanged; GetCarPartRatingPoints turns it into 0.
int GetPartRatingPoints(int category, int level)
{
    if (level == 0 || category < 1 || category > NUM_UNLOCK_CATEGORIES)
        return 0;
    if (level == UNLOCK_LEVEL_SPECIAL)
    {
        switch (category)
        {
        case 11:
        case 12:
        case 13:
        case 34:
        case 74:
        case 75:
            return 400;
        case 22:
            return 1000;
        case 62:
            return 100;
        default:
            return 0;
        }
    }
    const PartUnlockLevel *entry = FindUnlockLevel(category, level);
    return entry != nullptr ? entry->Points : 0;
}

int GetCarPartRatingPoints(int carTypeIndex, int slot, const CarPart *part)
{
    if (part == nullptr)
        return 0;
    // The paint a car type comes with earns no points; other base paint is rated like any part.
    if (slot == CARSLOT_BASE_PAINT)
    {
        const CarTypeInfo *type = GetCarTypeInfoByIndex(carTypeIndex);
        if (type != nullptr && type->StockPaintKey == part->GetKey())
            return 0;
    }
    const int points = GetPartRatingPoints(PartSlotToUnlockCategory(slot, part), part->GetUpgradeLevel());
    return points == -1 ? 0 : points;
}

// The number of races of a kind (condition kinds 2 regular, 3 ZEZ, 4 sponsor) completed in a
// stage: the stored keys of that kind.
static int CountStageRaces(int kind, int stage)
{
    // The stage can come straight from a table condition, so it is checked before it indexes
    // Stages.
    if (stage < 0 || stage >= CAREER_STAGES)
        return 0;
    const CareerStageProgress &progress = TheCareerSaveData.Stages[stage];
    const uint32_t *keys = kind == 2 ? progress.RegularRaces : kind == 3 ? progress.ZezRaces : progress.SponsorRaces;
    const int size = kind == 2 ? CAREER_STAGE_REGULAR_RACES
                     : kind == 3 ? CAREER_STAGE_ZEZ_RACES
                                 : CAREER_STAGE_SPONSOR_RACES;
    // A zero key marks a free place. The whole array is scanned, so the used places need not be
    // adjacent.
    int count = 0;
    for (int i = 0; i < size; i++)
        count += keys[i] != 0 ? 1 : 0;
    return count;
}

// For kind 1 the whole value identifies a shop. For kinds 2 to 4 it packs the stage in the upper
// 16 bits and the races needed in the lower 16: 0x00020003 asks for 3 races in stage 2. Any other
// kind is no condition, so the level is open. The unsigned conversion keeps the shift from
// spreading a sign bit into the stage.
static bool IsLevelEntryOpen(const PartUnlockLevel &entry)
{
    const uint32_t value = (uint32_t)entry.ConditionValue;
    switch (entry.ConditionKind)
    {
    case 1:
        return gCareerLookups.IsShopOpen(value);
    case 2:
    case 3:
    case 4:
        return CountStageRaces(entry.ConditionKind, (int)(value >> 16)) >= (int)(value & 0xFFFF);
    default:
        return true;
    }
}

// The level tests come first, so neither a code nor a table entry can open the special level or
// close level 0.
bool IsUnlockLevelOpen(int category, int level, int)
{
    if (level == UNLOCK_LEVEL_SPECIAL)
        return false;
    if (level == 0)
        return true;
    // The code opens levels 1 to 3 of this category at once; without it their table conditions
    // still apply.
    if (category == UNLOCK_CATEGORY_CODE_SWITCH && gCareerLookups.IsCategory68Unlocked())
        return true;
    const PartUnlockLevel *entry = FindUnlockLevel(category, level);
    // A level the table does not hold has no condition to fail and counts as open.
    return entry == nullptr || IsLevelEntryOpen(*entry);
}

// This is the divisor of the unlock ratio. Levels without a condition are left out, since they are
// open from the start and would raise the ratio of a new career.
int CountConditionedLevels()
{
    int count = 0;
    for (int c = 1; c <= NUM_UNLOCK_CATEGORIES; c++)
    {
        for (int level = 1; level <= 3; level++)
        {
            const PartUnlockLevel *entry = FindUnlockLevel(c, level);
            count += entry != nullptr && entry->ConditionKind >= 1 && entry->ConditionKind <= 4 ? 1 : 0;
        }
    }
    return count;
}

// Uses the same condition filter as CountConditionedLevels, so the count cannot exceed that one;
// keep the two filters alike.
int CountOpenLevels()
{
    int count = 0;
    for (int c = 1; c <= NUM_UNLOCK_CATEGORIES; c++)
    {
        const PartUnlockCategory *record = GetPartUnlockCategory(c);
        for (int level = 1; record != nullptr && level <= 3; level++)
        {
            const PartUnlockLevel &entry = record->Levels[level - 1];
            // The test goes by the numbers stored in the record, so these must agree with the
            // record's place in the table.
            if (entry.ConditionKind >= 1 && entry.ConditionKind <= 4 &&
                IsUnlockLevelOpen(record->Number, entry.LevelNumber, UNLOCK_FLAG_CAREER_TABLE))
                count++;
        }
    }
    return count;
}

bool IsCareerPartUnlocked(int flags, int slot, const CarPart *part)
{
    if (part == nullptr)
        return false;
    const int level = part->GetUpgradeLevel();
    bool unlocked = false;
    if ((flags & UNLOCK_FLAG_CAREER_OWNED) != 0)
    {
        const GarageCarRecord *car = TheCareerSaveData.GetCurrentCareerCar();
        // A level 0 part passes without a purchase, and even without a current car.
        unlocked = level == 0 || (car != nullptr && car->IsPartOwned(slot, part));
    }
    if ((flags & UNLOCK_FLAG_CAREER_TABLE) != 0)
    {
        const int category = PartSlotToUnlockCategory(slot, part);
        // Parts of this category are opened one by one through their own key, so their level plays
        // no role here.
        if (category == UNLOCK_CATEGORY_CODE_PART)
            unlocked = unlocked || gCareerLookups.IsCodeUnlocked(UNLOCK_CODE_PART, (int)part->GetKey());
        else
            unlocked = unlocked || IsUnlockLevelOpen(category, level, flags);
    }
    return unlocked;
}

// The package that holds a performance part id; null when none does.
static const PerformancePackage *FindPackageOfPart(int partId)
{
    // The first package listing the id wins. Null packages are skipped by the inner condition, and
    // the part count is capped so that it cannot run past Parts.
    for (int i = 0; i < PerformancePackageTable::GetCount(); i++)
    {
        const PerformancePackage *package = PerformancePackageTable::GetPackage(i);
        for (uint32_t p = 0; package != nullptr && p < package->PartCount && p < PERFORMANCE_PACKAGE_MAX_PARTS; p++)
        {
            if (package->Parts[p].Id == partId)
                return package;
        }
    }
    return nullptr;
}

// Unlike IsCareerPartUnlocked, the owned flag requires a current car and a purchase in every case.
// Under the table flag the part takes the category and level of its package; a part in no package
// gains nothing from it.
bool IsCareerPerformancePartUnlocked(int flags, int partId)
{
    bool unlocked = false;
    if ((flags & UNLOCK_FLAG_CAREER_OWNED) != 0)
    {
        const GarageCarRecord *car = TheCareerSaveData.GetCurrentCareerCar();
        unlocked = car != nullptr && car->Purchases.IsPerformancePartBought(partId);
    }
    if ((flags & UNLOCK_FLAG_CAREER_TABLE) != 0)
    {
        const PerformancePackage *package = FindPackageOfPart(partId);
        if (package != nullptr)
            unlocked = unlocked || IsUnlockLevelOpen(UnlockTypeToCategory(package->Category), package->Level, flags);
    }
    return unlocked;
}

bool IsCareerPackageUnlocked(int flags, int packageCategory, int level)
{
    bool unlocked = false;
    if ((flags & UNLOCK_FLAG_CAREER_OWNED) != 0)
    {
        const GarageCarRecord *car = TheCareerSaveData.GetCurrentCareerCar();
        const PerformancePackage *package = PerformancePackageTable::Find(packageCategory, level);
        // One bought part is enough to count the package as unlocked: with 1 of 3 parts bought the
        // result is true. A missing car or package ends the loop before its first pass.
        for (uint32_t p = 0; car != nullptr && package != nullptr && p < package->PartCount &&
                             p < PERFORMANCE_PACKAGE_MAX_PARTS;
             p++)
            unlocked = unlocked || car->Purchases.IsPerformancePartBought(package->Parts[p].Id);
    }
    // The package category must be translated first, because the level table uses the other
    // numbering.
    if ((flags & UNLOCK_FLAG_CAREER_TABLE) != 0)
        unlocked = unlocked || IsUnlockLevelOpen(UnlockTypeToCategory(packageCategory), level, flags);
    return unlocked;
}
