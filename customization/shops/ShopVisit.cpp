// A shop visit: entering with a garage car (both rides filled, the profile copied for the change
// test), leaving (every unpaid preview dropped) and paying for the cart.
#include "customization/shops/CustomizationContext.h"
#include "customization/shops/ShopSession.h"

#include "audio/AudioNotification.h"
#include "cars/garage/GarageCar.h"
#include "cars/garage/GarageLinks.h"
#include "cars/parts/CarPart.h"
#include "customization/CustomizationLinks.h"
#include "customization/shops/CustomizationScreenManager.h"
#include "customization/shops/ShopSlotMaps.h"
#include "feng/FEDatabase.h"
#include "feng/FEngine.h"
#include "feng/RaceOptions.h"
#include "feng/screens/FEDialogs.h"

enum
{
    FREE_ROAM_TRACK = 4000,
    COMMIT_SOUND_ENTRY = 361, // entry of the front-end sound table
};

static const uint32_t NOT_ENOUGH_CASH_TEXT = 0xD1AC60BEu;

static uint32_t EnterThroughSession(int kind, const char *package, int player, uint32_t carKey)
{
    return TheShopSession.Enter(kind, package, player, carKey);
}

uint32_t (*gShopSessionEnter)(int kind, const char *package, int player, uint32_t carKey) = EnterThroughSession;

uint32_t ShopSession::EnterShop(int kind, const char *package, int player, uint32_t carKey)
{
    return gShopSessionEnter != nullptr ? gShopSessionEnter(kind, package, player, carKey) : carKey;
}

// The car of a player's garage: a car of the car list gets a tuned record of its own (kept or
// released when the shop is left), any other car is found in the garage's tables.
static GarageCar *FindVisitCar(PlayerGarage &garage, uint32_t key, bool *fromCarList)
{
    *fromCarList = false;
    if (key == 0)
        return nullptr;
    if (garage.IsKeyInCarList(key))
    {
        TunedCarRecord *record = garage.CreateTunedCar(key);
        if (record != nullptr)
        {
            *fromCarList = true;
            return record;
        }
    }
    return garage.FindCar(key);
}

uint32_t ShopSession::Enter(int kind, const char *package, int player, uint32_t carKey)
{
    if (kind != CUSTOMIZE_ORIGIN_SHOP)
    {
        profileChanged = 0;
        if (TheFEDatabase.Snapshot == nullptr)
            TheFEDatabase.TakeSaveSnapshot(false);
    }
    GarageCar *car = nullptr;
    bool listed = false;
    if (player == 0 || player == 1)
        car = FindVisitCar(TheFEDatabase.Profiles[player].Garage, carKey, &listed);
    EnterWithCar(kind, package, player, car);
    fromCarList = listed ? 1 : 0;
    return car != nullptr ? car->Key : 0;
}

void ShopSession::EnterWithCar(int kind, const char *package, int player, GarageCar *car)
{
    entryKind = kind;
    reservedByte = 0;
    fromCarList = 0;
    garageCar = car;
    playerIndex = player == 1 ? 1 : 0;
    ClearCart();
    ownedRide.Init(-1, 0, 0, 0);
    if (car != nullptr)
        car->BuildRide(playerIndex, &ownedRide, 0);
    previewRide = ownedRide;
    ridesLoaded = 1;
    // A fresh manager opens on this visit's start package.
    CustomizationScreenManager::Delete();
    CustomizationScreenManager *manager = CustomizationScreenManager::Get();
    if (manager != nullptr && package != nullptr)
        FEngSwitchPackage(package, manager->GetCurrent(), nullptr);
}

void ShopSession::ExitShop()
{
    if (ridesLoaded != 1)
        return;
    // Every kind of visit lets its profile copy go: a copy kept past the visit would answer the
    // next visit's change test against an old profile.
    TheFEDatabase.FreeSaveSnapshot();
    previewRide = ownedRide;
    ShowCommitted();
    CustomizationScreenManager::Delete();
    ridesLoaded = 0;
}

void ShopSession::LeaveToFreeRoam()
{
    RaceOptions options = TheFEDatabase.GetRaceOptions();
    options.SetRaceType(FE_RACE_KIND_FREE_ROAM);
    options.GetTypeSettings(FE_RACE_KIND_FREE_ROAM).GetTrackSettings().SetTrackNumber(FREE_ROAM_TRACK);
    gCustomizationLinks.LaunchRaceFromFE();
    ExitShop();
}

static bool IsVinylLayer(int slot)
{
    return slot >= CARSLOT_VINYL_LAYER0 && slot <= CARSLOT_VINYL_LAYER3;
}

// Base paint and the part paints of slots 68..71 and 73 are never marked owned.
static bool KeepsOwnedBit(int slot)
{
    return slot != CARSLOT_BASE_PAINT && !(slot >= 68 && slot <= 71) && slot != 73;
}

bool ShopSession::CommitCart(const char *screenPackage)
{
    const bool freeRoam = TheFEDatabase.IsFreeRoamMode();
    if (freeRoam && CartTotal() > gCustomizationLinks.GetCash())
    {
        ShowDialogOKLang(screenPackage, "GenericDialog_SMALL.fng", NOT_ENOUGH_CASH_TEXT);
        return false;
    }
    bool ownedHasWholeCar = false;
    for (int layer = CARSLOT_VINYL_LAYER0; layer <= CARSLOT_VINYL_LAYER3; layer++)
        ownedHasWholeCar = ownedHasWholeCar || IsFullVinyl(ownedRide.GetPart(layer));
    for (SelectablePart *entry = (SelectablePart *)pendingList.GetHead();
         entry != (SelectablePart *)pendingList.EndOfList(); entry = (SelectablePart *)entry->GetNext())
    {
        if (IsVinylLayer(entry->Slot) && ownedHasWholeCar)
        {
            for (int layer = CARSLOT_VINYL_LAYER0; layer <= CARSLOT_VINYL_LAYER3; layer++)
                ownedRide.SetPart(layer, nullptr);
            ownedHasWholeCar = false;
        }
        SetCartPart(&ownedRide, entry->Slot, entry->Part);
    }
    if (freeRoam)
    {
        GarageCarRecord *career =
            TheFEDatabase.Profiles[0].Garage.FindCareerSlot(gGarageLinks.GetCurrentCarKey());
        for (SelectablePart *entry = (SelectablePart *)pendingList.GetHead();
             entry != (SelectablePart *)pendingList.EndOfList(); entry = (SelectablePart *)entry->GetNext())
        {
            if (entry->Part == nullptr)
                continue;
            // A decal's zone comes with its decal: the charge is the cart total shown.
            const int price = IsDecalZoneSlot(entry->Slot) ? 0 : gGarageLinks.GetPartUnlockValue(entry->Slot, entry->Part);
            const int cash = gCustomizationLinks.GetCash() - price;
            gCustomizationLinks.SetCash(cash < 0 ? 0 : cash);
            if (career == nullptr)
                continue;
            if (KeepsOwnedBit(entry->Slot))
                career->MarkPartOwned(entry->Slot, entry->Part);
            career->Purchases.MoneySpent += price;
        }
    }
    previewRide = ownedRide;
    ShowCommitted();
    StoreCommitted();
    const int sound = GetFrontEndSoundId(COMMIT_SOUND_ENTRY / FE_SOUND_SCHEMES, COMMIT_SOUND_ENTRY % FE_SOUND_SCHEMES);
    if (sound != -1)
        PlayFrontEndSound(sound);
    ClearCart();
    return true;
}
