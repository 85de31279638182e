#pragma once
// The slider screens of the tuning categories ("UI_PerformanceTuning_Sliders.fng" and, for the
// gears, "UI_PerformanceTuning_Drivetrain.fng"): one slider per setting of the category the car
// offers, in the category's order, each writing its setting live. A gear changed makes every slider
// re-read (gears limit each other); a setting reset to its default re-applies the drivetrain.
#include "feng/widgets/UIWidgetMenu.h"

#include <cstdint>

class TuningSlider;

#define TUNING_SLIDERS_PACKAGE "UI_PerformanceTuning_Sliders.fng"
#define TUNING_DRIVETRAIN_PACKAGE "UI_PerformanceTuning_Drivetrain.fng"

enum : uint32_t
{
    TUNING_MSG_REREAD = 0x5FE4BAE4u,  // every slider re-reads its range and value
    TUNING_MSG_CHANGED = 0xE15F62F8u, // to the category screen: a setting changed
};

class TuningSlidersMenu : public UIWidgetMenu
{
  public:
    explicit TuningSlidersMenu(const FEScreenCreateData *data);
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;
    void Setup() override;

    // Adds the slider of an available setting with its end labels; the row index, or -1 when the
    // car does not offer the setting.
    int AddSlider(int setting, uint32_t firstEnd, uint32_t secondEnd, bool plainArrows);
    void RereadAll();
    TuningSlider *CurrentSlider() const;

    uint32_t Stamp = 0;
    uint8_t Leaving = 0;
};

MenuScreen *CreateTuningSlidersMenu(const FEScreenCreateData *data);
