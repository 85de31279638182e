/*
 * Prices, pays for, previews and removes performance packages on the rides of the shop session. A
 * price counts only parts that are neither installed on the owned ride nor owned by the career
 * car, so it has to be taken before a purchase is recorded or installed. Paying changes the cash,
 * the career car's record and the session's choices; it does not install anything. Previews start
 * again from the owned ride each time.
 */
#include "customization/shops/PerformanceShop.h"

#include "cars/garage/PlayerGarage.h"
#include "cars/garage/GarageLinks.h"
#include "customization/CustomizationLinks.h"
#include "customization/shops/CustomizationContext.h"
#include "feng/FEDatabase.h"
#include "performance/PerformanceLinks.h"
#include "performance/PerformancePackage.h"

static int PartCountOf(const PerformancePackage &package)
{
    // Bounds every walk over a package's parts, whatever count the record holds.
    return package.PartCount < PERFORMANCE_PACKAGE_MAX_PARTS ? (int)package.PartCount : PERFORMANCE_PACKAGE_MAX_PARTS;
}

static PlayerGarage &Garage()
{
    return TheFEDatabase.Profiles[0].Garage;
}

bool IsPerformanceSponsorActive()
{
    CareerEventFacts event;
    // The event is read only after the call has reported success, as it is not initialised here.
    return TheFEDatabase.IsCareerMode() && gCustomizationLinks.GetCurrentCareerEvent(&event) && event.MegaLowClass;
}

int GetPerformanceLevelLimit()
{
    return IsPerformanceSponsorActive() ? PERFORMANCE_SPONSOR_LEVEL_LIMIT : PERFORMANCE_LEVEL_LIMIT;
}

PerformancePackagePrice PricePerformancePackage(const PerformancePackage &package, bool sponsor)
{
    PerformancePackagePrice price = {0, 0, 0, 0};
    const RideInfo &owned = TheShopSession.ownedRide;
    for (int i = 0; i < PartCountOf(package); i++)
    {
        const PerformancePart &part = package.Parts[i];
        if (owned.GetUpgrades().IsPartInstalled(part.Id) || Garage().IsPartUnlockedOnCurrentCar(part))
            continue;
        price.Sum += part.Price;
        price.Charged++;
    }
    price.Price = price.Sum;
    // With prices 1000 and 1505 the sum is 2505: the price is 2254 and the savings 251, or 2004
    // and 501 with the sponsor. A single charged part pays its full price.
    if (price.Charged >= 2)
    {
        const int percent = sponsor ? PERFORMANCE_SPONSOR_DISCOUNT_PERCENT : PERFORMANCE_DISCOUNT_PERCENT;
        // Multiplied in 64 bits, since a large sum times the percentage could overflow 32 bits.
        price.Price = (int32_t)((int64_t)price.Sum * percent / 100);
        price.Savings = price.Sum - price.Price;
    }
    return price;
}

bool GetPerformancePackagePrice(int category, int level, int *price, int *savings)
{
    const PerformancePackage *package = gPerformanceLinks.FindPackage(category, level);
    const PerformancePackagePrice found =
        package != nullptr ? PricePerformancePackage(*package, IsPerformanceSponsorActive())
                           : PerformancePackagePrice{0, 0, 0, 0};
    // Either output may be null when the caller does not want it.
    if (price != nullptr)
        *price = found.Price;
    if (savings != nullptr)
        *savings = found.Savings;
    return package != nullptr;
}

static void LowerCash(int amount)
{
    const int cash = gCustomizationLinks.GetCash() - amount;
    gCustomizationLinks.SetCash(cash < 0 ? 0 : cash);
}

// The current career car records a part with a brand and adds its full price to the money spent.
static void RecordPart(const PerformancePart &part, int brand)
{
    // Without a career record for the current car nothing is recorded, although the caller has
    // already taken the cash.
    GarageCarRecord *car = Garage().FindCareerSlot(gGarageLinks.GetCurrentCarKey());
    if (car == nullptr)
        return;
    car->Purchases.MarkPerformancePart(part.Id, brand);
    car->Purchases.MoneySpent += part.Price;
}

