/*
 * Shared helpers for the shop screens: the forward script, the cash display, the controller port,
 * the category row's arrows and title, the purge sound and the help bar. They keep no state of
 * their own; what they need comes from the arguments, the shop session and the front-end globals.
 */
#include "fe/shops/ShopScreenSupport.h"
#include "feng/screens/FEScreenLinks.h"
#include "feng/FrontEndState.h"
#include "feng/FEPackageFiles.h"

#include "base/StringHash.h"
#include "audio/AudioNotification.h"
#include "customization/CustomizationLinks.h"
#include "customization/shops/CustomizationContext.h"
#include "customization/shops/ShopOptions.h"
#include "feng/FEDatabase.h"
#include "feng/FEMessages.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/screens/MenuScreen.h"
#include "feng/widgets/IconOption.h"
#include "customization/shops/ShopServices.h"
#include "fe/shops/ShopCategoryItems.h"
#include "feng/FEngine.h"
#include "feng/widgets/FEIconScroller.h"

enum : uint32_t
{
    SHOP_CASH_GROUP = 0x9FF84A88u,
    SHOP_CART_TOTAL_TEXT = 0x2F5E7DA3u,
    PROFILE_CONTROLLER_PORT_WORD = 2, // the profile word of player 0's controller port
};

// Hands back the same pointer, null included, so the call can wrap an item where it is passed on.
IconOption *ActingAtOnce(IconOption *item)
{
    if (item != nullptr)
        item->ActAtOnce = 1;
    return item;
}

bool IsShopForwardRunning(const char *package)
{
    return FEngIsScriptRunningHash(package, FE_OBJECT_MENU_FORWARD, FE_SCRIPT_FORWARD);
}

bool StartShopForward(const char *package)
{
    if (IsShopForwardRunning(package))
        return false;
    ForwardMenu(package);
    return true;
}

void ShowShopCash(const char *package)
{
    const bool freeRoam = TheFEDatabase.IsFreeRoamMode();
    FEngSetScriptHash(package, SHOP_CASH_GROUP, FEHashUpper(freeRoam ? "SHOW" : "HIDE"), true);
    // Outside free roam the group has just been hidden, so both amounts keep their old text.
    if (!freeRoam)
        return;
    FEngPrintf(package, SHOP_CART_TOTAL_TEXT, "%$d", TheShopSession.CartTotal());
    FEngPrintfByName(package, "Player_cash", "%$d", gCustomizationLinks.GetCash());
}

void SetShopControllerPort(uint32_t flags)
{
    int port = -1;
    // No break is needed: a lower bit overwrites a higher one, so flags 0xC end at port 2. Bits
    // above 3 are ignored.
    for (int bit = 3; bit >= 0; bit--)
    {
        if (flags & (1u << bit))
            port = bit;
    }
    TheFEDatabase.Profiles[0].Words1To8[PROFILE_CONTROLLER_PORT_WORD] = port;
}

void UpdateCategoryMenuTexts(const char *package, const FEIconScroller &row)
{
    enum : uint32_t
    {
        LEFT_ARROW = 0x26F1F64Bu,
        RIGHT_ARROW = 0x26F1F64Cu,
        ARROW_ANIMATION = 0xDF422345u,
    };
    // While the large dialog is active the arrows are left as they are; the title below is still
    // updated.
    if (!FEngIsPackageActive("GenericDialog_LARGE.fng"))
    {
        FEngSetScript(package, LEFT_ARROW, "Static", true);
        FEngSetScript(package, RIGHT_ARROW, "Static", true);
        FEngSetScript(package, ARROW_ANIMATION, "Animate", true);
        (row.IsAtFirst() ? FEngHide : FEngShow)(package, LEFT_ARROW);
        (row.IsAtLast() ? FEngHide : FEngShow)(package, RIGHT_ARROW);
    }
    // The cast is unchecked, so the row must hold only PackageCategoryItem entries or types
    // derived from it.
    const PackageCategoryItem *entry = static_cast<const PackageCategoryItem *>(row.GetCurrent());
    const uint32_t title = FEHashUpper("ICON_TITLE");
    if (entry == nullptr)
        return;
    // For slots 35 to 46, both included, the label's text is a format that takes the row's current
    // index. If the text is missing, the bare number is shown. Slot 47 would get its plain label.
    if (entry->Slot >= 35 && entry->Slot <= 46)
    {
        const char *format = GetShopText(entry->LabelHash);
        FEngPrintf(package, title, format != nullptr ? format : "%d", row.GetCurrentIndex());
    }
    else
        FEngSetStringLabel(package, title, entry->LabelHash);
}

// Acts only when the state changes, so repeated calls with the same `on` neither restart nor stop
// the sound again. The flag belongs to the caller and must outlast the calls, as it is the only
// record that the sound is on.
void SwitchShopPurge(uint8_t *purging, bool on)
{
    if (on == (*purging != 0))
        return;
    *purging = on ? 1 : 0;
    if (on)
        StartShopPurgeSound();
    else
        StopShopPurgeSound();
}

void PushShopHelpBar(MenuScreen *screen, uint32_t mask)
{
    screen->PushHelpBar();
    gFEScreenLinks.SetNavigationBarShowing(true);
    gFEScreenLinks.ShowNavigationButtons(screen->PackageName, mask);
}
