// Trying parts on the garage car and fitting them: the preview starts from the owned ride (or
// builds on itself), a fitting changes the owned ride with the follow-ups its slot asks for, and
// the reputation meter follows both rides.
#include "customization/shops/CustomizationContext.h"

#include "base/StringHash.h"
#include "cars/parts/CarPart.h"
#include "cars/parts/CarPartDatabase.h"
#include "cars/parts/CarSlots.h"
#include "customization/CustomizationLinks.h"
#include "customization/shops/AssetMeter.h"
#include "customization/shops/ShopSlotMaps.h"

enum
{
    // Level byte 31 is still stock and 32 is the first that is not.
    NON_STOCK_LEVEL_BYTE = 31, // an upgrade byte above this marks a part that is not stock
};

static bool IsSlot(int slot)
{
    return slot >= 0 && slot < CAR_SLOT_COUNT;
}

static bool IsLayer(int slot)
{
    return slot >= CARSLOT_VINYL_LAYER0 && slot <= CARSLOT_VINYL_LAYER3;
}

// An empty slot is not non-stock, so callers need no null test of their own.
static bool IsNonStock(const CarPart *part)
{
    return part != nullptr && part->LevelAndKit > NON_STOCK_LEVEL_BYTE;
}

static bool IsCarbon(const CarPart *part)
{
    // The attribute key is hashed once, on the first call.
    static const uint32_t carbon = bStringHash("CARBONFIBRE");
    return part != nullptr && part->GetAttribute(carbon, 0) != 0;
}

static void Show(const RideInfo *ride)
{
    gCustomizationLinks.SetGarageCar(ride, 1, 0);
}

// One full vinyl on any of the four layers is enough.
static bool HasWholeCarVinyl(const RideInfo &ride)
{
    for (int layer = CARSLOT_VINYL_LAYER0; layer <= CARSLOT_VINYL_LAYER3; layer++)
    {
        if (IsFullVinyl(ride.GetPart(layer)))
            return true;
    }
    return false;
}

static void ClearLayers(RideInfo *ride)
{
    for (int layer = CARSLOT_VINYL_LAYER0; layer <= CARSLOT_VINYL_LAYER3; layer++)
        ride->SetPart(layer, nullptr);
}

// The stock part of a slot for the ride's car type: the first in database order that is
// unlocked and not marked non-stock.
static const CarPart *StockPartForSlot(const RideInfo &ride, int slot, int player)
{
    const int mask = GetRaceModeMask();
    for (const CarPart *part = TheCarPartDatabase.FindPart(ride.GetCarType(), slot, 0, nullptr, -1); part != nullptr;
         part = TheCarPartDatabase.FindNextPart(part, ride.GetCarType(), slot, 0, -1))
    {
        // The unlock test uses the given player and the current race mode, so the result can
        // change between calls.
        if (!IsNonStock(part) && gCustomizationLinks.IsPartUnlocked(mask, slot, part, player))
            return part;
    }
    return nullptr;
}

// Each audio component slot gets its own stock part, or null when none is unlocked.
static void StockAudio(RideInfo *ride, int player)
{
    for (int slot = CARSLOT_TRUNK_AUDIO_COMP_0; slot <= CARSLOT_TRUNK_AUDIO_COMP_11; slot++)
        ride->SetPart(slot, StockPartForSlot(*ride, slot, player));
}

void ShopSession::PreviewStockAudio()
{
    StockAudio(&previewRide, playerIndex);
}

void ShopSession::InstallStockAudio()
{
    StockAudio(&ownedRide, playerIndex);
}

// Tries one part on a fresh copy of the owned ride, so parts tried earlier do not add up. Wheels
// are set front and rear together, and a trunk audio part brings the stock components with it.
void ShopSession::Preview(int slot, const CarPart *part)
{
    if (!IsSlot(slot))
        return;
    previewRide = ownedRide;
    previewRide.SetPart(slot, part);
    if (slot == CARSLOT_FRONT_WHEEL)
        previewRide.SetPart(CARSLOT_REAR_WHEEL, part);
    else if (slot == CARSLOT_TRUNK_AUDIO)
        PreviewStockAudio();
    Show(&previewRide);
    UpdateAssetMeter(&ownedRide, &previewRide);
}

// Builds on the current preview and sets this slot alone: a front wheel does not bring the rear
// one along, and trunk audio leaves the components as they are.
void ShopSession::PreviewKeep(int slot, const CarPart *part)
{
    if (!IsSlot(slot))
        return;
    previewRide.SetPart(slot, part);
    Show(&previewRide);
    UpdateAssetMeter(&ownedRide, &previewRide);
}

