#pragma once
// STAND-IN: chooses its driver and, through its base, holds its car braked; the race-car controller issue adds the racing.
// The controller of a computer racer (controller kind 3) and, with its own
// driver, of a car in a drag race (kind 2). A racer drives with the AI
// driver, or with the drift driver in drift events.
#include "ai/AICarController.h"

class RaceCarController : public AICarController
{
  public:
    // A racer with the driver the race calls for.
    explicit RaceCarController(Car *owner);

    bool IsRacer() override { return true; }

  protected:
    // A racer with the given driver (the drag controller's own).
    RaceCarController(Car *owner, CarDriver *driver) : AICarController(owner, driver) {}
};

// Whether a racer of the current race drives with the AI driver: in drag
// races, or when no drift switch is set.
bool RacerUsesAIDriver();
