#pragma once
// The seven tuning categories ("UI_PerformanceTuning_Master.fng"); a category none of whose settings
// the car has is locked. A category opens its slider, graph or nitrous screen on top; back returns
// to the dyno main menu, start resumes the car.
#include "fe/shops/TuningMenuScreen.h"

class ChooseTuningCategory : public TuningMenuScreen
{
  public:
    explicit ChooseTuningCategory(const FEScreenCreateData *data);
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;
    void Setup() override;

    uint8_t RefreshOnExit = 0;
};

// The category chosen last (0..6).
extern int32_t gTuningCategory;

MenuScreen *CreateChooseTuningCategory(const FEScreenCreateData *data);
