#pragma once
// The category menus of the shops: the customise categories, the nine performance categories and
// the unique-part menu of categories or parts.
#include <cstdint>

struct CarPart;
class IconScrollerMenu;
class IconOption;

enum : uint32_t
{
    SHOP_GAME_MODE_ONLINE_CAR_LOT = 256, // the game mode in which the online car lot may be offered
};

// The customise categories (online car lot when the game mode has one and it is available, parts,
// performance, paint unless the shop was entered from the career home, audio), then the shop's own
// option for the quick-race and online origins; opens on the remembered option.
void BuildCustomizeCategoryMenu(IconScrollerMenu *menu);
void BuildPerformanceCategoryMenu(IconScrollerMenu *menu);
// Whether none of a category's package levels 1 up to the level limit is unlocked.
bool IsPerformanceCategoryLocked(int category);
// A performance category option, locked when none of the category's levels 1..3 is unlocked
// (levels 1..2 only in a career event of class "CC_MEGALOW").
IconOption *AddPerformanceCategoryOption(IconScrollerMenu *menu, int category, uint32_t icon, uint32_t label);

// The unique-part menu: the shop's entries for the menu's screen become its options (the shop
// reacts to them): in category mode one per performance category 0..8, otherwise one per part of
// the screen's slot (value the slot, the part carried), a rim only when it fits the car. The menu
// is laid out with no current option.
void BuildUniquePartMenu(IconScrollerMenu *menu);

// The rim fit code chosen for a car type: its wheel class, which a listed rim's fit code equals;
// -1 for no car type.
int GetChosenRimBrand(int carType);
