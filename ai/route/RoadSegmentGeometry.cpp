/*
 * Measures points against a road segment in the ground plane; height plays no part. The along and
 * lateral distances are dot products of the offset from the segment's start with a direction and
 * its right-hand normal, and the remaining distance functions and the lane search build on them.
 * Reading a segment against its direction swaps in the end direction, which also swaps left and
 * right.
 */
#include "ai/route/RoadSegmentGeometry.h"

#include "base/bMath.h"
#include "world/roads/RoadNetwork.h"

bVector2 GetSegmentEndDirection(const RoadSegment *segment)
{
    const RoadSegment *previous = segment->GetPrevious();
    const bVector2 d = (previous != nullptr ? previous : segment)->GetDirection();
    return bVector2(-d.x, -d.y);
}

bVector2 GetSegmentTravelDirection(const RoadSegment *segment, bool along)
{
    return along ? segment->GetDirection() : GetSegmentEndDirection(segment);
}

float GetSegmentPreviousLength(const RoadSegment *segment)
{
    const RoadSegment *previous = segment->GetPrevious();
    return (previous != nullptr ? previous : segment)->GetLengthUnits();
}

float GetSegmentLateralOffset(const RoadSegment *segment, const bVector3 &point, bool endVariant)
{
    const bVector2 d = endVariant ? GetSegmentEndDirection(segment) : segment->GetDirection();
    const bVector2 rel(point.x - segment->X, point.y - segment->Y);
    // For a direction of (0, 1) the normal is (1, 0), so a point 3 units towards +x gives +3:
    // right is positive, left negative.
    return bDot2D(rel, bVector2(d.y, -d.x));
}

float GetSegmentAlongDistance(const RoadSegment *segment, const bVector3 &point, bool endVariant)
{
    const bVector2 d = endVariant ? GetSegmentEndDirection(segment) : segment->GetDirection();
    const bVector2 rel(point.x - segment->X, point.y - segment->Y);
    return bDot2D(rel, d);
}

float GetSegmentDistancePastEnd(const RoadSegment *segment, const bVector3 &point)
{
    const float along = GetSegmentAlongDistance(segment, point, false);
    // With a length of 50, an along-distance of 60 gives 10. Before the start, with a previous
    // length of 40, -50 also gives 10 and -30 gives -10.
    if (along >= 0.0f) return along - segment->GetLengthUnits();
    return -(along + GetSegmentPreviousLength(segment));
}

float GetSegmentOutsideDistance(const RoadSegment *segment, const bVector3 &point, bool along)
{
    const float offset = GetSegmentLateralOffset(segment, point, !along);
    // Half widths are stored in 1/256 units, so 1280 means 5. Against the segment the stored left
    // side is the traveller's right.
    const float right = (along ? segment->RightHalfWidth : segment->LeftHalfWidth) / 256.0f;
    const float left = (along ? segment->LeftHalfWidth : segment->RightHalfWidth) / 256.0f;
    return offset > 0.0f ? offset - right : -(offset + left);
}

int GetNearestSegmentLane(const RoadSegment *segment, const bVector3 &point, int first, int count)
{
    const float offset = GetSegmentLateralOffset(segment, point, false);
    int best = first;
    float bestGap = 0.0f;
    for (int lane = first; lane < first + count; lane++)
    {
        const float gap = bAbs(segment->GetLaneOffset(lane) - offset);
        // The strict comparison keeps the earlier lane on a tie; with a count of zero the result
        // is simply first.
        if (lane == first || gap < bestGap)
        {
            best = lane;
            bestGap = gap;
        }
    }
    return best;
}
