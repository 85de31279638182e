#include "customization/shops/CustomizationContext.h"

#include "base/MemoryPool.h"
#include "base/StringHash.h"
#include "base/bRandom.h"
#include "cars/CarLinks.h"
#include "cars/garage/GarageCar.h"
#include "cars/garage/GarageLinks.h"
#include "customization/CustomizationLinks.h"
#include "feng/FEDatabase.h"
#include "performance/PerformanceLinks.h"

#include <cstring>

CustomizationContext TheCustomizationContext;

enum
{
    VINYL_GROUP_HOOD = 20, // the group of vinyls that a carbon hood keeps
    TRAILING_FLAG_RIM_BRAND = 4,
    TRAILING_FLAG_PAINT_SCREEN = 5,
    TRAILING_FLAG_CAR_CHANGED = 6,
};

CustomizationContext::CustomizationContext()
    : Active(0), Spare(0), Flag(0), ReturnToPaint(0), Origin(0), Category(0), PerformanceCategory(0),
      AudioSubState(0), PaintKind(0), PaintMode(0), VinylLayer(CARSLOT_VINYL_LAYER0), CurrentCar(nullptr),
      Player(0), ColourVinyl(nullptr)
{
    Words[0] = Words[1] = -1;
    memset(Choices, 0, sizeof(Choices));
    TrailingWords[0] = TrailingWords[1] = 0;
    memset(TrailingFlags, 0, sizeof(TrailingFlags));
}

CustomizationContext::~CustomizationContext()
{
    CartClear();
}

bool CustomizationContext::Begin(int shopKind)
{
    switch (shopKind)
    {
    case SHOP_KIND_PAINT:
        Category = CUSTOMIZE_CATEGORY_PAINT;
        break;
    case SHOP_KIND_PARTS:
        Category = CUSTOMIZE_CATEGORY_PARTS;
        break;
    case SHOP_KIND_PERFORMANCE:
        Category = CUSTOMIZE_CATEGORY_PERFORMANCE;
        break;
    case SHOP_KIND_AUDIO:
        Category = CUSTOMIZE_CATEGORY_AUDIO;
        break;
    case SHOP_KIND_UNIQUE:
        Category = CUSTOMIZE_CATEGORY_UNIQUE;
        break;
    default:
        break;
    }
    Origin = CUSTOMIZE_ORIGIN_SHOP;
    Flag = 0;
    TrailingFlags[TRAILING_FLAG_CAR_CHANGED] = 0;
    Player = 0;
    const uint32_t key = gGarageLinks.GetCurrentCarKey();
    GarageCar *car = key != 0 ? TheFEDatabase.Profiles[0].Garage.FindCarRecord(key) : nullptr;
    CurrentCar = car;
    if (car == nullptr)
    {
        Active = 0;
        return false;
    }
    car->BuildRide(0, &Committed, 0);
    car->BuildRide(0, &Preview, 0);
    Active = 1;
    return true;
}

void CustomizationContext::BeginForCar(int player, GarageCar *car, bool releaseFlag)
{
    TrailingFlags[TRAILING_FLAG_CAR_CHANGED] = releaseFlag ? 1 : 0;
    CurrentCar = car;
    Player = player;
    if (car != nullptr)
    {
        car->BuildRide(player, &Committed, 0);
        car->BuildRide(player, &Preview, 0);
    }
    Active = 1;
}

void CustomizationContext::StoreCommitted()
{
    StoredRide *stored = CurrentCar != nullptr ? CurrentCar->GetStoredRide() : nullptr;
    if (stored != nullptr)
        stored->Store(Committed);
}

void CustomizationContext::ShowCommitted() const
{
    gCustomizationLinks.SetGarageCar(&Committed, 1, 0);
}

void CustomizationContext::RevertPreview()
{
    Preview = Committed;
    ShowCommitted();
}

void CustomizationContext::CommitPreview()
{
    Committed = Preview;
    ShowCommitted();
    StoreCommitted();
}

void CustomizationContext::ApplyBodyKitPreset(int index)
{
    Preview.ApplyPresetRide(bStringHash(index == 1 ? "DEMO_PRESET_BODY_KIT_2" : "DEMO_PRESET_BODY_KIT_1"));
    gCustomizationLinks.SetGarageCar(&Preview, 1, 0);
}

void CustomizationContext::ApplyRandomVinylPreset(int *lastIndex)
{
    int index;
    do
        index = (int)bRandom(2);
    while (index == *lastIndex);
    *lastIndex = index;
    Committed.ApplyPresetRide(bStringHash(index == 0 ? "DEMO_PRESET_VINYLS_1" : "DEMO_PRESET_VINYLS_2"));
    Preview = Committed;
    ShowCommitted();
    StoreCommitted();
}

void CustomizationContext::AfterInstall(RideInfo *ride, bool store)
{
    ride->UpdatePerformance(true, 1, 1, 1);
    gCustomizationLinks.SetGarageCar(ride, 1, 0);
    if (ride == &Committed || store)
        StoreCommitted();
}

