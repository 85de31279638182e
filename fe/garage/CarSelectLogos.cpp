/*
 * Builds the hashes and texts by which a screen finds a car's logo, badge, name and brand. Each
 * hash comes from a fixed prefix and a name taken from the car type's record; for the manufacturer
 * logo and the badge, a regional name can take its place, chosen by territory, car type and
 * language. The name hash leads on to the language text, and a logo hash can be checked against
 * the loaded textures before it is shown.
 */
#include "fe/garage/CarSelectLogos.h"

#include "base/StringHash.h"
#include "cars/parts/CarTypeInfo.h"
#include "feng/screens/FEScreenLinks.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/text/LocalisedText.h"
#include "render/packs/TextureInfo.h"

#include <cstring>

static const uint32_t kMissingLabel = 0xC01A6F63u;

// The regional names of the logo textures: four manufacturer names and twelve badge names.
static const char *const kManufacturerNames[4] = {"EU", "INTL", "JP", "JP_ALT"};
static const char *const kBadgeNames[12] = {"NA", "NA_ALT", "INTL", "EU", "EU_EN", "INTL_ALT",
                                            "UK", "JP", "JP_SPORT", "JP_LUX", "JP_RACE", "JP_GT"};

// Ties a car type index to an entry of the name table passed to Lookup with it. The same number
// means different names in the two tables: 3 is "JP_ALT" for a manufacturer but "EU" for a badge.
struct RegionalName
{
    int CarType;
    int Name; // index into the table; -1 with language 0, -2 otherwise: the language decides
};

// The European territories: 1 and 5 to 9.
static bool IsEuropeanTerritory(int territory)
{
    return territory == 1 || (territory >= 5 && territory <= 9);
}

static const char *Lookup(const RegionalName *table, int count, const char *const *names, int carType)
{
    // Name goes in as an index unchecked, so a row must stay within its table: 0 to 3 for
    // manufacturers, 0 to 11 for badges.
    for (int i = 0; i < count; i++)
        if (table[i].CarType == carType) return names[table[i].Name];
    return nullptr;
}

// Picks the table by territory, then the row by car type. Language matters only for type 7 in the
// European territories: in territory 5 its manufacturer name is "EU" for language 0 and "INTL"
// otherwise, its badge "EU_EN" or "INTL_ALT".
const char *GetCarSelectRegionalName(int carTypeIndex, bool manufacturer, int territory, int language)
{
    const bool english = language == 0;
    if (manufacturer)
    {
        static const RegionalName kTerritory3[] = {{23, 2}, {14, 3}};
        static const RegionalName kOther[] = {{7, 1}};
        // Territory 0 has no regional manufacturer names, though two of its badges are replaced
        // further down.
        if (territory == 0) return nullptr;
        if (IsEuropeanTerritory(territory))
            return carTypeIndex == 7 ? kManufacturerNames[english ? 0 : 1] : nullptr;
        if (territory == 3) return Lookup(kTerritory3, 2, kManufacturerNames, carTypeIndex);
        // Territory 2 ends up here with the remaining ones; only its badges have a table of their
        // own.
        return Lookup(kOther, 1, kManufacturerNames, carTypeIndex);
    }
    static const RegionalName kTerritory0[] = {{4, 0}, {11, 1}};
    static const RegionalName kEuropean[] = {{4, 2}, {11, 3}};
    static const RegionalName kTerritory2[] = {{4, 2}, {11, 6}, {7, 5}};
    static const RegionalName kTerritory3[] = {{2, 7}, {4, 8}, {7, 5}, {11, 3}, {14, 9}, {22, 10}, {23, 11}};
    static const RegionalName kOther[] = {{4, 2}, {11, 3}, {7, 5}};
    if (territory == 0) return Lookup(kTerritory0, 2, kBadgeNames, carTypeIndex);
    if (IsEuropeanTerritory(territory))
    {
        if (carTypeIndex == 7) return kBadgeNames[english ? 4 : 5];
        return Lookup(kEuropean, 2, kBadgeNames, carTypeIndex);
    }
    if (territory == 2) return Lookup(kTerritory2, 3, kBadgeNames, carTypeIndex);
    if (territory == 3) return Lookup(kTerritory3, 7, kBadgeNames, carTypeIndex);
    return Lookup(kOther, 3, kBadgeNames, carTypeIndex);
}

