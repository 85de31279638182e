#pragma once
// The car AI's reading of road segments and pair records, which the track world
// uses through its links.

struct bVector2;
struct RoadSegment;
struct RoadPairRecord;

// The direction a car travelling against the segment leaves its start in: the
// negated direction of the previous segment of the road (of the segment itself
// when it is the first).
void GetRoadSegmentEndDirection(const RoadSegment *segment, bVector2 *direction);
// Minus the grade of the previous segment (its own for the first), per unit.
float GetRoadSegmentEndGrade(const RoadSegment *segment);
// The length of the previous segment (its own for the first), in units.
float GetRoadSegmentOtherLength(const RoadSegment *segment);
// Both road ids valid and both roads enabled.
bool IsRoadPairRecordActive(const RoadPairRecord *record);

// Installs these in the track world's links.
void InstallAIWorldLinks();
