#pragma once
// STAND-IN: chooses its driver and, through its base, holds its car braked; the race-car controller issue adds the racing.
// The controller of a computer racer (controller kind 3) and, with its own
// driver, of a car in a drag race (kind 2). A racer drives with the AI
// driver, or with the drift driver in drift events.
#include "ai/controllers/AICarController.h"

class RaceCarController : public AICarController
{
  public:
    // A racer with the driver the race calls for.
    explicit RaceCarController(Car *owner);

    bool IsRacer() override { return true; }
    // Block "RaceCarController": the block "AICarController", the car the
    // last failed chance was rolled on and when.
    void DoSnapshot(SnapshotStream *stream) override;
    // The racer keeps the road segment and the lane it starts in.
    void SetRoadSegment(RoadSegment *segment) override { CurrentSegment = segment; }
    int GetLane() override { return Lane; }
    void SetLane(int lane) override { Lane = lane; }
    // The skill's chance (its tuning record's first field) to act on a car;
    // a car it failed on is let be for 1 s.
    bool RollChance(Car *other) override;
    // The action factory: a Just Drive for its type, the goal's choice for
    // AI_ACTION_CHOOSE (a Drive Traffic Lane without a goal), else an action
    // of the type asked.
    void CreateAction(AIAction **out, int type) override;

    // The start: the road position found anew (roads holding the car first,
    // then any); the start on a route of the track (a road of the network,
    // from its segment nearest the car, in the car's lane); or a lane found
    // alone (the two drag lanes, left first, when asked; a fresh search when
    // the car has no segment).
    void ResolveRoadPosition();
    bool StartOnRoute(int route);
    void FindStartLane(bool dragLanes);

    int32_t Lane = -1;   // the traffic lane (2..5) the car drives in; -1 none
    Car *RememberedCar = nullptr;   // the car the last failed chance was rolled on
    int32_t RememberedStamp = 0;    // world ticks

  protected:
    // A racer with the given driver (the drag controller's own).
    RaceCarController(Car *owner, CarDriver *driver) : AICarController(owner, driver) {}
};

// Whether a racer of the current race drives with the AI driver: in drag
// races, or when no drift switch is set.
bool RacerUsesAIDriver();
