/*
 * Builds the shop menus for the customisation categories, the performance categories and the
 * unique parts. Each builder filters its candidates by session, game mode or car type, wraps the
 * rest in option objects and hands them to AddToMenu, then sets the selection once the menu is
 * filled. The first two restore the remembered option, while the unique-part menu starts without a
 * selection. Locked performance categories stay in the menu and are only marked.
 */
#include "customization/shops/CategoryMenus.h"

#include "cars/parts/CarPart.h"
#include "cars/parts/CarSlots.h"
#include "cars/parts/CarTypeInfo.h"
#include "customization/shops/CustomizationContext.h"
#include "customization/shops/PerformanceShop.h"
#include "customization/shops/RimBrands.h"
#include "customization/CustomizationLinks.h"
#include "customization/shops/ShopOptions.h"
#include "feng/widgets/IconScrollerMenu.h"
#include "customization/shops/ShopSlotMaps.h"
#include "feng/FEDatabase.h"

enum
{
    NUM_MENU_PERFORMANCE_CATEGORIES = 9,
};

// Each category from 0 to 8 appears exactly once; the sequence here is the order on screen.
static const int sPerformanceMenuOrder[NUM_MENU_PERFORMANCE_CATEGORIES] = {3, 7, 1, 5, 2, 8, 6, 0, 4};

struct CustomizeCategoryRow
{
    int Category;
    uint32_t Icon;
    uint32_t Label;
};

static const CustomizeCategoryRow sCustomizeCategories[] = {
    {CUSTOMIZE_CATEGORY_ONLINE_LOT, 0x8244F164u, 2128385813u}, {CUSTOMIZE_CATEGORY_PARTS, 0xB802F10Eu, 0xA92B4AE8u},
    {CUSTOMIZE_CATEGORY_PERFORMANCE, 0xC56D3032u, 0xECA6B0CCu}, {CUSTOMIZE_CATEGORY_PAINT, 0xDC99AAFEu, 0xC6089CA7u},
    {CUSTOMIZE_CATEGORY_AUDIO, 1061218143u, 0xC10D7979u},
};

static bool OffersCustomizeCategory(int category)
{
    if (category == CUSTOMIZE_CATEGORY_ONLINE_LOT)
        return TheFEDatabase.GameMode == SHOP_GAME_MODE_ONLINE_CAR_LOT && gCustomizationLinks.IsOnlineCarLotAvailable();
    // Paint is withheld only when the session was entered from the career home; categories not
    // named in this function are offered unconditionally.
    if (category == CUSTOMIZE_CATEGORY_PAINT)
        return TheShopSession.entryKind != CUSTOMIZE_ORIGIN_CAREER_HOME;
    return true;
}

static void AddShopExtraOption(IconScrollerMenu *menu)
{
    ShopOption *option = new ("ShopOption")
        ShopOption(SHOP_REACTION_CATEGORY_EXTRA, 0, SHOP_OPTION_EXTRA_ICON, SHOP_OPTION_EXTRA_LABEL);
    AddToMenu(menu, option);
}

bool IsPerformanceCategoryLocked(int category)
{
    const int mask = GetRaceModeMask();
    const int topLevel = GetPerformanceLevelLimit();
    // One unlocked level opens the whole category: with a limit of 3 and only level 2 unlocked,
    // level 1 fails, level 2 succeeds and the answer is false. A limit below 1 skips the loop and
    // leaves the category locked.
    for (int level = 1; level <= topLevel; level++)
        if (gCustomizationLinks.IsUnlockedByCareerOrCode(mask, category, level))
            return false;
    return true;
}

IconOption *AddPerformanceCategoryOption(IconScrollerMenu *menu, int category, uint32_t icon, uint32_t label)
{
    if (menu == nullptr)
        return nullptr;
    PerformanceCategoryOption *option = new ("PerformanceCategoryOption")
        PerformanceCategoryOption(category, icon, label);
    if (option == nullptr)
        return nullptr;
    // The lock is set before the option joins the menu, so the menu never receives it unmarked.
    option->Locked = IsPerformanceCategoryLocked(category) ? 1 : 0;
    return AddToMenu(menu, option);
}

