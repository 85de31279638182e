/*
 * Switches pad input for shop packages and answers what is owned or unlocked. The unlock test asks
 * the unlock-all flag first, then lets the game mode choose the online or the career link and the
 * mask passed to it.
 */
#include "customization/shops/ShopUnlocks.h"

#include "cars/garage/PlayerGarage.h"
#include "customization/shops/CustomizationContext.h"
#include "customization/CustomizationLinks.h"
#include "customization/shops/ShopSlotMaps.h"
#include "feng/FEDatabase.h"
#include "feng/screens/FEngFunctions.h"
#include "performance/PerformancePackage.h"

void DisablePackageInput(const char *package)
{
    FEngSetPackageInputMasks(package, 0);
}

void EnablePackageInput(const char *package)
{
    FEngSetPackageInputMasks(package, 255);
}

bool IsPackageOwned(const PerformancePackage &package)
{
    PlayerGarage &garage = TheFEDatabase.Profiles[0].Garage;
    // The second bound caps the walk whatever PartCount says. A package with no parts counts as
    // owned.
    for (uint32_t i = 0; i < package.PartCount && i < PERFORMANCE_PACKAGE_MAX_PARTS; i++)
    {
        if (!garage.IsPartUnlockedOnCurrentCar(package.Parts[i]))
            return false;
    }
    return true;
}

bool IsUnlockedForMode(int id)
{
    if (gCustomizationLinks.IsUnlockAll())
        return true;
    if (TheFEDatabase.GameMode == GAME_MODE_ONLINE)
        return gCustomizationLinks.IsOnlineUnlocked(GetRaceModeMask(), id, TheShopSession.playerIndex);
    // Online play has already returned, so only career needs a mask other than 1.
    int mask = 1;
    if (TheFEDatabase.IsCareerMode())
        mask = TheShopSession.entryKind == CUSTOMIZE_ORIGIN_CAREER_HOME ? 2 : 6;
    return gCustomizationLinks.IsCareerUnlocked(mask, id);
}
