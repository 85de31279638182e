#pragma once
// The curve screen of the ECU and boost maps ("UI_PerformanceTuning_Graph.fng"): the nine points of
// setting 23 (category 4) or 24 (category 5) as nine bars over an engine-speed axis, on a scale of
// whole fifties; left and right choose a bar (wrapping), up and down change its point live within
// its range and the graph, the pointer chooses a bar and the wheel steps it. The same screen on
// "UI_PerformanceTuning_NOS.fng" (category 6) shows the nitrous graph: left and right move the
// shot's duration along its range, the torque follows; up and down do nothing.
#include "feng/screens/MenuScreen.h"

#include <cstdint>

class TuningGraph;
class TuningNitrousGraph;

#define TUNING_GRAPH_PACKAGE "UI_PerformanceTuning_Graph.fng"
#define TUNING_NITROUS_PACKAGE "UI_PerformanceTuning_NOS.fng"

class TuningGraphMenu : public MenuScreen
{
  public:
    explicit TuningGraphMenu(const FEScreenCreateData *data);
    ~TuningGraphMenu() override;
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;

    void BuildCurveGraph();

    TuningGraph *Graph = nullptr;           // the curve graph (categories 4 and 5)
    TuningNitrousGraph *Nitrous = nullptr;  // the nitrous graph (category 6)
    uint32_t Stamp = 0;
    uint8_t Leaving = 0;
};

MenuScreen *CreateTuningGraphMenu(const FEScreenCreateData *data);
