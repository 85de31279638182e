#pragma once
// A driver's drive target: the short polyline of world points that the AI
// actions fill and the AI drivers steer along, with the road position of
// each point.
#include "base/bVector.h"

#include <cstdint>

struct SnapshotStream;

enum
{
    DRIVE_TARGET_MAX_POINTS = 20,
};

struct DriveTarget
{
    int8_t Count;                                // points in use, 0..20
    uint8_t NearFirstPoint;                      // the first point may be 8 m away instead of 20 m
    bVector3 Points[DRIVE_TARGET_MAX_POINTS];    // world coordinates, z up
    uint16_t RoadNumbers[DRIVE_TARGET_MAX_POINTS];
    uint16_t SegmentIndices[DRIVE_TARGET_MAX_POINTS];
    uint8_t LaneCodes[DRIVE_TARGET_MAX_POINTS];
    uint8_t NextPoint;                           // index of the next point to reach
    float Values[2];                             // zeroed whenever points are added or dropped
    int32_t ClearedTime;                         // world ticks when the target was last emptied
    float Length;                                // sum of the distances between consecutive points
    uint8_t RestartFlag;
    uint8_t FromChoice;                          // built from a driving choice

    // Empty (count 0) with every field zeroed.
    void Clear();

    // Block "DriveTarget": count, next point, the two values, the stamp, the
    // length, the two flags, then each point in use with its segment index,
    // road number and lane code. A count outside 0..20 or a next point past
    // the count read from a damaged stream empties the target.
    void DoSnapshot(SnapshotStream *stream);
};
