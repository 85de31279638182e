#pragma once
// The single performance parts overlay ("UI_BuyPerformanceParts.fng"), pushed beside the package
// screen while its single-parts item is selected: the category's unlocked parts as rows (a
// placeholder row when none is), the selected part previewed on the car, and two bars comparing
// the owned car's peak torque and power with the preview's, with the gains printed.
#include "feng/widgets/FESlider.h"
#include "feng/widgets/UIWidgetMenu.h"

struct PerformancePart;

class BuyPerformanceParts : public UIWidgetMenu
{
  public:
    explicit BuyPerformanceParts(const FEScreenCreateData *data);
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;

    void BuildRows();
    void Refresh();
    void RefreshRows();
    const PerformancePart *SelectedPart() const;
    // Asks to buy or install the selected part (or says it is installed or too dear).
    void OfferPart();
    void AfterDialog();

    FECompareSlider TorqueBar;
    FECompareSlider PowerBar;
    uint8_t Closing = 0;
    uint8_t Empty = 0;
    uint8_t Blocked = 1;
    uint32_t ExitMessage = 0;
};

MenuScreen *CreateBuyPerformanceParts(const FEScreenCreateData *data);
