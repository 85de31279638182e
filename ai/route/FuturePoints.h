#pragma once
// STAND-IN: holds no points and builds none; the future-points and route-extension issues lay the route ahead.
// A tracked car's route ahead: points on road segments with their distances
// along the route, which the controllers measure the car against.
#include "base/bVector.h"

#include <cstdint>

class CarController;
struct RoadLink;
struct RoadSegment;
struct SnapshotStream;

class FuturePoints
{
  public:
    explicit FuturePoints(bool routeFixed) : Count(0), RouteFixed(routeFixed ? 1 : 0) {}

    void Clear() { Count = 0; }
    int GetCount() const { return Count; }
    // The segment of a point, the connection that led to it and whether it
    // is travelled against the segment's direction; null or false outside
    // the list.
    RoadSegment *GetSegment(int) const { return nullptr; }
    RoadLink *GetLink(int) const { return nullptr; }
    bool IsReversed(int) const { return false; }
    bool ContainsSegment(const RoadSegment *) const { return false; }
    // The point nearest the position on the line, with the position's route
    // distance and its lateral offset from the line there; -1 when none.
    int RouteQuery(const bVector3 &position, int line, float *distance, float *lateral) const;
    // The point the car lies at on its line: its route distance within the
    // list (from 50 m before the first point to the last) and at most the
    // tolerance outside the road there; -1 otherwise.
    int MeasureCar(const bVector3 &position, int line, float tolerance, float *distance) const;
    // Extends the list ahead of the segment over the length.
    void Extend(CarController *, RoadSegment *, float) {}
    // Block "FuturePoints" with the list's header.
    void Snapshot(SnapshotStream *stream);

    int32_t Count;
    uint8_t RouteFixed;
};
