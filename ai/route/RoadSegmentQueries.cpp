#include "ai/route/RoadSegmentQueries.h"

#include "ai/traffic/TrafficIntersection.h"
#include "world/roads/RoadNetwork.h"
#include "world/WorldLinks.h"

// STAND-IN: the AI's road following replaces these least readings of the segments.
void GetRoadSegmentEndDirection(const RoadSegment *segment, bVector2 *direction)
{
    const RoadSegment *next = segment->GetAdjacentSegment(true);
    *direction = (next != nullptr ? next : segment)->GetDirection();
}

float GetRoadSegmentEndGrade(const RoadSegment *segment)
{
    const RoadSegment *previous = segment->GetPrevious();
    return -(previous != nullptr ? previous : segment)->Grade / 128.0f;
}

float GetRoadSegmentOtherLength(const RoadSegment *segment)
{
    const RoadSegment *previous = segment->GetPrevious();
    return (previous != nullptr ? previous : segment)->GetLengthUnits();
}

bool IsRoadPairRecordActive(const RoadPairRecord *record)
{
    return reinterpret_cast<const TrafficIntersection *>(record)->IsActive();
}

void InstallAIWorldLinks()
{
    gWorldAILinks.GetSegmentEndDirection = GetRoadSegmentEndDirection;
    gWorldAILinks.GetSegmentEndGrade = GetRoadSegmentEndGrade;
    gWorldAILinks.GetSegmentOtherLength = GetRoadSegmentOtherLength;
    gWorldAILinks.IsRoadPairRecordActive = IsRoadPairRecordActive;
}