// A fixed-size name field as a terminated string.
static void CopyField(char *out, int size, const char *field, int fieldSize)
{
    // One byte is kept for the terminator, and the field's width is a limit too, because a
    // completely filled field need not end in a zero. With size 40, a 16-byte field gives at most
    // 16 characters and a 64-byte field 39.
    const int n = fieldSize < size - 1 ? fieldSize : size - 1;
    int i = 0;
    for (; i < n && field[i] != '\0'; i++) out[i] = field[i];
    out[i] = '\0';
}

uint32_t GetCarSelectLogoHash(int carTypeIndex, bool manufacturer)
{
    const CarTypeInfo *type = GetCarTypeInfoByIndex(carTypeIndex);
    char name[40] = {};
    if (type != nullptr)
    {
        if (manufacturer)
            CopyField(name, sizeof(name), type->ManufacturerName, (int)sizeof(type->ManufacturerName));
        else
            CopyField(name, sizeof(name), type->Name, (int)sizeof(type->Name));
    }
    // Without a Territory link the car is named as in territory 0.
    const int territory = gFEScreenLinks.Territory != nullptr ? gFEScreenLinks.Territory() : 0;
    const char *regional = GetCarSelectRegionalName(carTypeIndex, manufacturer, territory, GetCurrentLanguage());
    // A regional name replaces the whole type name: the badge of type 4 in territory 3 is hashed
    // from "SECONDARY_LOGO_JP_SPORT".
    const char *shown = regional != nullptr ? regional : name;
    return manufacturer ? FEHashUpperFormat("CARSELECT_MANUFACTURER_%s", shown) : FEHashUpperFormat("SECONDARY_LOGO_%s", shown);
}

uint32_t GetCarNameHash(int carTypeIndex)
{
    const CarTypeInfo *type = GetCarTypeInfoByIndex(carTypeIndex);
    char name[40] = {};
    if (type != nullptr) CopyField(name, sizeof(name), type->Name, (int)sizeof(type->Name));
    return FEHashUpperFormat("CAR_NAME_%s%s", name, "");
}

const char *GetCarNameText(int carTypeIndex)
{
    // Two labels are tried, the car's own and then the missing-label one. If neither has a text
    // the result is an empty string, so callers never get null.
    const char *text = FindLanguageString(GetCarNameHash(carTypeIndex));
    if (text == nullptr) text = FindLanguageString(kMissingLabel);
    return text != nullptr ? text : "";
}

uint32_t GetBrandNameHash(int carTypeIndex)
{
    const CarTypeInfo *type = GetCarTypeInfoByIndex(carTypeIndex);
    char name[40] = {};
    // The brand uses the manufacturer field and takes no regional name, so it can differ from the
    // name behind the manufacturer logo.
    if (type != nullptr) CopyField(name, sizeof(name), type->ManufacturerName, (int)sizeof(type->ManufacturerName));
    return FEHashUpperFormat("BRAND_NAME_%s", name);
}

uint32_t GetCarLogoHash(int carTypeIndex)
{
    const CarTypeInfo *type = GetCarTypeInfoByIndex(carTypeIndex);
    char name[40] = {};
    if (type != nullptr) CopyField(name, sizeof(name), type->Name, (int)sizeof(type->Name));
    return FEHashUpperFormat("CS_CAR_LOGO_%s%s", name, "");
}

uint32_t CarSelectTextureOrPlaceholder(uint32_t textureHash)
{
    // Only the requested texture is looked up; the placeholder's hash is returned whether or not
    // that texture is loaded.
    if (eFindTextureInfo(textureHash, 0, 0) != nullptr) return textureHash;
    return FEHashUpper("GENERICPLACEHOLDER");
}
