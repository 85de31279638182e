#pragma once
// The performance brand selection ("UI_PerformanceBrandSelect.fng"): one row per part of the
// package being bought (or for the single part) that comes in brands; left and right change the
// brand. Accepting stores the brands by their parts' positions, pays, installs into the owned car
// and moves on to the next shop screen.
#include "feng/widgets/UIWidgetMenu.h"

class ChooseBrandsScreen : public UIWidgetMenu
{
  public:
    explicit ChooseBrandsScreen(const FEScreenCreateData *data);
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;
    void BuildRows();

    uint8_t SinglePart = 0;
    uint8_t Accepted = 0;
};

MenuScreen *CreateChooseBrandsScreen(const FEScreenCreateData *data);
