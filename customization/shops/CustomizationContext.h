#pragma once
// The one customisation context of the shops: which garage car is customised, its committed ride
// (the car as bought) and a preview ride (what the player tries), the shop it was entered from,
// the shop sub-states and a cart of parts chosen but not yet bought. The committed ride and the
// current car's stored ride are kept equal: every operation that changes the committed ride ends
// by storing it.
#include "base/bList.h"
#include "cars/ride/RideInfo.h"

#include <cstdint>

class GarageCar;
struct CarPart;
struct PerformancePackage;
struct PerformancePart;

enum
{
    CUSTOMIZE_CATEGORY_PARTS = 0,
    CUSTOMIZE_CATEGORY_PERFORMANCE = 1,
    CUSTOMIZE_CATEGORY_PAINT = 2,
    CUSTOMIZE_CATEGORY_AUDIO = 3,
    CUSTOMIZE_CATEGORY_DEBUG = 4,
    CUSTOMIZE_CATEGORY_ONLINE_LOT = 5,
    CUSTOMIZE_CATEGORY_UNIQUE = 6,

    SHOP_KIND_PAINT = 1,
    SHOP_KIND_PARTS = 2,
    SHOP_KIND_PERFORMANCE = 3,
    SHOP_KIND_AUDIO = 5,
    SHOP_KIND_UNIQUE = 6,

    CUSTOMIZE_ORIGIN_SHOP = 0,
    CUSTOMIZE_ORIGIN_CAREER_HOME = 1,
    CUSTOMIZE_ORIGIN_QUICK_RACE = 2,
    CUSTOMIZE_ORIGIN_QUICK_RACE_2 = 3,
    CUSTOMIZE_ORIGIN_ONLINE = 4,

    PAINT_MODE_VINYL_LAYERS = 1,
    PAINT_MODE_PARTS_BROWSER = 2,

    CUSTOMIZE_CHOICES = 16,
};

// A part chosen but not bought: the part (null: empty the slot) and its slot 0..169.
struct SelectablePart : bNode
{
    const CarPart *Part;
    int32_t Slot;

    // A cart entry from the general heap under the name "SelectablePart"; null when refused.
    static SelectablePart *Create(int slot, const CarPart *part);
    static void Destroy(SelectablePart *entry);
};

// The purchase screen's pending choice of a performance part.
struct PerformancePurchase
{
    int32_t PendingChoice; // -1: none
    uint8_t Pending;
};

class CustomizationContext
{
  public:
    CustomizationContext();
    ~CustomizationContext();
    CustomizationContext(const CustomizationContext &) = delete;
    CustomizationContext &operator=(const CustomizationContext &) = delete;

    // Starts a context for the current car of player 1's garage (its tuned cars first, then its
    // career cars) and a shop kind. False, with the context inactive, when the current car key
    // names no such car.
    bool Begin(int shopKind);
    // Starts a context for a given car and player (the online car screens).
    void BeginForCar(int player, GarageCar *car, bool releaseFlag);

    // Preview := committed (shown); committed := preview (shown and stored).
    void RevertPreview();
    void CommitPreview();
    // The body-kit preset 1 (index 0) or 2 (index 1; any other index takes 1) on the preview.
    void ApplyBodyKitPreset(int index);
    // A vinyl preset other than the one drawn last time, on the committed ride.
    void ApplyRandomVinylPreset(int *lastIndex);
    // Performance parts into a ride (the committed ride when none is given).
    void InstallPackage(const PerformancePackage &package, RideInfo *ride);
    void InstallUpgrade(const PerformancePart &upgrade, RideInfo *ride);
    void InstallPackageById(int id, RideInfo *ride, bool store);
    void SetCommittedUpgradeFlag(int index);
    void SetPreviewUpgradeFlag(int index);

    // Vinyl clean-up of the committed ride after a body change.
    void RemoveVinylsOfKind20();
    void RemoveVinylsNotOfKind20();
    void RemoveBodyVinyls();
    void ClearHoodDecals();

    // Pays for performance part `id` from the player's cash and records it on the current car's
    // career slot. Without a career slot nothing is taken or recorded.
    void PayForPerformancePart(int id, PerformancePurchase *screen);

    // Copies the current value of each of the menu's option rows (up to 16) into the choices.
    void RecordMenuChoices(const int *values, int count);

    // The cart.
    bool CartHasFullVinyl() const;
    bool CartHasLayer(int slot, bool countEmpty) const;
    const CarPart *CartGetLayerPart(int slot) const;
    int CartGetPrice() const;
    bool CartHasDecal(int slot, const CarPart *part) const;
    void CartRemoveDecalSlot(int slot);
    void CartRemoveAllDecals();
    void CartPrune();
    void CollectLayerEntries(bList *list, int layer);
    const CarPart *CartFindPart(int slot) const;
    // Appends an entry; null (the cart unchanged) when it cannot be allocated.
    SelectablePart *CartAppend(int slot, const CarPart *part);
    void CartClear();
    // With a part: every entry of the slot leaves and (slot, part) is appended (the new entry is
    // returned). Without a part nothing changes (null).
    SelectablePart *CartSetPart(int slot, const CarPart *part);
    // A layer 64..67 leaves the cart with the entries of its colour slots.
    void CartRemoveLayer(int layer);
    // Every entry of a colour slot 77..92 leaves.
    void CartRemoveColourSlot(int slot);
    // A layer whose entry shows the committed vinyl and whose colours are all unchanged leaves
    // the cart (with its colour entries); repeated until no such layer is left.
    void CartPruneLayers();
    int CartCount() const { return Cart.CountElements(); }

    // Stores the committed ride in the current car.
    void StoreCommitted();
    void ShowCommitted() const;

    uint8_t Active;
    uint8_t Spare;
    uint8_t Flag;
    uint8_t ReturnToPaint;
    int32_t Words[2];
    int32_t Origin;
    int32_t Category;
    int32_t PerformanceCategory;
    int32_t AudioSubState;
    int32_t PaintKind;
    int32_t PaintMode;
    int32_t VinylLayer;
    GarageCar *CurrentCar;
    int32_t Player;
    int32_t Choices[CUSTOMIZE_CHOICES];
    bList Cart;
    RideInfo Preview;
    RideInfo Committed;
    int32_t TrailingWords[2];
    const CarPart *ColourVinyl;         // the vinyl whose colours are being chosen
    uint8_t TrailingFlags[7];           // [4] rim-brand, [5] paint screen, [6] car changed

  private:
    void RemoveLayers(bool (*remove)(const CarPart *vinyl));
    void AfterInstall(RideInfo *ride, bool store);
    void SetUpgradeFlag(RideInfo *ride, int index);
};

// The one context of the run.
extern CustomizationContext TheCustomizationContext;

// Points the car data's paint-screen link at the context (start-up).
void InstallCustomizationCarLinks();
