#pragma once
// A driver's drive target: the short polyline of world points that the
// controllers and the AI actions fill and the drivers steer along, with the
// road position of each point, and the queries the drivers make of it.
#include "base/bVector.h"

#include <cstdint>

struct SnapshotStream;

enum
{
    DRIVE_TARGET_MAX_POINTS = 20,
    // The road number and segment index of a point that lies on no road.
    DRIVE_TARGET_NO_ROAD = 0xFFFF,
    // The lane code of a point that lies on no line.
    DRIVE_TARGET_NO_LINE = 255,
};

// The car a point is tested against when it is appended: its position and
// its direction of motion (velocity, or forward vector when slow).
struct DriveTargetCar
{
    bVector3 Position;
    bVector3 Direction;
};

struct DriveTarget
{
    int8_t Count;                                // points in use, 0..20
    uint8_t NearFirstPoint;                      // the first point may be 8 m away instead of 20 m
    bVector3 Points[DRIVE_TARGET_MAX_POINTS];    // world coordinates, z up
    uint16_t RoadNumbers[DRIVE_TARGET_MAX_POINTS];
    uint16_t SegmentIndices[DRIVE_TARGET_MAX_POINTS];
    uint8_t LaneCodes[DRIVE_TARGET_MAX_POINTS];
    uint8_t NextPoint;                           // the current point as last found
    int32_t NextPointTime;                       // world ticks it was found at; 0 none
    float CachedValue;                           // cleared with the current point
    int32_t ClearedTime;                         // world ticks when the target was last emptied
    float Length;                                // sum of the 3-D distances between consecutive points
    uint8_t RestartFlag;
    uint8_t FromChoice;                          // built from a driving choice

    // Every field zeroed: no points, no stamps.
    void Clear();
    // Empties the target: no points, length 0, emptied now, the restart byte,
    // the near-first-point flag, the built flag and the current point cleared.
    void RestartEmpty();
    // The whole record.
    void Copy(const DriveTarget &source) { *this = source; }

    // Appends a point with its road position; false when it is refused: a full
    // target; a first point closer than 1 m to the car or neither ahead of it
    // nor more than 20 m (8 m with the near-first-point flag) away; a later
    // point closer than 1 m to the last, or (with checkDirection, within 20 m)
    // turning back on the last leg. Without a car the first point is taken.
    bool AddPoint(const bVector3 &position, int road, int segment, int line, bool checkDirection,
                  const DriveTargetCar *car);
    void RecomputeLength();
    // Removes the first n points (nothing unless 0 < n < count), moving the
    // rest and their road positions down; the current point moves down with
    // them (not below 0) and must be found again. The length is recomputed
    // when asked.
    void DropLeading(int n, bool recompute);
    // Starts the target again for a car at the position moving with the
    // velocity: emptied when it is empty, not built from a choice or the keep
    // distance is 0 or less; otherwise the points behind the car are dropped
    // and the rest cut after the point that reaches the keep distance, so the
    // path ahead of the car survives. No point ahead empties it too.
    void Restart(const bVector3 &position, const bVector3 &velocity, float keep);
    // From the current point on, the first index at which the 2-D distance
    // from the position to the current point plus the following legs reaches
    // the distance; the count when it never does.
    int IndexAtDistance(const bVector3 &position, const bVector3 &velocity, float distance);

    // The first point ahead of the position along the 2-D direction (its
    // offset has a positive dot product with it) and more than the minimum
    // distance away; the last point when none is. Found once a world tick: a
    // second call in the same tick gives the same index. 0 when empty.
    int FindCurrentPoint(const bVector3 &position, const bVector3 &direction);
    // The point at a fractional index, the index held to [0, count - 1] and
    // the point taken between its two neighbours; the origin when empty.
    bVector3 PointAt(float fraction) const;
    // Places the points evenly by arc length along the same polyline (3 or
    // more points; fewer are left alone), so that a spline through them runs
    // at an even pace. The current point is to be found again.
    void Respace();

    // The signed sideways distance of a position from the path (positive to
    // the right): 0 without points, the plain distance to a single point.
    float GetLateralOffset(const bVector3 &position) const;

    // The point t metres along the path that runs from the car's position
    // through the points from the current one on, each bend adding its
    // detour times bendWeight; returns the index of the point that starts the
    // leg it lies on (-1 on the leg from the car, or without points).
    int GetPointAhead(const bVector3 &carPosition, const bVector3 &carVelocity, float t, float bendWeight,
                      bVector3 *out);

    // The path a body would take from its motion over a length: restarted
    // empty, then a point every 0.1 s (at most 20) with the velocity changed
    // by the acceleration, until the velocity turns against the first one or
    // the length is covered; a straight target along the velocity (heading)
    // instead when the acceleration outweighs 0.75 x the velocity. The points
    // lie on the ground plane and on no road.
    void BuildFromMotion(float length, const bVector3 &position, const bVector3 &velocity,
                         const bVector3 &acceleration, int heading);

    // Block "DriveTarget": count, current point, its stamp and the cached
    // value, the emptying stamp, the length, the two flags, then each point in
    // use with its segment index, road number and lane code. A count outside
    // 0..20 or a current point past it read from a damaged stream empties the
    // target.
    void DoSnapshot(SnapshotStream *stream);
};

// Restarts the target and appends five points distance x 0.2 apart from the
// start along the direction, or along the 16-bit heading when the direction
// is shorter than 1; the points carry no road.
void BuildStraightTarget(DriveTarget *target, float distance, const bVector3 &direction, const bVector3 &start,
                         int heading);
