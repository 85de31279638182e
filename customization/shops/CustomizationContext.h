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
    SHOP_CHOSEN_BRANDS = 4,
    SHOP_FILTER_CARBON = 666,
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

class ShopSession
{
  public:
    ShopSession();
    ~ShopSession();
    ShopSession(const ShopSession &) = delete;
    ShopSession &operator=(const ShopSession &) = delete;

    // Enters the shop for a car of a player's garage through gShopSessionEnter (the session's
    // own entry unless replaced); the key of the car the shop leaves the player with.
    static uint32_t EnterShop(int kind, const char *package, int player, uint32_t carKey);
    // The session's own entry: a profile copy for the car selects and the crib, the car looked
    // up (a car of the car list gets a tuned record of its own and sets fromCarList), both rides
    // filled, the manager made and the front end switched from `package` to its start package.
    // Players other than 0 and 1, and keys of no car, leave garageCar null (key 0 answered).
    uint32_t Enter(int kind, const char *package, int player, uint32_t carKey);
    // The same with a car record already found (fromCarList cleared, no profile copy).
    void EnterWithCar(int kind, const char *package, int player, GarageCar *car);
    // Only while ridesLoaded: previews dropped, the owned ride shown, the manager deleted, the
    // profile copy freed, ridesLoaded cleared.
    void ExitShop();
    // Race kind 9 on track 4000, the race launched, then ExitShop.
    void LeaveToFreeRoam();
    // Pays for the cart and fits it on the owned ride. In career free roam a cart dearer than
    // the cash is refused with the not-enough-cash dialog over `screenPackage` (false, nothing
    // changes); otherwise each priced entry lowers the cash, marks the part owned on the career
    // car (not base and part paints) and adds to its money spent. Outside free roam fitting is
    // free. The cart ends empty and the commit sound plays.
    bool CommitCart(const char *screenPackage);

    // Fitting (slots outside 0..169 ignored). Preview starts from the owned ride, PreviewKeep
    // builds on the preview; Install fits on the owned ride with its follow-ups (a front wheel
    // fits the rear, a trunk-audio layout resets the twelve components to stock, a carbon hood
    // clears the hood-group vinyls, a non-stock hood its decals, body kits their vinyls).
    void Preview(int slot, const CarPart *part);
    void PreviewKeep(int slot, const CarPart *part);
    void Install(int slot, const CarPart *part);
    // A vinyl on the preview over the cart's vinyls; a whole-car vinyl (or one already shown or
    // in the cart) clears the four layers first.
    void PreviewVinylLayer(int layer, const CarPart *vinyl);
    // Preview := owned ride plus the cart in order.
    void RebuildPreview();
    void PreviewStockAudio();
    void InstallStockAudio();

    // Cart edits keeping one entry per slot. A whole-car vinyl (or one already in the cart)
    // takes the four layers' entries out; an ordinary one its layer and its four colours.
    void AddCartVinyl(int layer, const CarPart *vinyl);
    void AddCartVinylColour(int slot, const CarPart *colour);
    void RemoveCartVinylLayers();
    // Clears a layer on the preview (all four around a whole-car vinyl) and records the removal
    // of an owned vinyl in the cart.
    void RemoveVinylLayer(int layer);
    // 0 vinyl layers, 1 decals (97..152 and 52..62), 2 paints (63, 68..74); then RebuildPreview.
    void ClearCategory(int kind);

    // Appends to `list` the parts the shop offers for `slot` on the car's type, in database
    // order, and returns their number: body slots by carbon state (SHOP_FILTER_CARBON: carbon
    // parts only, 0: none of them) and unlock, front wheels by brand (`filter`, the stock brand
    // also taking stock rims) and fit, vinyl layers by group (`filter`), decal positions and
    // paints all; other slots nothing.
    int CollectParts(int slot, bPList *list, int filter) const;

    // Starts a context for the current car of player 1's garage (its tuned cars first, then its
    // career cars) and a shop kind. False, with the context inactive, when the current car key
    // names no such car.
    bool Begin(int shopKind);
    // Starts a context for a given car and player (the online car screens).
    void BeginForCar(int player, GarageCar *car, bool releaseFlag);

