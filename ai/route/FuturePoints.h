#pragma once
// A tracked car's route ahead: up to 40 future points on road segments, index
// 0 nearest the route's origin, with the turn records of the sharp turns
// through intersections on the way. Every frame the controller lays the route
// on (UpdateRoute: RouteExtension.cpp), and the speed profile fills in the
// points' speed caps, the racing line through the turns and the room on each
// side (SpeedProfile.cpp); the AI's actions and the player's driving aids read
// the points through the queries below.
#include "ai/route/FuturePoint.h"
#include "base/bVector.h"

#include <cstdint>

class Car;
class CarController;
struct Average;
struct DriveTarget;
struct RoadLink;
struct RoadSegment;
struct SnapshotStream;

enum
{
    FUTURE_POINTS_MAX = 40,
    FUTURE_POINTS_MAX_TURNS = 5,
    FUTURE_TURN_CONTROL_POINTS = 5,  // far entry, near entry, apex, near exit, far exit
    FUTURE_TURN_APEX = 2,
    FUTURE_TURN_LANES = 4,           // lanes 2..5
    // FindNearest and FindByRouteDistance: only points at or beyond the
    // position (by the margin), or only points at or before it.
    FUTURE_FIND_AHEAD = 1,
    FUTURE_FIND_BEHIND = 2,
    // The index UpdateRoute reports for an empty list.
    FUTURE_POINTS_NO_INDEX = 255,
};

// A sharp turn through an intersection: the five control points of its racing
// line with their route distances, the apex of each traffic lane, and the speeds.
struct TurnRecord
{
    bVector2 ControlPoints[FUTURE_TURN_CONTROL_POINTS];
    float ControlDistances[FUTURE_TURN_CONTROL_POINTS];
    bVector2 LaneApexPoints[FUTURE_TURN_LANES];
    float TurnDistance;     // where the outgoing road begins
    float RacingSpeed;      // m/s
    float LaneSpeeds[FUTURE_TURN_LANES];
    int8_t ApexIndex;       // the point just before the apex; negative: the record goes
    int8_t EntryBrackets[4];  // points around the far and near entry points, -1 unset
    int8_t ExitBrackets[4];
    uint8_t Side;           // 1 left, 0 right

    void Copy(const TurnRecord &other) { *this = other; }
};

class FuturePoints
{
  public:
    // An empty list; a route-fixed list keeps its route when the car turns
    // against it and takes the junction choices its controller imposes.
    explicit FuturePoints(bool routeFixed);
    ~FuturePoints();
    FuturePoints(const FuturePoints &) = delete;
    FuturePoints &operator=(const FuturePoints &) = delete;

    // No points, no indices, no turns, every line unending.
    void Clear();
    // A point from the pool, owned by this list, on the segment (null: no
    // segment) in the direction of travel; null when the pool is empty.
    FuturePoint *CreatePoint(const RoadSegment *segment, bool reversed);
    // Returns a point's slot to the pool.
    static void DestroyPoint(FuturePoint *point);
    // Adds the point at the end; a full list destroys it instead.
    void Append(FuturePoint *point);
    // A new point with the given offsets and room (5 each, null: 0) after the
    // last; returns it, null when the list is full or the pool empty.
    FuturePoint *AddPoint(int road, int segment, const float *offsets, const float *left, const float *right,
                  float routeDistance, float along, RoadLink *link, bool reversed);
    // Drops the n points behind the car and measures the route from the next.
    void DropBehind(int n);
    // Drops trailing points that do not lie at a segment's start.
    void DropUnfinishedTail();

