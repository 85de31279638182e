#pragma once
// The road-segment geometry every controller computes: directions of travel,
// the distances along and across a segment, how far a point lies past its
// ends and outside its edges. A segment runs from its start point along its
// direction for its length; travelled against its direction it is read with
// its end direction, the negated direction of the previous segment of the
// road (of the segment itself when it is the first).
#include "base/bVector.h"

struct RoadSegment;

bVector2 GetSegmentEndDirection(const RoadSegment *segment);
// The segment direction when travelling along it, else the end direction.
bVector2 GetSegmentTravelDirection(const RoadSegment *segment, bool along);
// The length of the previous segment of the road (own when first).
float GetSegmentPreviousLength(const RoadSegment *segment);

// (point - segment start) across the right-hand normal, or along the
// direction; with endVariant, of the end direction.
float GetSegmentLateralOffset(const RoadSegment *segment, const bVector3 &point, bool endVariant);
float GetSegmentAlongDistance(const RoadSegment *segment, const bVector3 &point, bool endVariant);
// Past the end: the along-distance minus the length for a point at or after
// the start; before it, minus (along-distance + the previous segment's
// length), so that only points beyond the previous segment come out positive.
float GetSegmentDistancePastEnd(const RoadSegment *segment, const bVector3 &point);
// How far the point lies outside the road sideways (negative while on it),
// for a car travelling along the segment or against it.
float GetSegmentOutsideDistance(const RoadSegment *segment, const bVector3 &point, bool along);
// Of count lanes from the first, the one whose position on the segment lies
// nearest the point across the road; on equal distances the first (leftmost).
int GetNearestSegmentLane(const RoadSegment *segment, const bVector3 &point, int first, int count);
