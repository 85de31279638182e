/*
 * Fills the rows of a performance part list. Refreshing a priced row decides whether its part is
 * installed, owned by the career car or for sale, then sets text and script to match and keeps the
 * answer in Purchased. MarkPurchasedRows reads that flag, so it reflects the state at each row's
 * last refresh.
 */
#include "customization/shops/PartRows.h"

#include "base/StringHash.h"
#include "cars/garage/PlayerGarage.h"
#include "customization/shops/CustomizationContext.h"
#include "feng/FEDatabase.h"
#include "feng/FEObject.h"
#include "performance/PerformancePackage.h"

void PricedPartRow::Refresh()
{
    if (Entry == nullptr)
        return;
    FEObject *price = Value;
    FEngSetLanguageHash(Main, Entry->NameLabel);
    // Cleared on each refresh; only the installed and owned branches set it again, so a part that
    // has left the car stops counting as bought.
    Purchased = 0;
    const char *forSale = HighlightForm ? "UnHighlight" : "Init";
    // Tested before the game mode, so a fitted part reads as installed outside the career too.
    if (TheShopSession.ownedRide.GetUpgrades().IsPartInstalled(Entry->Id))
    {
        FEngSetLanguageHash(price, PART_ROW_INSTALLED_LABEL);
        FEngSetObjectScript(price, "Purchased", true);
        Purchased = 1;
    }
    else if (TheFEDatabase.IsCareerMode())
    {
        if (TheFEDatabase.Profiles[0].Garage.IsPartUnlockedOnCurrentCar(*Entry))
        {
            FEngSetLanguageHash(price, PART_ROW_OWNED_LABEL);
            FEngSetObjectScript(price, "Purchased", true);
            Purchased = 1;
        }
        else
        {
            FEngPrintfObject(price, "%$d", Entry->Price);
            FEngSetObjectScript(price, forSale, true);
        }
    }
    else
    {
        FEngSetLanguageHash(price, PART_ROW_NOT_CAREER_LABEL);
        FEngSetObjectScript(price, forSale, true);
    }
}

void EmptyPartRow::Refresh()
{
    FEngSetLanguageHash(Main, bStringHash("NONE"));
    FEngPrintfObject(Value, "%s", "");
}

void MarkPurchasedRows(PricedPartRow *const *rows, int count)
{
    for (int i = 0; i < count; i++)
    {
        // Null entries are allowed in the array and are skipped.
        if (rows[i] == nullptr || !rows[i]->Purchased)
            continue;
        FEngSetObjectScript(rows[i]->Main, "Purchased", true);
        FEngSetObjectScript(rows[i]->Value, "Purchased", true);
    }
}

void RefreshRows(FEWidget *const *rows, int count)
{
    for (int i = 0; i < count; i++)
    {
        if (rows[i] != nullptr)
            rows[i]->Refresh();
    }
}
