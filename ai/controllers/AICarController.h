#pragma once
// STAND-IN: commands nothing, so its driver holds the car braked where it stands; the AI controller issue gives it goals, actions and its road tracking.
// The base of the controllers of computer-driven cars: racers, drag racers
// and traffic. It owns the driver it is given, its driving information (the
// car's route ahead, the cars near it and its driving choice) and the action
// it carries out.
#include "ai/actions/DrivingInformation.h"
#include "ai/controllers/NullController.h"

#include <cstdint>

class AIAction;

class AICarController : public NullController
{
  public:
    AICarController(Car *owner, CarDriver *driver) : NullController(owner, driver), DrivingInfo(owner) {}
    // Destroys the current action.
    ~AICarController() override;

    // Block "AICarController": the block "CarController", the driving
    // information's block and the action's pointer block.
    void DoSnapshot(SnapshotStream *stream) override;
    void *GetFuturePoints() override { return &DrivingInfo.Points; }

    // Commands nothing: the driver, told no speed, holds the car braked.
    void Update(float) override {}
    // Without a goal the route keeps to its roads and remembers its choices
    // at every junction.
    bool RemembersDecisions(RoadLink *) override { return true; }

    // What the actions ask of the goal until cars have goals: no car is a
    // pursuit target, the route mode is 0 (no search), no animation record.
    bool IsGoalTarget(const Car *) const { return false; }
    int GetRouteMode() const { return 0; }
    bool GetAnimationPoint(float *) const { return false; }
    void ClearAnimationRecord() {}

    DrivingInformation DrivingInfo;
    AIAction *CurrentAction = nullptr;  // owned, null when none
    uint8_t ForceRebuild = 0;           // the next action update rebuilds its target from nothing
};

// The AI controller of a car under one (controller kinds 2 to 4), else null.
AICarController *GetAIController(const Car *car);
