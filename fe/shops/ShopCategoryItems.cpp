/*
 * Menu entries that record the player's choice in the shared shop session, plus helpers for the
 * shop screens' forward script, cash display and controller port. Each entry's Act ignores
 * messages other than a button press and writes its value to TheShopSession. From there the
 * entries differ: one starts the package's forward script, one asks the screen manager to move on,
 * and the paint entry only stores its choice.
 */
#include "fe/shops/ShopCategoryItems.h"

#include "customization/shops/CustomizationContext.h"
#include "customization/shops/CustomizationScreenManager.h"
#include "feng/FEDatabase.h"
#include "feng/FEMessages.h"
#include "feng/screens/FEngFunctions.h"
#include "customization/CustomizationLinks.h"

#include "base/StringHash.h"

enum : uint32_t
{
    SHOP_CASH_GROUP = 0x9FF84A88u,
    SHOP_CART_TOTAL_TEXT = 0x2F5E7DA3u,
    PROFILE_CONTROLLER_PORT_WORD = 2, // the profile word of player 0's controller port
};

ShopCategoryItem::ShopCategoryItem(uint32_t label, uint32_t icon, int category) : IconOption(icon, label, 0, category)
{
    ActAtOnce = 1;
}

void ShopCategoryItem::Act(const char *package, uint32_t message, FEObject *, uint32_t, uint32_t)
{
    if (message != FE_MESSAGE_BUTTON_PRESSED)
        return;
    TheShopSession.startCategory = Value;
    // Audio resets the accessory mode, so a mode left by an earlier sub-category is not carried
    // into it; other categories leave the mode as it was.
    if (Value == CUSTOMIZE_CATEGORY_AUDIO)
        TheShopSession.accessoryMode = 0;
    FEngSetScriptHash(package, SHOP_GROUP_OBJECT, FE_SCRIPT_FORWARD, true);
}

ShopSubCategoryItem::ShopSubCategoryItem(uint32_t label, uint32_t icon, int mode) : IconOption(icon, label, 0, mode)
{
    ActAtOnce = 1;
}

void ShopSubCategoryItem::Act(const char *, uint32_t message, FEObject *, uint32_t, uint32_t)
{
    if (message != FE_MESSAGE_BUTTON_PRESSED)
        return;
    // Stored before GoForward, so that whatever it opens already finds the new mode. Without a
    // manager the mode is still kept, but nothing moves.
    TheShopSession.accessoryMode = Value;
    if (CustomizationScreenManager *manager = CustomizationScreenManager::Get())
        manager->GoForward();
}

PaintCategoryItem::PaintCategoryItem(uint32_t label, uint32_t icon, int paintCategory, int paintMode)
    : IconOption(icon, label, 0, paintCategory), PaintCategory(paintCategory), PaintMode(paintMode)
{
    ActAtOnce = 1;
}

void PaintCategoryItem::Act(const char *, uint32_t message, FEObject *, uint32_t, uint32_t)
{
    if (message != FE_MESSAGE_BUTTON_PRESSED)
        return;
    TheShopSession.paintCategory = PaintCategory;
    TheShopSession.paintMode = PaintMode;
}

bool IsShopForwardRunning(const char *package)
{
    return FEngIsScriptRunningHash(package, SHOP_GROUP_OBJECT, FE_SCRIPT_FORWARD);
}

// Returns false and starts nothing while the script is still running, so a caller can tell a
// repeated press from the first.
bool StartShopForward(const char *package)
{
    if (IsShopForwardRunning(package))
        return false;
    FEngSetScriptHash(package, SHOP_GROUP_OBJECT, FE_SCRIPT_FORWARD, true);
    return true;
}

void ShowShopCash(const char *package)
{
    const bool freeRoam = TheFEDatabase.IsFreeRoamMode();
    FEngSetScriptHash(package, SHOP_CASH_GROUP, FEHashUpper(freeRoam ? "SHOW" : "HIDE"), true);
    if (!freeRoam)
        return;
    FEngPrintf(package, SHOP_CART_TOTAL_TEXT, "%$d", TheShopSession.CartTotal());
    FEngPrintfByName(package, "Player_cash", "%$d", gCustomizationLinks.GetCash());
}

void SetShopControllerPort(uint32_t flags)
{
    int port = -1;
    // Counting down lets the lowest set bit win: flags 0xA (bits 3 and 1) give 3 first, then 1, so
    // port 1 is stored. With none of bits 0 to 3 set, the port stays -1.
    for (int bit = 3; bit >= 0; bit--)
    {
        if (flags & (1u << bit))
            port = bit;
    }
    TheFEDatabase.Profiles[0].Words1To8[PROFILE_CONTROLLER_PORT_WORD] = port;
}
