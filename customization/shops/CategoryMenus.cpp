#include "customization/shops/CategoryMenus.h"

#include "cars/parts/CarTypeInfo.h"
#include "customization/CustomizationLinks.h"
#include "customization/shops/PerformanceShop.h"
#include "customization/shops/ShopSlotMaps.h"

#include <cstdint>

bool IsPerformanceCategoryLocked(int category)
{
    const int mask = GetRaceModeMask();
    const int topLevel = GetPerformanceLevelLimit();
    for (int level = 1; level <= topLevel; level++)
        if (gCustomizationLinks.IsUnlockedByCareerOrCode(mask, category, level))
            return false;
    return true;
}

int GetChosenRimBrand(int carType)
{
    const CarTypeInfo *info = GetCarTypeInfoByIndex(carType);
    if (info == nullptr)
        return -1;
    // The rim field: wheel class, then two bytes; the rim-brand screen keeps its choice in the
    // third.
    return (uint8_t)info->MaxRimSize;
}
