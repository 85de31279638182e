#pragma once
// The performance shop's category screen ("UI_ChoosePerformanceCategory.fng"): the nine
// performance categories (locked without an unlocked package level) and, in the career free roam
// from a world shop, the item that takes the car to the dyno. Back leaves for the screen before, or
// from a world shop asks whether to leave for the city.
#include "feng/widgets/IconScrollerMenu.h"

class ChoosePerfCategory : public IconScrollerMenu
{
  public:
    explicit ChoosePerfCategory(const FEScreenCreateData *data);
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;
    int GetSoundEvent(uint32_t message, FEObject *object, uint32_t parameter, FEPackage *package,
                      int suggested) override;
    void Setup() override;

    uint8_t Busy = 0;
    uint8_t Button4Pending = 0;
    uint8_t Leaving = 0;
};

MenuScreen *CreateChoosePerfCategory(const FEScreenCreateData *data);
