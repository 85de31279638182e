#pragma once
// The category menus of the shops: the nine performance categories and the unique-part menu of
// categories or parts.
#include <cstdint>

struct CarPart;
struct ShopIconMenu;
class IconOption;

void BuildPerformanceCategoryMenu(ShopIconMenu *menu);
// A performance category option, locked when none of the category's levels 1..3 is unlocked
// (levels 1..2 only in a career event of class "CC_MEGALOW").
IconOption *AddPerformanceCategoryOption(ShopIconMenu *menu, int category, uint32_t icon, uint32_t label);

// What the unique-part screen lists: categories 0..8, or parts of the slot it shows.
struct UniquePartList
{
    bool CategoryMode;
    int32_t Slot;
    int32_t Count;
    const int32_t *Categories; // category mode
    const CarPart *const *Parts;
};
// The menu of the list; front wheels only in the rim brand the car type's rim field names. Laid
// out with no current option.
void BuildUniquePartMenu(ShopIconMenu *menu, const UniquePartList &list);

// The rim brand chosen for a car type (byte 2 of its rim field); -1 for no car type.
int GetChosenRimBrand(int carType);
