#include "ai/controllers/DragController.h"

#include "ai/drivers/DragDriver.h"

DragController::DragController(Car *owner)
    : RaceCarController(owner, new DragDriver(owner)), LaneChangeRequest(DRAG_LANE_NONE), ChangeCounter(0),
      LaneReleased(0)
{
    LaneProgress[0] = LaneProgress[1] = 0;
}

void DragController::RequestLaneChange(int side)
{
    if (LaneChangeRequest == side) return;
    LaneChangeRequest = side;
    LaneProgress[0] = LaneProgress[1] = 255;
    ChangeCounter = 0;
}

void DragController::ReleaseLaneChange()
{
    LaneReleased = 1;
    LaneChangeRequest = DRAG_LANE_NONE;
    ChangeCounter = 0;
}
