/*
 * Counts a timer down on each update and, when it runs out, works out the acceleration and finds
 * the car's road segment again. The re-snap tries the current road first and searches globally
 * only when that road no longer fits. Both ways of setting the segment also restart the timer and
 * store the speed, so the next acceleration is measured from that moment.
 */
#include "ai/controllers/TrackedController.h"

#include "ai/goals/Pathfinder.h"
#include "ai/route/NearestRoadSegment.h"
#include "ai/drivers/NullDriver.h"
#include "ai/route/RoadSegmentGeometry.h"
#include "control/CarDriver.h"
#include "control/CarMover.h"
#include "base/SnapshotStream.h"
#include "race/world/Car.h"
#include "world/roads/RoadNetwork.h"

static const float kTrackPeriod = 0.1f;
// How far the car may stray from the road it is on before the search goes global.
static const float kKeepRoadMargin = 5.0f;
static const float kKeepRoadSearch = 50.0f;

TrackedController::TrackedController(Car *owner)
    : CarController(owner), TrackTimer(0.0f), Acceleration(0.0f), LastSpeed(0.0f)
{
}

TrackedController::~TrackedController()
{
    ThePathfinder.Forget(Owner);
}

float TrackedController::GetCarSpeed() const
{
    return Owner != nullptr ? Owner->Body.speed : 0.0f;
}

void TrackedController::DoSnapshot(SnapshotStream *stream)
{
    stream->BeginBlock("TrackedController");
    CarController::DoSnapshot(stream);
    stream->Value32(&TrackTimer);
    stream->Value32(&Acceleration);
    stream->Value32(&LastSpeed);
    stream->EndBlock();
}

void TrackedController::Update(float dt)
{
    TrackTimer -= dt;
    if (TrackTimer > 0.0f) return;
    // The timer started at 0.1 s and has now reached zero or less, so this divisor is the whole
    // time since the last re-snap: a timer of -0.02 gives 0.12 s. It must run before the re-snap,
    // which overwrites both LastSpeed and TrackTimer.
    Acceleration = (GetCarSpeed() - LastSpeed) / (kTrackPeriod - TrackTimer);
    ResnapRoadSegment(true);
}

void TrackedController::SetRoadSegment(RoadSegment *segment)
{
    CurrentSegment = segment;
    TrackTimer = kTrackPeriod;
    LastSpeed = GetCarSpeed();
}

float TrackedController::GetDistanceOutsideRoad()
{
    if (CurrentSegment == nullptr || Owner == nullptr) return 0.0f;
    return GetSegmentOutsideDistance(CurrentSegment, Owner->Body.position, true);
}

void TrackedController::ResnapRoadSegment(bool strict)
{
    ForgetLinkChoices();
    if (Owner == nullptr) return;
    const bVector3 &position = Owner->Body.position;
    const float raceDistance = Owner->RoadPosition.Distance;
    RoadSegment *segment = nullptr;
    if (CurrentSegment != nullptr)
    {
        segment = CurrentSegment->GetRoad()->FindNearestSegment(position, kKeepRoadSearch,
                                                           ROAD_SEARCH_TRACK_METRIC | ROAD_SEARCH_CLASS2_FORWARD, nullptr);
        // The road is kept only if the car is within 5 m both sideways and past the segment's end;
        // failing either clears the result and starts the global search.
        if (segment != nullptr && (GetSegmentOutsideDistance(segment, position, TravelDirection != 0) > kKeepRoadMargin ||
                                   GetSegmentDistancePastEnd(segment, position) > kKeepRoadMargin))
            segment = nullptr;
    }
    if (segment == nullptr)
    {
        // The strict flag matters only in the second search, because 0x28C0 already contains the
        // 0x40 bit that separates the two bases. If both searches fail, the car is left without a
        // segment.
        const uint32_t base = strict ? 0x420u : 0x460u;
        segment = FindNearestRoadSegment(Owner, 0x28C0u | base, raceDistance);
        if (segment == nullptr) segment = FindNearestRoadSegment(Owner, base, raceDistance);
    }
    CurrentSegment = segment;
    TrackTimer = kTrackPeriod;
    LastSpeed = GetCarSpeed();
}

OnlineController::OnlineController(Car *owner) : TrackedController(owner)
{
    Driver = new NullDriver;
}

OnlineController::~OnlineController()
{
    delete Driver;
}

void OnlineController::OnWorldGeometryChanged(bool present)
{
    if (TheCarControllerLinks.SetMover != nullptr)
        TheCarControllerLinks.SetMover(Owner, present ? MOVER_KIND_MELLOW : MOVER_KIND_NONE);
}
