#pragma once
// The performance shop's package screen ("UI_ChoosePerformancePackage.fng"): for the chosen
// category the single-parts item (which brings the parts overlay), one item per package level up
// to the level limit, and the item that removes the category's upgrades. The selected item is
// previewed on the car with its parts, prices and savings, and three bars compare the owned car's
// acceleration, top speed and handling with the preview's.
#include "customization/shops/PartRows.h"
#include "feng/widgets/FESlider.h"
#include "feng/widgets/IconOption.h"
#include "feng/widgets/IconScrollerMenu.h"

struct PerformancePackage;

enum
{
    PERF_ITEM_PARTS = 0,
    PERF_ITEM_PACKAGE = 1,
    PERF_ITEM_REMOVE = 2,
    PERF_PACKAGE_ROWS = 4,
    PERF_RATING_BARS = 3,
};

class PerfPackageItem : public IconOption
{
  public:
    PerfPackageItem(int kind, uint32_t icon, uint32_t label, const PerformancePackage *package)
        : IconOption(icon, label, 0, kind), Package(package)
    {
        ActAtOnce = 1;
    }
    // The screen acts for its items.
    void Act(const char *, uint32_t, FEObject *, uint32_t, uint32_t) override {}

    const PerformancePackage *Package;
};

class ChoosePerformancePackages : public IconScrollerMenu
{
  public:
    explicit ChoosePerformancePackages(const FEScreenCreateData *data);
    ~ChoosePerformancePackages() override;
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;
    // The selection refresh: preview, part rows, prices and bars of the selected item.
    void UpdateHeaderTexts() override;
    void Setup() override;

    const PerfPackageItem *Selected() const;
    void FillPartRows(const PerformancePackage &package);
    void RefreshBars();
    void OfferPackage(const PerformancePackage &package);
    void OfferRemoval();
    void Purchase(bool pay);
    void PushOverlay();

    int32_t SelectedKind = PERF_ITEM_PARTS;
    PricedPartRow *Rows[PERF_PACKAGE_ROWS] = {};
    int32_t RowCounter = 0;
    uint8_t DetailsHidden = 1;
    uint8_t HideDetailsWithParts = 0;
    uint8_t PackagesSuppressed = 0;
    uint8_t FadeInRunning = 0;
    uint8_t Built = 0;
    FECompareSlider Bars[PERF_RATING_BARS]; // acceleration, top speed, handling
};

MenuScreen *CreateChoosePerformancePackages(const FEScreenCreateData *data);
