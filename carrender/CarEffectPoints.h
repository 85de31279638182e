#pragma once
// The eleven effect points of a car's render data and whether the camera sees each this frame.
// Each point carries a plane through it, facing out of the car: the camera sees the point when it
// lies on the plane's front side. Points 0-3 are the wheels (seen from their corner of the car
// and from below), 4-7 the wheels again for the brakes (seen from outside the wheel's face), 8 the front (wheel
// 0's place, facing forward), 9 the rear (wheel 2's place, facing back) and 10 the middle of the
// axles (seen from below). The front wheels' planes turn with the driver's steering.
#include "base/bVector.h"

#include <cstddef>
#include <cstdint>

enum
{
    CAR_EFFECT_POINTS = 11,
};

struct CarEffectPoint
{
    float Position[3]; // car space
    float Normal[3];   // the plane's facing, before the steering turn
    uint8_t Visible;   // the camera saw the point at the last update
    uint8_t Pad[3];
    uint32_t VisibleFrames, HiddenFrames; // updates that found it seen, not seen
};
static_assert(offsetof(CarEffectPoint, Visible) == 24, "the visible byte follows the point and its plane");

namespace CarEffectPoints
{
// Stores point k (0..10) at a position in car space with its plane's facing.
void SetPoint(CarEffectPoint *points, int k, const bVector3 &position);
// Sets every point's visible byte from the camera point in car space and counts the frame;
// steering (a 16-bit angle) turns the planes of the front wheels' points.
void Update(CarEffectPoint *points, const bVector3 &camera, uint16_t steering);
} // namespace CarEffectPoints