void CustomizationContext::InstallPackage(const PerformancePackage &package, RideInfo *ride)
{
    if (ride == nullptr)
        ride = &Committed;
    for (uint32_t i = 0; i < package.PartCount && i < PERFORMANCE_PACKAGE_MAX_PARTS; i++)
        ride->GetUpgrades().InstallPart(package.Parts[i], true, false);
    AfterInstall(ride, false);
}

void CustomizationContext::InstallUpgrade(const PerformancePart &upgrade, RideInfo *ride)
{
    if (ride == nullptr)
        ride = &Committed;
    ride->GetUpgrades().InstallPart(upgrade, true, false);
    AfterInstall(ride, false);
}

void CustomizationContext::InstallPackageById(int id, RideInfo *ride, bool store)
{
    if (ride == nullptr)
        ride = &Committed;
    const int count = gPerformanceLinks.GetPackageCount();
    for (int n = 0; n < count; n++)
    {
        const PerformancePackage *package = gPerformanceLinks.GetPackage(n);
        for (uint32_t i = 0; package != nullptr && i < package->PartCount && i < PERFORMANCE_PACKAGE_MAX_PARTS; i++)
        {
            if (package->Parts[i].Id == id)
                ride->GetUpgrades().InstallPart(package->Parts[i], true, false);
        }
    }
    AfterInstall(ride, store);
}

// Sets a fixed-category flag in one of the rides; the committed ride is refreshed, shown and
// stored either way.
void CustomizationContext::SetUpgradeFlag(RideInfo *ride, int index)
{
    if (index < 0 || index >= NUM_PERFORMANCE_CATEGORIES)
        return;
    ride->GetUpgrades().FixedFlags[index] = 1;
    Committed.UpdatePerformance(true, 1, 1, 1);
    ShowCommitted();
    StoreCommitted();
}

void CustomizationContext::SetCommittedUpgradeFlag(int index)
{
    SetUpgradeFlag(&Committed, index);
}

void CustomizationContext::SetPreviewUpgradeFlag(int index)
{
    SetUpgradeFlag(&Preview, index);
}

void CustomizationContext::RemoveLayers(bool (*remove)(const CarPart *vinyl))
{
    bool changed = false;
    for (int slot = CARSLOT_VINYL_LAYER0; slot <= CARSLOT_VINYL_LAYER3; slot++)
    {
        const CarPart *vinyl = Committed.GetPart(slot);
        if (vinyl != nullptr && remove(vinyl))
        {
            Committed.SetPart(slot, nullptr);
            changed = true;
        }
    }
    if (changed)
        StoreCommitted();
}

static bool IsHoodVinyl(const CarPart *vinyl)
{
    return vinyl->GetKitNumber() == VINYL_GROUP_HOOD;
}

static bool IsNotHoodVinyl(const CarPart *vinyl)
{
    return vinyl->GetKitNumber() != VINYL_GROUP_HOOD;
}

// Vinyl groups that follow the body panels.
static bool IsBodyVinyl(const CarPart *vinyl)
{
    const int group = vinyl->GetKitNumber();
    return group == 14 || group == 15 || (group >= 21 && group <= 26);
}

void CustomizationContext::RemoveVinylsOfKind20()
{
    RemoveLayers(IsHoodVinyl);
}

void CustomizationContext::RemoveVinylsNotOfKind20()
{
    RemoveLayers(IsNotHoodVinyl);
}

void CustomizationContext::RemoveBodyVinyls()
{
    RemoveLayers(IsBodyVinyl);
}

void CustomizationContext::ClearHoodDecals()
{
    // The ride keeps its hood decal textures (it refuses to set slots 97..104), so this changes
    // nothing today; it is kept for the shop's part-install rules.
    for (int slot = CARSLOT_DECAL_HOOD_TEX0; slot <= CARSLOT_DECAL_HOOD_TEX7; slot++)
        Committed.SetPart(slot, nullptr);
    StoreCommitted();
}

void CustomizationContext::PayForPerformancePart(int id, PerformancePurchase *screen)
{
    GarageCarRecord *slot = TheFEDatabase.Profiles[0].Garage.FindCareerSlot(gGarageLinks.GetCurrentCarKey());
    const PerformancePart *part = gPerformanceLinks.GetPart(id);
    if (slot != nullptr)
    {
        const int price = part != nullptr ? part->Price : 0;
        const int cash = gCustomizationLinks.GetCash() - price;
        gCustomizationLinks.SetCash(cash < 0 ? 0 : cash);
        slot->Purchases.MarkPerformancePart(id, screen != nullptr ? screen->PendingChoice : 0);
        slot->Purchases.MoneySpent += price;
    }
    if (screen != nullptr)
    {
        screen->PendingChoice = -1;
        screen->Pending = 0;
    }
}

void CustomizationContext::RecordMenuChoices(const int *values, int count)
{
    for (int i = 0; i < count && i < CUSTOMIZE_CHOICES; i++)
        Choices[i] = values[i];
}

static bool ContextPaintScreenFlag()
{
    return TheCustomizationContext.TrailingFlags[TRAILING_FLAG_PAINT_SCREEN] != 0;
}

void InstallCustomizationCarLinks()
{
    gCarLinks.GetPaintScreenFlag = ContextPaintScreenFlag;
}
