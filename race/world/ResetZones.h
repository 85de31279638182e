#pragma once
// What a car does in a reset zone of the track: a RESET zone asks the car's
// reset, a RESET_TO_POINT zone puts the car at the zone's point and heading.
// A zone with a height (its third placement word not 0) acts only on a car
// below that height.

class Car;
struct TrackPathZone;

// True when the zone acted on the car; false for no zone, another zone type
// or a car at or above the zone's height.
bool ApplyResetZone(Car *car, const TrackPathZone *zone);
