/*
 * Runs a shop visit on two copies of one car: parts are tried on the preview ride, and the
 * committed ride is what gets written back to the garage car. Begin or BeginForCar must come
 * first, since they choose the garage car and fill both rides from it. Changes then go either to
 * the preview, to be copied over or discarded as a whole, or straight to the committed ride,
 * followed by a store. Performance installs share one closing step that recomputes, shows and,
 * where needed, stores. The cart is kept apart from the rides, so copying one ride over the other
 * does not alter it.
 */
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

ShopSession TheShopSession;

enum
{
    VINYL_GROUP_HOOD = 20, // the group of vinyls that a carbon hood keeps
};

ShopSession::ShopSession()
    : ridesLoaded(0), reservedByte(0), vinylFromBrowser(0), reservedWord(-1), lastDemoPreset(-1), entryKind(0),
      startCategory(0), perfCategory(0), accessoryMode(0), paintCategory(0), paintMode(0), spareWord(0),
      paintLayer(CARSLOT_VINYL_LAYER0), garageCar(nullptr), playerIndex(0), chosenPerfPart(nullptr),
      chosenPackage(nullptr), paintPart(nullptr), rimBrand(0), colourVinyl(nullptr), rimMode(0), brakePaint(0),
      fromCarList(0), profileChanged(0)
{
    memset(chosenBrands, 0, sizeof(chosenBrands));
    memset(menuChoices, 0, sizeof(menuChoices));
}

ShopSession::~ShopSession()
{
    // The cart's entries come from the heap one by one, so they are freed here, before the list
    // itself goes.
    ClearCart();
}

bool ShopSession::Begin(int shopKind)
{
    switch (shopKind)
    {
    case SHOP_KIND_PAINT:
        startCategory = CUSTOMIZE_CATEGORY_PAINT;
        break;
    case SHOP_KIND_PARTS:
        startCategory = CUSTOMIZE_CATEGORY_PARTS;
        break;
    case SHOP_KIND_PERFORMANCE:
        startCategory = CUSTOMIZE_CATEGORY_PERFORMANCE;
        break;
    case SHOP_KIND_AUDIO:
        startCategory = CUSTOMIZE_CATEGORY_AUDIO;
        break;
    case SHOP_KIND_UNIQUE:
        startCategory = CUSTOMIZE_CATEGORY_UNIQUE;
        break;
    default:
        break;
    }
    entryKind = CUSTOMIZE_ORIGIN_SHOP;
    reservedByte = 0;
    fromCarList = 0;
    playerIndex = 0;
    const uint32_t key = gGarageLinks.GetCurrentCarKey();
    // A zero key means no current car and skips the lookup. A failed lookup ends with ridesLoaded
    // at 0 and false returned, leaving both rides as they were, so callers must check the result
    // before using them.
    GarageCar *car = key != 0 ? TheFEDatabase.Profiles[0].Garage.FindCarRecord(key) : nullptr;
    garageCar = car;
    if (car == nullptr)
    {
        ridesLoaded = 0;
        return false;
    }
    car->BuildRide(0, &ownedRide, 0);
    car->BuildRide(0, &previewRide, 0);
    ridesLoaded = 1;
    return true;
}

void ShopSession::BeginForCar(int player, GarageCar *car, bool releaseFlag)
{
    fromCarList = releaseFlag ? 1 : 0;
    garageCar = car;
    playerIndex = player;
    if (car != nullptr)
    {
        car->BuildRide(player, &ownedRide, 0);
        car->BuildRide(player, &previewRide, 0);
    }
    ridesLoaded = 1;
}

void ShopSession::StoreCommitted()
{
    // Without a garage car, or when that car has no stored ride, nothing is written and the caller
    // is not told.
    StoredRide *stored = garageCar != nullptr ? garageCar->GetStoredRide() : nullptr;
    if (stored != nullptr)
        stored->Store(ownedRide);
}

void ShopSession::ShowCommitted() const
{
    gCustomizationLinks.SetGarageCar(&ownedRide, 1, 0);
}

void ShopSession::DiscardPreview()
{
    previewRide = ownedRide;
    ShowCommitted();
}

void ShopSession::CommitPreview()
{
    // The copy comes first because both calls below read ownedRide; the other way round they would
    // show and store the old car.
    ownedRide = previewRide;
    ShowCommitted();
    StoreCommitted();
}

void ShopSession::ApplyDemoKit(int index)
{
    previewRide.ApplyPresetRide(bStringHash(index == 1 ? "DEMO_PRESET_BODY_KIT_2" : "DEMO_PRESET_BODY_KIT_1"));
    gCustomizationLinks.SetGarageCar(&previewRide, 1, 0);
}

void ShopSession::ApplyDemoPresetVinyls()
{
    int index;
    // Draws again until the result differs from the last one, so the two sets alternate: after 0
    // comes 1, then 0. The first call accepts either value because lastDemoPreset starts at -1.
    do
        index = (int)bRandom(2);
    while (index == lastDemoPreset);
    lastDemoPreset = index;
    ownedRide.ApplyPresetRide(bStringHash(index == 0 ? "DEMO_PRESET_VINYLS_1" : "DEMO_PRESET_VINYLS_2"));
    previewRide = ownedRide;
    ShowCommitted();
    StoreCommitted();
}

