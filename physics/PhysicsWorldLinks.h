#pragma once
// What the vehicle physics gives the track world: the class limit records of
// the road network's lane preparation and the release of the collision bodies
// made for track polygons.

// Installs the physics' functions in the track world's links.
void InstallPhysicsWorldLinks();

// {64, 0, class speed limit, 63 / limit, class}: the third value is the speed
// limit the road network gives the lanes of a car class 0..3.
void InitClassLimitRecord(float *record, int carClass);
