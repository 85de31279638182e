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
