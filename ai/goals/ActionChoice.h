#pragma once
// The candidate tests the goals share when they choose their car's action:
// a car touching this one, a wall touching it, a car in the way of the path
// its driver follows.
class Avoidable;
class Car;
class DrivingInformation;

// The impact speed (m/s) at which a touching car counts as a hit.
static const float AI_HIT_IMPACT_SPEED = 8.3333f;

// A racer that hit the car at the hit speed or more: 400 with its car, else -1.
int CheckHitByCar(DrivingInformation *info, Car **car);
// 300 while any contact of the car is with a wall, else -1.
int CheckTouchingWall(DrivingInformation *info);
// The first car the path the driver follows meets within 3 s: 300 with it
// and the time, else -1.
int FindThreatAhead(DrivingInformation *info, Avoidable **car, float *time);
