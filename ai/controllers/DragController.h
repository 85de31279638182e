#pragma once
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

    // The lane kept (or moved into on a request), then the racer's step.
    void Update(float dt) override;
    // Block "DragController": the block "RaceCarController", the lane-change
    // mode, the two ends of the lane range, changing.
    void DoSnapshot(SnapshotStream *stream) override;
    // Moves the choice up to |n| lanes from the car's nearest lane, towards
    // lower numbers for n < 0, one lane at a time while the route point at
    // the car allows each change; true when the lane changed.
    bool ShiftLanes(int n);
    // The lane range ends (255) and changing cleared.
    void ClearLaneRange();

    // A lane change to the left (0) or right (1), unless that one is pending.
    void RequestLaneChange(int side);
    // The lane-change control let go: no request.
    void ReleaseLaneChange();

    int32_t LaneChangeRequest;   // DragLaneChange: the lane-change mode
    uint8_t LaneProgress[2];     // the lane range being left: lowest and highest lane, 255 none
    int32_t ChangeCounter;       // 1 once a change started
    uint8_t LaneReleased;
    uint8_t Changing = 0;        // a lane change is under way
    float ChangeStartDistance = 0.0f;  // the race distance where it began
};
