#include "ai/route/RoadSegmentQueries.h"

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
    const Road *a = TheRoadNetwork.GetRoad(record->RoadA);
    const Road *b = TheRoadNetwork.GetRoad(record->RoadB);
    return a != nullptr && b != nullptr && a->IsEnabled() && b->IsEnabled();
}

void InstallAIWorldLinks()
{
    gWorldAILinks.GetSegmentEndDirection = GetRoadSegmentEndDirection;
    gWorldAILinks.GetSegmentEndGrade = GetRoadSegmentEndGrade;
    gWorldAILinks.GetSegmentOtherLength = GetRoadSegmentOtherLength;
    gWorldAILinks.IsRoadPairRecordActive = IsRoadPairRecordActive;
}
