/*
 * Chooses the lane of a car in a drag race before the racer's own step runs. A request sends the
 * choice as far to its side as the route allows, and the first such step records the lanes being
 * left as a range. After the release that range still bars the old lanes, so a half-done change is
 * carried through instead of falling back. The range is dropped once the car is outside it and
 * close to its new line.
 */
#include "ai/controllers/DragController.h"

#include "ai/actions/ClearPath.h"
#include "ai/actions/DriveTargetBuilding.h"
#include "ai/drivers/DragDriver.h"
#include "ai/route/FuturePoint.h"
#include "ai/route/RoadSegmentGeometry.h"
#include "base/Graph.h"
#include "base/SnapshotStream.h"
#include "base/bMath.h"
#include "race/world/Car.h"

DragController::DragController(Car *owner)
    : RaceCarController(owner, new DragDriver(owner)), LaneChangeRequest(DRAG_LANE_NONE), ChangeCounter(0),
      LaneReleased(0)
{
    // A range of 0 to 0 is not the empty value 255, but it bars none of the lanes 2 to 5.
    LaneProgress[0] = LaneProgress[1] = 0;
}

void DragController::RequestLaneChange(int side)
{
    // Repeating the pending side must not wipe the range recorded when the change began.
    if (LaneChangeRequest == side) return;
    LaneChangeRequest = side;
    LaneProgress[0] = LaneProgress[1] = 255;
    ChangeCounter = 0;
}

void DragController::ReleaseLaneChange()
{
    // The range and Changing are left as they are, because Update needs them to finish the change.
    LaneReleased = 1;
    LaneChangeRequest = DRAG_LANE_NONE;
    ChangeCounter = 0;
}

static const int kFirstLane = 2;
static const int kLastLane = 5;
static const uint8_t kNoLane = 255;
// A lane is reached once the car is this close to its line.
static const float kLaneReached = 0.5f;
static const float kMphPerMs = 2.2369363f;
// The lateral rate of a lane change by the car's speed (mph).
static const GraphPoint kLaneBlendPoints[2] = {{0.0f, 0.75f}, {100.0f, 0.25f}};
static const Graph kLaneBlend(kLaneBlendPoints, 2);

void DragController::DoSnapshot(SnapshotStream *stream)
{
    stream->BeginBlock("DragController");
    RaceCarController::DoSnapshot(stream);
    stream->Value32(&LaneChangeRequest);
    // The two bytes pass through 32-bit locals and are copied back, so values the stream changes
    // reach the fields.
    int32_t lo = LaneProgress[0], hi = LaneProgress[1];
    stream->Value32(&lo);
    stream->Value32(&hi);
    LaneProgress[0] = (uint8_t)lo;
    LaneProgress[1] = (uint8_t)hi;
    stream->Value8(&Changing);
    stream->EndBlock();
}

void DragController::ClearLaneRange()
{
    LaneProgress[0] = LaneProgress[1] = kNoLane;
    Changing = 0;
}

static float LaneBlend(const Car *car)
{
    return kLaneBlend.GetValue(car->Body.speed * kMphPerMs);
}

bool DragController::ShiftLanes(int n)
{
    const FuturePoints &points = DrivingInfo.Points;
    if (CurrentSegment == nullptr || points.GetCount() == 0) return false;
    // The count starts from the lane nearest the car now, not from the last choice, so repeated
    // calls follow the car across the road.
    const int lane = bMax(GetNearestSegmentLane(CurrentSegment, Owner->Body.position, kFirstLane, 4), kFirstLane);
    const FuturePoint *at = points.GetPoint(bMax(GetCarFuturePointIndex(&DrivingInfo), 0));
    const int step = n < 0 ? -1 : 1;
    int reached = lane;
    for (int k = 0; k < bAbs(n); k++)
    {
        // From lane 4 with n = -4 this tries 3 and 2 and stops at 1, which is below the first
        // lane. A refused change also ends the walk, so no lane is skipped over.
        const int next = reached + step;
        if (next < kFirstLane || next > kLastLane || at == nullptr || !CanChangeLine(at, reached, next, DrivingInfo))
            break;
        reached = next;
    }
    // The choice is set even when no step was possible, which holds the car in its present lane.
    DrivingInfo.Choice.Set(reached, 0.0f, LaneBlend(Owner));
    return reached != lane;
}

void DragController::Update(float dt)
{
    FuturePoints &points = DrivingInfo.Points;
    const bool ranged = LaneProgress[0] != kNoLane;
    if (ranged && CurrentSegment != nullptr && points.GetCount() > 0)
    {
        const int lane = GetNearestSegmentLane(CurrentSegment, Owner->Body.position, kFirstLane, 4);
        if (lane < LaneProgress[0] || lane > LaneProgress[1])
        {
            const FuturePoint *at = points.GetPoint(bMax(GetCarFuturePointIndex(&DrivingInfo), 0));
            // Leaving the range is not enough: the car must also be within 0.5 of the new line, or
            // the bar would be lifted in mid-change.
            if (at != nullptr && bAbs(FuturePoints::LateralFromLine(at, Owner->Body.position, lane)) < kLaneReached)
                ClearLaneRange();
        }
    }
    const int nearest = CurrentSegment != nullptr
                            ? GetNearestSegmentLane(CurrentSegment, Owner->Body.position, kFirstLane, 4)
                            : -1;
    if (LaneChangeRequest == DRAG_LANE_LEFT || LaneChangeRequest == DRAG_LANE_RIGHT)
    {
        const bool left = LaneChangeRequest == DRAG_LANE_LEFT;
        // Four steps reach the edge from any of the four lanes. ShiftLanes stands first in the
        // test because it must renew the choice on every step, also while a change is under way.
        if (ShiftLanes(left ? -4 : 4) && !Changing)
        {
            // Going left from lane 4 bars 4 to 5; going right from it bars 2 to 4.
            LaneProgress[0] = (uint8_t)(left ? nearest : kFirstLane);
            LaneProgress[1] = (uint8_t)(left ? kLastLane : nearest);
            ChangeCounter = 1;
            Changing = 1;
            ChangeStartDistance = Owner->RoadPosition.Distance;
        }
    }
    else if (CurrentSegment != nullptr)
    {
        int lane = -1;
        float best = 1e9f;
        for (int l = kFirstLane; l <= kLastLane; l++)
        {
            // Released at once after a left request from lane 4, the car is still nearest 4, but 4
            // and 5 are barred and it goes on to 3.
            const bool excluded = LaneProgress[0] != kNoLane && l >= LaneProgress[0] && l <= LaneProgress[1];
            if (excluded || GetNearestSegmentLane(CurrentSegment, Owner->Body.position, l, 1) != l) continue;
            const FuturePoint *at = points.GetPoint(bMax(GetCarFuturePointIndex(&DrivingInfo), 0));
            // Without a route point the distance is 1e8, still below the initial 1e9, so the first
            // lane that qualifies is taken.
            const float d = at != nullptr ? bAbs(FuturePoints::LateralFromLine(at, Owner->Body.position, l)) : 1e8f;
            if (d < best) best = d, lane = l;
        }
        if (lane < 0)
        {
            // With no lane left to choose, the nearest one is kept and the range is given up.
            lane = nearest;
            ClearLaneRange();
        }
        if (lane >= kFirstLane) DrivingInfo.Choice.Set(lane, 0.0f, LaneBlend(Owner));
    }
    RaceCarController::Update(dt);
}
