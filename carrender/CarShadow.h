#pragma once
// The two shadows under a drawn car: the soft ground grid (drawn again with the neon ground
// glow) and the projected silhouette thrown along the sun.
#include "base/bMatrix.h"
#include "base/bVector.h"

struct CarRenderInfo;
struct eView;
struct WorldCollider;

enum
{
    SHADOW_MAX_HULL_POINTS = 64,
    SHADOW_MAX_CHAMFER_POINTS = 3 * SHADOW_MAX_HULL_POINTS,
};

// The sun direction for a car at p (its elevation never below about 37.35 degrees) and 1 / dir.z.
void ShadowSetSunDirection(const bVector3 &p, bVector3 *dir, float *inverseZ);
// The convex hull of the shadow points (x, y; z set from the ground), kept in place; count is
// updated. At most the first 64 points are taken.
void ShadowHullProject(bVector3 *points, int *count, WorldCollider *collider, float referenceHeight, float lift,
                       bool singleQuery);
// Replaces each of count hull points by three (the program-wide chamfer buffer); returns 3 x count.
int ShadowChamfer(const bVector3 *hull, int count, bVector3 *out);
// Alpha of the projected shadow: 55 at rest, none at k = 1; at level 2 it fades between 30 and 20
// pixels.
int ShadowProjectedAlpha(float k, int level, float pixels);
// The ground grid: its scale (x, y) and alpha.
void ShadowGridScale(float k, bool frontEnd, float *sx, float *sy);
int ShadowGridAlpha(float k, float upZ, bool frontEnd);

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
// A height more than 4 from the car's ground, or none, takes the last good one (the car's z at
// first) and counts a failure of its row.
void ShadowGridHeights(bVector3 grid[16], const ShadowGroundPlane wheels[4], ShadowGroundQuery query, void *context,
                       float carZ, float ground, int failures[4]);

// Both shadows of one car draw (the ground grid only for a traffic car).
void DrawCarShadows(CarRenderInfo *info, eView *view, const bMatrix4 &carMatrix, int level, bool frontEnd,
                    float pixels, float cameraDistance, bool gridOnly = false);
