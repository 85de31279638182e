#pragma once
// What the world sounds read of the world animations and the weather, which
// live on the audio's floor or above it. The owners install the entries; an
// entry left null answers as if the world had nothing there (no animated
// object found, no rain).

#include <cstdint>

struct AudioWorldLinks
{
    // The position of an animated world object (by the animation's scene
    // number and the object's name hash) and whether it is hidden; false when
    // the object is not found.
    bool (*GetAnimatedObjectPosition)(int scene, uint32_t objectHash, float position[3], bool *hidden);
    // The rain intensity 0..1 of a view.
    float (*GetRainIntensity)(int view);
};
extern AudioWorldLinks gAudioWorldLinks;
void ResetAudioWorldLinks();
