#include "fe/shops/ShopAssetMeter.h"

#include "base/StringHash.h"
#include "customization/CustomizationLinks.h"
#include "customization/tuning/RatingBars.h"
#include "feng/FEngine.h"
#include "feng/screens/FEngFunctions.h"

static const char *const METER_PACKAGE = "UI_Menu_Asset_Reputation.fng";

void DrawShopAssetMeter(float value, float compared, bool compareVisible)
{
    if (!FEngIsPackageActive(METER_PACKAGE))
        return;
    // The bar is bound afresh on every refresh: the package comes and goes with the shop screens.
    RatingBar bar;
    bar.Init(METER_PACKAGE, FEngFindObject(METER_PACKAGE, FEHashUpper("vr_value")), true);
    bar.InitStars(METER_PACKAGE);
    bar.Current = value;
    bar.Compared = compared;
    bar.Compare = compareVisible ? 1 : 0;
    const float shown = compareVisible ? compared : value;
    const uint32_t colour = compareVisible ? GetRatingCompareColour(value, compared) : RATING_NEUTRAL_COLOUR;
    bar.SetValue(shown);
    bar.Draw(colour);
    // A worse preview draws no stars of its own; the bar takes its colour all the same.
    bar.SetColour(colour);
}

void InstallShopAssetMeter()
{
    gCustomizationLinks.RefreshAssetMeter = DrawShopAssetMeter;
}
