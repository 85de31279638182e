/*
 * Answers which rim brands a car type offers, whether a rim belongs to one, and what brands and
 * parts are called. All brand lookups go through one set of tables, hashed from the name table on
 * the first call and kept from then on. The brand rows are picked by car type, while the name
 * lookups search the whole name table, so a brand can have a name without being in either row.
 */
#include "customization/shops/RimBrands.h"

#include "base/StringHash.h"
#include "cars/parts/CarPart.h"
#include "cars/parts/CarSlots.h"
#include "cars/parts/CarTypeInfo.h"
#include "customization/CustomizationLinks.h"
#include "customization/shops/CustomizationContext.h"
#include "customization/shops/ShopSlotMaps.h"
#include "feng/text/LocalisedText.h"

#include <cstdio>

enum
{
    STOCK_LEVEL_BYTES = 32, // upgrade bytes below this are stock parts
};

// The wheel brands the shop knows: a brand's key is the string hash of its name, its logo the
// texture "DECAL_ICON_<name>" and its label the upper-case hash of "BRAND_<name>".
static const char *const kBrandNames[RIM_BRAND_NAMES] = {
    "ENKORA",  "VELOCE", "HOSHIRO", "AXIS_FORGE", "BONZAI", "CENTRA",   "DUBLINE", "FORTUNO",
    "GIOVANI", "IKON",   "KRONOS",  "LUMINA",     "MONARCH", "NARDELLI", "OZMO",    "PRIMA",
    "RAYZEN",  "TENZO",  "WELDTEC", "ZENITH",     "SAKURA",  "SPINNER",  "STOCK",
};

// Row positions in the name table; the stock entry closes both rows.
static const int kListA[RIM_BRAND_LIST_A_SIZE - 1] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
// Positions 21 and 22 are in neither row; the closing stock entry is built from its own constants,
// not from the name table.
static const int kListB[RIM_BRAND_LIST_B_SIZE - 1] = {0, 1, 2, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};

struct BrandTables
{
    uint32_t Keys[RIM_BRAND_NAMES];
    uint32_t Labels[RIM_BRAND_NAMES];
    RimBrandEntry ListA[RIM_BRAND_LIST_A_SIZE];
    RimBrandEntry ListB[RIM_BRAND_LIST_B_SIZE];
};

static RimBrandEntry MakeEntry(int name)
{
    char text[64];
    std::snprintf(text, sizeof(text), "DECAL_ICON_%s", kBrandNames[name]);
    // Hashed before the buffer is reused for the label text.
    const uint32_t icon = FEHashUpper(text);
    std::snprintf(text, sizeof(text), "BRAND_%s", kBrandNames[name]);
    return {bStringHash(kBrandNames[name]), icon, FEHashUpper(text)};
}

static const BrandTables &Tables()
{
    // Filled once; later calls return the same object, so pointers into its lists stay valid for
    // the whole run.
    static BrandTables tables;
    static bool made = false;
    if (made)
        return tables;
    for (int i = 0; i < RIM_BRAND_NAMES; i++)
    {
        const RimBrandEntry entry = MakeEntry(i);
        tables.Keys[i] = entry.Brand;
        tables.Labels[i] = entry.Label;
    }
    // Goes in the last place of both rows, which the loops below leave free.
    const RimBrandEntry stock = {RIM_BRAND_STOCK, RIM_STOCK_ICON, RIM_STOCK_LABEL};
    for (int i = 0; i < RIM_BRAND_LIST_A_SIZE - 1; i++)
        tables.ListA[i] = MakeEntry(kListA[i]);
    for (int i = 0; i < RIM_BRAND_LIST_B_SIZE - 1; i++)
        tables.ListB[i] = MakeEntry(kListB[i]);
    tables.ListA[RIM_BRAND_LIST_A_SIZE - 1] = stock;
    tables.ListB[RIM_BRAND_LIST_B_SIZE - 1] = stock;
    made = true;
    return tables;
}

const RimBrandEntry *GetRimBrandList(int carType, int *count)
{
    const CarTypeInfo *info = GetCarTypeInfoByIndex(carType);
    const bool listA = info != nullptr && info->HasAlternativeLimits();
    if (count != nullptr)
        *count = listA ? RIM_BRAND_LIST_A_SIZE : RIM_BRAND_LIST_B_SIZE;
    // The count and the row depend on the same flag, so a caller walks 10 entries of list A or 16
    // of list B.
    return listA ? Tables().ListA : Tables().ListB;
}

bool RimMatchesBrand(int carType, const CarPart *part, uint32_t brand)
{
    if (part == nullptr)
        return false;
    // Worked out first because every failed test below falls back to it: a rim with level byte 31
    // matches the stock key even if it does not fit or is locked, while one with byte 32 has to
    // pass all the tests.
    const bool stockAnswer = part->LevelAndKit < STOCK_LEVEL_BYTES && brand == RIM_BRAND_STOCK;
    const CarTypeInfo *info = GetCarTypeInfoByIndex(carType);
    if (info == nullptr || part->GetBaseNameKey() != brand)
        return stockAnswer;
    // Narrowed to a signed byte before comparing, so a stored 255 counts as -1.
    const int8_t fit = (int8_t)(uint8_t)part->GetWheelClass();
    if (fit != info->WheelClass ||
        !gCustomizationLinks.IsPartUnlocked(GetRaceModeMask(), CARSLOT_FRONT_WHEEL, part, TheShopSession.playerIndex))
        return stockAnswer;
    return true;
}

// Linear search by key; -1 when the key is not in the table.
static int FindBrand(uint32_t brand)
{
    const BrandTables &tables = Tables();
    for (int i = 0; i < RIM_BRAND_NAMES; i++)
        if (tables.Keys[i] == brand)
            return i;
    return -1;
}

static const char *LabelText(uint32_t label)
{
    // The find call can come back with null, which is what lets a missing text be replaced by the
    // fallback label's.
    const char *text = FindLanguageString(label);
    return text != nullptr ? text : GetLanguageString(PART_NAME_FALLBACK_LABEL);
}

const char *BrandDisplayName(uint32_t brand)
{
    // Checked before the table so that the stock key gets its own label.
    if (brand == RIM_BRAND_STOCK)
        return LabelText(RIM_STOCK_LABEL);
    const int index = FindBrand(brand);
    return index >= 0 ? LabelText(Tables().Labels[index]) : nullptr;
}

const char *BrandName(uint32_t brand)
{
    // Unlike BrandDisplayName this has no special case for the stock key; the table alone decides.
    const int index = FindBrand(brand);
    return index >= 0 ? kBrandNames[index] : nullptr;
}

const char *GetPartDisplayName(const CarPart *part)
{
    if (part == nullptr)
        return "";
    // The label wins over the database name, even when its text is missing and the fallback is
    // shown.
    if (part->HasAttribute(PART_ATTRIB_NAME_LABEL))
        return LabelText(part->GetAttribute(PART_ATTRIB_NAME_LABEL, 0));
    const char *name = part->GetName();
    return name != nullptr ? name : "";
}
