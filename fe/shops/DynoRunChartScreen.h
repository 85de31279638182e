#pragma once
// The dyno chart ("UI_PerformanceDyno_Chart.fng"): opened with argument 0 it starts a run of the
// rollers and draws the car's torque and power as far as the run has come; the run is recorded
// when it ends, or partly when the player accepts early (the rollers then stop). With argument 1
// it shows the last run. Accept goes on to the results.
#include "customization/tuning/DynoChart.h"
#include "feng/screens/MenuScreen.h"

#include <cstdint>

class DynoRunChartScreen : public MenuScreen
{
  public:
    explicit DynoRunChartScreen(const FEScreenCreateData *data);
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;
    int GetSoundEvent(uint32_t message, FEObject *object, uint32_t parameter, FEPackage *package,
                      int suggested) override;

    void FinishRun();
    void ShowPeaks();

    DynoChartScreen Chart;
    uint8_t Running = 0;
};

MenuScreen *CreateDynoRunChartScreen(const FEScreenCreateData *data);