void BuildCustomizeCategoryMenu(IconScrollerMenu *menu)
{
    if (menu == nullptr)
        return;
    for (const CustomizeCategoryRow &row : sCustomizeCategories)
    {
        if (OffersCustomizeCategory(row.Category))
            AddToMenu(menu, new ("CustomiseCategoryOption") CustomiseCategoryOption(row.Category, row.Icon, row.Label));
    }
    const int origin = TheShopSession.entryKind;
    // The extra option depends on where the shop was entered from; the range test relies on the
    // origins between quick race and online having consecutive values.
    if (origin >= CUSTOMIZE_ORIGIN_QUICK_RACE && origin <= CUSTOMIZE_ORIGIN_ONLINE)
        AddShopExtraOption(menu);
    RefreshMenuAtRememberedOption(menu);
}

void BuildPerformanceCategoryMenu(IconScrollerMenu *menu)
{
    if (menu == nullptr)
        return;
    for (int category : sPerformanceMenuOrder)
        AddPerformanceCategoryOption(menu, category, GetCategoryIcon(category), GetCategoryLabel(category));
    // Here the extra option needs both career mode and entry through the shop, unlike the origin
    // range used by the category menu.
    if (TheFEDatabase.IsCareerMode() && TheShopSession.entryKind == CUSTOMIZE_ORIGIN_SHOP)
        AddShopExtraOption(menu);
    RefreshMenuAtRememberedOption(menu);
}

// One option of the unique-part menu; null when it is not offered.
static ShopOption *MakeUniquePartOption(const UniquePartEntries &entries, int i, int carType)
{
    if (entries.CategoryMode)
    {
        const int category = entries.Categories[i];
        // An entry outside the nine known categories is dropped before its icon and label are
        // looked up.
        if (category < 0 || category >= NUM_MENU_PERFORMANCE_CATEGORIES)
            return nullptr;
        return new ("UniquePartOption")
            ShopOption(SHOP_REACTION_UNIQUE_PART, category, GetCategoryIcon(category), GetCategoryLabel(category));
    }
    const CarPart *part = entries.Parts[i];
    // Only front wheel entries are checked against the car type; parts for other slots are taken
    // as they come.
    if (part == nullptr || (entries.Slot == CARSLOT_FRONT_WHEEL && !RimFitsCarType(part, carType)))
        return nullptr;
    ShopOption *option = new ("UniquePartOption")
        ShopOption(SHOP_REACTION_UNIQUE_PART, entries.Slot, GetPartCameraView(entries.Slot), GetPartAnimView(entries.Slot));
    if (option != nullptr)
        option->Part = part;
    return option;
}

void BuildUniquePartMenu(IconScrollerMenu *menu)
{
    if (menu == nullptr)
        return;
    // Zeroed first, so if the link call leaves the entries untouched the count is 0 and the menu
    // stays empty.
    UniquePartEntries entries = {};
    gCustomizationLinks.GetUniquePartEntries(menu, &entries);
    // The count is forced into 0 to UNIQUE_PART_ENTRIES_MAX because it bounds the index into the
    // entry arrays.
    const int count = entries.Count < 0                         ? 0
                      : entries.Count > UNIQUE_PART_ENTRIES_MAX ? UNIQUE_PART_ENTRIES_MAX
                                                                : entries.Count;
    const int carType = TheShopSession.ownedRide.GetCarType();
    for (int i = 0; i < count; i++)
    {
        ShopOption *option = MakeUniquePartOption(entries, i, carType);
        // A null option is merely skipped and the loop goes on, whereas a refusal by AddToMenu
        // ends it.
        if (option != nullptr && AddToMenu(menu, option) == nullptr)
            break; // no icon left for it
    }
    FEIconScroller &scroller = menu->Scroller;
    // The selection is cleared before the layout, so the layout runs with no option chosen.
    scroller.Current = nullptr;
    scroller.CurrentIndex = 0;
    scroller.Layout();
}

int GetChosenRimBrand(int carType)
{
    const CarTypeInfo *info = GetCarTypeInfoByIndex(carType);
    // The -1 means that the car type has no info record, so callers have to tell it apart from a
    // wheel class.
    if (info == nullptr)
        return -1;
    // The rim byte of the car type: the wheel class a rim's fit code must equal (the two bytes
    // after it are the smallest and largest rim size).
    return info->WheelClass;
}
