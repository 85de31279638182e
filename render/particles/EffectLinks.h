#pragma once
// What the light flares and the particles ask of the world and the cars above
// the renderer: the ground under a point, a view's road wetness, a source
// object's velocity and per-view visibility, the car a view's camera follows,
// and whether a track section is active. The owner installs the entries at
// start-up; until then each answers neutrally: no ground (no reflection), a
// dry road, a still object seen in every view, no followed car, the camera
// outside, every section active.
#include "base/bVector.h"

#include <cstdint>

struct EffectLinks
{
    // The ground height under a point; false when no track section holds it.
    bool (*GetGroundHeight)(const bVector3 &point, float *height);
    // The road wetness of a view's precipitation state, 0 dry to 1 fully wet.
    float (*GetRoadWetness)(int view);
    // The world velocity of a particle group's source object.
    void (*GetObjectVelocity)(const void *object, bVector3 *out);
    // Whether the source object's per-view visibility mask has the view's bit.
    bool (*IsObjectVisibleInView)(const void *object, int view);
    // Whether the object is the car the view's camera follows, and whether that camera is inside it.
    bool (*IsFollowedCar)(const void *object, int view);
    bool (*IsCameraInside)(int view);
    // Whether the track section of the id is active (loaded and in use).
    bool (*IsSectionActive)(uint32_t section);
};

extern EffectLinks gEffectLinks;

void ResetEffectLinks();
