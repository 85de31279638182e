#pragma once
// The choice of one of the car's five tuning sets ("UI_PerformanceTuning_Setting.fng"). The first
// choice of a visit runs the dyno; later choices return to the dyno main menu. Back before any set
// is chosen asks whether to leave tuning.
#include "fe/shops/TuningMenuScreen.h"

class ChooseTuningSetting : public TuningMenuScreen
{
  public:
    explicit ChooseTuningSetting(const FEScreenCreateData *data);
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;
    void Setup() override;

    uint8_t Notified = 0;
};

MenuScreen *CreateChooseTuningSetting(const FEScreenCreateData *data);

// Starts the tuning context's live car when a car is being tuned and none is bound yet, and marks
// the menus running.
void EnterTuningMenus();
