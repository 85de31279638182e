#pragma once
// A car's lights: glows on its light markers, neon strips along its tubes, the headlight splash
// on the road and the two dynamic lights that light the world around it.
#include "base/bMatrix.h"
#include "base/bVector.h"

#include <cstdint>

class Car;
struct CarPart;
class CarRenderInfo;
struct eView;

struct CarGlowIntensities
{
    float Head, Brake, Centre;
    // The ride's light filter: no brake-light glows (left, right and centre), no headlight glows.
    bool NoBrakeLights, NoHeadlights;
};
// The glow strengths of a car's head, brake and centre brake lights (a trail glow shows no
// headlights), before the clamp to 1; no filter.
CarGlowIntensities ComputeCarGlowIntensities(bool traffic, bool headlightsOn, bool braking, bool trail);
// Whether a ride's spoiler covers its centre brake light: an upgraded spoiler on car types 5,
// 11, 12, 24, 25 and 30.
bool SpoilerHidesCentreBrakeLight(int carType, const CarPart *spoiler);
// The light filter of a ride's extra part (may be null): a BRAKELIGHT part (type 15) takes the
// brake-light glows off, a HEADLIGHT part (type 14) the headlight glows.
void ApplyCarLightFilter(const CarPart *extra, CarGlowIntensities *i);
// A car's glow strengths: its lights' states, the spoiler rule and its ride's light filter.
CarGlowIntensities GetCarGlowIntensities(const CarRenderInfo *info, uint32_t flags);
// The strength of the flare of one marker (0: not drawn), clamped to 1 and scaled.
float GetCarFlareIntensity(const CarGlowIntensities &i, uint32_t markerHash, float scale);
// The glows of one car (flags 0 the car itself, 8 a trail glow); the number of flares drawn.
int CarLightGlow(CarRenderInfo *info, eView *view, const bVector3 &position, const bMatrix4 &matrix, uint32_t flags,
                 int reflection, float scale);

// The neon distance fade: fade 1 and growth 1 up to the near distance, none from the far one.
void GetNeonFade(float distance, int fieldOfView, float *fade, float *grow);
// The strip alpha of a neon set: 0 (not drawn), 2a, or 254 from 254 up.
int GetNeonAlpha(float fade, float strength, int alphaByte);
// The side offset of a neon tube's glow from A to B (world): width across the tube as the camera
// sees it, in the camera's plane; false for a tube seen end on.
bool NeonSideOffset(const bVector3 &a, const bVector3 &b, float width, const bMatrix4 &worldToCamera, bVector3 *w);
// A tube's glow: two bands from the tube line (v 0.5) out to either side (v 0), and a cap at each
// end reaching one width beyond it, in the texture's right half (u 0.5 to 1).
struct NeonTubeStrips
{
    bVector3 Bands[2][4];
    float BandUVs[4][2];
    bVector3 Caps[2][6];
    float CapUVs[6][2];
};
void BuildNeonTubeStrips(const bVector3 &a, const bVector3 &b, const bVector3 &w, NeonTubeStrips *out);
void CarNeonGlows(CarRenderInfo *info, eView *view, const bVector3 &position, const bMatrix4 &matrix);

// The headlight splash on the road; false (nothing drawn) for a car whose up axis is below 0.707.
bool DrawHeadlightSplash(CarRenderInfo *info, eView *view, const bMatrix4 &matrix, uint32_t colour);

// The car's "Car Lights" (added with its render data, removed before it goes) and their move.
namespace CarLights
{
void Add(Car *car);
void Remove(Car *car);
void Update(Car *car);
}
uint32_t GetCarHeadlightColour(const Car *car);
void SetCarForceTrails(Car *car, uint32_t value);
