#pragma once
// The curve screen of the ECU and boost maps ("UI_PerformanceTuning_Graph.fng"): the nine points of
// setting 23 (category 4) or 24 (category 5) over a scale of whole fifties; left and right choose a
// point (wrapping), up and down change it live within its range and the graph.
#include "feng/screens/MenuScreen.h"

#include <cstdint>

class TuningGraph;

#define TUNING_GRAPH_PACKAGE "UI_PerformanceTuning_Graph.fng"

class TuningGraphMenu : public MenuScreen
{
  public:
    explicit TuningGraphMenu(const FEScreenCreateData *data);
    ~TuningGraphMenu() override;
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;

    TuningGraph *Graph = nullptr;
    uint32_t Stamp = 0;
    uint8_t Leaving = 0;
};

MenuScreen *CreateTuningGraphMenu(const FEScreenCreateData *data);
