/*
 * Answers every query with no segment and direction 1.
 */
#include "ai/RouteFollowing.h"

RoadSegment *FollowRoute(const RouteRecord *, const bVector3 &, int, int *direction)
{
    *direction = 1;
    return nullptr;
}
