#pragma once
// The dyno results ("UI_PerformanceDyno_Results.fng"): the current, previous and first runs of the
// visit with their two times, top speed, peak torque and peak power in the profile's units (not
// available where a run has no value), and the tuned car's three rating bars. Accept returns to the
// dyno menu, back to the chart.
#include "feng/screens/MenuScreen.h"
#include "feng/widgets/FESlider.h"

#include <cstdint>

struct DynoRunRecord;

#define DYNO_RESULTS_PACKAGE "UI_PerformanceDyno_Results.fng"

enum : uint32_t
{
    DYNO_NOT_AVAILABLE_LABEL = 0xA4C02484u,
    DYNO_SECONDS_LABEL = 0x29F4BF03u,
    DYNO_TORQUE_FORMAT = 0x76F2BC60u, // the peak torque: value, unit, engine speed
    DYNO_POWER_FORMAT = 0x43AEEF78u,  // the peak power: value, unit, engine speed
};

class DynoRunResultsScreen : public MenuScreen
{
  public:
    explicit DynoRunResultsScreen(const FEScreenCreateData *data);
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;

    void FillRow(const char *row, const DynoRunRecord &record);
    void FillRows();

    FECompareSlider Bars[3];
    uint32_t ExitMessage = 0;
    uint8_t SwitchPending = 0;
};

struct FEObject;
// A peak in the unit shown with its unit text and engine speed, printed by the language format;
// not available at 0 or below.
void ShowDynoPeak(FEObject *cell, float value, float rpm, uint32_t unit, uint32_t format);
// The peak torque (N-m or lb-ft) and power (kW or hp) of a run into two strings.
void ShowDynoPeaks(FEObject *torque, FEObject *power, const DynoRunRecord &record, bool metric);

// The shown top speed: km/h (x 3.6) when metric, else mph (x 2.237), from metres per second.
float GetShownDynoSpeed(float metresPerSecond, bool metric);

MenuScreen *CreateDynoRunResultsScreen(const FEScreenCreateData *data);