// The shared end of the performance installs: the ride is recomputed before it is shown. An
// install on the preview is not stored unless the caller asks, and even then StoreCommitted writes
// ownedRide, not the ride passed in.
void ShopSession::AfterInstall(RideInfo *ride, bool store)
{
    ride->UpdatePerformance(true, 1, 1, 1);
    gCustomizationLinks.SetGarageCar(ride, 1, 0);
    if (ride == &ownedRide || store)
        StoreCommitted();
}

void ShopSession::InstallPackage(const PerformancePackage &package, RideInfo *ride)
{
    if (ride == nullptr)
        ride = &ownedRide;
    for (uint32_t i = 0; i < package.PartCount && i < PERFORMANCE_PACKAGE_MAX_PARTS; i++)
        ride->GetUpgrades().InstallPart(package.Parts[i], true, false);
    AfterInstall(ride, false);
}

void ShopSession::InstallUpgrade(const PerformancePart &upgrade, RideInfo *ride)
{
    if (ride == nullptr)
        ride = &ownedRide;
    ride->GetUpgrades().InstallPart(upgrade, true, false);
    AfterInstall(ride, false);
}

// The id is compared with the parts' own ids, not with a package: every package is searched, and
// each part that matches is installed. The final step runs even when nothing matched.
void ShopSession::InstallPackageById(int id, RideInfo *ride, bool store)
{
    if (ride == nullptr)
        ride = &ownedRide;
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
void ShopSession::SetUpgradeFlag(RideInfo *ride, int index)
{
    if (index < 0 || index >= NUM_PERFORMANCE_CATEGORIES)
        return;
    ride->GetUpgrades().FixedFlags[index] = 1;
    ownedRide.UpdatePerformance(true, 1, 1, 1);
    ShowCommitted();
    StoreCommitted();
}

void ShopSession::SetCommittedUpgradeFlag(int index)
{
    SetUpgradeFlag(&ownedRide, index);
}

void ShopSession::MarkUniquePerformancePart(int index)
{
    if (index < 0 || index >= NUM_PERFORMANCE_CATEGORIES)
        return;
    // Starting from the owned car drops whatever was tried before: marking 2 and then 5 leaves
    // only flag 5 added to the owned car's flags.
    previewRide = ownedRide;
    previewRide.GetUpgrades().FixedFlags[index] = 1;
    previewRide.UpdatePerformance(true, 1, 1, 1);
    gCustomizationLinks.SetGarageCar(&previewRide, 1, 0);
}

void ShopSession::InstallUniquePerformancePart(int index)
{
    SetUpgradeFlag(&ownedRide, index);
}

void ShopSession::SetPreviewUpgradeFlag(int index)
{
    SetUpgradeFlag(&previewRide, index);
}

// The null test must come before the callback, since the callbacks read the vinyl without checking
// it. Only the committed ride changes, and it is stored once at the end if a layer was removed;
// the preview and the car on show are not refreshed here.
void ShopSession::RemoveLayers(bool (*remove)(const CarPart *vinyl))
{
    bool changed = false;
    for (int slot = CARSLOT_VINYL_LAYER0; slot <= CARSLOT_VINYL_LAYER3; slot++)
    {
        const CarPart *vinyl = ownedRide.GetPart(slot);
        if (vinyl != nullptr && remove(vinyl))
        {
            ownedRide.SetPart(slot, nullptr);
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
    // Group 20, the hood group, falls between the two ranges and is not matched here;
    // RemoveVinylsOfKind20 handles it.
    return group == 14 || group == 15 || (group >= 21 && group <= 26);
}

void ShopSession::RemoveVinylsOfKind20()
{
    RemoveLayers(IsHoodVinyl);
}

void ShopSession::RemoveVinylsNotOfKind20()
{
    RemoveLayers(IsNotHoodVinyl);
}

void ShopSession::RemoveBodyVinyls()
{
    RemoveLayers(IsBodyVinyl);
}

void ShopSession::ClearHoodDecals()
{
    for (int slot = CARSLOT_DECAL_HOOD_TEX0; slot <= CARSLOT_DECAL_HOOD_TEX7; slot++)
        ownedRide.ClearHoodDecalTexture(slot);
    StoreCommitted();
}

void SetCartPart(RideInfo *ride, int slot, const CarPart *part)
{
    if (part == nullptr && slot >= CARSLOT_DECAL_HOOD_TEX0 && slot <= CARSLOT_DECAL_HOOD_TEX7)
        ride->ClearHoodDecalTexture(slot);
    else
        ride->SetPart(slot, part);
}

// Cash stops at zero while MoneySpent grows by the full price: with 500 in cash and a price of
// 800, cash becomes 0 and 800 is added. An unknown part costs 0 but is still marked. The pending
// choice is read for the record before it is reset to -1, and that reset happens even without a
// career slot.
void ShopSession::PayForPerformancePart(int id, PerformancePurchase *screen)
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

// Values past the sixteenth are ignored; with a smaller count, the remaining choices keep what an
// earlier menu left there.
void ShopSession::RecordMenuChoices(const int *values, int count)
{
    for (int i = 0; i < count && i < CUSTOMIZE_CHOICES; i++)
        menuChoices[i] = values[i];
}

// Reads the session at each call, so the link set at start-up follows later changes of brakePaint.
static bool ContextPaintScreenFlag()
{
    return TheShopSession.brakePaint != 0;
}

void InstallCustomizationCarLinks()
{
    gCarLinks.GetPaintScreenFlag = ContextPaintScreenFlag;
}
