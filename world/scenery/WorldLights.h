#pragma once
// World lights: the street and sign lights of the loaded track (its effect
// points of type 6). Each frame per view they are sorted by distance from the
// camera, projected to the screen and given a distance fade; the renderer asks
// for the summed glow colour of the lights near a screen position.

#include <cstdint>

const int WORLD_LIGHT_CAPACITY = 512;
const float WORLD_LIGHT_GLOW_FALLOFF = 0.45f;  // per pixel
const float WORLD_LIGHT_GLOW_GAIN = 1.8f;

struct WorldLight
{
    float Red, Green, Blue;     // 0..255
    float X, Y, Z;
    float OuterFade;            // fully seen beyond this distance
    float InnerFade;            // not seen within this one
    float ScreenX, ScreenY;     // per frame
    float Facing;               // per frame: the unit direction to the light . the view direction
    float Visibility;           // per frame; kept while the light is behind the camera
    float GlobalFactor;         // per frame: the view's lighting intensity
};

// The lights in their sorted order (nearest the camera first after an update).
WorldLight *GetWorldLights(int *count);

// Takes the track's lights again (their number changed, or a new track loaded).
void RebuildWorldLights();
// Once per view and frame: sorts, projects and fades the lights.
void UpdateWorldLights(int view);
// The glow colour of the lights near a screen position; the alpha is scaled by
// the glow's brightness.
void GetLightGlow(int view, int x, int y, int *red, int *green, int *blue, float *alpha);
