#pragma once
// How the actions build and keep their drive targets: from a driving choice
// by walking the car's route ahead with a lateral offset that moves toward
// the chosen one at a limited rate and stays inside the line's room; moving
// into a traffic lane; and the small queries the actions share (the nearest
// lane at a place, whether a point lies ahead of the car, the recovery point,
// whether a target must be built anew).
#include "ai/actions/DrivingChoice.h"
#include "base/bVector.h"
#include "control/DriveTarget.h"

class AICarController;
class Car;
class DrivingInformation;
class FuturePoint;
class FuturePoints;
struct Road;
struct RoadLink;
struct RoadSegment;
struct TrafficIntersection;

// The car as drive targets test their points against it: its position and
// its motion's direction (its forward vector below 1 m/s).
DriveTargetCar GetDriveTargetCar(const Car *car);
// The target restarted for the car (DriveTarget::Restart with its motion).
void RestartTarget(DriveTarget *target, const Car *car, float keep);
// Appends the world position of the route point on the line at the lateral
// offset, with its road position, the direction checked; false when refused.
bool AppendFuturePoint(DriveTarget *target, int line, float lateral, const FuturePoint *point, const Car *car);

// Builds the target from the choice: rebuilt from nothing when the driver's
// target is stale (NeedsRebuild), else the part of the driver's target ahead
// of the car is kept; then extended along the route. Always true.
bool BuildFromChoice(const DrivingChoice &choice, DriveTarget *target, DrivingInformation *info);
// Appends the route ahead on the line, the lateral offset moving toward the
// offset at the rate within the line's room less the clearance and the
// car's half-width; a move that has to turn away from the offset stops the
// easing for the rest of the walk.
void ExtendAlongRoute(DriveTarget *target, DrivingInformation *info, float clearance, int line, float offset,
                      float rate);
// The lateral offset at the route point: moved toward the offset by at most
// rate x the point's spacing, held within the room (which always takes in the
// line itself, but in a drift-type race for a racer).
float ClampLateral(float lateral, int line, float rate, float offset, const FuturePoint *point, float clearance,
                   const Car *car);
// Onto a traffic lane: a choice on a lane builds as it is; otherwise the
// nearest lane at the car becomes the choice. False when there is none (the
// choice is built as it is, or on the racing line when its line is of no use).
bool MoveIntoLane(DrivingChoice *choice, DriveTarget *target, DrivingInformation *info);
// The traffic lane (2..5) of the segment's road in the direction whose line
// lies nearest the position, lanes between the two excluded ones skipped
// (unless either is 255); -1 when none.
int FindNearestLine(const Car *car, const bVector3 &position, const RoadSegment *segment, bool forward,
                    int firstExcluded, int lastExcluded);
// Lines 0, 1 and 2, and any line still available ahead on the route.
bool IsUsableLine(const DrivingChoice &choice, const FuturePoints &points);
// Whether a point lies ahead of the car: the unit direction to it against
// the car's motion (its forward vector below 1 m/s) beyond the threshold.
bool IsAhead(const bVector3 &point, const Car *car, float threshold);
// The car's route point (its own entry's, else the route's current one).
int GetCarFuturePointIndex(const DrivingInformation *info);
// The route point three ahead of the car (four in drift and special races),
// the last when that lies beyond; null on an empty route. Its position on the
// choice's line.
const FuturePoint *GetRecoveryPoint(const DrivingInformation *info);
bVector3 GetRecoveryPosition(const DrivingInformation *info);
// The lateral offset from the line of the target's current point, measured
// at the route point on the same segment; 0 when none is.
float LateralOfCurrentPoint(const FuturePoints &points, DriveTarget *target, int line, const Car *car);
// The driver's target must be built from nothing: a rebuild is forced, the
// choice jumps, the target is empty, or the car has strayed from it.
bool NeedsRebuild(const AICarController *controller, const DrivingChoice &choice, DrivingInformation *info);

// The queries on route points: the traffic intersection at a point's segment
// (null none), the index of the point on a segment (-1 none), a point's start
// direction ((0, 1) without a segment), and the segment of a two-ended link at
// the end off a road (null when neither end lies on it).
TrafficIntersection *GetFuturePointIntersection(const FuturePoint *point);
int FindFuturePointOnSegment(const FuturePoints &points, const RoadSegment *segment);
bVector2 GetFuturePointStartDirection(const FuturePoint *point);
RoadSegment *GetLinkSegmentOffRoad(const RoadLink *link, const Road *road);
