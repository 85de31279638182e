/*
 * Walks the whole road table and asks each road for its segment nearest the car, handing it the
 * best distance so far as the search limit. A candidate replaces the best only once PassesFilters
 * accepts it under the caller's flags. The filters see one candidate per road, so a road whose
 * candidate is turned down adds nothing to the result.
 */
#include "ai/route/NearestRoadSegment.h"

#include "ai/route/RoadSegmentGeometry.h"
#include "race/world/Car.h"
#include "world/roads/RoadNetwork.h"

static bool ContainsCar(const RoadSegment *segment, const bVector3 &position)
{
    const float along = GetSegmentAlongDistance(segment, position, false);
    return GetSegmentOutsideDistance(segment, position, true) <= 0.0f && along >= 0.0f &&
           along <= segment->GetLengthUnits();
}

static bool PassesFilters(Car *car, const Road *road, const RoadSegment *segment, float distance, uint32_t flags)
{
    const bVector3 &position = car->Body.position;
    if ((flags & NEAREST_CONTAINING) && !ContainsCar(segment, position)) return false;
    if ((flags & NEAREST_LANED_ROADS) && !road->HasAnyLanes()) return false;
    if ((flags & NEAREST_UNLANED_ROADS) && road->HasAnyLanes()) return false;
    if ((flags & NEAREST_SAME_LEVEL) && bAbs(segment->GetHeight() - position.z) > 4.0f) return false;
    // The sight test runs from the segment's start point to the car, and a hit in between rejects
    // the candidate; below 90 m it is skipped.
    if ((flags & NEAREST_SIGHT_LINE) && distance >= 90.0f)
    {
        bVector3 hit, normal;
        const bVector3 start(segment->X, segment->Y, segment->GetHeight());
        if (car->Collider.CheckSegment(start, position, &hit, &normal, false)) return false;
    }
    return true;
}

RoadSegment *FindNearestRoadSegment(Car *car, uint32_t flags, float)
{
    if (car == nullptr) return nullptr;
    RoadSegment *best = nullptr;
    float limit = (flags & NEAREST_WITHIN_100) ? 100.0f : 999999.0f;
    for (int id = 0; id < ROAD_TABLE_SIZE; id++)
    {
        const Road *road = TheRoadNetwork.RoadTable[id];
        if (road == nullptr) continue;
        float distance = limit;
        RoadSegment *candidate = road->FindNearestSegment(car->Body.position, limit, flags, &distance);
        if (candidate == nullptr || !PassesFilters(car, road, candidate, distance, flags)) continue;
        // The limit shrinks only on acceptance: if a road at 50 m is rejected and one at 70 m
        // accepted, later roads are searched with 70.
        best = candidate;
        limit = distance;
    }
    return best;
}
