/*
 * Keeps one shared meter bar in step with the rides and redraws it through gCustomizationLinks. A
 * screen change either shows the meter and feeds it both rides or pops the package. The bar
 * pointer is never set back to null, so a non-null bar does not prove that the package is up.
 */
#include "customization/shops/AssetMeter.h"

#include "base/bString.h"
#include "customization/CustomizationLinks.h"
#include "customization/shops/CustomizationContext.h"
#include "customization/tuning/RatingBars.h"
#include "feng/FEngine.h"

static const char *const METER_PACKAGE = "UI_Menu_Asset_Reputation.fng";

static AssetMeterBar sBars[2];
static AssetMeterBar *sBarInUse = nullptr;

AssetMeterBar *GetAssetMeterBar()
{
    return sBarInUse;
}

static void Refresh(AssetMeterBar *bar)
{
    bar->RefreshCount++;
    gCustomizationLinks.RefreshAssetMeter(bar->Value, bar->Compared, bar->CompareVisible != 0);
}

void ShowAssetMeter()
{
    if (!FEngIsPackageActive(METER_PACKAGE))
        FEngPushPackage(METER_PACKAGE, nullptr, 0, nullptr);
    sBarInUse = &sBars[1];
    sBarInUse->Bound = 1;
    sBarInUse->CompareVisible = 1;
}

void UpdateAssetMeter(const RideInfo *owned, const RideInfo *preview)
{
    // Both tests are needed: the package may have gone since the bar was bound, and the bar is
    // null before the first showing.
    if (!FEngIsPackageActive(METER_PACKAGE) || sBarInUse == nullptr)
        ShowAssetMeter();
    AssetMeterBar *bar = sBarInUse;
    // The comparison is switched off first, so the owned rating is drawn alone and an old compared
    // value stays hidden. With both rides given, the bar is redrawn twice.
    bar->CompareVisible = 0;
    if (owned != nullptr)
    {
        bar->Value = GetVisualRating(owned);
        Refresh(bar);
    }
    if (preview != nullptr)
    {
        bar->CompareVisible = 1;
        bar->Compared = GetVisualRating(preview);
        Refresh(bar);
    }
}

void OnShopScreenChanged(const char *package)
{
    static const char *const withMeter[] = {"UI_GenericParts_Browser.fng", "UI_ChoosePaintCategory.fng",
                                            "UI_Paint.fng",                "UI_DecalMain.fng",
                                            "UI_ChooseSpinner.fng",        "UI_Rims_Browser.fng",
                                            "UI_DecalsOverlay.fng"};
    for (const char *name : withMeter)
    {
        if (package != nullptr && bStrICmp(package, name) == 0)
        {
            ShowAssetMeter();
            UpdateAssetMeter(&TheShopSession.ownedRide, &TheShopSession.previewRide);
            return;
        }
    }
    // Reached for a null package name as well.
    PopReputationPackage();
}
