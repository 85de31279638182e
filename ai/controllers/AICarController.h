#pragma once
// STAND-IN: holds its car braked where it stands and answers nothing else; the AI controller issue gives it goals, actions and its road tracking.
// The base of the controllers of computer-driven cars: racers, drag racers
// and traffic. It owns the driver it is given.
#include "ai/controllers/NullController.h"

class AICarController : public NullController
{
  public:
    AICarController(Car *owner, CarDriver *driver) : NullController(owner, driver) {}

    // Holds the car: no gas, full brake.
    void Update(float dt) override;
    // Without a goal the route keeps to its roads and remembers its choices
    // at every junction.
    bool RemembersDecisions(RoadLink *) override { return true; }
};
