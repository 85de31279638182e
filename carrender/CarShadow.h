#pragma once
// The two shadows under a drawn car: the soft ground grid (drawn again with the neon ground
// glow) and the projected silhouette of the car's collision shape thrown along the sun, with a
// soft rim round it.
#include "base/bMatrix.h"
#include "base/bVector.h"

#include <cstdint>

class CarRenderInfo;
struct CollisionShape;
struct eView;
struct WorldCollider;

enum
{
    SHADOW_MAX_HULL_POINTS = 64,
    SHADOW_MAX_CHAMFER_POINTS = 3 * SHADOW_MAX_HULL_POINTS,
    // Vertices of one immediate strip (the device keeps the first 64 of a strip).
    SHADOW_MAX_STRIP_VERTICES = 64,
    // The strips of one projected shadow: the fan's (one per two points and the closing
    // triangle) and the rim's (three runs, each cut into strips of at most 31 pairs).
    SHADOW_MAX_STRIPS = SHADOW_MAX_CHAMFER_POINTS / 2 + 1 + 3 * (SHADOW_MAX_CHAMFER_POINTS / 3 / 31 + 1),
};

// The ground under the car: the car's position at the ground's height there and the ground's
// normal (shared by the tests of one car's shadows).
struct ShadowGroundReference
{
    bVector3 Point, Normal;
};

// The sun direction for a car at p (its elevation never below about 37.35 degrees) and 1 / dir.z.
void ShadowSetSunDirection(const bVector3 &p, bVector3 *dir, float *inverseZ);
// The rear-view mirror's view (3), which draws no projected shadow.
bool IsMirrorView(const eView *view);
// Two heights at most 4 apart.
bool ShadowHeightClose(float a, float b);
// A point less than 1.5 from the ground plane under the car.
bool ShadowNearGround(const bVector3 &point, const ShadowGroundReference &ground);
// The convex hull of the shadow points (x, y; z set from the ground plus the lift), kept in
// place; count is updated. At most the first 64 points are taken. Without a collider the ground
// is taken to lie at the reference height. A point stays only where its ground was found, within 4 of the
// reference height and within 1.5 of the ground plane under the car.
void ShadowHullProject(bVector3 *points, int *count, WorldCollider *collider, float referenceHeight, float lift,
                       bool singleQuery, const ShadowGroundReference &ground);
// Replaces each of count hull points by three (the program-wide chamfer buffer); returns 3 x count.
int ShadowChamfer(const bVector3 *hull, int count, bVector3 *out);
// The rim's scale about the centre: 1.4 on the ground, 1.1 three or more above it.
float ShadowRimScale(float k);
// The rim point of a hull point: centre + (point - centre) x scale in x and y, the point's z.
void ShadowRimPoint(bVector3 *out, const bVector3 &point, const bVector3 &centre, float scale);
// Alpha of the projected shadow: 55 at rest, none at k = 1; at level 2 it fades between 30 and 20
// pixels.
int ShadowProjectedAlpha(float k, int level, float pixels);
// The ground grid: its scale (x, y) and alpha.
void ShadowGridScale(float k, bool frontEnd, float *sx, float *sy);
int ShadowGridAlpha(float k, float upZ, bool frontEnd);

// The strips of the projected shadow, as sent to the device.
struct ShadowStripVertex
{
    bVector3 Position;
    float U;
};
struct ShadowStrip
{
    int Count;
    bool Rim; // a strip of the rim (else of the fan)
    ShadowStripVertex Vertices[SHADOW_MAX_STRIP_VERTICES];
};
// The fan over the n chamfered points about their centre (the midpoint of point 0 and point
// n / 2): a strip of four for each two points and, for odd n, the closing triangle; then the rim
// in three runs of n / 3 points (the last to point 0 again), strips of pairs (point, rim point).
// Fills at most SHADOW_MAX_STRIPS strips; the number filled (0 for fewer than 3 points).
int BuildShadowStrips(const bVector3 *points, int n, float rimScale, ShadowStrip *out);

// The points of a collision shape a projected shadow is thrown from: its vertices lifted 0.275,
// in world space (a polyhedron's offset taken away, turned by the orientation, moved to the
// position), thrown along the sun direction onto the plane of height carZ; z is left 0. At most
// SHADOW_MAX_HULL_POINTS are written; the number written.
int ShadowThrowShape(CollisionShape *shape, const bVector3 &offset, const bMatrix4 &orientation,
                     const bVector3 &position, float carZ, const bVector3 &sun, float sunInverseZ, bVector3 *out);

// The matrix the shadows are drawn with: world space scaled about the view's camera by
// s = (d - pull) / d (d the camera's distance to the car), so that the shadow lies a little
// nearer the camera than the road it darkens; the pull is 0.104 behind the race camera and 0.023
// behind any other. No pull for a car at the camera.
float ShadowCameraPull(bool raceCamera);
void BuildShadowDrawMatrix(const eView *view, const bVector3 &carPosition, float distance, float pull, bMatrix4 *out);

// The ground under a wheel: a point on it and its normal (not found: no plane).
struct ShadowGroundPlane
{
    bool Found;
    bVector3 Point, Normal;
};
// The ground height at a point (x, y); *found 0 when there is none.
typedef float (*ShadowGroundQuery)(void *context, const bVector3 &at, int *found);
// The heights of the ground grid's 4 x 4 vertices (rows of four): the ground under each, or where
// none is found the plane under the nearest wheel; the inner four lifted 0.08; all 0.04 above it.
// A height more than 4 from the car's ground or 1.5 or more off the ground plane under the car,
// or none, takes the last good one (the car's z at first) and counts a failure of its row.
void ShadowGridHeights(bVector3 grid[16], const ShadowGroundPlane wheels[4], ShadowGroundQuery query, void *context,
                       float carZ, const ShadowGroundReference &ground, int failures[4]);

// The projected shadow a car last drew in the first player view, as a shot's log reports it: the
// thrown outline before its corners are cut (world space, at the ground), the centre its rim is
// scaled about, the rim's scale, the alpha and the rendered frame it was drawn in (-1: never).
struct CarShadowOutline
{
    int32_t Frame = -1;
    int32_t Alpha = 0;
    float RimScale = 0.0f;
    bVector3 Centre;
    int32_t Count = 0;
    bVector3 Points[SHADOW_MAX_HULL_POINTS];
};

// Both shadows of one car draw (the ground grid only for a traffic car), drawn with the drawing
// matrix (null: world space as it is).
void DrawCarShadows(CarRenderInfo *info, eView *view, const bMatrix4 &carMatrix, const bMatrix4 *drawMatrix, int level,
                    bool frontEnd, float pixels, bool gridOnly = false);
