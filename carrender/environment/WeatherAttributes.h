#pragma once
// The map's weather records read at a place: the rain of the "Rain" table by the time of day,
// the fog of a view blended from the day's, the night's and the rain's fog tables, and the
// steady wind's direction. Each player view (1 and 2; the road reflection reads view 1's) keeps
// its own blended readers, which move toward a new place's records over 50 units.
#include "base/bVector.h"

#include <cstdint>

// The fog values of a view.
struct ViewFog
{
    float Start, Strength;
    float Red, Green, Blue;
    float Extra[3];
    uint32_t Colour; // 0xFF000000 | red << 16 | green << 8 | blue
};

// The rain amount at a map place and world second: the "Rain" record's amount while its
// threshold is not below the time of day's factor |sin(seconds + x / 50) / 2 + 1/2| (degrees);
// 0 without the table.
float ReadRainAmount(float x, float y, float worldSeconds);
// The fog at the camera's place: "Normal Fog" x blend + "Night Normal Fog" x (1 - blend), moved
// toward "Night Raining Fog" by the rain (over the "Fog Blend Distance" when given); false
// without the day's and night's tables.
bool ReadViewFog(int view, float x, float y, float skyBlend, float rain, ViewFog *out);
// The steady wind's direction (sin, cos, 0 of the "Wind" record's second value in degrees);
// false, out untouched, without the table.
bool ReadSteadyWind(int view, float x, float y, bVector3 *out);
