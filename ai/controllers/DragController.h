#pragma once
// STAND-IN: keeps the lane-change request and holds the car braked; the race-car controller issue drives the drag race.
// The controller of a car in a drag race (controller kind 2), a computer
// racer or the human's car, whose drag driver takes the player's pedals and
// asks for lane changes.
#include "ai/controllers/RaceCarController.h"

#include <cstdint>

enum DragLaneChange
{
    DRAG_LANE_LEFT = 0,
    DRAG_LANE_RIGHT = 1,
    DRAG_LANE_NONE = 2,
};

class DragController : public RaceCarController
{
  public:
    explicit DragController(Car *owner);

    // A lane change to the left (0) or right (1), unless that one is pending.
    void RequestLaneChange(int side);
    // The lane-change control let go: no request.
    void ReleaseLaneChange();

    int32_t LaneChangeRequest;   // DragLaneChange
    uint8_t LaneProgress[2];
    int32_t ChangeCounter;
    uint8_t LaneReleased;
};