// Fits a part on the owned ride, runs the follow-ups of its slot, then copies the result to the
// preview, shows and stores it. The follow-ups have to come before the copy and the store, or both
// would keep vinyls or wheels that no longer go with the part.
void ShopSession::Install(int slot, const CarPart *part)
{
    if (!IsSlot(slot))
        return;
    ownedRide.SetPart(slot, part);
    switch (slot)
    {
    case CARSLOT_WIDE_BODY:
        // Looks at the carbon kit already on the ride; without a non-stock one the vinyls stay.
        if (IsNonStock(ownedRide.GetPart(CARSLOT_KIT_CARBON)))
            RemoveVinylsNotOfKind20();
        break;
    case CARSLOT_HOOD:
        // Both hood tests are separate: a non-stock carbon hood removes the vinyls of kind 20 and
        // also empties the hood decals.
        if (IsCarbon(part))
            RemoveVinylsOfKind20();
        // The ride refuses the hood decal slots through SetPart, so a new hood empties them
        // directly.
        if (IsNonStock(part))
            ClearHoodDecals();
        break;
    case CARSLOT_FRONT_WHEEL:
        ownedRide.SetPart(CARSLOT_REAR_WHEEL, part);
        break;
    case CARSLOT_TRUNK_AUDIO:
        InstallStockAudio();
        break;
    case CARSLOT_KIT_CARBON:
        // Read back from the ride after SetPart, so this tests what the slot holds now. A stock or
        // empty slot leaves the vinyls alone.
        if (IsNonStock(ownedRide.GetPart(CARSLOT_KIT_CARBON)))
        {
            if (IsNonStock(ownedRide.GetPart(CARSLOT_WIDE_BODY)))
                RemoveVinylsNotOfKind20();
            else
                RemoveBodyVinyls();
        }
        break;
    default:
        break;
    }
    previewRide = ownedRide;
    ShowCommitted();
    StoreCommitted();
    UpdateAssetMeter(&ownedRide, &previewRide);
}

void ShopSession::PreviewVinylLayer(int layer, const CarPart *vinyl)
{
    if (!IsLayer(layer) || vinyl == nullptr)
        return;
    // A full vinyl does not share the car with other layers, so if the preview, the cart or the
    // new part has one, all four layers are emptied first. Otherwise the vinyl layers and colours
    // in the cart are put back on the preview.
    if (HasWholeCarVinyl(previewRide) || CartHasFullVinyl() || IsFullVinyl(vinyl))
        ClearLayers(&previewRide);
    else
    {
        for (SelectablePart *entry = (SelectablePart *)pendingList.GetHead();
             entry != (SelectablePart *)pendingList.EndOfList(); entry = (SelectablePart *)entry->GetNext())
        {
            if (IsLayer(entry->Slot) || IsVinylColourSlot(entry->Slot))
                previewRide.SetPart(entry->Slot, entry->Part);
        }
    }
    // Set last, so the vinyl being tried wins over a cart entry on the same layer.
    previewRide.SetPart(layer, vinyl);
    Show(&previewRide);
    UpdateAssetMeter(&ownedRide, &previewRide);
}

// Starts again from the owned ride and applies the cart entries in list order, so for entries of
// the same slot the later one is applied last.
void ShopSession::RebuildPreview()
{
    previewRide = ownedRide;
    ShowCommitted();
    for (SelectablePart *entry = (SelectablePart *)pendingList.GetHead();
         entry != (SelectablePart *)pendingList.EndOfList(); entry = (SelectablePart *)entry->GetNext())
    {
        // Tested for each layer entry against the preview built so far: a full vinyl, whether
        // owned or from an earlier entry, is cleared before the next layer goes on. Entries for
        // other slots do not touch the layers here.
        if (IsLayer(entry->Slot) && HasWholeCarVinyl(previewRide))
        {
            for (int layer = CARSLOT_VINYL_LAYER0; layer <= CARSLOT_VINYL_LAYER3; layer++)
            {
                previewRide.SetPart(layer, nullptr);
                Show(&previewRide);
                UpdateAssetMeter(&ownedRide, &previewRide);
            }
        }
        SetCartPart(&previewRide, entry->Slot, entry->Part);
    }
    // Shows the finished ride once all entries are on; until here the garage has the committed car
    // or a state with layers being cleared.
    Show(&previewRide);
}
