#pragma once
// STAND-IN: holds its car braked where it stands; the traffic issue drives it along its lane.
// The controller of a traffic car (controller kind 4), driven by the AI driver.
#include "ai/controllers/AICarController.h"

class TrafficController : public AICarController
{
  public:
    explicit TrafficController(Car *owner);

    // Commands nothing: the driver, told no speed, holds the car braked.
    void Update(float) override {}

    // Traffic lets 2 s pass between events, and a Get Unstuck backs it out
    // for 5 s at the least.
    bool IsEventOld() override;
    float GetStuckFactor() override { return 5.0f; }
    // Traffic cruises at 55 mph at the most.
    float GetSpeedLimit() override { return 24.5865f; }
};
