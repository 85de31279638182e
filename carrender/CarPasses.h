#pragma once
// The car passes of the world view render: which cars are drawn in which view, at which least
// detail, the mirrored cars of the road reflection, the glows and neon of the world cars.
#include "base/bMatrix.h"
#include "base/bVector.h"
#include "render/particles/LightFlares.h"

class Car;
class CarRenderInfo;
struct Camera;
struct eView;

enum
{
    CAR_VIEW_BUDGET = 99,
};

// The least detail levels handed to the car renderers (secondary: the wheels).
extern int CarMinDetail;
extern int CarMinDetailSecondary;
// From the render option: 0 gives 1 and 1, 1 gives 0 and 0, others leave them.
void SetCarMinDetailFromOption(int carLodLevel);

int IsCarHiddenInView(const Car *car, const eView *view);
int IsCarDrawnInView(const Car *car, const Camera *camera, const eView *view);
void RenderCarsInView(eView *view);
// The car list pass with a budget of cars; the number drawn.
int RenderCarListInView(eView *view, int budget);
// A car's render matrix mirrored through the road: the third column negated, or with 3 or more
// wheels off the ground the up axis.
void MirrorCarMatrix(bMatrix4 *m, int flaggedWheels);
// Whether the road reflection of a player's view shows every car (while the player watches a
// scripted scene or its view kind is not 0, or behind the debug world, orbit and showcase
// cameras) or only the player's own (behind the race camera). Either may be null.
class CameraMover;
struct Player;
bool MirrorsAllCars(const Player *player, const CameraMover *mover);
void RenderMirroredCars(eView *view);
// The car glow flare settings of a view: strength 1.45 racing (else 2.8), three quarters of it
// and the base sizes x 2.7 in the mirror (view 3), the fade 0.34 in the road reflections (4, 5).
eCarGlowFlareParams CarGlowFlareParamsForView(int viewIndex, bool racing);
void RenderCarLightGlows(eView *view, int reflection);
// Whether a moving car trails glows behind it (a burning boost, the get-away's rival without a
// player, or forced), and the trails' scale: 0.5, times the boost's fraction left while it burns.
bool CarDrawsLightTrails(const Car *car, const CarRenderInfo *info, float *scale);
// Once a frame: every drawn car's place joins its three-entry light-trail history.
void RecordCarLightTrails(eView *view);
void RenderCarNeon(eView *view);
void RenderHeadlightSplashes(eView *view);

// The car environment map's centre: the car the first player view's camera follows, else the
// first player's car, else the world's first car, lifted 0.95; false without a world or a car.
// (The showroom cars of the front end are the environment renderer's.)
bool GetEnvironmentMapFocus(bVector3 *focus);

// The world's cars get render data (and their lights) when they bind, and lose it when released.
void InstallCarRenderRaceLinks();