    // The point nearest a position on a line (distance on the ground plus 10 x
    // the height difference), far points sampled sparsely, then stepped on
    // (FUTURE_FIND_AHEAD) or back (FUTURE_FIND_BEHIND) past the margin; -1 when none.
    int FindNearest(const bVector3 &position, int flags, int line, int start, float margin) const;
    // The point whose route distance is nearest d, or only those at or beyond
    // d + margin, or at or before d - margin; -1 when none.
    int FindByRouteDistance(float d, int flags, int start, float margin) const;
    // Route distance of a position measured on a point's segment.
    static float RouteDistanceOf(const FuturePoint *point, const bVector3 &position);
    // The world position on the point's segment at route distance d, across
    // from the line (line -1: from the segment's centre line).
    static bVector3 PositionOnLine(const FuturePoint *point, float d, float across, int line);
    // A position's lateral distance from the line at the point, and the
    // line's own distance from the centre line, negated.
    static float LateralFromLine(const FuturePoint *point, const bVector3 &position, int line);
    static float LineLateral(const FuturePoint *point, int line);
    // The route distance and the lateral offset from the line of a position;
    // the index of the point used, -1 (and 0, 0) when none.
    int RouteQuery(const bVector3 &position, float *distance, float *lateral, int line) const;
    // The position at route distance d on the line, between the points around
    // it; false when no point lies at or beyond d.
    bool PointAtRouteDistance(bVector3 *out, float d, float across, int line, int start) const;
    // The signed bend of the route from a point over a look-ahead distance
    // (over the rest of the list when negative): positive to the right.
    float Curvature(int line, int start, float look) const;
    // A lane that exists at the point near a line that does not (the offset
    // moved to keep the drive target's end where it is); the line itself
    // when it exists or no lane near it does.
    int FindLineNearby(int line, float *offset, const FuturePoint *point, const DriveTarget *target) const;
    // Whether the line from a to b stays between the racing line's room edges
    // at every point between the two indices (-1: found from a and b).
    bool CorridorClear(const bVector3 &a, const bVector3 &b, int from, int to) const;
    // The route distance of the drive target's current point, on the point
    // whose segment it names; 0 when none does.
    float RouteDistanceOfTarget(const DriveTarget *target) const;
    // This list becomes a copy of the other, with points of its own.
    void CopyFrom(const FuturePoints &other);
    // Where each line ends on the list, the first intersection and type-9
    // junction, and whether a crossing lies ahead, from the current point on.
    void ScanLineEnds();
    // Block "FuturePoints" with a block "FuturePoint" for each point. A block
    // read back with a count, a turn count or an index outside the list or the
    // road network is refused: the list is cleared and the stream fails.
    void Snapshot(SnapshotStream *stream);

    // Route extension (RouteExtension.cpp). Lays the route on from the car's
    // place on the list (index -1: found from its position) over the
    // look-ahead; returns the current index, FUTURE_POINTS_NO_INDEX when empty.
    int UpdateRoute(Car *car, int index, RoadSegment *segment, bool reversed, float lookAhead);
    void StartRoute(Car *car, RoadSegment *segment, bool reversed, float lookAhead);
    void ExtendRoute(Car *car, float target);
    // One step along the network from the segment: a junction the controller
    // takes, else the next segment of the road; false at the route's end.
    bool NextSegment(RoadSegment **segment, RoadLink **link, bool *reversed, CarController *controller);

    // Speed profile, racing line and room (SpeedProfile.cpp).
    void FillSpeedCaps(Car *car);
    void PropagateSpeedCaps(int start, bool forward, Car *car);
    void UpdateTurns(Car *car);
    void SetTurnControlPoints(TurnRecord *turn, float side, Car *car);
    void FitRacingLine(TurnRecord *turn, Car *car);
    void SmoothInterpolatedPoints(int from, Car *car);
    void LimitRoom(Car *car);

    int GetCount() const { return Count; }
    FuturePoint *GetPoint(int i) const { return i >= 0 && i < Count ? Points[i] : nullptr; }
    FuturePoint *GetLast() const { return Count > 0 ? Points[Count - 1] : nullptr; }
    // A point's segment, the junction that led to it and its direction; null
    // or false outside the list.
    RoadSegment *GetSegment(int i) const;
    RoadLink *GetLink(int i) const;
    bool IsReversed(int i) const;
    bool ContainsSegment(const RoadSegment *segment) const;

    int32_t Count;
    FuturePoint *Points[FUTURE_POINTS_MAX];
    Average *LineSpeedAverage;    // owned, optional; emptied with the list
    uint8_t RouteFixed;
    int8_t CurrentIndex;          // the point nearest the car, -1 none
    int8_t ReportedIndex;         // the index last handed to the controller
    uint8_t ClearRequest;         // the next update starts the route again
    float LineEndDistances[FUTURE_POINT_LINES];
    int32_t FirstIntersectionIndex;
    uint8_t Crossing;
    int32_t FirstType9Index;
    int32_t TurnCount;
    TurnRecord Turns[FUTURE_POINTS_MAX_TURNS];
    float LastTurnLinkDistance;   // where the route last took a turn link

  private:
    void RemoveTurn(int i);
    void RemoveLast();
    bool KeepNewPoint(FuturePoint *point, Car *car);
    void FillGap(FuturePoint *point);
    void TurnThroughIntersection(FuturePoint *point, Car *car);
};

// The line a car's controller drives on for the route (not below 0).
int GetRouteLine(Car *car);

// How far the controller's car lies behind or beside another (own minus
// other: a car ahead gives a negative gap), measured on the controller's
// route on its line; true when both cars lie on the route, else the gap is
// the track distance between the cars and the lateral 0.
bool RouteGap(CarController *controller, Car *other, float *gap, float *lateral);