    // Preview := owned (shown); owned := preview (shown and stored).
    void DiscardPreview();
    void CommitPreview();
    // The body-kit preset 1 (index 0) or 2 (index 1; any other index takes 1) on the preview.
    void ApplyDemoKit(int index);
    // A demo vinyl preset other than the one applied last (lastDemoPreset), on the owned ride.
    void ApplyDemoPresetVinyls();
    // Performance parts into a ride (the committed ride when none is given).
    void InstallPackage(const PerformancePackage &package, RideInfo *ride);
    void InstallUpgrade(const PerformancePart &upgrade, RideInfo *ride);
    void InstallPackageById(int id, RideInfo *ride, bool store);
    void SetCommittedUpgradeFlag(int index);
    void SetPreviewUpgradeFlag(int index);
    // A unique performance part tried on: the preview is the owned car with that fixed-category
    // flag, recomputed and shown (nothing stored). Installing sets the flag on the owned car,
    // which is recomputed, shown and stored.
    void MarkUniquePerformancePart(int index);
    void InstallUniquePerformancePart(int index);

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
    int CartTotal() const;
    bool CartHasDecal(int slot, const CarPart *part) const;
    void CartRemoveDecalSlot(int slot);
    void CartRemoveAllDecals();
    void CartPrune();
    void CollectLayerEntries(bList *list, int layer);
    const CarPart *CartFindPart(int slot) const;
    // Appends an entry; null (the cart unchanged) when it cannot be allocated.
    SelectablePart *CartAppend(int slot, const CarPart *part);
    void ClearCart();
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
    int CartCount() const { return pendingList.CountElements(); }

    // Stores the committed ride in the current car.
    void StoreCommitted();
    void ShowCommitted() const;

    // The session record. Its fields under the names the shop screens use:
    //
    // | field            | meaning                                                            |
    // |------------------|--------------------------------------------------------------------|
    // | ridesLoaded      | 1 while a visit is active and both rides are filled                |
    // | reservedByte     | cleared on every entry                                             |
    // | vinylFromBrowser | the vinyl being coloured was picked in the parts browser           |
    // | reservedWord     | -1 at construction                                                 |
    // | lastDemoPreset   | demo preset vinyl set (0 or 1) applied last; -1: none yet          |
    // | entryKind        | 0 world shop, 1 career crib, 2/3 quick-race car select, 4 online   |
    // | startCategory    | top-screen category 0-5, or for entry kind 0 the shop (6 unique)   |
    // | perfCategory     | the performance category chosen                                    |
    // | accessoryMode    | audio and accessory sub-category (7 neon, 8 spinners)              |
    // | paintCategory    | set by the paint category items                                    |
    // | paintMode        | 0 body paint, 1 vinyl colours, 2 decal colour                      |
    // | spareWord        | 0                                                                  |
    // | paintLayer       | vinyl layer 64..67 whose colours are painted                       |
    // | garageCar        | the garage car customised (its ride is stored after every change)  |
    // | playerIndex      | player 0 or 1 whose garage holds the car                           |
    // | chosenBrands     | brands chosen in the part screens                                  |
    // | menuChoices      | the option rows' values of the last recorded menu                  |
    // | pendingList      | the cart: SelectablePart entries, at most one per slot             |
    // | previewRide      | the owned car plus what is tried on; what the garage shows         |
    // | ownedRide        | the car as owned (committed)                                       |
    // | chosenPerfPart.. | choices handed between the shop screens                            |
    // | rimMode          | the parts browser works on rims                                    |
    // | brakePaint       | brake paint was chosen on the paint screen                         |
    // | fromCarList      | the car came from the garage's car list, not a garage slot         |
    uint8_t ridesLoaded;
    uint8_t reservedByte;
    uint8_t vinylFromBrowser;
    int32_t reservedWord;
    int32_t lastDemoPreset;
    int32_t entryKind;
    int32_t startCategory;
    int32_t perfCategory;
    int32_t accessoryMode;
    int32_t paintCategory;
    int32_t paintMode;
    int32_t spareWord;
    int32_t paintLayer;
    GarageCar *garageCar;
    int32_t playerIndex;
    int32_t chosenBrands[SHOP_CHOSEN_BRANDS];
    int32_t menuChoices[CUSTOMIZE_CHOICES];
    bList pendingList;
    RideInfo previewRide;
    RideInfo ownedRide;
    const PerformancePart *chosenPerfPart;
    const PerformancePackage *chosenPackage;
    const CarPart *paintPart;
    int32_t rimBrand;
    const CarPart *colourVinyl; // the vinyl whose colours are being chosen
    uint8_t rimMode;
    uint8_t brakePaint;
    uint8_t fromCarList;

    // Kept beside the record for the visit: the profile changed since entry (set by the first
    // answer of the leave test that saw a change).
    uint8_t profileChanged;

  private:
    void RemoveLayers(bool (*remove)(const CarPart *vinyl));
    void AfterInstall(RideInfo *ride, bool store);
    void SetUpgradeFlag(RideInfo *ride, int index);
};

// A cart entry onto a ride: a removal entry of a hood decal slot (97..104, which SetPart
// refuses) empties the slot directly; any other entry goes through SetPart.
void SetCartPart(RideInfo *ride, int slot, const CarPart *part);

// The one session of the run.
extern ShopSession TheShopSession;

// Points the car data's paint-screen link at the context (start-up).
void InstallCustomizationCarLinks();
