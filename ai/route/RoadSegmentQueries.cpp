/*
 * Adapts the segment geometry to the function signatures the world's links expect, and
 * InstallAIWorldLinks stores the four functions in gWorldAILinks.
 */
#include "ai/route/RoadSegmentQueries.h"

#include "ai/traffic/TrafficIntersection.h"
#include "ai/route/RoadSegmentGeometry.h"
#include "world/roads/RoadNetwork.h"
#include "world/WorldLinks.h"

void GetRoadSegmentEndDirection(const RoadSegment *segment, bVector2 *direction)
{
    *direction = GetSegmentEndDirection(segment);
}

float GetRoadSegmentEndGrade(const RoadSegment *segment)
{
    const RoadSegment *previous = segment->GetPrevious();
    // Grades are stored in 1/128 steps and change sign with the direction of travel: a stored 64
    // comes out as -0.5.
    return -(previous != nullptr ? previous : segment)->Grade / 128.0f;
}

float GetRoadSegmentOtherLength(const RoadSegment *segment)
{
    return GetSegmentPreviousLength(segment);
}

bool IsRoadPairRecordActive(const RoadPairRecord *record)
{
    // The record is read in place as a TrafficIntersection, so the two layouts must agree.
    return reinterpret_cast<const TrafficIntersection *>(record)->IsActive();
}

void InstallAIWorldLinks()
{
    gWorldAILinks.GetSegmentEndDirection = GetRoadSegmentEndDirection;
    gWorldAILinks.GetSegmentEndGrade = GetRoadSegmentEndGrade;
    gWorldAILinks.GetSegmentOtherLength = GetRoadSegmentOtherLength;
    gWorldAILinks.IsRoadPairRecordActive = IsRoadPairRecordActive;
}
