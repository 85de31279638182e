#pragma once
// A position mapped onto the race route: the nearest point of the route's curve,
// the track distance there, the lap fraction and the local direction. Every car,
// camera and AI object keeps one and updates it as it moves.

#include "base/bVector.h"

#include <cstdint>

struct RoadSegment;
struct SnapshotStream;
struct TrackPathNode;
struct TrackPathPoint;

struct TrackPathCoordinate
{
    bVector2 LastPosition;    // at the last update
    bVector2 CurvePoint;      // the nearest curve point
    TrackPathPoint *Point;    // the current path point, null when unresolved
    float Parameter;          // curve parameter: point index within the node + 1 at a point
    float Fraction;           // track distance / track length
    float Distance;           // track distance
    bVector2 Direction;       // unit direction of the route at the point
    float Threshold;          // |dx| + |dy| that makes Update resolve (0: every update)

    // Clears the fields and resolves the position.
    explicit TrackPathCoordinate(const bVector2 &position);
    TrackPathCoordinate() { Clear(); }

    // All fields 0 except the direction (1, 0).
    void Clear();
    // Resolves when the position moved at least the threshold (|dx| + |dy|).
    void Update(const bVector2 &position);
    // The same after dropping the current point.
    void UpdateFresh(const bVector2 &position);
    // Places the position at a track distance and lateral offset on the curve of
    // the entry's point nearest in distance, and resolves there.
    void SetAtDistance(float distance, float lateralOffset, int entry);
    // Resolves from the point with the smallest 2-D distance + 0.25 x |distance
    // difference| among the nodes of an entry (-1: all entries).
    void SetNearest(const bVector2 &position, float distance, int entry);
    // Resolves from the node's point nearest to the segment's position.
    void SetFromRoadSegment(const RoadSegment *segment, TrackPathNode *node);
    // Within the route width (at least 150 with the flag) of the curve point, and
    // on an open route within [-w, length + w] of track distance.
    bool IsOnRoute(bool atLeast150) const;
};

// Saves, loads or hashes a coordinate (block "TrackPathCoordinate"); the current
// point goes as a 16-bit index (-1 for none). A loaded index outside the point
// table reads as none.
void SnapshotTrackPathCoordinate(TrackPathCoordinate *coordinate, SnapshotStream *stream);

// The distance from a point to the segment a-b: to a when the projection falls
// before a (side 0), to b after b (side 1), else the perpendicular distance
// (side 1 when its foot lies nearer b than a).
float PathPointToSegmentDistance(const bVector2 &a, const bVector2 &b, const bVector2 &point, int *side);
