#pragma once
// What a traffic car decides about the intersection ahead on its route: which
// other cars threaten it there (two traffic cars the intersection arbitrates
// between do not), and the value drawn for its approach.
class Avoidable;
class DrivingInformation;
struct TrafficIntersection;

// The active intersection at the route's first intersection point; null when
// the route holds none.
TrafficIntersection *GetIntersectionAhead(const DrivingInformation *info);
// Whether another car (or obstacle) threatens this car: always, unless the
// other is a traffic car and this car's route holds an intersection ahead;
// then not when this car is no traffic car, nor when both are registered at
// the active intersection there on different approaches.
bool IsThreat(const Avoidable *other, const DrivingInformation *info);
// The value of an approach: one draw r below 1 from the world's numbers; 2
// when r < -1, 3 when r lies below -0.67 (the car on the outermost lane
// present, the crossing road with lanes) or -1, else 1. Only 1 comes out;
// the draw keeps the world's numbers in step.
int DrawIntersectionValue(const DrivingInformation *info, const TrafficIntersection *intersection);
struct NearbyCar;

// Whether approach a may enter the crossing: when it holds it; not while the
// other approach holds it; when it is free, approach 0 always, approach 1
// once approach 0's holder is 3 s or more from arriving. Every kind of
// intersection answers so (a 4-way stop once its line was reached), so that
// no car waits at a line for ever.
bool MayEnter(const TrafficIntersection *intersection, int approach);
// The crossing passes to the road's approach unless the other approach holds it.
void TakeCrossing(TrafficIntersection *intersection, int road);
// The approach of a road at the intersection: 0 or 1, -1 for neither.
int GetApproachOfRoad(const TrafficIntersection *intersection, int road);
// How far the car's front lies before the stop line of the intersection at
// the route's first intersection point (12 m before the crossing's near
// edge); negative once past it. 0 without such a point or entry.
float DistanceToStopLine(const DrivingInformation *info, const NearbyCar *own);