void PayForPerformancePackage(const PerformancePackage &package)
{
    ShopSession &session = TheShopSession;
    // Priced before the loop, because recording a part makes it owned and pricing leaves owned
    // parts out.
    LowerCash(PricePerformancePackage(package, IsPerformanceSponsorActive()).Price);
    for (int i = 0; i < PartCountOf(package); i++)
    {
        const PerformancePart &part = package.Parts[i];
        if (!Garage().IsPartUnlockedOnCurrentCar(part) && gPerformanceLinks.GetPart(part.Id) != nullptr)
            RecordPart(part, session.chosenBrands[i]);
        // Reset for every position, including parts that were not recorded, so no brand carries
        // over to the next purchase.
        session.chosenBrands[i] = -1;
    }
    session.chosenPackage = nullptr;
}

void PayForSinglePerformancePart(const PerformancePart &part)
{
    ShopSession &session = TheShopSession;
    // A single part gets no discount, and ownership is not looked at here.
    LowerCash(part.Price);
    RecordPart(part, session.chosenBrands[0]);
    session.chosenBrands[0] = -1;
    session.chosenPerfPart = nullptr;
}

void RemovePerformanceCategory(int category, RideInfo *ride)
{
    ShopSession &session = TheShopSession;
    if (ride == nullptr)
        ride = &session.ownedRide;
    // Runs to level 3 even while the sponsor limits the offer to 2, so level 3 parts fitted
    // earlier leave as well.
    for (int level = 1; level <= PERFORMANCE_LEVEL_LIMIT; level++)
    {
        const PerformancePackage *package = gPerformanceLinks.FindPackage(category, level);
        for (int i = 0; package != nullptr && i < PartCountOf(*package); i++)
            ride->GetUpgrades().InstallPart(package->Parts[i], false, false);
    }
    ride->UpdatePerformance(true, 1, 1, 1);
    gCustomizationLinks.SetGarageCar(ride, 1, 0);
    // Only the owned ride is stored; removing from a preview leaves the committed state alone.
    if (ride == &session.ownedRide)
        session.StoreCommitted();
}

void PreviewPerformancePackage(const PerformancePackage &package)
{
    TheShopSession.DiscardPreview();
    TheShopSession.InstallPackage(package, &TheShopSession.previewRide);
}

void PreviewPerformancePart(const PerformancePart *part)
{
    // A null part just returns the preview to the owned ride.
    TheShopSession.DiscardPreview();
    if (part != nullptr)
        TheShopSession.InstallUpgrade(*part, &TheShopSession.previewRide);
}

bool IsPerformancePackageInstalled(const PerformancePackage &package)
{
    // A package without parts counts as installed.
    for (int i = 0; i < PartCountOf(package); i++)
        if (!TheShopSession.ownedRide.GetUpgrades().IsPartInstalled(package.Parts[i].Id))
            return false;
    return true;
}

bool ArePerformancePackagePartsOwned(const PerformancePackage &package)
{
    for (int i = 0; i < PartCountOf(package); i++)
    {
        const PerformancePart &part = package.Parts[i];
        if (!TheShopSession.ownedRide.GetUpgrades().IsPartInstalled(part.Id) && !Garage().IsPartUnlockedOnCurrentCar(part))
            return false;
    }
    return true;
}

float GetShownTorqueGain(float ownedPeak, float previewPeak, bool metric)
{
    // Peaks of 0.30 and 0.35 give 50 in metric and about 36.9 otherwise; a weaker preview gives a
    // negative gain.
    const float gain = (previewPeak - ownedPeak) * 1000.0f;
    return metric ? gain : gain * 0.7375621f;
}

float GetShownPowerGain(float ownedPeak, float previewPeak, bool metric)
{
    // Peaks of 100 and 150 kW give 50 in metric and about 67.1 hp otherwise.
    const float gain = previewPeak - ownedPeak;
    return metric ? gain : gain * 1.34102209f;
}
